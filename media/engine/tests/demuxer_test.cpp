// SPDX-License-Identifier: GPL-3.0-or-later
#include <media/engine/demuxer.h>
#include <media/engine/gopcache.h>
#include <media/engine/keyframeindex.h>
#include <media/engine/pipeline.h>

#include "clipfixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>

#include <atomic>

namespace Mq::Media {
namespace {

// Durations are in ticks of 10,000,000 a second: 25 fps gives 10,000,000 / 25 = 400000, and
// 30000/1001 gives 333666.67, rounded to 333667.
TEST(FrameDuration, ComesFromTheFirstUsableRate)
{
    // Ends the program at once if FFmpeg cannot be loaded, rather than failing every case.
    Fixture::loadFfmpeg();
    struct Case
    {
        // The three rates the function is given; the table shows the average used for interlaced
        // 25 against a field rate of 50, and the codec rate only when both others are 0.
        AVRational average, real, codec;
        // defaultDuration is the result only when no rate is usable; expected is what
        // frameDurationFromRates must return.
        int64_t defaultDuration, expected;
        bool progressive = false;
        // What variableFrameRate must say for the same average, real rate and progressive flag.
        bool variable = false;
    };
    // Example: average 81/5 (16.2 fps) with real 25 and progressive is variable and timed at
    // 400000, on the 25 fps grid; the same 25 against 50 progressive gives 200000.
    const Case cases[] = {
        {{25, 1}, {50, 1}, {0, 0}, 0, 400000}, // interlaced pictures on the field grid
        // Frames missing (a variable rate): timed on their stamps' grid, never the average.
        {{81, 5}, {25, 1}, {0, 0}, 0, 400000, true, true},
        {{40, 1}, {60, 1}, {0, 0}, 0, 166667, false, true},
        {{25, 1}, {50, 1}, {0, 0}, 0, 200000, true, true},     // progressive: every other missing
        {{2997, 100}, {30000, 1001}, {0, 0}, 0, 333667, true}, // the same rate, rounded
        {{24, 1}, {1000, 1}, {0, 0}, 0, 416667, true},         // a time base, not a grid
        {{30000, 1001}, {0, 0}, {0, 0}, 0, 333667},
        {{0, 0}, {25, 1}, {0, 0}, 0, 400000},
        {{0, 0}, {0, 1}, {24, 1}, 0, 416667},
        {{90000, 1}, {0, 0}, {0, 0}, 400000, 400000}, // implausible rates are skipped
        {{0, 0}, {0, 0}, {0, 0}, 400000, 400000},     // no rate at all: the default
        {{0, 0}, {0, 0}, {0, 0}, 0, 0},               // and with a frame rate of 0, zero
    };
    for (const Case &c : cases) {
        // The rates are printed with each failure so that a bad row can be found in the table.
        EXPECT_EQ(
            frameDurationFromRates(c.average, c.real, c.codec, c.defaultDuration, c.progressive),
            c.expected)
            << c.average.num << "/" << c.average.den << " " << c.real.num << "/" << c.real.den;
        EXPECT_EQ(variableFrameRate(c.average, c.real, c.progressive), c.variable)
            << c.average.num << "/" << c.average.den << " " << c.real.num << "/" << c.real.den;
    }
}

TEST(KeyFrameIndex, FindsTheLastKeyFrameAtOrBeforeATime)
{
    KeyFrameIndex index;
    // add takes a time stamp then a byte position; finish is called before the lookups.
    index.add(100, 0);
    index.add(200, 5000);
    index.add(300, 9000);
    index.finish();
    // Before the first entry there is nothing to return, so the result is a null pointer and not
    // the first entry.
    EXPECT_EQ(index.findAtOrBefore(99), nullptr);
    EXPECT_EQ(index.findAtOrBefore(100)->pos, 0);
    EXPECT_EQ(index.findAtOrBefore(299)->pos, 5000);
    EXPECT_EQ(index.findAtOrBefore(100000)->pos, 9000);
    EXPECT_FALSE(index.hasBrokenTimestamps());
    // An entry older than the last one added marks the index as having broken stamps.
    index.add(250, 12000); // goes backwards
    EXPECT_TRUE(index.hasBrokenTimestamps());
}

// Placed on a key frame the index lists, the first video packet read is that key frame with its
// stamp: in a program stream the pack the key frame starts in also holds the tail of the picture
// before it, which the parser hands out first.
TEST(KeyFrameIndex, ASeekToAnEntryReadsItsKeyFrameFirstWithItsStamp)
{
    // Program and transport streams, where a seek lands on a byte position and not on a listed
    // frame.
    for (const char *clip : {"dvdrate.vob", "dvd.mpg", "mpeg2i.ts", "h264i_open.ts"}) {
        const QString path = Fixture::clipPath(clip);
        KeyFrameIndex index;
        std::atomic<bool> cancel{false};
        // The cancel flag stays false, so the build runs to the end.
        ASSERT_TRUE(index.build(path, cancel)) << clip;
        Demuxer demuxer;
        ASSERT_TRUE(demuxer.open(path, 400000)) << clip;
        AvPacketPtr packet = makePacket();
        int wrong = 0;
        for (const KeyFrameIndex::Entry &e : index.entries()) {
            // Each entry's position and stamp are passed together, as the index recorded them.
            ASSERT_TRUE(demuxer.seekKeyFrame(e.pos, e.pts));
            // Audio and other packets are skipped; a failed read also ends the loop, leaving the
            // last packet in place.
            while (demuxer.read(packet.get()) >= 0 &&
                   packet->stream_index != demuxer.videoIndex()) {
            }
            // The first video packet must be flagged key and carry the entry's own stamp.
            if (!(packet->flags & AV_PKT_FLAG_KEY) || packet->pts != e.pts) {
                ++wrong;
                ADD_FAILURE() << clip << ": key frame at " << e.pts << " read as " << packet->pts
                              << (packet->flags & AV_PKT_FLAG_KEY ? " key" : " not key");
            }
        }
        EXPECT_EQ(wrong, 0) << clip << " of " << index.entries().size();
    }
}

TEST(GopCache, KeepsOrderAndDropsTheFarthestFromTheFocusOverItsBound)
{
    Fixture::loadFfmpeg();
    std::vector<AvFramePtr> frames;
    // Every frame has the same format and size, so the byte count of the last frame stands for all
    // five.
    size_t frameBytes = 0;
    for (int i = 0; i < 5; ++i) {
        AvFramePtr f = makeFrame();
        f->format = AV_PIX_FMT_YUV420P;
        f->width = 320;
        f->height = 240;
        ASSERT_GE(av_frame_get_buffer(f.get(), 0), 0);
        frameBytes = 0;
        for (const AVBufferRef *b : f->buf)
            frameBytes += b ? b->size : 0;
        frames.push_back(std::move(f));
    }
    // The bound holds three and a half frames, so only three fit and the fourth push must evict
    // one.
    GopCache cache(frameBytes * 3 + frameBytes / 2);
    cache.setFocus(4);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(cache.push(std::move(frames[size_t(i)]), 10 + i, i * 400000));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.front().index, 12); // the farthest from the focus went first
    EXPECT_EQ(cache.find(11), nullptr);
    // Frame 13 was pushed with i = 3: 3 times 400000 is 1200000.
    EXPECT_EQ(cache.find(13)->mediaTime, 1200000);
    EXPECT_EQ(cache.findAtOrAfter(0)->index, 12);
    // The earliest frame kept is 12, so nothing is at or before 11.
    EXPECT_EQ(cache.findAtOrBefore(11), nullptr);
    EXPECT_EQ(cache.findAtOrBefore(100)->index, 14);
    AvFramePtr again = makeFrame();
    // A second reference to the cached picture; pushing it under an index already cached must
    // fail.
    ASSERT_EQ(av_frame_ref(again.get(), cache.back().frame.get()), 0);
    EXPECT_FALSE(cache.push(std::move(again), 14, 0)); // cached already: refused

