// SPDX-License-Identifier: GPL-3.0-or-later
// Every frame the engine shows is checked against ffmpeg's own sequential decode of the same clip:
// same number, same picture (checksum of the decoded planes), on every container we accept.
#include <media/engine/framereader.h>
#include <media/engine/keyframeindex.h>
#include <media/engine/videoengine.h>

#include "clipfixtures.h"
#include "readingsink.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <set>

namespace Mq::Media {
namespace {

std::unique_ptr<AudioSink> nullAudio(int rate, bool *fellBack)
{
    if (fellBack)
        *fellBack = false;
    return std::make_unique<NullAudioSink>(AudioFormat{rate});
}

struct ExactRig
{
    const char *clip;
    const Fixture::Reference &ref;
    Fixture::ReadingSink sink;
    VideoEngine engine;
    QStringList messages;

    explicit ExactRig(const char *name) : clip(name), ref(Fixture::reference(name))
    {
        Fixture::ensureApplication();
        engine.SetPreferences(&sink, nullptr);
        engine.setAudioSinkFactory(nullAudio);
        engine.setMessageFunction([this](const QString &m) { messages << m; });
        engine.SetClipFile(Fixture::clipPath(name));
    }
    int last() const { return int(ref.md5.size()) - 1; }
    // True when the engine reports frame n and shows ffmpeg's frame n.
    bool showing(int n, const char *how)
    {
        const int reported = engine.GetCurrentFrame();
        const QByteArray md5 = sink.shownMd5();
        if (reported == n && md5 == ref.md5.value(n))
            return true;
        const int actual = int(ref.md5.indexOf(md5));
        ADD_FAILURE() << clip << ": " << how << " " << n << " reports " << reported
                      << " and shows ffmpeg's frame " << actual;
        return false;
    }
    std::vector<int> keyFrames() const
    {
        std::vector<int> keys;
        for (int i = 1; i < int(ref.key.size()); ++i) {
            if (ref.key[i])
                keys.push_back(i);
        }
        return keys;
    }
};

class EveryContainer : public testing::TestWithParam<const char *>
{
};

TEST_P(EveryContainer, SeeksAndStepsShowTheFramesFfmpegDecodes)
{
    ExactRig rig(GetParam());
    ASSERT_FALSE(rig.ref.md5.isEmpty());
    ASSERT_TRUE(rig.engine.InitializeFilePlayer()) << rig.messages.join(' ').toStdString();
    const int last = rig.last();
    EXPECT_EQ(rig.engine.GetFrameCount(), last + 1);

    std::vector<int> targets{0, last};
    const std::vector<int> keys = rig.keyFrames();
    // Intra-only clips have a key frame everywhere; the random seeks cover them.
    if (keys.size() * 4 < size_t(last)) {
        for (int k : keys) {
            for (int n : {k - 1, k, k + 1})
                targets.push_back(std::min(n, last));
        }
    }
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> pick(0, last);
    for (int i = 0; i < 40; ++i)
        targets.push_back(pick(random));
    int wrong = 0;
    for (int n : targets) {
        rig.engine.SeekToFrame(n);
        wrong += !rig.showing(n, "seek to");
    }
    EXPECT_EQ(wrong, 0);

    // A position inside the last frame is the last frame.
    const int64_t L = rig.engine.frameDuration();
    rig.engine.SeekToFrame(0);
    rig.engine.SeekTo(int64_t(last) * L + L - 1);
    rig.showing(last, "seek inside");

    // Stepping forward reaches the last frame, and no further.
    rig.engine.SeekToFrame(last - 3);
    for (int n = last - 2; n <= last; ++n) {
        EXPECT_TRUE(rig.engine.StepForward(true, 1));
        rig.showing(n, "step forward to");
    }
    EXPECT_FALSE(rig.engine.StepForward(true, 1));
    rig.showing(last, "refused step stays on");

    // Playing to the end ends on the last frame, also when frames come late (large pictures on
    // a busy machine). The end is reported once, as a queued event.
    int ends = 0;
    QObject::connect(&rig.engine, &VideoEngine::engineEvent, [&](int, qint64, qint64) { ++ends; });
    for (int from : {last - 8, last - 5}) {
        rig.engine.SeekToFrame(std::max(from, 0));
        const int before = ends;
        rig.engine.Play();
        QElapsedTimer timer;
        timer.start();
        while (ends == before && timer.elapsed() < 20000) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        EXPECT_EQ(ends, before + 1);
        rig.showing(last, "played to");
    }

    // Stepping back across a key frame reaches every frame before it.
    const int key = keys.empty() ? last / 2 : keys.front();
    rig.engine.SeekToFrame(std::min(key + 2, last));
    for (int n = std::min(key + 1, last - 1); n >= std::max(key - 3, 0); --n) {
        rig.engine.StepBackward(true, 1);
        rig.showing(n, "step back to");
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, EveryContainer,
                         testing::Values("h264.mp4", "longgop.mp4", "mpeg4.mov", "h264.mkv",
                                         "vp8.webm", "mjpeg.avi", "asp_packed.avi", "wmv2.wmv",
                                         "mpeg2.mpg", "dvd.mpg", "mpeg2.ts", "h264i.ts",
                                         "h264i1080.ts", "h264i_open.ts", "mpeg2i.ts", "mpeg2.mxf",
                                         "flv1.flv", "theora.ogg", "dv.dv", "mpeg4.nut", "raw.y4m",
                                         "dvdrate.vob", "h264i1080_open.ts", "bare.h264",
                                         "shortend_open.mp4", "shortend_open.ts"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return QString::fromLatin1(info.param)
                                 .replace(QLatin1Char('.'), QLatin1Char('_'))
                                 .toStdString();
                         });

// The engine keeps what it decoded, so most of its seeks above are found cached. Here every
// seek decodes: the reader alone, with the clip's key-frame index where the container needs one,
// to each key frame, the frames either side of it and the last frame.
class ReaderSeek : public testing::TestWithParam<const char *>
{
};

TEST_P(ReaderSeek, EachSeekDecodesTheFrameFfmpegDecodes)
{
    const char *clip = GetParam();
    const QString path = Fixture::clipPath(clip);
    const Fixture::Reference &ref = Fixture::reference(clip);
    ASSERT_FALSE(ref.md5.isEmpty());
    FrameReader reader;
    const auto opened = reader.open(path, 400000);
    ASSERT_TRUE(opened) << opened.error().toStdString();
    std::shared_ptr<KeyFrameIndex> index;
    if (reader.demuxer().needsKeyFrameIndex()) {
        index = std::make_shared<KeyFrameIndex>();
        std::atomic<bool> cancel{false};
        ASSERT_TRUE(index->build(path, cancel));
    }
    reader.setIndexFunctions([index] { return index; }, {});
    const int last = int(ref.md5.size()) - 1;
    EXPECT_EQ(reader.countFrames(), last + 1);

    std::set<int> targets{last - 1, last};
    for (int k = 1; k <= last; ++k) {
        if (ref.key[k]) {
            for (int n : {k - 1, k, k + 1})
                targets.insert(std::min(n, last));
        }
    }
    int wrong = 0;
    for (int n : targets) {
        std::map<int64_t, QByteArray> kept;
        auto keep = [&](AvFramePtr frame, int64_t i, int64_t) {
            kept[i] = Fixture::pictureMd5(*frame);
        };
        reader.locate(n, n - 2, keep);
        reader.decodeTo(n, keep);
        reader.endLocate();
        const QByteArray md5 = kept.count(n) ? kept[n] : QByteArray();
        if (md5 != ref.md5.value(n)) {
            ++wrong;
            ADD_FAILURE() << clip << ": seek to " << n << " decodes ffmpeg's frame "
                          << ref.md5.indexOf(md5) << "; frames kept from "
                          << (kept.empty() ? -1 : kept.begin()->first) << " to "
                          << (kept.empty() ? -1 : kept.rbegin()->first);
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << targets.size() << " seeks";
}

INSTANTIATE_TEST_SUITE_P(Clips, ReaderSeek,
                         testing::Values("h264.mp4", "mpeg2.mpg", "dvd.mpg", "dvd.vob",
                                         "silentdvd.vob", "paldvd.vob", "dvdrate.vob", "mpeg2.ts",
                                         "h264i.ts", "h264i_open.ts", "mpeg2i.ts", "mpeg2.mxf",
                                         "h264i1080_open.ts", "bare.h264"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return QString::fromLatin1(info.param)
                                 .replace(QLatin1Char('.'), QLatin1Char('_'))
                                 .toStdString();
                         });

// Clips whose frames carry their numbers: a seek to every frame, in an order that goes forward
// and back near and far, shows the frame it asked for; where the clip lacks that frame (a
// variable frame rate), the frame a player shows at that time, the last one before it. Steps go
// to the next and the previous frame the clip has.
struct NumberedClip
{
    const char *clip;
    bool (*dropped)(int n);
};

bool noneDropped(int)
{
    return false;
}

bool vfrDropped(int n)
{
    return n % 25 == 7 || (n >= 60 && n <= 62);
}

// Full rate for a second, then every third frame for a second.
bool vfr60Dropped(int n)
{
    return n % 120 >= 60 && n % 3 != 0;
}

// Seven seconds missing from the middle.
bool gapDropped(int n)
{
    return n >= 125 && n <= 300;
}

void PrintTo(const NumberedClip &c, std::ostream *os)
{
    *os << c.clip;
}

class EveryFrame : public testing::TestWithParam<NumberedClip>
{
};

TEST_P(EveryFrame, SeeksShowTheFrameOfTheirPlaceAndStepsGoToTheNextFrameTheClipHas)
{
    const NumberedClip &c = GetParam();
    ExactRig rig(c.clip);
    ASSERT_TRUE(rig.engine.InitializeFilePlayer()) << rig.messages.join(' ').toStdString();
    const int count = rig.engine.GetFrameCount();
    ASSERT_GT(count, 100);
    int last = count - 1;
    while (c.dropped(last))
        --last;
    auto firstAtOrAfter = [&](int n) {
        while (n < last && c.dropped(n))
            ++n;
        return n;
    };
    auto lastAtOrBefore = [&](int n) {
        while (n > 0 && c.dropped(n))
            --n;
        return n;
    };
    auto lands = [&](int expected, const char *how, int target) {
        const int shown = rig.sink.shown();
        const int reported = rig.engine.GetCurrentFrame();
        if (shown == expected && reported == expected)
            return true;
        ADD_FAILURE() << c.clip << ": " << how << " " << target << " shows frame " << shown
                      << " and reports " << reported << ", not " << expected;
        return false;
    };

    std::vector<int> targets(size_t(count), 0);
    for (int n = 0; n < count; ++n)
        targets[size_t(n)] = n;
    std::shuffle(targets.begin(), targets.end(), std::mt19937(20261215));
    int wrong = 0;
    for (int n : targets) {
        rig.engine.SeekToFrame(n);
        wrong += !lands(lastAtOrBefore(n), "seek to", n);
    }
    EXPECT_EQ(wrong, 0) << "of " << count << " seeks";

    wrong = 0;
    rig.engine.SeekToFrame(0);
    for (int n = 0; n < last && wrong < 5; n = firstAtOrAfter(n + 1)) {
        ASSERT_TRUE(rig.engine.StepForward(true, 1));
        wrong += !lands(firstAtOrAfter(n + 1), "step forward from", n);
    }
    for (int n = last; n > 0 && wrong < 5;) {
        int previous = n - 1;
        while (previous > 0 && c.dropped(previous))
            --previous;
        rig.engine.StepBackward(true, 1);
        wrong += !lands(previous, "step back from", n);
        n = previous;
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, EveryFrame,
                         testing::Values(NumberedClip{"dvd.mpg", noneDropped},
                                         NumberedClip{"mpeg2.mpg", noneDropped},
                                         NumberedClip{"dvdrate.vob", noneDropped},
                                         NumberedClip{"vfr.mkv", vfrDropped},
                                         NumberedClip{"vfr60.mkv", vfr60Dropped},
                                         NumberedClip{"vfr60_360.mkv", vfr60Dropped},
                                         NumberedClip{"gap.mp4", gapDropped}),
                         [](const testing::TestParamInfo<NumberedClip> &info) {
                             return QString::fromLatin1(info.param.clip)
                                 .replace(QLatin1Char('.'), QLatin1Char('_'))
                                 .toStdString();
                         });

// A bare H.264 stream has no stamps: it opens at the rate it states, its frames counted from its
// start (the table above checks every frame). Other bare streams are refused with the reason.
TEST(BareVideoStream, H264OpensAtItsStatedRateOthersAreRefusedWithTheReason)
{
    ExactRig rig("bare.h264");
    ASSERT_TRUE(rig.engine.InitializeFilePlayer()) << rig.messages.join(' ').toStdString();
    EXPECT_NEAR(rig.engine.framesPerSecond(), 30.0, 0.001);
    EXPECT_EQ(rig.engine.GetFrameCount(), 120);
    EXPECT_TRUE(rig.messages.isEmpty()) << rig.messages.join(' ').toStdString();

    ExactRig other("bare.m2v");
    EXPECT_FALSE(other.engine.InitializeFilePlayer());
    EXPECT_EQ(other.engine.GetFrameCount(), 0);
    ASSERT_EQ(other.messages.size(), 1);
    EXPECT_TRUE(other.messages[0].contains(QStringLiteral("bare mpegvideo video stream without "
                                                          "time stamps")))
        << other.messages[0].toStdString();
}

} // namespace
} // namespace Mq::Media
