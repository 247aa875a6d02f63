// SPDX-License-Identifier: GPL-3.0-or-later
// The picture pool the pipeline's and the background decoder's readers share: pictures decoded
// into it are those ffmpeg decodes, a warmed pool serves both readers without fresh memory, and
// pictures outlive a change of picture size and the pool itself.
#include <media/engine/framepool.h>
#include <media/engine/framereader.h>

#include "clipfixtures.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

namespace Mq::Media {
namespace {

class SharedPool : public testing::TestWithParam<const char *>
{
};

// Two readers take turns through the whole clip, each holding a few pictures as the cache would.
TEST_P(SharedPool, WarmedPoolServesBothReadersWithTheFramesFfmpegDecodes)
{
    const char *clip = GetParam();
    const Fixture::Reference &ref = Fixture::reference(clip);
    ASSERT_FALSE(ref.md5.isEmpty());
    FrameReader first;
    FrameReader second;
    auto opened = first.open(Fixture::clipPath(clip), 400000);
    ASSERT_TRUE(opened) << opened.error().toStdString();
    opened = second.openLike(first.numbering());
    ASSERT_TRUE(opened) << opened.error().toStdString();
    first.rewind();
    const std::shared_ptr<FramePool> pool = first.framePool();
    ASSERT_EQ(pool, second.framePool());
    ASSERT_GT(pool->frameBytes(), size_t(0)) << clip;

    // Far more than both decoders and the pictures held below ever need at once.
    ASSERT_TRUE(pool->warm(64, {}));
    const int64_t warmed = pool->allocated();
    EXPECT_GE(warmed, 64) << clip;
    ASSERT_TRUE(pool->warm(64, {}));
    EXPECT_EQ(pool->allocated(), warmed) << "a warm pool is not filled twice";

    std::deque<AvFramePtr> held;
    int frames[2] = {0, 0};
    for (bool more = true; more;) {
        more = false;
        for (int r = 0; r < 2; ++r) {
            FrameReader &reader = r ? second : first;
            AvFramePtr frame;
            if (reader.decodeNext(frame) != 0)
                continue;
            more = true;
            int64_t index = 0;
            int64_t mediaTime = 0;
            if (!reader.number(*frame, index, mediaTime))
                continue;
            EXPECT_EQ(Fixture::pictureMd5(*frame), ref.md5.value(int(index)))
                << clip << " reader " << r << " frame " << index;
            ++frames[r];
            held.push_back(std::move(frame));
            if (held.size() > 8)
                held.pop_front();
        }
    }
    EXPECT_EQ(frames[0], ref.md5.size()) << clip;
    EXPECT_EQ(frames[1], ref.md5.size()) << clip;
    EXPECT_EQ(pool->allocated(), warmed) << clip << ": fresh memory while the pool was warm";
}

INSTANTIATE_TEST_SUITE_P(Clips, SharedPool,
                         testing::Values("h264.mp4", "mpeg2.ts", "vp8.webm", "mjpeg.avi",
                                         "theora.ogg"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return QString::fromLatin1(info.param)
                                 .replace(QLatin1Char('.'), QLatin1Char('_'))
                                 .toStdString();
                         });

// A pool that serves two picture sizes keeps the buffers of both, the pictures of each intact,
// and every picture outlives the readers and the pool.
TEST(FramePool, TwoPictureSizesKeepTheirBuffersAndPicturesOutliveThePool)
{
    Fixture::loadFfmpeg();
    const Fixture::Reference &small = Fixture::reference("h264.mp4");
    const Fixture::Reference &large = Fixture::reference("dv.dv");
    ASSERT_FALSE(small.md5.isEmpty());
    ASSERT_FALSE(large.md5.isEmpty());
    AvFramePtr smallFrame;
    AvFramePtr largeFrame;
    {
        auto reader = std::make_unique<FrameReader>();
        ASSERT_TRUE(reader->open(Fixture::clipPath("h264.mp4"), 400000));
        reader->rewind();
        ASSERT_EQ(reader->decodeNext(smallFrame), 0);
        const size_t smallBytes = reader->framePool()->frameBytes();

        // A second reader of another clip on the same pool.
        FrameReader::Numbering other = reader->numbering();
        other.path = Fixture::clipPath("dv.dv");
        FrameReader second;
        const auto opened = second.openLike(other);
        ASSERT_TRUE(opened) << opened.error().toStdString();
        ASSERT_EQ(second.decodeNext(largeFrame), 0);
        EXPECT_GT(reader->framePool()->frameBytes(), smallBytes);
        // The readers take turns, as in a clip whose picture size changes between the places
        // they decode: each size keeps its buffers, so the pool stops growing.
        int64_t settled = 0;
        for (int i = 1; i <= 40; ++i) {
            AvFramePtr next;
            ASSERT_EQ(reader->decodeNext(next), 0);
            int64_t index = 0;
            int64_t mediaTime = 0;
            if (reader->number(*next, index, mediaTime)) {
                EXPECT_EQ(Fixture::pictureMd5(*next), small.md5.value(int(index)));
            }
            AvFramePtr other;
            ASSERT_EQ(second.decodeNext(other), 0);
            if (i == 20)
                settled = reader->framePool()->allocated();
        }
        // Dropped buffers would be made again on nearly every one of the last 20 turns; a busy
        // machine may only let the decoders' threads hold a few more pictures in flight.
        EXPECT_LT(reader->framePool()->allocated() - settled, 10)
            << "buffers of one size were dropped for the other's";
    }
    EXPECT_EQ(Fixture::pictureMd5(*smallFrame), small.md5.value(0));
    EXPECT_EQ(Fixture::pictureMd5(*largeFrame), large.md5.value(0));
}

// Warming fills the size seen last, however many buffers another size holds: after a reader at
// a large size, the warmed small size serves its reader's whole run without fresh memory.
TEST(FramePool, WarmingFillsTheLatestSizeWhateverOtherSizesHold)
{
    const Fixture::Reference &small = Fixture::reference("h264.mp4");
    ASSERT_FALSE(small.md5.isEmpty());
    FrameReader reader;
    auto opened = reader.open(Fixture::clipPath("h264.mp4"), 400000);
    ASSERT_TRUE(opened) << opened.error().toStdString();
    const std::shared_ptr<FramePool> pool = reader.framePool();
    FrameReader::Numbering other = reader.numbering();
    other.path = Fixture::clipPath("dv.dv");
    auto large = std::make_unique<FrameReader>();
    opened = large->openLike(other);
    ASSERT_TRUE(opened) << opened.error().toStdString();
    std::deque<AvFramePtr> largeHeld;
    for (int i = 0; i < 48; ++i) {
        AvFramePtr frame;
        ASSERT_EQ(large->decodeNext(frame), 0);
        largeHeld.push_back(std::move(frame));
    }
    // Its decoder's threads go on with the pictures after those, taking large buffers as they
    // start each (later on a busy machine, after the small reader's first picture, which made
    // the large size the latest again). Closing it waits for them.
    large.reset();

    reader.rewind();
    AvFramePtr first;
    ASSERT_EQ(reader.decodeNext(first), 0); // the small size is the latest again
    ASSERT_TRUE(pool->warm(64, {}));
    const int64_t warmed = pool->allocated();
    std::deque<AvFramePtr> held;
    for (int i = 1; i < 120; ++i) {
        AvFramePtr frame;
        ASSERT_EQ(reader.decodeNext(frame), 0);
        int64_t index = 0;
        int64_t mediaTime = 0;
        if (reader.number(*frame, index, mediaTime)) {
            EXPECT_EQ(Fixture::pictureMd5(*frame), small.md5.value(int(index))) << index;
        }
        held.push_back(std::move(frame));
        if (held.size() > 8)
            held.pop_front();
    }
    // Warming another size instead would leave every picture in flight fresh.
    EXPECT_EQ(pool->allocated(), warmed) << "fresh memory for a size that was warmed";
    // The large pictures held all along are still theirs.
    EXPECT_EQ(Fixture::pictureMd5(*largeHeld.back()), Fixture::reference("dv.dv").md5.value(47));
}

// A decoder context for pictures taken straight from the pool, as a decoder's threads take them.
struct DirectPool
{
    FramePool pool;
    AvCodecContextPtr ctx{avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264))};
    DirectPool() { pool.attach(ctx.get()); }
    AvFramePtr picture(AVPixelFormat format, int width, int height)
    {
        AvFramePtr frame = makeFrame();
        frame->format = format;
        frame->width = width;
        frame->height = height;
        ctx->pix_fmt = format;
        ctx->width = width;
        ctx->height = height;
        EXPECT_EQ(ctx->get_buffer2(ctx.get(), frame.get(), 0), 0);
        return frame;
    }
};

