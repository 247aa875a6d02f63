// SPDX-License-Identifier: GPL-3.0-or-later
#include <media/engine/audiogain.h>
#include <media/engine/audiosink.h>
#include <media/engine/clock.h>
#include <media/engine/videoengine.h>

#include "clipfixtures.h"
#include "readingsink.h"
#include "tapsink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include <QElapsedTimer>
#include <thread>

namespace Mq::Media {
namespace {

TEST(AudioGain, VolumeAndBalanceFollowTheDecibelRules)
{
    struct Case
    {
        int volume, balance;
        int32_t volumeDb, balanceDb;
        double left, right;
    };
    const Case cases[] = {
        {0, 0, -10000, 0, 0.0, 0.0},  // 0 is silence
        {-5, 0, -10000, 0, 0.0, 0.0}, // below 0 is clamped, not below silence
        {50, 0, -1000, 0, std::pow(10, -0.5), std::pow(10, -0.5)}, // -10 dB
        {100, 0, 0, 0, 1.0, 1.0},
        {150, 0, 0, 0, 1.0, 1.0},
        {100, 100, 0, 10000, 1e-5, 1.0}, // positive attenuates the left
        {100, 50, 0, 2500, std::pow(10, -1.25), 1.0},
        {100, -50, 0, -2500, 1.0, std::pow(10, -1.25)},
        {100, -100, 0, -10000, 1.0, 1e-5},
        {100, -300, 0, -10000, 1.0, 1e-5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " balance " << c.balance);
        EXPECT_EQ(volumeToHundredthsDb(c.volume), c.volumeDb);
        EXPECT_EQ(balanceToHundredthsDb(c.balance), c.balanceDb);
        const AudioGains g = gainsFor(c.volume, c.balance);
        EXPECT_NEAR(g.left, c.left, 1e-9);
        EXPECT_NEAR(g.right, c.right, 1e-9);
    }
}

// A device-less sink that exposes the buffer, to check how writes line up with the clock.
class BufferProbe final : public AudioSink
{
public:
    BufferProbe() : AudioSink(AudioFormat{1000}) {}
    bool isDevice() const override { return true; }
    bool start(int64_t start, const PlaybackClock *clock) override
    {
        resetBuffer(start, clock);
        return true;
    }
    void stop() override {}
    std::vector<int16_t> take(int frames, int64_t held = 0)
    {
        std::vector<int16_t> out(size_t(frames) * 2);
        consume(out.data(), frames, held);
        return out;
    }
};

TEST(AudioSink, PadsGapsCutsOverlapsAndCountsUnderrunsAsPlayed)
{
    BufferProbe sink; // 1000 frames a second: one frame is 10000 ticks
    sink.start(0, nullptr);
    const std::vector<int16_t> ones(20, 1);
    // Starts 50 ms late: 50 frames of silence come first.
    ASSERT_TRUE(sink.write(500000, ones.data(), 10));
    std::vector<int16_t> out = sink.take(60);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[49 * 2], 0);
    EXPECT_EQ(out[50 * 2], 1);
    // Ran dry for 20 frames (silence, counted as played): a chunk for 60..70 ms is partly late.
    out = sink.take(20);
    const std::vector<int16_t> twos(60, 2);
    ASSERT_TRUE(sink.write(600000, twos.data(), 30)); // 20 frames are behind the clock
    out = sink.take(10);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[9 * 2], 2);
    out = sink.take(1);
    EXPECT_EQ(out[0], 0);
}

TEST(AudioSink, FollowsThePlaybackClock)
{
    // The clock runs on the system's time, so each take is bracketed by readings of it: what the
    // sink plays must lie between where the clock stood before the take and after it, however long
    // a loaded or instrumented machine took between the lines.
    BufferProbe sink; // 1000 frames a second: one frame is 10000 ticks
    PlaybackClock clock;
    clock.start(0);
    clock.stop(); // held still at about 0
    const int64_t at = clock.now();
    clock.start(at + 2000000); // the picture is 200 ms in
    const auto framesIn = [&] { return (clock.now() - at) / 10000; };
    sink.start(at, &clock);
    std::vector<int16_t> samples(6000); // three seconds; frame i holds i in both channels
    for (size_t i = 0; i < samples.size(); i += 2)
        samples[i] = samples[i + 1] = int16_t(i / 2);
    ASSERT_TRUE(sink.write(at, samples.data(), 3000));
    // 200 ms or more behind: what lies behind the clock is dropped.
    int64_t before = framesIn();
    std::vector<int16_t> out = sink.take(10);
    int64_t after = framesIn();
    EXPECT_GE(out[0], before);
    EXPECT_LE(out[0], after);
    EXPECT_EQ(out[9 * 2], out[0] + 9);
    // Sound from 10 s while the picture is near its start waits, as silence.
    const int64_t later = at + 100000000;
    sink.start(later, &clock);
    ASSERT_TRUE(sink.write(later, samples.data(), 3000));
    out = sink.take(10);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[18], 0);
    // A device that still holds 10 s less the picture's time hears these frames at 10 s: they are
    // due now; what the clock runs on meanwhile is dropped once it passes the 40 ms slack.
    const int heldMs = 10000 - int(framesIn());
    const auto dueFrames = [&] { return (clock.now() - later) / 10000 + heldMs; };
    before = dueFrames();
    out = sink.take(10, heldMs);
    after = dueFrames();
    EXPECT_GE(out[2], before > 40 ? before + 1 : 1);
    EXPECT_LE(out[2], after > 40 ? after + 1 : 1);
}

// The balance reaches the sound the subtitler hears: positive turns the left channel down,
// negative the right, set before playing or while the clip plays.
TEST(AudioGain, TheBalanceTurnsDownTheChannelItNamesWhileTheClipPlays)
{
    Fixture::ensureApplication();
    Fixture::ReadingSink frames;
    VideoEngine engine;
    Fixture::TapSink *tap = nullptr;
    engine.setAudioSinkFactory([&](int rate, bool *) {
        auto sink = std::make_unique<Fixture::TapSink>(rate);
        tap = sink.get();
        return sink;
    });
    engine.SetPreferences(&frames, nullptr);
    engine.SetClipFile(Fixture::clipPath("h264.mp4")); // a tone alike on both channels
    ASSERT_TRUE(engine.InitializeFilePlayer());
    engine.SetVolume(100);
    engine.SetBalance(60);
    engine.Play();
    ASSERT_NE(tap, nullptr);
    auto [left, right] = tap->loudness(2048);
    ASSERT_GT(right, 0) << "no sound came";
    // 36 dB down: the left has about a four-thousandth of the right's energy.
    EXPECT_LT(left, right / 1000) << "balance 60";

    engine.SetBalance(-60);
    // What was decoded before the change plays out first; the change shows within seconds.
    bool turned = false;
    for (int chunk = 0; chunk < 100 && !turned; ++chunk) {
        std::tie(left, right) = tap->loudness(2048);
        turned = left > 0 && right < left / 1000;
        if (left + right == 0)
            break; // the sound stopped
    }
    EXPECT_TRUE(turned) << "balance -60 set while playing never turned the right channel down";
    engine.Stop();
    engine.TearDownGraph();
}

} // namespace
} // namespace Mq::Media
