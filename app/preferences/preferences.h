// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences: every user setting the preferences dialog edits, with its default. Other code
// reads these values (never the dialog's controls); the dialog copies them in and out.
//
// Field names follow the dialog controls that edit them. Time limits stay time-code text, so they
// keep their frames when the frame rate changes; the *Ms() accessors convert at the current rate.
// Loading, saving and the migrations of old settings live in preferencesio.h.
//
// A plain value type: copy it freely. Thread: whoever owns the instance (the main thread in the
// editor); the frame rate it reads is the process-wide one of core/timecode.h.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Mq::App {

// The three line-break radio buttons of the "Line break" page.
enum class LineBreakRadio {
    As2020,     // rbBreakLineAs2020: "Break line as done on PU2000"
    AtMaxValue, // rbBreakLineAtMaxValue: "Break line at max character count (teletext)"
    AtBestFit,  // rbBreakLineAtBestFit: "Break line at average best fit"
};

class Preferences final
{
public:
    // Defaults for folders are made below documentsFolder (no trailing separator).
    explicit Preferences(const QString &documentsFolder);

    const QString &DocumentsFolder() const { return m_documentsFolder; }
    QString DefaultAutoSaveDirectory() const;
    QString DefaultSubtitleDirectory() const;
    QString DefaultVideoDirectory() const;

    // U+2013 when DashCharSelector shows "En-dash" (item 1), else '-'.
    QChar GetDashCharacter() const;

    // Time limits in milliseconds at the current frame rate; -1 for text that is no time code.
    int32_t AutoRecutFramesMs() const;
    int32_t MinimumIntervalMs() const;
    int32_t IntervalUpperLimitMs() const;
    int32_t MinimumDurationMs() const;
    int32_t MaximumDurationMs() const;
    int32_t DefaultFirstOutCueMs() const;

    // "Miscellaneous settings"
    int32_t ReadingSpeed = 100;       // percent
    int32_t SplitLargeTextAtLine = 2; // rows per subtitle when pasting large text, 1..11
    int32_t DashCharSelector = 0;     // 0 "Hyphen", 1 "En-dash"
    bool DashCharacterAtSplit = true;
    bool DashWithSpace = true;
    QString LanguageSetComboBox; // "LocalizedLangName": a localized language name
    QString tbEditor;
    QString tbEditorContactDetails;
    QString tbTranslator;
    QString tbTranslatorContactDetails;
    QString tbPublisher;

    // "Line break"
    LineBreakRadio LineBreakMethod = LineBreakRadio::As2020;
    bool BreakLineAtMaxValueButton = false; // the combinable "max character count" box
    bool cbSafeArea = false;
    int32_t LineBreakFineTuneEdit = 100;        // 50..150 percent
    int32_t LineBreakFineTuneBestFitEdit = 100; // 50..110 percent
    int32_t MaxCharPrLine = 37;
    bool CountItalicCharsInLinebreak = true;

    // "Toggle settings"
    bool StopAtNextText = false;
    bool CursorAtBottomLine = true;
    bool ReloadOldFile = true;
    bool ProgramPrompts = true;
    bool AutomaticNumlockActivation = true;
    bool VideoONOFF = true;
    bool cbSwitchInAndOutcueKeys = false;
    bool InsertTimecodeOnNewSubtitle = false;

    // "Directories"
    QString AutoSaveDirectory;
    bool AutoSaveCBox = true;
    int32_t AutoSaveInterval = 10;   // minutes, 0..10000
    int32_t AutoSaveFileCount = 100; // 0..10000
    QString SubtitleDirectory;
    bool UseLastSelectedFolder = false;
    QString VideoCacheDirectory; // "Videocapture directory"
    QString ImportVideoDirectory;

    // "Pac and Rac files"
    bool PU2020Format = true;
    bool ForceHyphenCBox = false;
    int32_t PushItalicsSpinEdit = 0; // -3..3

    // "Spruce DVD Subtitle files"
    QString STLEncodingCombo;
    QString STLDelimiterCombo;
    QString STLElementDelimiterCombo;

    // "Scantitling files"
    QString cbScantitlingFont1;
    QString cbScantitlingFont2;
    bool cbScantitlingSkipText0 = false;

    // "Global check settings"
    bool InstantOverlap = true;
    bool InconsistentCues = true;
    bool LineTooLong = true;
    bool CuesNotSet = true;
    bool LinesWithTooManyCharacters = true;
    bool DurationTooShort = true;
    bool DurationTooLong = true;
    bool ExposureTooShort = false;
    bool ExposureTooLong = false;
    bool IntervalTooShort = true;
    bool IntervalUpperLimitViolation = true;
    bool EmptyTexts = true;
    bool TextsMoreThan2Lines = true;
    bool TwinSpaces = true;
    bool UserDefinedMarker = true;
    QString UserDefMarkerStr = QStringLiteral("*");
    bool CheckItalics = true;

    // "Hardware"
    QString TimeCardAddressLB = QStringLiteral("$240");
    bool EnableAlpermann = true; // the control's enabled state, not its check mark

    // "Time code": the frame-rate text and time-code texts
    QString FPS = QStringLiteral("25");
    QString AutoRecutFrames;
    QString MinimumInterval;
    QString IntervalUpperLimit;
    QString MinimumDuration;
    QString MaximumDuration;
    QString DefaultFirstOutCue;

    // "Spell check"
    bool SplitSuggestCheckBox = false;
    bool LiveSpellChecking = true;
    bool LiveSpellCheckingDisplayMode = false;

    // No control: the number of the last rotating backup.
    int32_t LastBackupNr = 0;

private:
    QString m_documentsFolder;
};

// The item texts of the dialog's fixed choices, in list order.
extern const char *const FrameRateItems[7];
extern const char *const STLEncodingItems[3];
extern const char *const STLDelimiterItems[2];
extern const char *const STLElementDelimiterItems[3];
// "$200" to "$3E0" in steps of $20.
QStringList TimeCardAddressItems();

// A frame-rate text read with "." decimals whatever the locale; only a finite positive number is
// a rate. rate is left alone when the result is false.
bool ParseFrameRate(const QString &text, double &rate);
// A rate in the same text form ("25", "29.97").
QString FrameRateText(double rate);
// Milliseconds as time-code text at 40 ms per frame, the rate the old settings were kept at.
QString MsToTimeCodeAt25(int32_t ms);

} // namespace Mq::App