// Every plane has the room FFmpeg's own buffers have: the padded size, the codec's stride and
// 16 + 64 - 1 bytes past the plane for wide reads. Sizes whose planes end on a page boundary show
// a pool that counts on rounding for that room.
TEST(FramePool, EveryPlaneKeepsFfmpegsPaddingAtEverySize)
{
    Fixture::loadFfmpeg();
    DirectPool direct;
    ASSERT_TRUE(direct.ctx && direct.ctx->get_buffer2 != avcodec_default_get_buffer2);
    for (AVPixelFormat format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_NV12}) {
        for (int width = 16; width <= 768; width += 16) {
            for (int height = 16; height <= 272; height += 16) {
                SCOPED_TRACE(testing::Message()
                             << av_get_pix_fmt_name(format) << " " << width << "x" << height);
                AvFramePtr frame = direct.picture(format, width, height);
                int w = width, h = height;
                int align[AV_NUM_DATA_POINTERS] = {};
                avcodec_align_dimensions2(direct.ctx.get(), &w, &h, align);
                ptrdiff_t linesizes[4] = {};
                for (int i = 0; i < 4; ++i)
                    linesizes[i] = frame->linesize[i];
                size_t sizes[4] = {};
                ASSERT_GE(av_image_fill_plane_sizes(sizes, format, h, linesizes), 0);
                for (int i = 0; i < 4 && sizes[i]; ++i) {
                    ASSERT_NE(frame->buf[i], nullptr) << "plane " << i;
                    EXPECT_GE(frame->linesize[i], av_image_get_linesize(format, width, i));
                    if (align[i] > 0) {
                        EXPECT_EQ(frame->linesize[i] % align[i], 0) << "plane " << i;
                    }
                    EXPECT_EQ(reinterpret_cast<uintptr_t>(frame->data[i]) % 64, 0u);
                    EXPECT_GE(frame->buf[i]->size, sizes[i] + 16 + 64 - 1) << "plane " << i;
                }
                if (HasFailure())
                    return;
            }
        }
    }
}

