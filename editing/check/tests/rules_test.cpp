// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/check/marrowquillcheck.h>

#include "checkfixture.h"

#include <gtest/gtest.h>

#include <string>

namespace Mq::Editing::Check {
namespace {

using Testing::Fill;
using Testing::FrameRate;
using Testing::Record;

// Builds a TMarrowquillCheck over the struct's own document and settings. Members are built in
// declaration order, so doc and settings exist before check. The lambdas capture this, so a copied
// Checker's check would still read the original's fields; each test therefore builds its own
// Checker in place.
struct Checker
{
    Core::TMemManager doc;
    CheckSettings settings;
    // The document comes back by reference and the settings by value, so a document filled after
    // construction is the one the check sees.
    TMarrowquillCheck check{[this]() -> const Core::TMemManager & { return doc; },
                            [this] { return settings; }};
};

// Duration is out minus in. So 0..29 is 29 frames and is too short, while 0..30 passes. At the
// other end 59 passes and 60 is flagged. An in cue of -1 adds one frame to the same out cue.
TEST(CheckExposure, ReadingSpeedBoundariesWithTenVisibleCharacters)
{
    // Speed 100: 45 frames expected; about two thirds to four thirds of that pass.
    struct Case
    {
        int in, out;
        const char *message; // nullptr: passes
    } cases[] = {
        {0, 29, "Exposure is too short."},
        {0, 30, nullptr},
        {0, 59, nullptr},
        {0, 60, "Exposure is too long."},
        {-1, 29, nullptr}, // a missing in cue is frame -1: 30
                           // frames
        {-1, 28, "Exposure is too short."},
        {100, -1, nullptr}, // a missing out cue skips the rule
    };
    // A fresh Checker for each case, so that a Message left by one case cannot satisfy the next
    // case's expectation.
    for (const Case &c : cases) {
        Checker f;
        // "abc de" and "fghij" hold eleven characters, ten of them besides the blank.
        const Core::MQText t = Record(c.in, c.out, {{10, "abc de"}, {11, "fghij"}});
        SCOPED_TRACE(testing::Message() << c.in << ".." << c.out);
        // The rule returns true when it is broken, so the expectation is whether the case has a
        // message.
        EXPECT_EQ(f.check.CheckExposure(t, 100, 30.0), c.message != nullptr);
        if (c.message) {
            EXPECT_EQ(f.check.Message, QString::fromLatin1(c.message));
        }
    }
}

// A duration exactly equal to either limit in whole frames passes. One frame fewer than the
// minimum, or one more than the maximum, fails.
TEST(CheckDuration, ComparesWholeFramesAtTheFrameRate)
{
    struct Case
    {
        double rate;
        int frames;
        bool tooShort, tooLong;
    } cases[] = {
        // 1000 ms is 25 frames at 25 fps and 30 at 29.97; 7000 ms is 175 and 210 frames.
        {25, 24, true, false},      {25, 25, false, false},    {25, 175, false, false},
        {25, 176, false, true},     {29.97, 29, true, false},  {29.97, 30, false, false},
        {29.97, 210, false, false}, {29.97, 211, false, true},
    };
    for (const Case &c : cases) {
        FrameRate rate(c.rate);
        Checker f;
        SCOPED_TRACE(testing::Message() << c.rate << " fps, " << c.frames << " frames");
        // In cue 100 and out cue 100 + frames, so the measured duration equals the case's frame
        // count.
        const Core::MQText t = Record(100, 100 + c.frames);
        EXPECT_EQ(f.check.CheckDurationTooShort(t, 1000), c.tooShort);
        EXPECT_EQ(f.check.CheckDurationTooLong(t, 7000), c.tooLong);
    }
}

TEST(CheckDuration, MissingCuesAndLimitsThatAreNoTimeCode)
{
    Checker f;
    // An unset in cue is frame -1: 20 frames measured from there are still too short.
    EXPECT_TRUE(f.check.CheckDurationTooShort(Record(-1, 19), 1000));
    EXPECT_EQ(f.check.Message, QStringLiteral("Duration is too short!"));
    // A missing out cue turns both duration rules off rather than making them fail.
    EXPECT_FALSE(f.check.CheckDurationTooShort(Record(0, -1), 1000));
    EXPECT_FALSE(f.check.CheckDurationTooLong(Record(0, -1), 1000));
    // A blank limit field must not flag every subtitle.
    EXPECT_FALSE(f.check.CheckDurationTooLong(Record(0, 500), -1));
    EXPECT_FALSE(f.check.CheckDurationTooShort(Record(0, 1), -1));
}

// A negative gap, where the next subtitle starts two frames before the previous one ends, is
// reported just like a gap under the limit.
TEST(CheckInterval, TooShortAt25And2997)
{
    struct Case
    {
        double rate;
        int gap;
        bool tooShort;
    } cases[] = {
        // 160 ms is 4 frames at 25 fps and 4.8, rounded to 5, at 29.97.
        {25, 3, true}, {25, 4, false}, {29.97, 4, true}, {29.97, 5, false}, {25, -2, true},
    };
    for (const Case &c : cases) {
        FrameRate rate(c.rate);
        Checker f;
        SCOPED_TRACE(testing::Message() << c.rate << " fps, gap " << c.gap);
        EXPECT_EQ(f.check.CheckIntervalTooShort(Record(0, 50), Record(50 + c.gap, 90), 160),
                  c.tooShort);
    }
    Checker f;
    // A missing out cue on the previous subtitle, or a missing in cue on the next one, leaves no
    // gap to measure, so the rule stays quiet.
    EXPECT_FALSE(f.check.CheckIntervalTooShort(Record(0, -1), Record(50, 90), 160));
    EXPECT_FALSE(f.check.CheckIntervalTooShort(Record(0, 50), Record(-1, 90), 160));
    EXPECT_TRUE(f.check.CheckIntervalTooShort(Record(0, 50), Record(51, 90), 160));
    EXPECT_EQ(f.check.Message, QStringLiteral("Interval is too short!"));
}

TEST(CheckInterval, UpperLimitReportsOnlyGapsStrictlyBetween)
{
    Checker f;
    // Minimum 2 frames, upper limit 10 frames at 25 fps.
    for (int gap = 0; gap <= 12; ++gap) {
        SCOPED_TRACE(gap);
        const bool reported =
            f.check.CheckIntervalUpperLimit(Record(0, 50), Record(50 + gap, 90), 80, 400);
        // Gaps of 0 to 2 and of 10 to 12 frames pass. Only 3 to 9 are reported, so both bounds are
        // excluded.
        EXPECT_EQ(reported, gap >= 3 && gap <= 9);
        if (reported) {
            EXPECT_EQ(f.check.Message, QStringLiteral("Interval is within upper limit!"));
        }
    }
    EXPECT_FALSE(f.check.CheckIntervalUpperLimit(Record(0, -1), Record(55, 90), 80, 400));
}

// The previous subtitle sits at index 0 and the current one at index 1. The three messages tell
// apart current out before current in, previous out after current in, and previous in after
// current in. Touching cues such as 10 and 10 pass.
TEST(CheckInconsistentCues, ThreeMessagesAndMissingNeighbourCues)
{
    struct Case
    {
        Core::MQText previous, current;
        const char *message;
    } cases[] = {
        {Record(0, 10), Record(30, 20), "Inconsistent cues: Current incue overlaps the outcue!"},
        {Record(0, 40), Record(30, 50),
         "Inconsistent cues: Last outcue overlaps the current incue!"},
        // An out cue before its in cue on the previous subtitle: only the in cues disagree.
        {Record(40, 10), Record(30, 50),
         "Inconsistent cues: Last incue overlaps the current incue!"},
        {Record(0, 10), Record(10, 20), nullptr},
        {Record(-1, 40), Record(30, 50), nullptr}, // the previous subtitle lacks a cue
        {Record(0, 40), Record(-1, 50), nullptr},  // no in cue to compare
    };
    for (const Case &c : cases) {
        Checker f;
        Fill(f.doc, {c.previous, c.current});
        SCOPED_TRACE(c.message ? c.message : "passes");
        // The check reads the filled document through Checker's getter and compares index 1 with
        // index 0.
        EXPECT_EQ(f.check.CheckInconsistentCues(f.doc.At(1), 1), c.message != nullptr);
        if (c.message) {
            EXPECT_EQ(f.check.Message, QString::fromLatin1(c.message));
        }
    }
    Checker f;
    Fill(f.doc, {Record(0, 40), Record(30, 50)});
    EXPECT_FALSE(f.check.CheckInconsistentCues(f.doc.At(0), 0)); // no neighbour for the first
}

// From 0 the walk reports index 2, where the previous out cue 30 lies past the in cue 25. This
// walk's messages begin "The last" and "The current", unlike those of CheckInconsistentCues.
TEST(FindInconsistentCues, WalksFromStartAndStopsAtAMissingCue)
{
    Checker f;
    Fill(f.doc, {Record(0, 10), Record(20, 30), Record(25, 40), Record(50, -1), Record(60, 55)});
    EXPECT_EQ(f.check.FindInconsistentCues(0), 2);
    EXPECT_EQ(f.check.Message,
              QStringLiteral("Inconsistent cues: The last outcue overlaps the current incue!"));
    // From 3 the walk meets the missing out cue first.
    EXPECT_EQ(f.check.FindInconsistentCues(3), -1);
    // The subtitle the walk starts at has no previous one.
    Fill(f.doc, {Record(0, 10), Record(30, 20)});
    // Subtitle 1's own cues disagree (in 30, out 20), so the walk reports its start index.
    EXPECT_EQ(f.check.FindInconsistentCues(1), 1);
    EXPECT_EQ(f.check.Message,
              QStringLiteral("Inconsistent cues: The current incue overlaps the outcue!"));
    Fill(f.doc, {Record(40, 50), Record(30, 35)});
    // Here both the previous out cue 50 and the previous in cue 40 lie past the in cue 30, and the
    // out-cue message is the one given.
    EXPECT_EQ(f.check.FindInconsistentCues(0), 1);
    EXPECT_EQ(f.check.Message,
              QStringLiteral("Inconsistent cues: The last outcue overlaps the current incue!"));
    // With two subtitles, start 2 is already past the end, as is 99; both give -1.
    EXPECT_EQ(f.check.FindInconsistentCues(2), -1);
    EXPECT_EQ(f.check.FindInconsistentCues(99), -1);
}

// When two rows break a rule, the message names the lower index: row 4 before row 11, both with 38
// characters. Italic markers count toward the 37 characters. Rows 9 and 11 with an empty row
// between them count as more than two lines.
TEST(TextRules, MessagesNameTheFirstFailingRow)
{
    const std::string a37(37, 'a'), a38(38, 'a'), marked = '<' + std::string(36, 'a') + '>';
    struct Case
    {
        const char *name;
        Core::MQText text;
        const char *message; // nullptr: passes
    } cases[] = {
        {"cues missing both", Record(-1, -1), "Cues not set: incue and outcue is missing!"},
        {"in missing", Record(-1, 5), "Cues not set: incue is missing!"},
        {"out missing", Record(5, -1), "Cues not set: outcue is missing!"},
        {"37 characters", Record(0, 1, {{11, a37.c_str()}}), nullptr},
        {"38 characters", Record(0, 1, {{4, a38.c_str()}, {11, a38.c_str()}}),
         "Line 4 has more than 37 characters"},
        {"markers count", Record(0, 1, {{11, marked.c_str()}}),
         "Line 11 has more than 37 characters"},
        {"rows 10 and 11", Record(0, 1, {{10, "a"}, {11, "b"}}), nullptr},
        {"rows 9 and 11", Record(0, 1, {{9, "a"}, {11, "b"}}), "Text has more than two lines"},
        {"twin spaces", Record(0, 1, {{10, "a b"}, {11, "c  d"}}),
         "Line 11 has two or more spaces next to each other"},
        {"marker", Record(0, 1, {{10, "a*"}}), "Line 10 contains the marker *"},
        {"italics over two rows", Record(0, 1, {{10, "<abc"}, {11, "def>"}}),
         "Line 10 has an unfinished italic marker."},
        {"empty", Record(0, 1, {}), "Text is empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Checker f;
        // The || chain stops at the first rule that returns true, so Message comes from that rule
        // alone. An empty text passes every earlier rule and only reaches CheckEmptyText.
        bool failed = f.check.CheckCuesNotSet(c.text) ||
                      f.check.CheckTooManyCharacters(c.text, 37) ||
                      f.check.CheckMoreThanTwoLines(c.text) || f.check.CheckTwinSpaces(c.text) ||
                      f.check.CheckUserDefinedMarker(c.text, QStringLiteral("*")) ||
                      f.check.CheckItalics(c.text) || f.check.CheckEmptyText(c.text);
        EXPECT_EQ(failed, c.message != nullptr);
        if (c.message) {
            EXPECT_EQ(f.check.Message, QString::fromLatin1(c.message));
        }
    }
}

// An empty marker string matches nothing. CheckItalics empties Message when the markers are
// balanced, so a stale message does not survive a passing call.
TEST(TextRules, EmptyMarkerNeverMatchesAndBalancedItalicsClearTheMessage)
{
    Checker f;
    EXPECT_FALSE(f.check.CheckUserDefinedMarker(Record(0, 1, {{11, "a b"}}), QString()));
    f.check.Message = QStringLiteral("old");
    EXPECT_FALSE(f.check.CheckItalics(Record(0, 1, {{11, "<a> b"}})));
    EXPECT_TRUE(f.check.Message.isEmpty());
}

TEST(CheckLineTooLong, UsesTheWidthTableAndTheTextType)
{
    Checker f;
    // 'W' weighs 352: 21 of them are 7392, 22 pass the 7490 limit.
    EXPECT_FALSE(f.check.CheckLineTooLong(Record(0, 1, {{11, "WWWWWWWWWWWWWWWWWWWWW"}})));
    Core::MQText wide = Record(0, 1, {{3, "WWWWWWWWWWWWWWWWWWWWWW"}});
    EXPECT_TRUE(f.check.CheckLineTooLong(wide));
    EXPECT_EQ(f.check.Message, QStringLiteral("Line 3 is too long"));
    // As Teletext the same 22-character row passes, so the text type decides whether the widths
    // count.
    wide.TextType = Core::MQTextType::Teletext;
    EXPECT_FALSE(f.check.CheckLineTooLong(wide));
}

} // namespace
} // namespace Mq::Editing::Check
