// SPDX-License-Identifier: GPL-3.0-or-later
// The switches and limits the check rules and the line-length routines read, as the preferences
// hold them. The time limits stay time-code texts: the rules convert them at the frame rate in
// force when they run, so a limit keeps its frames when the rate changes.
//
// A plain value; the caller fills one from its preferences at the moment of use (the provider).
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace Mq::Editing::Check {

// The line-break radio of the preferences.
enum class LineBreakMethod {
    As2020,     // "Break line as done on PU2000"
    AtMaxValue, // "Break line at max character count (teletext)"
    AtBestFit,  // "Break line at average best fit"
};

struct CheckSettings
{
    // Switches of "Global check settings".
    bool InconsistentCues = true;
    bool LineTooLong = true;
    bool CuesNotSet = true;
    bool LinesWithTooManyCharacters = true;
    bool ExposureTooShort = false;
    bool ExposureTooLong = false;
    bool DurationTooShort = true;
    bool DurationTooLong = true;
    bool IntervalTooShort = true;
    bool IntervalUpperLimitViolation = true;
    bool EmptyTexts = true;
    bool TextsMoreThan2Lines = true;
    bool TwinSpaces = true;
    bool UserDefinedMarker = true;
    bool CheckItalics = true;

    // Limits; time-code texts ("00:00:01:00"), a text that is no time code switches its rule off.
    int32_t MaxCharPrLine = 37;
    int32_t ReadingSpeed = 100; // percent
    QString MinimumDuration;
    QString MaximumDuration;
    QString MinimumInterval;
    QString IntervalUpperLimit;
    QString UserDefMarkerStr = QStringLiteral("*");

    // "Line break"
    LineBreakMethod Method = LineBreakMethod::As2020;
    // "Break line at max character count (teletext)": the box, checked also by its radio.
    bool BreakLineAtMaxValueButton = false;
    bool CountItalicCharsInLinebreak = true;
    bool cbSafeArea = false;
    int32_t LineBreakFineTuneEdit = 100;        // percent, 50..150
    int32_t LineBreakFineTuneBestFitEdit = 100; // percent, 50..110
};

// Gives the settings in force now; asked each time a rule or line-length routine runs.
using CheckSettingsProvider = std::function<CheckSettings()>;

// Measures a row at output size against percent of the reference picture's width and returns
// the characters that do not fit (the editor's FakeCharactersTooLong). Empty: no reference.
using ReferenceMeasure = std::function<int(const QString &line, int percent)>;

} // namespace Mq::Editing::Check
