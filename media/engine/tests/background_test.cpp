// SPDX-License-Identifier: GPL-3.0-or-later
// Paused on a frame, the pipeline decodes the frames around it before steps need them: a
// background decoder brings the frames before the cached stretch, the pipeline thread a few after.
#include <media/engine/backgrounddecoder.h>
#include <media/engine/pipeline.h>

#include "clipfixtures.h"
#include "readingsink.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Mq::Media {
namespace {

constexpr int WaitMs = 20000;

class Stretch : public testing::TestWithParam<const char *>
{
};

// A stretch ending just before a key frame, decoded on its own, carries the numbers and pictures
// of ffmpeg's sequential decode; in transport streams it seeks by the key-frame index.
TEST_P(Stretch, BackgroundFramesAreNumberedAsTheSequentialDecodeNumbersThem)
{
    const char *clip = GetParam();
    const QString path = Fixture::clipPath(clip);
    const Fixture::Reference &ref = Fixture::reference(clip);
    ASSERT_FALSE(ref.md5.isEmpty());
    FrameReader reader;
    const auto opened = reader.open(path, 400000);
    ASSERT_TRUE(opened) << opened.error().toStdString();
    auto index = std::make_shared<KeyFrameIndex>();
    std::atomic<bool> cancel{false};
    ASSERT_TRUE(index->build(path, cancel));
    BackgroundDecoder background;
    background.start(reader, [index] { return index; });

    int key = 0;
    for (int i = 1; i < int(ref.key.size()) && !key; ++i)
        key = ref.key[i] ? i : 0;
    ASSERT_GT(key, 12);
    for (auto [from, to] : {std::pair{key - 12, key - 1}, std::pair{key - 3, key + 4}}) {
        background.request(from, to);
        background.waitFor(to, WaitMs);
        std::vector<BackgroundDecoder::Frame> frames;
        background.take(frames);
        ASSERT_EQ(int(frames.size()), to - from + 1) << clip;
        for (int i = 0; i < int(frames.size()); ++i) {
            EXPECT_EQ(frames[i].index, from + i) << clip;
            EXPECT_EQ(Fixture::pictureMd5(*frames[i].frame), ref.md5.value(from + i))
                << clip << " frame " << from + i;
        }
    }
    // A stretch shortened while under way ends at its new end, with every frame up to it.
    background.request(key - 12, key + 4);
    background.shorten(key - 1);
    EXPECT_FALSE(background.working(key));
    background.waitFor(key - 1, WaitMs);
    QElapsedTimer timer;
    timer.start();
    while (background.busy() && timer.elapsed() < WaitMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    {
        std::vector<BackgroundDecoder::Frame> frames;
        background.take(frames);
        ASSERT_EQ(int(frames.size()), 12) << clip;
        EXPECT_EQ(frames.front().index, key - 12) << clip;
        EXPECT_EQ(frames.back().index, key - 1) << clip;
    }
    // A cancelled stretch is over at once; what it decoded is still numbered right.
    background.request(0, int(ref.md5.size()) - 1);
    background.cancel();
    EXPECT_FALSE(background.working(1));
    std::vector<BackgroundDecoder::Frame> frames;
    background.take(frames);
    for (const auto &f : frames)
        EXPECT_EQ(Fixture::pictureMd5(*f.frame), ref.md5.value(int(f.index)));
}

INSTANTIATE_TEST_SUITE_P(Clips, Stretch, testing::Values("h264.mp4", "mpeg2.ts", "vp8.webm"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return QString::fromLatin1(info.param)
                                 .replace(QLatin1Char('.'), QLatin1Char('_'))
                                 .toStdString();
                         });

struct PausedRig
{
    Fixture::ReadingSink sink;
    Pipeline pipeline;
    explicit PausedRig(const char *clip, size_t cacheBytes = 256u << 20) : pipeline(cacheBytes)
    {
        Fixture::ensureApplication();
        if (auto opened = pipeline.open(Fixture::clipPath(clip), 400000); !opened)
            ADD_FAILURE() << opened.error().toStdString();
        pipeline.setFrameSink(&sink);
        pipeline.start();
    }
    // True when frame n is on screen with its own picture.
    bool on(int n)
    {
        EXPECT_TRUE(pipeline.seekToFrame(n, WaitMs));
        EXPECT_EQ(pipeline.frameOnScreen(), n);
        EXPECT_EQ(sink.shown(), n);
        return pipeline.frameOnScreen() == n && sink.shown() == n;
    }
    void waitIdle()
    {
        QElapsedTimer timer;
        timer.start();
        while (!pipeline.isIdle() && timer.elapsed() < WaitMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(pipeline.isIdle());
    }
};

TEST(PausedPipeline, StepsBackAcrossKeyFramesWithFramesTheBackgroundDecoded)
{
    // Groups of 50 frames: stepping back from 105 crosses the key frames at 100 and 50, each of
    // which would otherwise decode the group before it while the step waits.
    PausedRig rig("h264.mp4");
    ASSERT_TRUE(rig.on(105));
    const int64_t before = rig.pipeline.decodedOnDemand();
    for (int n = 104; n >= 40; --n) {
        if (!rig.on(n))
            break;
    }
    EXPECT_EQ(rig.pipeline.decodedOnDemand(), before);
}

TEST(PausedPipeline, SteppingBackTowardAKeyFrameDecodesTheEndOfTheGroupBeforeItEarly)
{
    // A cache of some 60 padded pictures, well short of the 250-frame groups: stepping back from
    // 299 toward the key frame at 250, the end of the group before (a whole group's decode, which
    // a step must not wait for) is decoded twenty frames before the steps reach the key frame,
    // while the frames from the key frame to the cursor stay cached.
    PausedRig rig("longgop.mp4", 80 * 320 * 240 * 3 / 2);
    ASSERT_TRUE(rig.on(299));
    for (int n = 298; n >= 270; --n) {
        rig.waitIdle();
        ASSERT_TRUE(rig.on(n));
    }
    rig.waitIdle();
    const int64_t before = rig.pipeline.decodedOnDemand();
    for (int n : {240, 249, 250})
        EXPECT_TRUE(rig.on(n));
    EXPECT_EQ(rig.pipeline.decodedOnDemand(), before);
}

// Shows frames as the reading sink does, but holds the pipeline thread on one frame's picture
// until released (a slow renderer), at most a bounded time.
class HoldingSink final : public FrameSink
{
public:
    explicit HoldingSink(int64_t hold) : m_hold(hold) {}
    void present(const VideoFrame &frame) override
    {
        m_inner.present(frame);
        if (frame.index != m_hold)
            return;
        std::unique_lock lock(m_mutex);
        m_holding = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::milliseconds(WaitMs), [&] { return m_released; });
        m_holding = false;
    }
    bool setRenderMode(RenderMode mode) override { return m_inner.setRenderMode(mode); }
    void setBufferDrawing(bool on) override { m_inner.setBufferDrawing(on); }
    void clear() override { m_inner.clear(); }
    bool waitHeld()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(WaitMs),
                                  [&] { return m_holding; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    const Fixture::ReadingSink &shown() const { return m_inner; }

private:
    Fixture::ReadingSink m_inner;
    const int64_t m_hold;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_released = false;
};

TEST(PausedPipeline, ASeekJustPastAKeyFrameHasTheGroupBeforeDecodedAlongsideIt)
{
    // Open groups of 252 frames: steps back from a seek a few frames past a key frame soon need
    // the end of the group before, a whole group's decode from that group's own key frame. The
    // background decoder starts on it as the seek starts, not once the seek is over: while the
    // seek's picture is still being shown, it gets through the group before. Each frame the steps
    // back across the key frame then show is the picture of ffmpeg's sequential decode.
    const char *clip = "longgop_open.mp4";
    const Fixture::Reference &ref = Fixture::reference(clip);
    int key = 0;
    for (int i = 1; i < int(ref.key.size()) && !key; ++i)
        key = ref.key[i] ? i : 0;
    ASSERT_GT(key, 100);
    const int target = key + 11;
    HoldingSink sink(target);
    PausedRig rig(clip);
    rig.pipeline.setFrameSink(&sink);
    EXPECT_FALSE(rig.pipeline.seekToFrame(target, 0));
    ASSERT_TRUE(sink.waitHeld());
    // Bounded well below the sink's own hold, and far above a 320x240 group's decode.
    QElapsedTimer timer;
    timer.start();
    while (rig.pipeline.decodedInBackground() < key - 2 && timer.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int64_t meanwhile = rig.pipeline.decodedInBackground();
    sink.release();
    EXPECT_GE(meanwhile, key - 2) << "pictures the background decoder decoded during the seek";

    ASSERT_TRUE(rig.pipeline.seekToFrame(target, WaitMs));
    for (int n = target - 1; n >= key - 12; --n) {
        ASSERT_TRUE(rig.pipeline.seekToFrame(rig.pipeline.position() - 1, WaitMs, true));
        ASSERT_EQ(rig.pipeline.frameOnScreen(), n);
        EXPECT_EQ(sink.shown().shownMd5(), ref.md5.value(n)) << "frame " << n;
    }
}

TEST(PausedPipeline, AStepAfterASeekThatOutlastedItsWaitCountsFromThatSeeksTarget)
{
    // A caller's wait can run out on a busy machine while the seek goes on. The position must
    // be where the transport was sent, or each later step lands a frame short of where it should.
    // The first seek of a fresh pipeline: nothing is decoded ahead yet, so no wait is long enough.
    PausedRig rig("longgop.mp4");
    EXPECT_FALSE(rig.pipeline.seekToFrame(290, 0)); // 40 frames past its key frame
    EXPECT_EQ(rig.pipeline.position(), 290);
    for (int n = 289; n >= 287; --n) {
        ASSERT_TRUE(rig.pipeline.seekToFrame(rig.pipeline.position() - 1, WaitMs, true));
        EXPECT_EQ(rig.pipeline.position(), n);
        EXPECT_EQ(rig.sink.shown(), n);
    }
}

TEST(PausedPipeline, SeeksForwardInsideAGroupDecodeOnFromWhereTheDecoderIs)
{
    // One group of 250 frames, then another: from frame 100, a seek to 200 decodes the frames
    // between, not the 200 from the key frame once more; past the next key frame it starts there.
    PausedRig rig("longgop.mp4");
    ASSERT_TRUE(rig.on(100));
    rig.waitIdle();
    int64_t before = rig.pipeline.decodedOnDemand();
    ASSERT_TRUE(rig.on(200));
    EXPECT_LE(rig.pipeline.decodedOnDemand() - before, 100);
    rig.waitIdle();
    before = rig.pipeline.decodedOnDemand();
    ASSERT_TRUE(rig.on(280));
    EXPECT_LE(rig.pipeline.decodedOnDemand() - before, 40);
}

TEST(PausedPipeline, DecodesAheadOfTheFrameOnScreenWhileNothingWaits)
{
    for (const char *clip : {"h264.mp4", "mpeg2.ts"}) {
        PausedRig rig(clip);
        // In the middle of a group, across a key frame and up to the end of the clip.
        for (auto [from, to] : {std::pair{20, 27}, std::pair{46, 53}, std::pair{242, 249}}) {
            ASSERT_TRUE(rig.on(from)) << clip;
            for (int n = from + 1; n <= to; ++n) {
                rig.waitIdle();
                const int64_t before = rig.pipeline.decodedOnDemand();
                if (!rig.on(n))
                    break;
                EXPECT_EQ(rig.pipeline.decodedOnDemand(), before) << clip << " step to " << n;
            }
        }
    }
}

} // namespace
} // namespace Mq::Media
