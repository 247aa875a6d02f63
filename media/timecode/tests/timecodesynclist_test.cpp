// SPDX-License-Identifier: GPL-3.0-or-later
#include <media/timecode/tests/avtimecode.h>
#include <media/timecode/tests/frameratescope.h>
#include <media/timecode/timecodesynclist.h>

#include <core/timecode.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Mq::Media;
using Mq::Core::MilisecToString;
using Mq::Media::Testing::FrameRateScope;

namespace {

// The time code that follows the entry showing `text`.
QString after(const TTimeCodeSyncList &list, const QString &text)
{
    // Finds the first entry whose label reads `text` and returns its follower's label. The last
    // entry has no follower, so a match there counts as not found.
    const auto entries = list.Entries();
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        if (MilisecToString(entries[i].timeCode) == text)
            return MilisecToString(entries[i + 1].timeCode);
    return QStringLiteral("<not found>");
}

// A time code of -1 is the unset value the list uses.
TimeCodeSync entryAt(int64_t mediaTime, int32_t timeCode = -1)
{
    TimeCodeSync e;
    e.mediaTime = mediaTime;
    e.timeCode = timeCode;
    return e;
}

// 400000 media-time units per frame at 25 fps, so one second is 25 × 400000 = 10000000 units.
constexpr int64_t Frame25 = 400000;

} // namespace

TEST(TimeCodeSyncListGenerate, NumbersPlainFramesAtTwentyFive)
{
    FrameRateScope rate(25);
    TTimeCodeSyncList list;
    list.Generate(0, 30, 0, Frame25, TTimeCodeSyncList::Plain);
    ASSERT_EQ(list.Count(), 30);
    for (int i = 0; i < 30; ++i) {
        // 40 ms per frame, so entry 29 is 1160 ms, which reads 00:00:01:04.
        EXPECT_EQ(list.Entry(i).timeCode, i * 40);
        EXPECT_EQ(list.Entry(i).mediaTime, i * Frame25);
        EXPECT_EQ(list.Entry(i).frameIndex, i);
    }
    EXPECT_EQ(MilisecToString(list.Entry(29).timeCode), "00:00:01:04");
    EXPECT_EQ(list.GetAverageFrameDuration(), Frame25);

    TTimeCodeSyncList fractional;
    fractional.Generate(0, 30, 0, Frame25, TTimeCodeSyncList::FractionalRate);
    // At a whole rate the fractional correction has nothing to drop, so both kinds match entry for
    // entry.
    EXPECT_EQ(fractional.Entries(), list.Entries()); // no fraction to correct at 25

    // A firstTime of -1 starts media times at 0.
    list.Generate(0, 3, -1, Frame25, TTimeCodeSyncList::Plain);
    EXPECT_EQ(list.Entry(0).mediaTime, 0);
    EXPECT_EQ(list.Entry(2).mediaTime, 2 * Frame25);
}

TEST(TimeCodeSyncListGenerate, SkipsDropFrameLabelsAtTwentyNineNinetySeven)
{
    FrameRateScope rate(29.97);
    TTimeCodeSyncList list;
    // Labels 00 and 01 are skipped at each minute start except every tenth. So 00:00:59:29 is
    // followed by 00:01:00:02, but 00:09:59:29 by 00:10:00:00.
    list.Generate(0, 10 * 60 * 30 + 10, 0, 333667, TTimeCodeSyncList::DropFrame);
    EXPECT_EQ(after(list, "00:00:00:29"), "00:00:01:00");
    EXPECT_EQ(after(list, "00:00:59:29"), "00:01:00:02");
    EXPECT_EQ(after(list, "00:08:59:29"), "00:09:00:02");
    EXPECT_EQ(after(list, "00:09:59:29"), "00:10:00:00");
}