    // Frames of an earlier group go in front; now the focus is there, the latest go first.
    cache.setFocus(2);
    AvFramePtr earlier = makeFrame();
    ASSERT_EQ(av_frame_ref(earlier.get(), cache.front().frame.get()), 0);
    EXPECT_TRUE(cache.push(std::move(earlier), 2, 0));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.front().index, 2);
    EXPECT_EQ(cache.back().index, 13);
}

struct OpenCase
{
    // Each case gives the expected frame duration in the same ticks, the frame count, the
    // four-character code, whether there is sound and the time code.
    const char *clip;
    int64_t frameDuration;
    int64_t frameCount;
    const char *fourCC;
    bool audio;
    const char *timeCode;
};

class OpenClip : public testing::TestWithParam<OpenCase>
{
};

TEST_P(OpenClip, LearnsDurationCountSizeCodeAndSound)
{
    const OpenCase &c = GetParam();
    const QString path = Fixture::clipPath(c.clip);
    ASSERT_FALSE(path.isEmpty());
    Pipeline pipeline;
    const auto opened = pipeline.open(path, 400000);
    ASSERT_TRUE(opened) << opened.error().toStdString();
    const ClipInfo &info = pipeline.info();
    EXPECT_EQ(info.frameDuration, c.frameDuration);
    EXPECT_EQ(info.frameCount, c.frameCount);
    // The clip's end is count times duration, e.g. 250 times 400000 = 100000000.
    EXPECT_EQ(info.clipEnd, c.frameCount * c.frameDuration);
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
    EXPECT_EQ(info.fourCC.toStdString(), c.fourCC);
    EXPECT_EQ(info.hasAudio, c.audio);
    EXPECT_EQ(info.timeCode.toStdString(), c.timeCode);
}

