// SPDX-License-Identifier: GPL-3.0-or-later
#include <media/engine/audiogain.h>
#include <media/engine/audiosink.h>

#include <gtest/gtest.h>

#include <cmath>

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
        {0, 0, -10000, 0, 0.0, 0.0},                      // 0 is silence
        {-5, 0, -10000, 0, 0.0, 0.0},                     // below 0 is clamped, not below silence
        {50, 0, -1000, 0, std::pow(10, -0.5), std::pow(10, -0.5)}, // -10 dB
        {100, 0, 0, 0, 1.0, 1.0},
        {150, 0, 0, 0, 1.0, 1.0},
        {100, 100, 0, 10000, 1e-5, 1.0},                  // positive attenuates the left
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
    bool start(int64_t start) override
    {
        resetBuffer(start);
        return true;
    }
    void stop() override {}
    int64_t playedTime() const override { return 0; }
    std::vector<int16_t> take(int frames)
    {
        std::vector<int16_t> out(size_t(frames) * 2);
        consume(out.data(), frames);
        return out;
    }
};

TEST(AudioSink, PadsGapsCutsOverlapsAndCountsUnderrunsAsPlayed)
{
    BufferProbe sink; // 1000 frames a second: one frame is 10000 ticks
    sink.start(0);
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

} // namespace
} // namespace Mq::Media