TEST(TimeCodeSyncListGenerate, NumbersADayOfFramesAsLibavutilDoes)
{
    using Mq::Media::Testing::AvTimeCodeNumbering;
    // A ten-minute block at 29.97 has 10 × 60 × 30 = 18000 labels, less two dropped in each of
    // nine minutes: 17982. 144 blocks make a day. At 59.94, four labels are dropped per minute
    // instead of two.
    struct Case
    {
        double rate;
        int num, den;
        uint8_t kind;
        int frames; // from 00:00:00:00 up to the label in `end`
        const char *end;
    } cases[] = {
        // A whole day, where a wrong count of dropped labels adds up to tens of seconds.
        {29.97, 30000, 1001, TTimeCodeSyncList::DropFrame, 24 * 6 * (10 * 60 * 30 - 9 * 2),
         "24:00:00:00"},
        {59.94, 60000, 1001, TTimeCodeSyncList::DropFrame, 24 * 6 * (10 * 60 * 60 - 9 * 4),
         "24:00:00:00"},
        {59.94, 60000, 1001, TTimeCodeSyncList::Plain, 3600 * 60, "01:00:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " fps, kind " << int(c.kind));
        FrameRateScope rate(c.rate);
        const AvTimeCodeNumbering reference(c.num, c.den, c.kind == TTimeCodeSyncList::DropFrame);
        ASSERT_TRUE(reference.valid());
        TTimeCodeSyncList list;
        // The list runs past the end label, and the step is 1 because only labels are compared.
        const int count = c.frames + 2;
        list.Generate(0, count, 0, 1, c.kind);
        ASSERT_EQ(list.Count(), count);
        int wrong = 0;
        // Stops after five mismatches, so one wrong rule does not report millions of frames.
        for (int i = 0; i < count && wrong < 5; ++i) {
            const auto l = reference.label(i);
            const int32_t expected = Mq::Core::ByteToMilisec(uint8_t(l.hours), uint8_t(l.minutes),
                                                             uint8_t(l.seconds), uint8_t(l.frames));
            const int32_t got = list.Entry(i).timeCode;
            if (got != expected) {
                ++wrong;
                ADD_FAILURE() << "frame " << i << ": " << MilisecToString(got).toStdString()
                              << ", expected " << reference.text(i);
            }
        }
        EXPECT_EQ(MilisecToString(list.Entry(c.frames).timeCode), c.end);
    }
}

TEST(TimeCodeSyncListGenerate, CorrectsFractionalRatesOnceTheAccumulatorReachesOne)
{
    FrameRateScope rate(23.976);
    TTimeCodeSyncList list;
    // Labels count 24 a second, 0.024 more than the frames shown per second, so about every 41.7
    // seconds one label is skipped. That is why 00:00:41:23 is followed by 00:00:42:01, and
    // 00:01:23:23 again skips one.
    list.Generate(0, 24 * 90, 0, 417083, TTimeCodeSyncList::FractionalRate);
    EXPECT_EQ(after(list, "00:00:01:22"), "00:00:01:23");
    EXPECT_EQ(after(list, "00:00:01:23"), "00:00:02:00");
    EXPECT_EQ(after(list, "00:00:40:23"), "00:00:41:00");
    EXPECT_EQ(after(list, "00:00:41:23"), "00:00:42:01");
    EXPECT_EQ(after(list, "00:00:42:23"), "00:00:43:00"); // the accumulator started again
    EXPECT_EQ(after(list, "00:01:23:23"), "00:01:24:01");
}

TEST(TimeCodeSyncListGenerate, DoesNotWrapHoursAndStartsUnsetStartsAtZero)
{
    FrameRateScope rate(25);
    TTimeCodeSyncList list;
    // 23:59:59:24 plus one 40 ms frame is 24 × 3600000 = 86400000 ms; hours pass 24 instead of
    // wrapping. A start of -1 numbers from 0.
    list.Generate(Mq::Core::StringToMilisec("23:59:59:24"), 2, 0, Frame25, 0);
    EXPECT_EQ(list.Entry(1).timeCode, 24 * 3600000);
    list.Generate(-1, 2, 0, Frame25, 0);
    EXPECT_EQ(list.Entry(0).timeCode, 0);
    EXPECT_EQ(list.Entry(1).timeCode, 40);
}

TEST(TimeCodeSyncListSearch, AverageFrameDurationOfShortListsIsUnknown)
{
    TTimeCodeSyncList list;
    // Fewer than two entries give an average of -1. With a single entry, FindFrameInRange finds
    // nothing, yet FindFrameByTimeCached returns 0.
    EXPECT_EQ(list.GetAverageFrameDuration(), -1);
    list.Add(entryAt(0));
    EXPECT_EQ(list.GetAverageFrameDuration(), -1);
    int32_t index = -7;
    EXPECT_FALSE(list.FindFrameInRange(0, 0, 5, index));
    EXPECT_EQ(list.FindFrameByTimeCached(0), 0);
    list.Add(entryAt(1000));
    list.Add(entryAt(2001));
    EXPECT_EQ(list.GetAverageFrameDuration(), 1000); // 2001 / 2 rounds to even
    list.Clear();
    EXPECT_EQ(list.GetAverageFrameDuration(), 1000); // kept after clearing
}

TEST(TimeCodeSyncListSearch, FindsFramesByMediaTimeWithTheHalfFrameRule)
{
    FrameRateScope rate(25);
    TTimeCodeSyncList list;
    list.Generate(0, 10, 0, Frame25, 0);
    // half is 200000. A time exactly half a frame from an entry stays with that entry from either
    // side, and one unit more moves to the neighbour. More than half a frame past the last entry,
    // or a negative time, has no match.
    const int64_t half = Frame25 / 2;
    const int64_t last = 9 * Frame25;
    struct Case
    {
        int32_t lo;
        int64_t mediaTime;
        int32_t expected; // -1: no match
    } cases[] = {
        {0, 3 * Frame25, 3},
        {0, 3 * Frame25 + half, 3}, // exactly half a frame after stays
        {0, 3 * Frame25 + half + 1, 4},
        {0, 3 * Frame25 - half - 1, 2},
        {2, 3 * Frame25 - half, 3}, // met from above: exactly half a frame before stays
        {2, 3 * Frame25 - half - 1, 2},
        {0, last - half - 1, 8},
        {0, last, 9}, // the clip's last frame has a time code
        {0, last + half, 9},
        {0, last + half + 1, -1},
        {0, -5, -1},
    };
    for (const Case &c : cases) {
        int32_t index = -1;
        const bool found = list.FindFrameInRange(c.lo, 9, c.mediaTime, index);
        EXPECT_EQ(found ? index : -1, c.expected) << c.mediaTime;
    }
    TTimeCodeSyncList empty;
    int32_t index = 0;
    EXPECT_FALSE(empty.FindFrameInRange(0, 10, 0, index));
}

TEST(TimeCodeSyncListSearch, CachedSearchStartsNearTheLastHitAndFallsBack)
{
    FrameRateScope rate(25);
    TTimeCodeSyncList list;
    list.Generate(0, 200, 0, Frame25, 0);
    // 150 × 400000 divided by the 400000 average points straight at entry 150.
    EXPECT_EQ(list.FindFrameByTimeCached(150 * Frame25), 150); // estimated from the average
    EXPECT_EQ(list.LastHit(), 150);
    // A negative time returns -1 without moving the last hit.
    EXPECT_EQ(list.FindFrameByTimeCached(-1), -1);
    EXPECT_EQ(list.LastHit(), 150);
    EXPECT_EQ(list.FindFrameByTimeCached(5 * Frame25), 5); // outside the window: whole list
    EXPECT_EQ(list.FindFrameByTimeCached(199 * Frame25), 199);
    // A time beyond the list resets the last hit to -1.
    EXPECT_EQ(list.FindFrameByTimeCached(1000 * Frame25), -1);
    EXPECT_EQ(list.LastHit(), -1);
}

TEST(TimeCodeSyncListSearch, FindsByTimecodeIncludingGapsUnsetTailAndLastFrame)
{
    FrameRateScope rate(25);
    TTimeCodeSyncList list;
    // Frames 0, 1, 2, 10, 20 and a recording tail without time codes.
    for (int frame : {0, 1, 2, 10, 20})
        list.Add(entryAt(0, frame * 40));
    list.Add(entryAt(0, -1));
    list.Add(entryAt(0, -1));
    struct Case
    {
        int32_t ms;
        int32_t expected;
    } cases[] = {{0, 0},   {40, 1},  {80, 2}, {400, 3}, {800, 4}, {600, 3} /* gap */,
                 {-1, -1}, {-40, -1}};
    // 600 ms lies in the gap between 400 and 800 and returns entry 3, the one at 400. The unset
    // tail never matches, and negative time codes return -1.
    for (const Case &c : cases)
        EXPECT_EQ(list.FindByTimecode(c.ms), c.expected) << c.ms;

    TTimeCodeSyncList clip;
    // Starting at 10:00:00:00 checks the final entry and a middle one far from zero.
    clip.Generate(Mq::Core::StringToMilisec("10:00:00:00"), 50, 0, Frame25, 0);
    EXPECT_EQ(clip.FindByTimecode(clip.Entry(49).timeCode), 49);
    EXPECT_EQ(clip.FindByTimecode(clip.Entry(17).timeCode), 17);
}

TEST(TimeCodeSyncListSearch, FindsEveryGeneratedTimeCodeAtFractionalRates)
{
    // Labels run a little faster than the frame numbers of their milliseconds, so now and then
    // two neighbours share a frame number; the exact time code decides between them.
    for (double fps : {23.976, 29.97, 59.94}) {
        for (uint8_t kind : {TTimeCodeSyncList::Plain, TTimeCodeSyncList::DropFrame}) {
            SCOPED_TRACE(testing::Message() << fps << " fps, kind " << int(kind));
            FrameRateScope rate(fps);
            TTimeCodeSyncList list;
            const int count = int(fps * 60 * 11); // past a tenth minute
            list.Generate(0, count, 0, 1, kind);
            int wrong = 0;
            for (int i = 0; i < count && wrong < 5; ++i) {
                const int32_t ms = list.Entry(i).timeCode;
                // Every generated label must lead back to its own entry, not to a neighbour
                // sharing its frame number.
                if (list.FindByTimecode(ms) != i) {
                    ++wrong;
                    ADD_FAILURE() << MilisecToString(ms).toStdString() << " found entry "
                                  << list.FindByTimecode(ms) << ", not " << i;
                }
            }
        }
    }
}

TEST(TimeCodeSyncListShift, MovesOnlySetTimeCodesInsideTheRange)
{
    FrameRateScope rate(25);
    TTimeCodeSyncList list;
    list.Generate(0, 10, 0, Frame25, 0);
    TimeCodeSync unset = list.Entry(9);
    unset.timeCode = -1;
    list.SetEntry(9, unset);

    // Time codes 0 to 160 ms, frames 0 to 4, move by five 40 ms frames, so entry 4 goes from 160
    // to 360. Entry 5, at 200, lies outside and stays.
    list.ShiftTimecodes(5, -1, 4 * 40); // a "from" of -1 must not reach the unset entry
    EXPECT_EQ(list.Entry(0).timeCode, 5 * 40);
    EXPECT_EQ(list.Entry(4).timeCode, 9 * 40);
    EXPECT_EQ(list.Entry(5).timeCode, 5 * 40);
    EXPECT_EQ(list.Entry(9).timeCode, -1);
}

// Frame number and frame start of a time code, worked out here in plain arithmetic at the rate:
// a shifted time code is the start of its frame number plus the offset.
int64_t frameAtRate(int64_t ms, double fps)
{
    // At 29.97, 1001 ms gives llround(1001 × 29.97 / 1000) = llround(29.99997) = 30. long double
    // keeps such products from rounding the wrong way.
    return std::llround(static_cast<long double>(ms) * fps / 1000.0L);
}

int64_t startAtRate(int64_t frame, double fps)
{
    // At 29.97, frame 30 starts at llround(30000 / 29.97) = llround(1001.001) = 1001 ms.
    return std::llround(static_cast<long double>(frame) * 1000.0L / fps);
}

TEST(TimeCodeSyncListShift, MovesEachTimeCodeToTheStartOfItsShiftedFrameOverThreeHours)
{
    for (double fps : {23.976, 29.97, 25.0}) {
        SCOPED_TRACE(fps);
        FrameRateScope rate(fps);
        // The labels the subtitler has (generated from 00:00:00:00 over three hours and a
        // minute) and a range that starts and ends inside it.
        TTimeCodeSyncList list;
        // Three hours and a minute of labels. The range runs from an entry a seventh in to one a
        // ninth before the end, so entries on both sides must keep their time codes.
        const int count = int(fps * 3600 * 3) + int(fps * 60);
        list.Generate(0, count, 0, 1, 0);
        const std::vector<TimeCodeSync> before = list.Entries();
        const int32_t fromMs = before[size_t(count / 7)].timeCode;
        const int32_t toMs = before[size_t(count - count / 9)].timeCode;
        const int64_t from = frameAtRate(fromMs, fps), to = frameAtRate(toMs, fps);
        for (int offset : {0, 1, -1, 7, -30}) {
            SCOPED_TRACE(offset);
            // Each offset starts again from the unshifted labels.
            list.Clear();
            for (const TimeCodeSync &e : before)
                list.Add(e);
            list.ShiftTimecodes(offset, fromMs, toMs);
            const std::vector<TimeCodeSync> after = list.Entries();
            int wrong = 0;
            for (int i = 0; i < count && wrong < 5; ++i) {
                const int64_t tc = before[size_t(i)].timeCode;
                const int64_t f = frameAtRate(tc, fps);
                // Inside the range, the expected value is the start of the frame moved by the
                // offset; outside it, the time code as it was.
                const int64_t expected = from <= f && f <= to ? startAtRate(f + offset, fps) : tc;
                if (after[size_t(i)].timeCode != expected) {
                    ++wrong;
                    ADD_FAILURE() << MilisecToString(int32_t(tc)).toStdString() << " (" << tc
                                  << " ms) became " << after[size_t(i)].timeCode << " ms, not "
                                  << expected;
                }
            }
        }
    }
}

TEST(TimeCodeSyncListShift, ShiftsOnTheFrameGridGiveTheNeighboursTimeCodesAndReturn)
{
    for (double fps : {23.976, 29.97, 59.94, 25.0}) {
        SCOPED_TRACE(fps);
        FrameRateScope rate(fps);
        // Time codes on frame starts, as a shift leaves them: every frame keeps its own.
        TTimeCodeSyncList list;
        const int count = int(fps * 60 * 3);
        // About one hour's frames at the rate, so time codes start near 01:00:00:00.
        const int64_t first = int64_t(fps * 3600);
        for (int i = 0; i < count; ++i)
            list.Add(entryAt(i, int32_t(startAtRate(first + i, fps))));
        const std::vector<TimeCodeSync> before = list.Entries();
        const int32_t firstMs = before.front().timeCode, lastMs = before.back().timeCode;

        // A zero shift changes nothing. +1 gives each entry its successor's time code, and -1 over
        // the shifted range brings every entry back, the last one included.
        list.ShiftTimecodes(0, firstMs, lastMs);
        EXPECT_EQ(list.Entries(), before);
        list.ShiftTimecodes(1, firstMs, lastMs);
        for (int i = 0; i + 1 < count; ++i)
            ASSERT_EQ(list.Entry(i).timeCode, before[size_t(i + 1)].timeCode) << i;
        list.ShiftTimecodes(-1, list.Entry(0).timeCode, list.Entry(count - 1).timeCode);
        EXPECT_EQ(list.Entries(), before);

        // The range's neighbours stay where they are.
        const int from = count / 2, to = count / 2 + 40;
        list.ShiftTimecodes(5, before[size_t(from)].timeCode, before[size_t(to)].timeCode);
        for (int i = 0; i < count; ++i) {
            // Entries in the range take the time code five frames on; all others keep their own.
            if (i < from || i > to)
                ASSERT_EQ(list.Entry(i).timeCode, before[size_t(i)].timeCode) << i;
            else
                ASSERT_EQ(list.Entry(i).timeCode, before[size_t(i + 5)].timeCode) << i;
        }
    }
}

TEST(TimeCodeSyncListScenes, FindsNearestMarkBackwardFirstWithinTheList)
{
    TTimeCodeSyncList list;
    for (int i = 0; i < 20; ++i)
        list.Add(entryAt(i));
    auto mark = [&](int i) {
        TimeCodeSync e = list.Entry(i);
        e.flag = TimeCodeSync::SceneChange;
        list.SetEntry(i, e);
    };
    mark(19);
    // 18 + 10 passes entry 19, and the index comes back as it is although 19 is marked. 15 + 4
    // stays inside the list and finds 19.
    EXPECT_EQ(list.FindSceneChangeNear(18, 10), 18); // the window reaches past the end
    EXPECT_EQ(list.FindSceneChangeNear(15, 4), 19);
    mark(5);
    mark(9);
    EXPECT_EQ(list.FindSceneChangeNear(7, 3), 5); // backward before forward
    mark(6);
    EXPECT_EQ(list.FindSceneChangeNear(7, 3), 6); // nearest first
    // With no mark within one frame of 12, the index itself is returned. Indices outside the list
    // come back unchanged.
    EXPECT_EQ(list.FindSceneChangeNear(12, 1), 12);
    EXPECT_EQ(list.FindSceneChangeNear(-3, 5), -3);
    EXPECT_EQ(list.FindSceneChangeNear(20, 5), 20);
}

TEST(TimeCodeSyncListScenes, MarksCutsFromStoredDifferences)
{
    auto run = [](double multiplier) {
        TTimeCodeSyncList list;
        for (int i = 0; i < 40; ++i) {
            TimeCodeSync e = entryAt(i);
            e.difference = 10;
            // Entry 1 starts marked, yet neither result contains it, so every entry's mark is
            // decided afresh.
            e.flag = i == 1 ? TimeCodeSync::SceneChange : TimeCodeSync::NotExamined;
            list.Add(e);
        }
        for (int i : {3, 12, 16, 30}) {
            TimeCodeSync e = list.Entry(i);
            e.difference = 1000;
            list.SetEntry(i, e);
        }
        // The average difference is (36 × 10 + 4 × 1000) / 40 = 109. At multiplier 4 the limit is
        // 436, under the 1000 of the four candidates.
        list.DetectSceneChanges(multiplier);
        std::vector<int> marks;
        for (int i = 0; i < list.Count(); ++i) {
            EXPECT_NE(list.Entry(i).flag, TimeCodeSync::NotExamined);
            if (list.Entry(i).flag == TimeCodeSync::SceneChange)
                marks.push_back(i);
        }
        return marks;
    };
    // 3 is among the first seven, 16 is too close to 12 and moves the last candidate on.
    EXPECT_EQ(run(4.0), (std::vector<int>{12, 30}));
    // Average 109 × 10 puts the clip limit above every difference.
    EXPECT_EQ(run(10.0), (std::vector<int>{}));

    TTimeCodeSyncList empty;
    // An empty list is accepted and stays empty.
    empty.DetectSceneChanges(4.0);
    EXPECT_EQ(empty.Count(), 0);
}
