// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/check/checkrules.h>
#include <editing/check/marrowquillcheck.h>

#include "checkfixture.h"

#include <gtest/gtest.h>

namespace Mq::Editing::Check {
namespace {

using Testing::Fill;
using Testing::Record;

CheckSettings everyRule()
{
    CheckSettings s;
    s.ExposureTooShort = s.ExposureTooLong = true;
    s.MinimumDuration = QStringLiteral("00:00:01:00");
    s.MaximumDuration = QStringLiteral("00:00:07:00");
    s.MinimumInterval = QStringLiteral("00:00:00:04");
    s.IntervalUpperLimit = QStringLiteral("00:00:01:00");
    return s;
}

struct Walk
{
    Core::TMemManager doc;
    CheckSettings settings = everyRule();
    TMarrowquillCheck check{[this]() -> const Core::TMemManager & { return doc; },
                            [this] { return settings; }};

    // The messages the walk stops at on subtitle index; stops after stopAfter of them.
    QStringList run(int index, int stopAfter = 100)
    {
        QStringList seen;
        RunRules(check, settings, index, RuleSet::Walk, [&] {
            seen.append(check.Message);
            return seen.size() < stopAfter;
        });
        return seen;
    }
};

// Breaks every rule but the line length, the missing cues and the empty text.
Core::MQText badRecord()
{
    return Record(40, 30, {{9, "a  *"}, {11, "<b"}});
}

TEST(RunRules, WalkOrderAndStopAtTheFirstNo)
{
    Walk w;
    Fill(w.doc, {Record(0, 50), badRecord()});
    const QStringList all = {
        "Inconsistent cues: Current incue overlaps the outcue!",
        "Exposure is too short.",
        "Duration is too short!",
        "Interval is too short!",
        "Text has more than two lines",
        "Line 9 has two or more spaces next to each other",
        "Line 9 contains the marker *",
        "Line 11 has an unfinished italic marker.",
    };
    EXPECT_EQ(w.run(1), all);
    // "No" at the duration ends before the interval of the same subtitle.
    EXPECT_EQ(w.run(1, 3), all.mid(0, 3));
    // The first subtitle has no interval to check.
    Fill(w.doc, {badRecord()});
    EXPECT_FALSE(w.run(0).contains(QStringLiteral("Interval is too short!")));
}

TEST(RunRules, SwitchesAndTheExposureVerdicts)
{
    Walk w;
    Fill(w.doc, {Record(0, 50), badRecord()});
    w.settings.ExposureTooShort = false; // "too long" alone must not let "too short" through
    w.settings.InconsistentCues = w.settings.TwinSpaces = w.settings.CheckItalics = false;
    EXPECT_EQ(w.run(1),
              (QStringList{"Duration is too short!", "Interval is too short!",
                           "Text has more than two lines", "Line 9 contains the marker *"}));
    // A limit text that is no time code switches its rule off.
    w.settings.MinimumDuration = QStringLiteral("soon");
    w.settings.MinimumInterval.clear();
    EXPECT_EQ(w.run(1),
              (QStringList{"Text has more than two lines", "Line 9 contains the marker *"}));
}

TEST(RunRules, RulesAfterAStopSeeWhatWasStoredMeanwhile)
{
    Walk w;
    Fill(w.doc, {Record(0, 50), badRecord()});
    QStringList seen;
    RunRules(w.check, w.settings, 1, RuleSet::Walk, [&] {
        seen.append(w.check.Message);
        w.doc.Put(1, Record(60, 100, {{11, "Fixed"}}));
        return true;
    });
    EXPECT_EQ(seen, QStringList{"Inconsistent cues: Current incue overlaps the outcue!"});
    // A subtitle cut away while the walk waited ends its rules quietly.
    seen.clear();
    Fill(w.doc, {Record(0, 50), badRecord()});
    EXPECT_TRUE(RunRules(w.check, w.settings, 1, RuleSet::Walk, [&] {
        seen.append(w.check.Message);
        w.doc.Delete(1);
        return true;
    }));
    EXPECT_EQ(seen.size(), 1);
}

TEST(SummarizeErrors, EveryErrorWithItsIndexIncludingTheUpperLimit)
{
    Walk w;
    w.settings.ExposureTooShort = w.settings.ExposureTooLong = false;
    // Subtitle 1 starts 10 frames after 0 ends: inside 4..25 frames, the upper-limit window.
    Fill(w.doc,
         {Record(0, 50, {{11, "One"}}), Record(60, 110, {{11, "Two"}}), Record(200, 260, {})});
    const QList<CheckError> expected = {
        {QStringLiteral("Interval is within upper limit! ( 1 )"), 1},
        {QStringLiteral("Text is empty ( 2 )"), 2},
    };
    EXPECT_EQ(SummarizeErrors(w.check, w.settings), expected);
    // The walk never stops at the upper limit.
    EXPECT_TRUE(w.run(1).isEmpty());
    TMarrowquillCheck noDocument({}, {});
    EXPECT_TRUE(SummarizeErrors(noDocument, w.settings).isEmpty());
}

} // namespace
} // namespace Mq::Editing::Check
