// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferencesio.h"

#include "linebreak.h"

#include <core/framerate.h>
#include <core/logging.h>
#include <core/timecode.h>
#include <core/unicodeutils.h>

#include <QDir>

#include <algorithm>
#include <span>

namespace Mq::App {

using Core::TRegistryManager;

namespace {

// Each table below pairs a stored value name with a member pointer into Preferences, so one load
// and one save loop per type covers them all. The same tables drive both directions, so adding a
// row adds both its read and its write.
struct FlagSetting
{
    const char *name;
    bool Preferences::*field;
};
struct IntSetting
{
    const char *name;
    int32_t Preferences::*field;
};
struct TextSetting
{
    const char *name;
    QString Preferences::*field;
};

// Read with the line-break method.
const FlagSetting LineBreakFlags[] = {{"Show safe area exceeded", &Preferences::cbSafeArea}};
// Both values are clamped to their dialog ranges in loadLineBreak, after this table is read.
const IntSetting LineBreakInts[] = {
    {"LineBreakFineTune", &Preferences::LineBreakFineTuneEdit},
    {"LineBreakFineTuneBestFit", &Preferences::LineBreakFineTuneBestFitEdit},
};

const IntSetting NumberInts[] = {
    {"Max characters per line", &Preferences::MaxCharPrLine},
    {"Reading speed", &Preferences::ReadingSpeed},
    {"AutoSave every", &Preferences::AutoSaveInterval},
    {"AutoSaveFileCount", &Preferences::AutoSaveFileCount},
    {"SplitLargeTextAtLine", &Preferences::SplitLargeTextAtLine},
};

const TextSetting FolderTexts[] = {{"SubtitleDirectory", &Preferences::SubtitleDirectory}};
const FlagSetting FolderFlags[] = {
    {"UseLastSelectedFolder", &Preferences::UseLastSelectedFolder},
    {"AutoSave", &Preferences::AutoSaveCBox},
};

// The old integer milliseconds of each time-code text, kept under the name without " string".
const TextSetting TimeTexts[] = {
    {"Auto Recut string", &Preferences::AutoRecutFrames},
    {"Minimum interval string", &Preferences::MinimumInterval},
    {"Minimum duration string", &Preferences::MinimumDuration},
    {"Maximum duration string", &Preferences::MaximumDuration},
    {"Default first outcue string", &Preferences::DefaultFirstOutCue},
};

const FlagSetting OtherFlags[] = {
    {"Generate dash character", &Preferences::DashCharacterAtSplit},
    {"Dash character preceeded by space", &Preferences::DashWithSpace},
    {"StopAtNextText", &Preferences::StopAtNextText},
    {"CursorAtBottomLine", &Preferences::CursorAtBottomLine},
    {"Reload old file at startup", &Preferences::ReloadOldFile},
    {"Program prompts", &Preferences::ProgramPrompts},
    {"AutomaticNumlockActivation", &Preferences::AutomaticNumlockActivation},
    {"Video image on at startup", &Preferences::VideoONOFF},
    {"Count italic characters when calculating linebreaks",
     &Preferences::CountItalicCharsInLinebreak},
    {"SwitchInAndOutcueKeys", &Preferences::cbSwitchInAndOutcueKeys},
    {"InsertTimecodeOnNewSubtitle", &Preferences::InsertTimecodeOnNewSubtitle},
    {"PU2020 format", &Preferences::PU2020Format},
    {"Force hyphen", &Preferences::ForceHyphenCBox},
    {"ScantitlingSkipText0", &Preferences::cbScantitlingSkipText0},
    {"InstantOverlap", &Preferences::InstantOverlap},
    {"InconsistentCues", &Preferences::InconsistentCues},
    {"LineTooLong", &Preferences::LineTooLong},
    {"CuesNotSet", &Preferences::CuesNotSet},
    {"LinesWithTooManyCharacters", &Preferences::LinesWithTooManyCharacters},
    {"DurationTooShort", &Preferences::DurationTooShort},
    {"DurationTooLong", &Preferences::DurationTooLong},
    {"ExposureTooShort", &Preferences::ExposureTooShort},
    {"ExposureTooLong", &Preferences::ExposureTooLong},
    {"IntervalTooShort", &Preferences::IntervalTooShort},
    {"IntervalUpperLimitViolation", &Preferences::IntervalUpperLimitViolation},
    {"EmptyTexts", &Preferences::EmptyTexts},
    {"TextsMoreThan2Lines", &Preferences::TextsMoreThan2Lines},
    {"TwinSpaces", &Preferences::TwinSpaces},
    {"UserDefinedMarker", &Preferences::UserDefinedMarker},
    {"CheckItalics", &Preferences::CheckItalics},
    {"EnableAlpermann", &Preferences::EnableAlpermann},
    {"SpellcheckSuggestWordSplit", &Preferences::SplitSuggestCheckBox},
    {"SpellcheckLiveSpellChecking", &Preferences::LiveSpellChecking},
    {"LiveSpellCheckingDisplayMode", &Preferences::LiveSpellCheckingDisplayMode},
};
const IntSetting OtherInts[] = {
    {"DashCharSelector", &Preferences::DashCharSelector},
    {"PushItalics", &Preferences::PushItalicsSpinEdit},
};
// "Interval upper limit string" is read here with the plain texts, not through TimeTexts, so
// loadTimes does not look for an older integer form of it.
const TextSetting OtherTexts[] = {
    {"LocalizedLangName", &Preferences::LanguageSetComboBox},
    {"EditorName", &Preferences::tbEditor},
    {"EditorContactDetails", &Preferences::tbEditorContactDetails},
    {"TranslatorName", &Preferences::tbTranslator},
    {"TranslatorContactDetails", &Preferences::tbTranslatorContactDetails},
    {"PublisherName", &Preferences::tbPublisher},
    {"STLEncoding", &Preferences::STLEncodingCombo},
    {"STLDelimiter", &Preferences::STLDelimiterCombo},
    {"STLElementDelimiter", &Preferences::STLElementDelimiterCombo},
    {"ScantitlingFont1", &Preferences::cbScantitlingFont1},
    {"ScantitlingFont2", &Preferences::cbScantitlingFont2},
    {"UserDefMarkerStr", &Preferences::UserDefMarkerStr},
    {"TimeCardAddress", &Preferences::TimeCardAddressLB},
    {"Interval upper limit string", &Preferences::IntervalUpperLimit},
};

const QString LineWrapBitsName = QStringLiteral("LineWrapMethodBitWise");
const QString FrameRateName = QStringLiteral("Frames pr second string");

// Every table name is Latin-1 text, converted here for the store calls.
QString name(const char *n)
{
    return QString::fromLatin1(n);
}

// Presence is checked under the LocalMachine root at the store's base path, separately from
// ReadInt, because the readers cannot tell an absent value from a stored one.
bool exists(TRegistryManager &store, const QString &valueName)
{
    return store.hive()
        .value(Platform::Registry::Root::LocalMachine, store.BasePath(), valueName)
        .has_value();
}

void load(Preferences &p, TRegistryManager &store, std::span<const FlagSetting> table)
{
    // The field's current value, a constructor default or an earlier value, is passed as the
    // fallback, so an absent setting leaves the field unchanged.
    for (const auto &s : table)
        p.*s.field = store.Updateboolean(name(s.name), p.*s.field);
}
void load(Preferences &p, TRegistryManager &store, std::span<const IntSetting> table)
{
    for (const auto &s : table)
        p.*s.field = store.UpdateInteger(name(s.name), p.*s.field);
}
void load(Preferences &p, TRegistryManager &store, std::span<const TextSetting> table)
{
    for (const auto &s : table)
        p.*s.field = store.Update(name(s.name), p.*s.field);
}
void save(const Preferences &p, TRegistryManager &store, std::span<const FlagSetting> table)
{
    for (const auto &s : table)
        store.Writeboolean(name(s.name), p.*s.field);
}
void save(const Preferences &p, TRegistryManager &store, std::span<const IntSetting> table)
{
    for (const auto &s : table)
        store.WriteInteger(name(s.name), p.*s.field);
}
void save(const Preferences &p, TRegistryManager &store, std::span<const TextSetting> table)
{
    for (const auto &s : table)
        store.Write(name(s.name), p.*s.field);
}

void loadLineBreak(Preferences &p, TRegistryManager &store)
{
    // Without the bitwise value, the old integer is migrated and written under the new name, so
    // the migration runs only once; the old value itself is left in place.
    int32_t bits = store.ReadInt(LineWrapBitsName);
    if (!exists(store, LineWrapBitsName)) {
        bits = MigrateLineWrapMethod(store.ReadInt(QStringLiteral("LineWrapMethod")));
        store.WriteInteger(LineWrapBitsName, bits);
    }
    const LineBreakChoice choice = DecodeLineWrapBits(bits);
    p.LineBreakMethod = choice.radio;
    p.BreakLineAtMaxValueButton = choice.maxValueBox;
    load(p, store, std::span(LineBreakFlags));
    load(p, store, std::span(LineBreakInts));
    // The clamps touch only the loaded fields; out-of-range stored values are corrected in the
    // store on the next SavePreferences.
    p.LineBreakFineTuneEdit = std::clamp(p.LineBreakFineTuneEdit, 50, 150);
    p.LineBreakFineTuneBestFitEdit = std::clamp(p.LineBreakFineTuneBestFitEdit, 50, 110);
}

void loadNumbers(Preferences &p, TRegistryManager &store)
{
    // LastBackupNr is read here but written only by SaveLastBackupNr, never by SavePreferences.
    p.LastBackupNr = store.UpdateInteger(QStringLiteral("LastBackupNr"), p.LastBackupNr);
    load(p, store, std::span(NumberInts));
    p.AutoSaveInterval = std::clamp(p.AutoSaveInterval, 0, 10000);
    p.AutoSaveFileCount = std::clamp(p.AutoSaveFileCount, 0, 10000);
    // Pasting large text splits it into subtitles of this many rows: zero would never finish.
    p.SplitLargeTextAtLine = std::clamp(p.SplitLargeTextAtLine, 1, 11);
}

// A folder text read-or-created; an empty one counts as missing and gets the default.
QString loadFolder(TRegistryManager &store, const QString &valueName, const QString &fallback)
{
    QString folder = store.Update(valueName, fallback);
    if (folder.isEmpty()) {
        folder = fallback;
        store.Write(valueName, folder);
    }
    return folder;
}

void loadFolders(Preferences &p, TRegistryManager &store)
{
    const QString autoSaveName = QStringLiteral("AutoSaveDocumentDirectory");
    // The current field, when not empty, is the fallback; otherwise the default backup folder
    // below the documents folder is used.
    p.AutoSaveDirectory = loadFolder(store, autoSaveName,
                                     p.AutoSaveDirectory.isEmpty() ? p.DefaultAutoSaveDirectory()
                                                                   : p.AutoSaveDirectory);
    load(p, store, std::span(FolderTexts));
    load(p, store, std::span(FolderFlags));
    p.VideoCacheDirectory =
        loadFolder(store, QStringLiteral("Videocapture directory"), p.DefaultVideoDirectory());
    p.ImportVideoDirectory =
        loadFolder(store, QStringLiteral("ImportVideoDirectory"), p.DefaultVideoDirectory());
    // An old program path once landed here; backups must not go next to a program.
    if (p.AutoSaveDirectory.contains(QLatin1String(".exe"))) {
        p.AutoSaveDirectory = p.DefaultAutoSaveDirectory();
        store.Write(autoSaveName, p.AutoSaveDirectory);
    }
    // Failure to create the folder is only logged; the path is kept, and loading goes on.
    if (!QDir().mkpath(p.AutoSaveDirectory))
        Core::LogLine(QStringLiteral("Preferences: auto-save folder not created: ") +
                      p.AutoSaveDirectory);
}

QString refusedRateWarning(const QString &text)
{
    // The rate shown is the process-wide one, with three decimals, for example "25.000 fps".
    return QStringLiteral("The frame rate \"") + text +
           QStringLiteral("\" is not a positive number; the frame rate stays at ") +
           QString::number(Core::GetFrameRate(), 'f', 3) + QStringLiteral(" fps.");
}

void loadFrameRate(Preferences &p, TRegistryManager &store, QStringList &warnings)
{
    const QString oldName = QStringLiteral("Frames pr second");
    // An old integer rate, when present, becomes the fallback text. A stored "Frames pr second
    // string" still wins over it, and the old value is then stored under the new name if that name
    // was absent.
    if (exists(store, oldName))
        p.FPS = QString::number(store.ReadInt(oldName));
    p.FPS = store.Update(FrameRateName, p.FPS);
    // An empty text leaves the process-wide rate as it is, and keeps the empty text in FPS.
    if (p.FPS.isEmpty())
        return;
    double rate = 0;
    if (ParseFrameRate(p.FPS, rate)) {
        Core::FrameRate::Instance().Set(rate, Core::FrameRate::Source::Preferences);
    } else {
        warnings.append(refusedRateWarning(p.FPS));
        // FPS is reset to the text of the rate in force, so a refused text such as "abc" is not
        // shown or saved again; the store keeps it until the next save.
        p.FPS = FrameRateText(Core::GetFrameRate());
    }
}

// The one writer of the stored frame rate.
void saveFrameRate(const Preferences &p, TRegistryManager &store)
{
    store.Write(FrameRateName, p.FPS);
}

void loadTimes(Preferences &p, TRegistryManager &store)
{
    const QString suffix = QStringLiteral(" string");
    for (const auto &s : TimeTexts) {
        const QString textName = name(s.name);
        const QString oldName = textName.chopped(suffix.size());
        // The older integer is used only when the new text is absent, and it is converted at 40 ms
        // per frame whatever the current rate. Example: an old "Minimum duration" of 1000 becomes
        // one second of time code.
        if (!exists(store, textName) && exists(store, oldName))
            p.*s.field = MsToTimeCodeAt25(store.ReadInt(oldName));
        // Writing through Update stores the migrated text under the new name, so the older value
        // is not read again.
        p.*s.field = store.Update(textName, p.*s.field);
    }
}

} // namespace

QStringList LoadPreferences(Preferences &prefs, TRegistryManager &store)
{
    QStringList warnings;
    // The order matters where one step depends on another: loadFolders depends on the folder
    // fields set before it, and only loadFrameRate adds warnings.
    loadLineBreak(prefs, store);
    loadNumbers(prefs, store);
    loadFolders(prefs, store);
    loadFrameRate(prefs, store, warnings);
    loadTimes(prefs, store);
    load(prefs, store, std::span(OtherFlags));
    load(prefs, store, std::span(OtherInts));
    load(prefs, store, std::span(OtherTexts));
    // The clamp follows OtherInts because that table is what reads PushItalics.
    prefs.PushItalicsSpinEdit = std::clamp(prefs.PushItalicsSpinEdit, -3, 3);
    return warnings;
}

void SavePreferences(const Preferences &prefs, TRegistryManager &store)
{
    // One rewrite of the settings file for the whole dialog, not one per changed setting.
    const Core::TSettingsBatch batch(store.hive());
    // Only the bitwise form is written; the old "LineWrapMethod" is never updated.
    store.WriteInteger(LineWrapBitsName, EncodeLineWrapBits({prefs.LineBreakMethod,
                                                             prefs.BreakLineAtMaxValueButton}));
    save(prefs, store, std::span(LineBreakFlags));
    save(prefs, store, std::span(LineBreakInts));
    save(prefs, store, std::span(NumberInts));
    store.Write(QStringLiteral("AutoSaveDocumentDirectory"), prefs.AutoSaveDirectory);
    save(prefs, store, std::span(FolderTexts));
    save(prefs, store, std::span(FolderFlags));
    store.Write(QStringLiteral("Videocapture directory"), prefs.VideoCacheDirectory);
    store.Write(QStringLiteral("ImportVideoDirectory"), prefs.ImportVideoDirectory);
    saveFrameRate(prefs, store);
    save(prefs, store, std::span(TimeTexts));
    save(prefs, store, std::span(OtherFlags));
    save(prefs, store, std::span(OtherInts));
    save(prefs, store, std::span(OtherTexts));
}

void SaveLastBackupNr(const Preferences &prefs, TRegistryManager &store)
{
    store.WriteInteger(QStringLiteral("LastBackupNr"), prefs.LastBackupNr);
}

QStringList CommitPreferences(Preferences &prefs, TRegistryManager &store,
                              const std::function<void()> &frameRateChanged)
{
    QStringList warnings;
    // The comparison must come before SavePreferences overwrites the stored text. An unchanged
    // text skips parsing, so the rate is not set again.
    if (store.Read(FrameRateName) != prefs.FPS) {
        double rate = 0;
        const double before = Core::GetFrameRate();
        if (ParseFrameRate(prefs.FPS, rate)) {
            Core::FrameRate::Instance().Set(rate, Core::FrameRate::Source::Preferences);
            // The callback fires only when the numeric rate differs. For example, "25" changed to
            // "25.0" sets the rate again but calls nothing.
            if (rate != before && frameRateChanged)
                frameRateChanged();
        } else {
            warnings.append(refusedRateWarning(prefs.FPS));
            // Reverting FPS before saving means that a refused text never reaches the store.
            prefs.FPS = FrameRateText(before);
        }
    }
    SavePreferences(prefs, store);
    return warnings;
}

void KeepAdoptedFrameRates(Preferences &prefs, TRegistryManager &store, QObject *context)
{
    // The lambda keeps prefs and store by reference, so both must outlive context; the connection
    // ends with context.
    QObject::connect(&Core::FrameRate::Instance(), &Core::FrameRate::Changed, context,
                     [&prefs, &store](double rate, Core::FrameRate::Source source) {
                         // Only rates adopted from a clip are written back. Rates set from the
                         // preferences already came from FPS, and ignoring them keeps the Set
                         // calls above from feeding back into this slot.
                         if (source != Core::FrameRate::Source::Clip)
                             return;
                         prefs.FPS = Core::FloatToStrFInvariant(rate, 3);
                         // Only the frame-rate text is written, not the whole set of preferences.
                         saveFrameRate(prefs, store);
                     });
}

} // namespace Mq::App