// A buffer given back serves the next picture of its size, also after pictures of other sizes
// came in between; a picture of a size not seen before takes fresh memory.
TEST(FramePool, GivenBackBuffersServeTheirOwnSizeAcrossOtherSizes)
{
    Fixture::loadFfmpeg();
    DirectPool direct;
    const uint8_t *smallPlane = direct.picture(AV_PIX_FMT_YUV420P, 320, 240)->data[0];
    const int64_t afterSmall = direct.pool.allocated();
    EXPECT_EQ(afterSmall, 3);
    const uint8_t *largePlane = direct.picture(AV_PIX_FMT_YUV420P, 720, 576)->data[0];
    EXPECT_EQ(direct.pool.allocated(), afterSmall + 3);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        AvFramePtr small = direct.picture(AV_PIX_FMT_YUV420P, 320, 240);
        EXPECT_EQ(small->data[0], smallPlane);
        AvFramePtr large = direct.picture(AV_PIX_FMT_YUV420P, 720, 576);
        EXPECT_EQ(large->data[0], largePlane);
        // Both held: a second picture of a size needs a buffer of its own.
        AvFramePtr second = direct.picture(AV_PIX_FMT_YUV420P, 320, 240);
        EXPECT_NE(second->data[0], smallPlane);
    }
    EXPECT_EQ(direct.pool.allocated(), afterSmall + 6);
    // Another format of the same size is another shape.
    AvFramePtr nv12 = direct.picture(AV_PIX_FMT_NV12, 320, 240);
    EXPECT_EQ(direct.pool.allocated(), afterSmall + 8);
}

