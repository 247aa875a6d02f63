// SPDX-License-Identifier: GPL-3.0-or-later
#include "marrowquillcheck.h"

#include "linelength.h"

#include <core/memmanager.h>
#include <core/timecode.h>

namespace Mq::Editing::Check {

namespace {

// True only when both cues are set. FindInconsistentCues ends its search at the first subtitle for
// which this is false, and the neighbour test in CheckInconsistentCues needs it of the previous
// subtitle.
bool bothCues(const Core::MQText &t)
{
    return t.InCue != -1 && t.OutCue != -1;
}

// Fills the 0-based row into a Latin-1 template, which must hold %1.
QString rowMessage(const char *text, int row)
{
    return QString::fromLatin1(text).arg(row);
}

} // namespace

TMarrowquillCheck::TMarrowquillCheck(DocumentAccessor document, CheckSettingsProvider settings,
                                     ReferenceMeasure reference)
    : m_document(std::move(document)), m_settings(std::move(settings)),
      m_reference(std::move(reference))
{}

CheckSettings TMarrowquillCheck::Settings() const
{
    // An empty provider gives default-constructed settings, so the line-length rules still run
    // without one.
    return m_settings ? m_settings() : CheckSettings{};
}

bool TMarrowquillCheck::CheckInconsistentCues(const Core::MQText &text, int index)
{
    const Core::MQText *previous = nullptr;
    // Without a document, Document() would call an empty std::function and throw
    // std::bad_function_call. The count test keeps index - 1 inside the document when index lies
    // past its end.
    if (index > 0 && m_document && index - 1 < Document().Count())
        previous = &Document().At(index - 1);
    return CheckInconsistentCues(text, previous);
}

bool TMarrowquillCheck::CheckInconsistentCues(const Core::MQText &text,
                                              const Core::MQText *previous)
{
    // The subtitle's own cues come first, so out before in is reported even when there is no
    // previous subtitle.
    if (bothCues(text) && text.OutCue < text.InCue) {
        Message = QStringLiteral("Inconsistent cues: Current incue overlaps the outcue!");
        return true;
    }
    // An unset in cue is no time at all: it cannot lie before its neighbour.
    if (text.InCue == -1 || !previous || !bothCues(*previous))
        return false;
    // The out-cue overlap is tested before the in-cue one, so when both hold only the out-cue
    // message is left. Previous 0..50 and current in 30 fails here, although 30 is not before 0.
    if (text.InCue < previous->OutCue) {
        Message = QStringLiteral("Inconsistent cues: Last outcue overlaps the current incue!");
        return true;
    }
    if (text.InCue < previous->InCue) {
        Message = QStringLiteral("Inconsistent cues: Last incue overlaps the current incue!");
        return true;
    }
    return false;
}

bool TMarrowquillCheck::CheckCuesNotSet(const Core::MQText &text)
{
    // Both flags feed one message, so a record missing both cues gets a single error naming both.
    const bool noIn = text.InCue == -1, noOut = text.OutCue == -1;
    if (!noIn && !noOut)
        return false;
    Message = QStringLiteral("Cues not set: ") +
              (noIn && noOut ? QStringLiteral("incue and outcue is missing!")
               : noIn        ? QStringLiteral("incue is missing!")
                             : QStringLiteral("outcue is missing!"));
    return true;
}

bool TMarrowquillCheck::CheckTooManyCharacters(const Core::MQText &text, int max)
{
    for (int row = 0; row < Core::MaxLines; ++row) {
        // size() counts UTF-16 units, so a surrogate pair counts as two. Only the first row over
        // max is named.
        if (text.Lines[size_t(row)].size() > max) {
            Message = QStringLiteral("Line %1 has more than %2 characters").arg(row).arg(max);
            return true;
        }
    }
    return false;
}

bool TMarrowquillCheck::CheckExposure(const Core::MQText &text, int readingSpeed, double base)
{
    return CheckExposureFrames(text, Core::MsToFrames(text.InCue), Core::MsToFrames(text.OutCue),
                               readingSpeed, base);
}

bool TMarrowquillCheck::CheckExposureFrames(const Core::MQText &text, int32_t inFrames,
                                            int32_t outFrames, int readingSpeed, double base)
{
    // Only an unset out cue switches the rule off; an unset in cue still yields a duration.
    if (outFrames == -1)
        return false;
    int visible = 0;
    for (const QString &row : text.Lines) {
        // Every non-space QChar counts, italic markers included.
        for (const QChar c : row)
            visible += c != QLatin1Char(' ');
    }
    // Example: 20 visible characters, reading speed 100 and base 30 expect 20 * 2.5 + 10 = 60
    // frames. A 60-frame duration gives ratio 50 and passes. 39 frames gives 32.5, too short. 80
    // frames gives 66.67, too long.
    const double expected = visible * (readingSpeed / 100.0 * 2.5) + (base - visible);
    const double ratio = double(outFrames - inFrames) / expected * 50.0;
    if (ratio < 33.33) {
        Message = QStringLiteral("Exposure is too short.");
        return true;
    }
    if (ratio > 66.66) {
        Message = QStringLiteral("Exposure is too long.");
        return true;
    }
    return false;
}

bool TMarrowquillCheck::CheckDurationTooShort(const Core::MQText &text, int32_t minimumMs)
{
    // A negative limit becomes -1 instead of being converted as a time, so the frames form sees no
    // limit.
    return CheckDurationTooShortFrames(Core::MsToFrames(text.InCue), Core::MsToFrames(text.OutCue),
                                       minimumMs < 0 ? -1 : Core::MsToFrames(minimumMs));
}

bool TMarrowquillCheck::CheckDurationTooShortFrames(int32_t inFrames, int32_t outFrames,
                                                    int32_t minimum)
{
    // A duration equal to the minimum passes. With a minimum of 25 frames, in 0 and out 25 passes,
    // out 24 fails.
    if (outFrames == -1 || minimum < 0 || outFrames - inFrames >= minimum)
        return false;
    Message = QStringLiteral("Duration is too short!");
    return true;
}

bool TMarrowquillCheck::CheckDurationTooLong(const Core::MQText &text, int32_t maximumMs)
{
    return CheckDurationTooLongFrames(Core::MsToFrames(text.InCue), Core::MsToFrames(text.OutCue),
                                      maximumMs < 0 ? -1 : Core::MsToFrames(maximumMs));
}

bool TMarrowquillCheck::CheckDurationTooLongFrames(int32_t inFrames, int32_t outFrames,
                                                   int32_t maximum)
{
    // A duration equal to the maximum passes; only longer ones are reported.
    if (outFrames == -1 || maximum < 0 || outFrames - inFrames <= maximum)
        return false;
    Message = QStringLiteral("Duration is too long!");
    return true;
}

bool TMarrowquillCheck::CheckIntervalTooShort(const Core::MQText &previous,
                                              const Core::MQText &current, int32_t minimumMs)
{
    return CheckIntervalTooShortFrames(Core::MsToFrames(previous.OutCue),
                                       Core::MsToFrames(current.InCue),
                                       minimumMs < 0 ? -1 : Core::MsToFrames(minimumMs));
}

bool TMarrowquillCheck::CheckIntervalTooShortFrames(int32_t previousOut, int32_t in,
                                                    int32_t minimum)
{
    // A gap equal to the minimum passes, and an overlap (negative gap) fails whenever a minimum is
    // set. Previous out 50 with minimum 4: in 54 passes, in 53 fails.
    if (previousOut == -1 || in == -1 || minimum < 0 || in - previousOut >= minimum)
        return false;
    Message = QStringLiteral("Interval is too short!");
    return true;
}

bool TMarrowquillCheck::CheckIntervalUpperLimit(const Core::MQText &previous,
                                                const Core::MQText &current, int32_t minimumMs,
                                                int32_t upperLimitMs)
{
    return CheckIntervalUpperLimitFrames(Core::MsToFrames(previous.OutCue),
                                         Core::MsToFrames(current.InCue),
                                         minimumMs < 0 ? -1 : Core::MsToFrames(minimumMs),
                                         upperLimitMs < 0 ? -1 : Core::MsToFrames(upperLimitMs));
}

bool TMarrowquillCheck::CheckIntervalUpperLimitFrames(int32_t previousOut, int32_t in,
                                                      int32_t minimum, int32_t upperLimit)
{
    // Either cue unset or either limit off leaves nothing to test.
    if (previousOut == -1 || in == -1 || minimum < 0 || upperLimit < 0)
        return false;
    const int32_t gap = in - previousOut;
    // Both bounds are exclusive. Out 50, in 60, minimum 4, upper 25 gives gap 10 and is reported;
    // a gap of exactly 4 or 25 is not.
    if (minimum < gap && gap < upperLimit) {
        Message = QStringLiteral("Interval is within upper limit!");
        return true;
    }
    return false;
}

bool TMarrowquillCheck::CheckLineTooLong(const Core::MQText &text)
{
    return CheckLineTooLong(text, Settings());
}

bool TMarrowquillCheck::CheckLineTooLong(const Core::MQText &text, const CheckSettings &settings)
{
    // For teletext and the max-value settings CharactersOverLimit returns 0, so this rule reports
    // only width-table or best-fit overruns.
    const bool teletext = text.TextType == Core::MQTextType::Teletext;
    for (int row = 0; row < Core::MaxLines; ++row) {
        if (Check::CharactersOverLimit(text.Lines[size_t(row)], teletext, settings, m_reference) >
            0) {
            Message = rowMessage("Line %1 is too long", row);
            return true;
        }
    }
    return false;
}

bool TMarrowquillCheck::CheckEmptyText(const Core::MQText &text)
{
    // Any character, a space included, makes the text non-empty.
    for (const QString &row : text.Lines) {
        if (!row.isEmpty())
            return false;
    }
    Message = QStringLiteral("Text is empty");
    return true;
}

bool TMarrowquillCheck::CheckMoreThanTwoLines(const Core::MQText &text)
{
    // Only the first non-empty row decides; rows after it are not looked at. Text filling just the
    // last two rows passes, text starting at row MaxLines - 3 or earlier fails.
    for (int row = 0; row < Core::MaxLines; ++row) {
        if (!text.Lines[size_t(row)].isEmpty()) {
            if (Core::MaxLines - row >= 3) {
                Message = QStringLiteral("Text has more than two lines");
                return true;
            }
            return false;
        }
    }
    return false;
}

bool TMarrowquillCheck::CheckTwinSpaces(const Core::MQText &text)
{
    for (int row = 0; row < Core::MaxLines; ++row) {
        // Only two adjacent ASCII spaces count; the first such row is named.
        if (text.Lines[size_t(row)].contains(QLatin1String("  "))) {
            Message = rowMessage("Line %1 has two or more spaces next to each other", row);
            return true;
        }
    }
    return false;
}

bool TMarrowquillCheck::CheckUserDefinedMarker(const Core::MQText &text, const QString &marker)
{
    // QString::contains matches an empty string everywhere, so an empty marker switches the rule
    // off.
    if (marker.isEmpty())
        return false;
    for (int row = 0; row < Core::MaxLines; ++row) {
        if (text.Lines[size_t(row)].contains(marker)) {
            // The marker is appended after arg(), so a % sign in it is never taken as a
            // placeholder.
            Message = rowMessage("Line %1 contains the marker ", row) + marker;
            return true;
        }
    }
    return false;
}

bool TMarrowquillCheck::CheckItalics(const Core::MQText &text)
{
    for (int row = 0; row < Core::MaxLines; ++row) {
        const QString &line = text.Lines[size_t(row)];
        // Only the counts are compared, not their order: "a>b<" passes.
        if (line.count(QLatin1Char('<')) != line.count(QLatin1Char('>'))) {
            Message = rowMessage("Line %1 has an unfinished italic marker.", row);
            return true;
        }
    }
    // Unlike the other rules, a pass clears Message.
    Message.clear();
    return false;
}

int TMarrowquillCheck::FindInconsistentCues(int startIndex)
{
    if (!m_document || startIndex < 0)
        return -1;
    const Core::TMemManager &doc = Document();
    const Core::MQText *previous = nullptr;
    for (int i = startIndex; i < doc.Count(); ++i) {
        const Core::MQText &t = doc.At(i);
        // A subtitle missing a cue ends the search with -1, even when later subtitles are
        // inconsistent.
        if (!bothCues(t))
            return -1;
        if (t.OutCue < t.InCue) {
            Message = QStringLiteral("Inconsistent cues: The current incue overlaps the outcue!");
            return i;
        }
        // previous starts empty, so the subtitle at startIndex is tested only against itself,
        // never against the one before it. These messages read "The current/last", unlike those of
        // CheckInconsistentCues.
        if (previous && t.InCue < previous->OutCue) {
            Message =
                QStringLiteral("Inconsistent cues: The last outcue overlaps the current incue!");
            return i;
        }
        if (previous && t.InCue < previous->InCue) {
            Message =
                QStringLiteral("Inconsistent cues: The last incue overlaps the current incue!");
            return i;
        }
        // Points into the document, which this loop does not change.
        previous = &t;
    }
    return -1;
}

bool TMarrowquillCheck::LineFits(const QString &line, bool teletext, bool forceWidthTable) const
{
    // Settings are fetched at every call, so a changed setting takes effect at once.
    return Check::LineFits(line, teletext, forceWidthTable, Settings(), m_reference);
}

int TMarrowquillCheck::CharactersOverLimit(const QString &line, bool teletext) const
{
    return Check::CharactersOverLimit(line, teletext, Settings(), m_reference);
}

void TMarrowquillCheck::LineWrapCallBack(const QString &line, bool &tooLong, bool closedCaption,
                                         int &overCount, bool displayMode) const
{
    // Fetched once, so both answers rest on the same settings. closedCaption goes in as the
    // teletext flag, and forceWidthTable is false, so the width table is skipped while the
    // safe-area warning is on.
    const CheckSettings settings = Settings();
    tooLong = !displayMode && !Check::LineFits(line, closedCaption, false, settings, m_reference);
    // overCount is computed even in display mode, where tooLong stays false.
    overCount = Check::CharactersOverLimit(line, closedCaption, settings, m_reference);
}

} // namespace Mq::Editing::Check
