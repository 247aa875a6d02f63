// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes.h"

#include <app/timing/runningtime.h>

#include <gtest/gtest.h>

using namespace Mq::App;
using namespace Mq::App::Testing;

namespace {

// The clock keeps references to the holder and to the clipPlayback flag. Flipping clipPlayback
// after construction therefore changes what the clock does, as the clip playback test relies on.
struct ClockFixture
{
    ClockFixture() { clock.SetReaderBoard(&board); }
    // Without this call the holder has no handler. The returned pointer stays owned by the holder.
    ClipFake *withClip()
    {
        holder.setFactory([] { return std::make_unique<ClipFake>(); });
        holder.create();
        return static_cast<ClipFake *>(holder.get());
    }
    VideoHandlerHolder holder;
    BoardFake board;
    bool clipPlayback = false;
    // Declared after holder and clipPlayback, so both exist before the clock binds to them.
    RunningClock clock{holder, clipPlayback};
};

} // namespace

// For each state and rate, a position half-way into frame 250 must be looked up at the frame's
// start, 250 × duration. It must show the list's own time code for that frame. At 25 fps that is
// 36000000 + 10000 = 36010000 ms, the text "10:00:10:00".
TEST(RunningClock, VideoStatesShowTheListsTimeCodeOfTheWholeFrame)
{
    struct Row
    {
        int state;
        double fps;
        int64_t duration;
    };
    for (const Row &r : {Row{0, 25, 400000}, Row{2, 25, 400000}, Row{3, 25, 400000},
                         Row{5, 25, 400000}, Row{5, 29.97, 333667}, Row{0, 29.97, 333667}}) {
        SCOPED_TRACE(testing::Message() << "state " << r.state << " at " << r.fps);
        FrameRateScope rate(r.fps);
        ClockFixture f;
        ClipFake *clip = f.withClip();
        clip->state = r.state;
        clip->duration = r.duration;
        clip->start = 36000000; // the list starts at 10:00:00:00, not at the media time 0
        // The half-frame offset checks that the lookup truncates to the frame start and does not
        // round.
        clip->position = 250 * r.duration + r.duration / 2; // half-way into frame 250
        ASSERT_TRUE(f.clock.Tick(false));
        EXPECT_EQ(clip->lookedUp, 250 * r.duration);
        const int32_t expected = 36000000 + Mq::Core::FramesToMs(250);
        EXPECT_EQ(f.clock.Text(), Mq::Core::MilisecToString(expected));
        EXPECT_EQ(f.clock.RunningTime(), Mq::Core::StringToMilisec(f.clock.Text()));
        EXPECT_EQ(clip->trackBarUpdates, 1);
        EXPECT_EQ(clip->locks, 0) << "the lock is left again";
        EXPECT_EQ(f.board.reads, 0);
    }
}

// State 6 leaves the text of the previous tick: frame 50 still shows 1 s. States -1 and 4 read the
// board. State 1 neither reads it nor replaces its text.
TEST(RunningClock, ScanningKeepsTheTextAndOtherStatesReadTheBoard)
{
    ClockFixture f;
    ClipFake *clip = f.withClip();
    clip->position = 25 * 400000;
    ASSERT_TRUE(f.clock.Tick(false));
    EXPECT_EQ(f.clock.Text(), QStringLiteral("00:00:01:00"));
    clip->state = 6;
    clip->position = 50 * 400000;
    ASSERT_TRUE(f.clock.Tick(false));
    EXPECT_EQ(f.clock.Text(), QStringLiteral("00:00:01:00"));
    EXPECT_EQ(f.clock.RunningTime(), 1000);

    struct Row
    {
        int state;
        int reads;
    };
    for (const Row &r : {Row{-1, 1}, Row{4, 1}, Row{1, 0}}) {
        SCOPED_TRACE(r.state);
        f.board.reads = 0;
        clip->state = r.state;
        ASSERT_TRUE(f.clock.Tick(false));
        EXPECT_EQ(f.board.reads, r.reads);
    }
    EXPECT_EQ(f.clock.Text(), QStringLiteral("10:00:00:00"));
}