// The pool keeps buffers for the three picture sizes used last: a fourth size gives up those of
// the size used longest ago, whose next picture takes fresh memory, while the others keep serving
// their own.
TEST(FramePool, AFourthPictureSizeGivesUpTheSizeUsedLongestAgo)
{
    Fixture::loadFfmpeg();
    DirectPool direct;
    auto plane = [&](int width, int height) {
        return direct.picture(AV_PIX_FMT_YUV420P, width, height)->data[0];
    };
    const uint8_t *a = plane(320, 240);
    plane(352, 288);
    const uint8_t *c = plane(720, 576);
    // Used again, the first size is no longer the one used longest ago: the second is.
    EXPECT_EQ(plane(320, 240), a);
    const int64_t beforeFourth = direct.pool.allocated();
    plane(640, 480);
    EXPECT_EQ(direct.pool.allocated(), beforeFourth + 3);
    EXPECT_EQ(plane(320, 240), a);
    EXPECT_EQ(plane(720, 576), c);
    EXPECT_EQ(direct.pool.allocated(), beforeFourth + 3);
    plane(352, 288);
    EXPECT_EQ(direct.pool.allocated(), beforeFourth + 6) << "its buffers were given up";
}

// Warming counts the pictures the decoder has already taken: it fills the pool up to that many
// pictures of the latest size, not that many more, and what it made serves the next pictures.
TEST(FramePool, WarmingCountsThePicturesAlreadyTaken)
{
    Fixture::loadFfmpeg();
    DirectPool direct;
    std::vector<AvFramePtr> held;
    for (int i = 0; i < 5; ++i)
        held.push_back(direct.picture(AV_PIX_FMT_YUV420P, 320, 240));
    EXPECT_EQ(direct.pool.allocated(), 5 * 3); // three planes each
    ASSERT_TRUE(direct.pool.warm(5, {}));
    EXPECT_EQ(direct.pool.allocated(), 5 * 3) << "as many pictures as were asked for are there";
    ASSERT_TRUE(direct.pool.warm(8, {}));
    EXPECT_EQ(direct.pool.allocated(), 8 * 3);
    for (int i = 5; i < 8; ++i)
        held.push_back(direct.picture(AV_PIX_FMT_YUV420P, 320, 240));
    EXPECT_EQ(direct.pool.allocated(), 8 * 3);
}

// Warming stops when asked, and a pool that has seen no picture has nothing to warm.
TEST(FramePool, WarmingStopsWhenAskedAndNeedsAPictureSize)
{
    FramePool empty;
    EXPECT_FALSE(empty.warm(4, {}));
    EXPECT_EQ(empty.allocated(), 0);

    FrameReader reader;
    ASSERT_TRUE(reader.open(Fixture::clipPath("h264.mp4"), 400000));
    const std::shared_ptr<FramePool> pool = reader.framePool();
    const int64_t before = pool->allocated();
    std::atomic<int> asked{0};
    EXPECT_TRUE(pool->warm(100000, [&] { return ++asked > 3; }));
    EXPECT_LT(pool->allocated() - before, 100) << "warming went on after it was stopped";
}

} // namespace
} // namespace Mq::Media