// h264.mkv runs at 30000/1001, hence 333667 and 300 frames over 10 s.
INSTANTIATE_TEST_SUITE_P(Containers, OpenClip,
                         testing::Values(OpenCase{"h264.mp4", 400000, 250, "avc1", true, ""},
                                         OpenCase{"h264.mkv", 333667, 300, "h264", true, ""},
                                         OpenCase{"mjpeg.avi", 400000, 250, "MJPG", true, ""},
                                         OpenCase{"wmv2.wmv", 400000, 250, "WMV2", true, ""},
                                         OpenCase{"mpeg4.mov", 400000, 250, "mp4v", true,
                                                  "10:00:00:00"},
                                         OpenCase{"mpeg2.ts", 400000, 250, "mpeg2video", true, ""},
                                         OpenCase{"silent.mp4", 400000, 100, "avc1", false, ""}),
                         [](const testing::TestParamInfo<OpenCase> &info) {
                             // Test names must not contain dots, so "h264.mp4" becomes "h264_mp4".
                             return QString::fromLatin1(info.param.clip)
                                 .replace(QLatin1Char('.'), QLatin1Char('_'))
                                 .toStdString();
                         });

TEST(OpenClip, RefusesWhatIsNotAPlayableClip)
{
    QFile source(Fixture::clipPath("h264.mp4"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The first 3000 bytes make an MP4 cut short.
    const QByteArray head = source.read(3000);
    QByteArray garbage(20000, '\0');
    // A repeatable byte pattern, the same on every run, that no container reader recognizes.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) >> 3);
    const QString cases[] = {
        Fixture::writeFile("truncated.mp4", head),
        Fixture::writeFile("garbage.avi", garbage),
        Fixture::writeFile("empty.mkv", QByteArray()),
        QStringLiteral("/nonexistent/clip.mp4"),
    };
    // Each path must fail with a reason, not an empty message.
    for (const QString &path : cases) {
        Pipeline pipeline;
        const auto opened = pipeline.open(path, 400000);
        EXPECT_FALSE(opened) << path.toStdString();
        EXPECT_FALSE(opened.error().isEmpty());
    }
}

TEST(OpenClip, ARenamedPlaylistOpensNothingElse)
{
    // A playlist that names a local clip and a loopback address; neither may be touched.
    QTcpServer server;
    // A listener on loopback shows whether opening the file tried to fetch the playlist's network
    // entry.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString other = Fixture::clipPath("silent.mp4");
    const QByteArray playlist =
        "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\nfile://" + other.toUtf8() +
        "\n#EXTINF:10.0,\nhttp://127.0.0.1:" + QByteArray::number(server.serverPort()) +
        "/x.ts\n#EXT-X-ENDLIST\n";
    // The playlist text is saved under a video file name.
    const QString evil = Fixture::writeFile("evil.mp4", playlist);
    Pipeline pipeline;
    EXPECT_FALSE(pipeline.open(evil, 400000));
    // No connection within 200 ms means the address named in the playlist was not contacted.
    EXPECT_FALSE(server.waitForNewConnection(200));
}

} // namespace
} // namespace Mq::Media