// A recording tick or a failed TryLock returns false before touching the track bar or the text.
// The text keeps its initial placeholder.
TEST(RunningClock, RecordingOrABusyLockSkipsTheWholeTick)
{
    ClockFixture f;
    ClipFake *clip = f.withClip();
    clip->position = 25 * 400000;
    EXPECT_FALSE(f.clock.Tick(true));
    EXPECT_EQ(clip->trackBarUpdates, 0);
    clip->lockBusy = true;
    EXPECT_FALSE(f.clock.Tick(false));
    EXPECT_EQ(clip->trackBarUpdates, 0);
    EXPECT_EQ(f.clock.Text(), QStringLiteral("__:__:__:__"));
}

// Without a handler the text comes from the board. At 25 fps, "01:00:00:05" is 3600 s plus 5
// frames of 40 ms, which is 3600200 ms.
TEST(RunningClock, TheBoardIsReadWithoutAVideoHandler)
{
    ClockFixture f; // no handler: video cache mode was left
    f.board.text = QStringLiteral("01:00:00:05");
    ASSERT_TRUE(f.clock.Tick(false));
    EXPECT_EQ(f.board.reads, 1);
    EXPECT_EQ(f.clock.RunningTime(), 3600200);
    EXPECT_EQ(f.clock.GetRunningTime(), 3600200);
    // With kind 0 there is no time, and the next tick skips the read.
    f.board.kind = 0;
    EXPECT_EQ(f.clock.GetRunningTime(), -1) << "no board, no time";
    ASSERT_TRUE(f.clock.Tick(false));
    EXPECT_EQ(f.board.reads, 1) << "a closed board is not read";
}

// At 25 fps the 4 frames add 160 ms. At 29.97 fps they add 133 ms, and 29 frames make 968 ms.
// Placeholders, letters (even hex digits) and empty text give -1.
TEST(RunningClock, BoardTextsToTime)
{
    struct Row
    {
        const char *text;
        double fps;
        int32_t ms;
    };
    const Row rows[] = {
        {"01:02:03:04", 25, 3723160},
        {"01:02:03:04", 29.97, 3723133},
        {"00:00:00:00", 25, 0},
        {"__:__:__:__", 25, -1},
        {"1A:00:00:00", 25, -1},
        {"00:00:0b:00", 25, -1},
        {"", 25, -1},
        {"00:00:00:29", 29.97, 968},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        FrameRateScope rate(r.fps);
        EXPECT_EQ(BoardTextToMs(QString::fromLatin1(r.text)), r.ms);
    }
}

// The board's text is shown as it came, but letters give no running time.
TEST(RunningClock, LettersFromTheBoardAreShownButGiveNoTime)
{
    ClockFixture f;
    f.board.text = QStringLiteral("1F:00:00:00");
    ASSERT_TRUE(f.clock.Tick(false));
    EXPECT_EQ(f.clock.Text(), QStringLiteral("1F:00:00:00"));
    EXPECT_EQ(f.clock.RunningTime(), -1);
    EXPECT_EQ(f.clock.GetRunningTime(), -1);
}

// Off clip playback the time comes from the board's current text; no read happens here. During
// clip playback it comes from the handler's current time code.
TEST(RunningClock, ClipPlaybackAsksTheHandlerForTheTime)
{
    ClockFixture f;
    ClipFake *clip = f.withClip();
    clip->currentTimeCode = 4040;
    f.board.shown = QStringLiteral("00:00:01:00");
    EXPECT_EQ(f.clock.GetRunningTime(), 1000);
    f.clipPlayback = true;
    EXPECT_EQ(f.clock.GetRunningTime(), 4040);
}
