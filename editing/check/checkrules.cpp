// SPDX-License-Identifier: GPL-3.0-or-later
#include "checkrules.h"

#include "marrowquillcheck.h"

#include <core/memmanager.h>
#include <core/timecode.h>

#include <optional>

namespace Mq::Editing::Check {

namespace {

// Passed unchanged as the base value of every exposure check.
constexpr double ExposureBase = 30.0;

// The rules in the order they run.
enum class Rule {
    // The enum order is the run order: runRules loops from 0 through Italics, so a rule added
    // after Italics would never run unless the loop bound changes.
    InconsistentCues,
    LineTooLong,
    CuesNotSet,
    TooManyCharacters,
    Exposure,
    DurationTooShort,
    DurationTooLong,
    IntervalTooShort,
    IntervalUpperLimit,
    EmptyText,
    MoreThanTwoLines,
    TwinSpaces,
    UserDefinedMarker,
    Italics,
};

struct Limits
{
    // Converts the four limits once per RunRules or SummarizeErrors call instead of once per
    // subtitle.
    explicit Limits(const CheckSettings &s)
        : minimumDuration(frames(s.MinimumDuration)), maximumDuration(frames(s.MaximumDuration)),
          minimumInterval(frames(s.MinimumInterval)), upperLimit(frames(s.IntervalUpperLimit))
    {}
    // Whole frames at the rate in force; -1 for text that is no time code (the rule is off).
    static int32_t frames(const QString &timeCode)
    {
        const int32_t ms = Core::StringToMilisec(timeCode);
        return ms < 0 ? -1 : Core::MsToFrames(ms);
    }
    int32_t minimumDuration, maximumDuration, minimumInterval, upperLimit;
};

// The set matters only to IntervalUpperLimit, which the Walk set never runs.
bool switchedOn(Rule rule, const CheckSettings &s, RuleSet set)
{
    switch (rule) {
    case Rule::InconsistentCues:
        return s.InconsistentCues;
    case Rule::LineTooLong:
        return s.LineTooLong;
    case Rule::CuesNotSet:
        return s.CuesNotSet;
    case Rule::TooManyCharacters:
        return s.LinesWithTooManyCharacters;
    case Rule::Exposure:
        return true; // always measured; each verdict counts through its own switch
    case Rule::DurationTooShort:
        return s.DurationTooShort;
    case Rule::DurationTooLong:
        return s.DurationTooLong;
    case Rule::IntervalTooShort:
        return s.IntervalTooShort;
    case Rule::IntervalUpperLimit:
        return s.IntervalUpperLimitViolation && set == RuleSet::Summary;
    case Rule::EmptyText:
        return s.EmptyTexts;
    case Rule::MoreThanTwoLines:
        return s.TextsMoreThan2Lines;
    case Rule::TwinSpaces:
        return s.TwinSpaces;
    case Rule::UserDefinedMarker:
        return s.UserDefinedMarker;
    case Rule::Italics:
        return s.CheckItalics;
    }
    // Reached only by a value outside the enum; such a rule stays off.
    return false;
}

// The cues of one subtitle and its predecessor in frames, converted once for all rules.
struct Frames
{
    // previousOut is -1 without a predecessor; the interval rules test previous before using it,
    // so -1 is never compared.
    Frames(const Core::MQText &t, const Core::MQText *previous)
        : in(Core::MsToFrames(t.InCue)), out(Core::MsToFrames(t.OutCue)),
          previousOut(previous ? Core::MsToFrames(previous->OutCue) : -1)
    {}
    int32_t in, out, previousOut;
};

// Returns true when the rule finds an error; the check's Message then holds that error's text for
// onError to read.
bool fails(Rule rule, TMarrowquillCheck &check, const CheckSettings &s, const Limits &limits,
           const Core::MQText &t, const Core::MQText *previous, const Frames &f)
{
    switch (rule) {
    case Rule::InconsistentCues:
        return check.CheckInconsistentCues(t, previous);
    case Rule::LineTooLong:
        return check.CheckLineTooLong(t, s);
    case Rule::CuesNotSet:
        return check.CheckCuesNotSet(t);
    case Rule::TooManyCharacters:
        return check.CheckTooManyCharacters(t, s.MaxCharPrLine);
    case Rule::Exposure:
        // One measurement yields either verdict, and Message tells which one; only a verdict whose
        // switch is on counts. With ExposureTooShort off and ExposureTooLong on, a too-short
        // exposure returns false.
        if (!check.CheckExposureFrames(t, f.in, f.out, s.ReadingSpeed, ExposureBase))
            return false;
        return (s.ExposureTooShort && check.Message == QLatin1String("Exposure is too short.")) ||
               (s.ExposureTooLong && check.Message == QLatin1String("Exposure is too long."));
    case Rule::DurationTooShort:
        return check.CheckDurationTooShortFrames(f.in, f.out, limits.minimumDuration);
    case Rule::DurationTooLong:
        return check.CheckDurationTooLongFrames(f.in, f.out, limits.maximumDuration);
    case Rule::IntervalTooShort:
        // The first subtitle has no predecessor, so both interval rules pass it over.
        return previous &&
               check.CheckIntervalTooShortFrames(f.previousOut, f.in, limits.minimumInterval);
    case Rule::IntervalUpperLimit:
        // The upper-limit check receives the minimum interval as well as the upper limit.
        return previous && check.CheckIntervalUpperLimitFrames(
                               f.previousOut, f.in, limits.minimumInterval, limits.upperLimit);
    case Rule::EmptyText:
        return check.CheckEmptyText(t);
    case Rule::MoreThanTwoLines:
        return check.CheckMoreThanTwoLines(t);
    case Rule::TwinSpaces:
        return check.CheckTwinSpaces(t);
    case Rule::UserDefinedMarker:
        return check.CheckUserDefinedMarker(t, s.UserDefMarkerStr);
    case Rule::Italics:
        return check.CheckItalics(t);
    }
    return false;
}

bool runRules(TMarrowquillCheck &check, const CheckSettings &s, const Limits &limits, int index,
              RuleSet set, const std::function<bool()> &onError)
{
    // Built lazily on the first switched-on rule, so a subtitle with every rule off never converts
    // its cues; later rules reuse the same frames.
    std::optional<Frames> frames;
    for (int r = 0; r <= int(Rule::Italics); ++r) {
        const Rule rule = Rule(r);
        if (!switchedOn(rule, s, set))
            continue;
        // The document and index are read again before every rule because onError may have changed
        // the document; an index now outside it ends the run with true.
        const Core::TMemManager &doc = check.Document();
        if (index < 0 || index >= doc.Count())
            return true;
        // The predecessor pointer is taken fresh for each rule, so it never points into a document
        // state from before onError ran.
        const Core::MQText *previous = index > 0 ? &doc.At(index - 1) : nullptr;
        if (!frames)
            frames.emplace(doc.At(index), previous);
        if (!fails(rule, check, s, limits, doc.At(index), previous, *frames))
            continue;
        if (!onError())
            return false;
        // The Summary set keeps the frames, because its onError only records the error and leaves
        // the subtitle as it was.
        if (set == RuleSet::Walk)
            frames.reset(); // the subtitler may have edited the subtitle meanwhile
    }
    return true;
}

} // namespace

bool RunRules(TMarrowquillCheck &check, const CheckSettings &settings, int index, RuleSet set,
              const std::function<bool()> &onError)
{
    // A single RunRules call builds its own Limits, while SummarizeErrors builds one for the whole
    // document.
    return runRules(check, settings, Limits(settings), index, set, onError);
}

QList<CheckError> SummarizeErrors(TMarrowquillCheck &check, const CheckSettings &settings)
{
    QList<CheckError> errors;
    // Without a document, the list is empty.
    if (!check.HasDocument())
        return errors;
    const Limits limits(settings);
    const int count = check.Document().Count();
    for (int p = 0; p < count; ++p) {
        // onError appends the message with the subtitle's index and returns true, so every error
        // of every subtitle is kept in rule order; an empty subtitle 1, for example, yields "Text
        // is empty ( 1 )".
        runRules(check, settings, limits, p, RuleSet::Summary, [&] {
            errors.append({check.Message + QStringLiteral(" ( %1 )").arg(p), p});
            return true;
        });
    }
    return errors;
}

} // namespace Mq::Editing::Check
