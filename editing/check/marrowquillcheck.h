// SPDX-License-Identifier: GPL-3.0-or-later
// TMarrowquillCheck: the rules the global check applies to one subtitle (and its predecessor).
// Each rule returns true when it finds an error and then leaves its text in Message. The object
// also answers the editor's line-wrap question through the settings provider and its reference.
//
// Times are compared in whole frames at the process-wide frame rate; a cue of -1 is unset and
// makes the time rules pass (a missing in cue alone is measured as frame -1 by the exposure and
// duration rules). Limits given in milliseconds of -1 (a limit text that is no time code) switch
// their rule off. Row numbers in messages are 0-based.
//
// The document accessor, provider and reference must stay callable for the object's lifetime;
// the document is asked for at every use, so a replaced document is seen. Main thread only.
#pragma once

#include "checksettings.h"

#include <core/mqtext.h>

#include <QString>

#include <functional>

namespace Mq::Core {
class TMemManager;
}

namespace Mq::Editing::Check {

class TMarrowquillCheck final
{
public:
    using DocumentAccessor = std::function<const Core::TMemManager &()>;

    // document may be empty for users that only check records they hand in (no neighbour rules).
    TMarrowquillCheck(DocumentAccessor document, CheckSettingsProvider settings,
                      ReferenceMeasure reference = {});

    QString Message;

    CheckSettings Settings() const;
    bool HasDocument() const { return bool(m_document); }
    const Core::TMemManager &Document() const { return m_document(); }

    // The previous subtitle is Index - 1 of the document (none for 0 or without a document).
    bool CheckInconsistentCues(const Core::MQText &text, int index);
    bool CheckInconsistentCues(const Core::MQText &text, const Core::MQText *previous);
    bool CheckCuesNotSet(const Core::MQText &text);
    bool CheckTooManyCharacters(const Core::MQText &text, int max);
    bool CheckExposure(const Core::MQText &text, int readingSpeed, double base);
    bool CheckDurationTooShort(const Core::MQText &text, int32_t minimumMs);
    bool CheckDurationTooLong(const Core::MQText &text, int32_t maximumMs);
    bool CheckIntervalTooShort(const Core::MQText &previous, const Core::MQText &current,
                               int32_t minimumMs);
    bool CheckIntervalUpperLimit(const Core::MQText &previous, const Core::MQText &current,
                                 int32_t minimumMs, int32_t upperLimitMs);
    bool CheckLineTooLong(const Core::MQText &text);
    bool CheckLineTooLong(const Core::MQText &text, const CheckSettings &settings);
    bool CheckEmptyText(const Core::MQText &text);
    bool CheckMoreThanTwoLines(const Core::MQText &text);
    bool CheckTwinSpaces(const Core::MQText &text);
    bool CheckUserDefinedMarker(const Core::MQText &text, const QString &marker);
    // Clears Message when every row is balanced.
    bool CheckItalics(const Core::MQText &text);

    // The time rules on cues and limits already in whole frames (-1: unset cue, below 0: no
    // limit), for callers that convert once per subtitle; the forms above convert and call these.
    bool CheckExposureFrames(const Core::MQText &text, int32_t inFrames, int32_t outFrames,
                             int readingSpeed, double base);
    bool CheckDurationTooShortFrames(int32_t inFrames, int32_t outFrames, int32_t minimum);
    bool CheckDurationTooLongFrames(int32_t inFrames, int32_t outFrames, int32_t maximum);
    bool CheckIntervalTooShortFrames(int32_t previousOut, int32_t in, int32_t minimum);
    bool CheckIntervalUpperLimitFrames(int32_t previousOut, int32_t in, int32_t minimum,
                                       int32_t upperLimit);

    // The first subtitle from startIndex whose cues are inconsistent with its own or with those
    // of the subtitle checked before it; -1 when none, past the end, or at the first subtitle
    // missing a cue.
    int FindInconsistentCues(int startIndex);

    // The line-length routines with the settings in force and the reference.
    bool LineFits(const QString &line, bool teletext, bool forceWidthTable) const;
    int CharactersOverLimit(const QString &line, bool teletext) const;

    // The main window's line-wrap answer: tooLong is never set in display mode.
    void LineWrapCallBack(const QString &line, bool &tooLong, bool closedCaption, int &overCount,
                          bool displayMode) const;

private:
    DocumentAccessor m_document;
    CheckSettingsProvider m_settings;
    ReferenceMeasure m_reference;
};

} // namespace Mq::Editing::Check
