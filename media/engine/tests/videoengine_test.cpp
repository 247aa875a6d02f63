// SPDX-License-Identifier: GPL-3.0-or-later
#include <media/engine/capturedevices.h>
#include <media/engine/frameobserver.h>
#include <media/engine/graphlog.h>
#include <media/engine/timecodesource.h>
#include <media/engine/trackbar.h>
#include <media/engine/videoengine.h>

#include "clipfixtures.h"
#include "playbackrate.h"
#include "readingsink.h"
#include <tests/support/freshprocess.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

namespace Mq::Media {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<AudioSink> nullAudio(int rate, bool *fellBack)
{
    if (fellBack)
        *fellBack = false;
    return std::make_unique<NullAudioSink>(AudioFormat{rate});
}

// Waits for a condition the engine reaches at its own pace (a busy machine may take long).
bool eventually(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20000)
        std::this_thread::sleep_for(5ms);
    return done();
}

struct Rig
{
    Fixture::ReadingSink sink;
    VideoEngine engine;
    QStringList messages;

    explicit Rig(const char *clip)
    {
        Fixture::ensureApplication();
        engine.SetPreferences(&sink, nullptr);
        engine.setAudioSinkFactory(nullAudio);
        engine.setMessageFunction([this](const QString &m) { messages << m; });
        engine.SetClipFile(Fixture::clipPath(clip));
    }
    // The frame on screen, as the engine reports it and as the picture shows it.
    void expectOnScreen(int frame)
    {
        EXPECT_EQ(engine.GetCurrentFrame(), frame);
        EXPECT_EQ(sink.shown(), frame);
    }
};

class Transport : public testing::TestWithParam<const char *>
{
};

TEST_P(Transport, SeekToFrameLandsExactlyOnSixtyRandomFrames)
{
    Rig rig(GetParam());
    ASSERT_TRUE(rig.engine.InitializeFilePlayer()) << rig.messages.join(' ').toStdString();
    const int count = rig.engine.GetFrameCount();
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> pick(0, count - 1);
    int wrong = 0;
    for (int i = 0; i < 60; ++i) {
        const int n = i == 0 ? count - 1 : i == 1 ? 0 : pick(random);
        rig.engine.SeekToFrame(n);
        EXPECT_EQ(rig.engine.GetState(), StateStopped);
        if (rig.sink.shown() != n || rig.engine.GetCurrentFrame() != n) {
            ++wrong;
            ADD_FAILURE() << "asked " << n << ", showing " << rig.sink.shown() << ", reported "
                          << rig.engine.GetCurrentFrame();
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_P(Transport, StepsForwardAndBackOneFrameAtATime)
{
    Rig rig(GetParam());
    ASSERT_TRUE(rig.engine.InitializeFilePlayer());
    rig.engine.SeekToFrame(95);
    rig.expectOnScreen(95);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_TRUE(rig.engine.StepForward(true, 1));
        rig.expectOnScreen(95 + i);
    }
    // Back across at least one key frame (every format here has one at frame 100 or before).
    for (int i = 1; i <= 15; ++i) {
        rig.engine.StepBackward(true, 1);
        rig.expectOnScreen(105 - i);
        EXPECT_EQ(rig.engine.GetState(), StateStopped);
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, Transport,
                         testing::Values("h264.mp4", "h264.mkv", "mjpeg.avi", "wmv2.wmv",
                                         "mpeg4.mov", "mpeg2.ts"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return QString::fromLatin1(info.param)
                                 .replace(QLatin1Char('.'), QLatin1Char('_'))
                                 .toStdString();
                         });

TEST(VideoEngine, RefusesStepsAndSeeksOutsideTheClip)
{
    Rig rig("h264.mp4");
    ASSERT_TRUE(rig.engine.InitializeFilePlayer());
    const int last = rig.engine.GetFrameCount() - 1;
    rig.engine.SeekToFrame(last);
    rig.expectOnScreen(last);
    EXPECT_FALSE(rig.engine.StepForward(true, 1));
    EXPECT_EQ(rig.engine.GetState(), StateStopped); // unchanged
    rig.engine.SeekToFrame(-1);
    rig.engine.SeekToFrame(last + 1);
    rig.engine.SeekTo(-400000);
    rig.expectOnScreen(last);
    rig.engine.StepBackward(true, 2);
    rig.expectOnScreen(last - 2);
    EXPECT_TRUE(rig.engine.StepForward(true, 1));
    rig.expectOnScreen(last - 1);
    rig.engine.SeekToFrame(1);
    rig.engine.StepBackward(true, 5); // before the start means the start
    rig.expectOnScreen(0);
}

TEST(VideoEngine, ShuttleStopsExactlyAtBothEndsAndRaisesTheStopFlag)
{
    Rig rig("h264.mp4");
    ASSERT_TRUE(rig.engine.InitializeFilePlayer());
    const int last = rig.engine.GetFrameCount() - 1;
    rig.engine.SeekToFrame(last - 3);
    EngineStopFlag() = false;
    rig.engine.ShuttleJump(8);
    EXPECT_TRUE(EngineStopFlag());
    rig.expectOnScreen(last);
    EXPECT_EQ(rig.engine.GetState(), StateStopped);

    rig.engine.SeekToFrame(5);
    EngineStopFlag() = false;
    rig.engine.ShuttleJump(-8);
    EXPECT_TRUE(EngineStopFlag());
    rig.expectOnScreen(0);

    EngineStopFlag() = false;
    rig.engine.SeekToFrame(100);
    rig.engine.ShuttleJump(8);
    EXPECT_FALSE(EngineStopFlag());
    EXPECT_EQ(rig.engine.GetState(), StateReady);
    rig.engine.Stop();
    EXPECT_GE(rig.engine.GetCurrentFrame(), 108);
}

TEST(VideoEngine, PlaysInRealTimeAndStopsOnAStableFrame)
{
    Rig rig("h264.mkv");
    ASSERT_TRUE(rig.engine.InitializeFilePlayer());
    rig.engine.SeekToFrame(10);
    rig.engine.Play();
    EXPECT_EQ(rig.engine.GetState(), StateReady);
    // Real time is the engine's clock: the picture advances as far as the clock does.
    EXPECT_NEAR(Fixture::playbackRate(rig.engine, 10, 2.0), 1.0, 0.05);

    rig.engine.Stop();
    EXPECT_EQ(rig.engine.GetState(), StateStopped);
    const int stopped = rig.engine.GetCurrentFrame();
    std::this_thread::sleep_for(200ms);
    rig.expectOnScreen(stopped);

    // Seeks during play pause on the frame; play resumes from there.
    rig.engine.Play();
    std::this_thread::sleep_for(100ms);
    rig.engine.SeekToFrame(200);
    EXPECT_EQ(rig.engine.GetState(), StateStopped);
    std::this_thread::sleep_for(100ms);
    rig.expectOnScreen(200);
    rig.engine.StepBackward(false, 3);
    EXPECT_EQ(rig.engine.GetState(), StateReady);
    EXPECT_TRUE(eventually([&] { return rig.engine.GetCurrentFrame() > 197; }))
        << "play did not go on after the step";
    rig.engine.TearDownGraph();
    EXPECT_EQ(rig.engine.GetState(), StateNoGraph);
    EXPECT_EQ(rig.sink.shown(), -2); // the picture is cleared
}

TEST(VideoEngine, ReportsTheEndOfTheClipOnceAsAQueuedEvent)
{
    Rig rig("silent.mp4");
    ASSERT_TRUE(rig.engine.InitializeFilePlayer());
    QList<int> events;
    QObject::connect(&rig.engine, &VideoEngine::engineEvent,
                     [&](int code, qint64, qint64) { events << code; });
    const int last = rig.engine.GetFrameCount() - 1;
    rig.engine.SeekToFrame(last - 5);
    rig.engine.Play();
    QElapsedTimer timer;
    timer.start();
    while (events.isEmpty() && timer.elapsed() < 3000) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(events, QList<int>{EventComplete});
    rig.expectOnScreen(last);
}

// Slower than real time: frames come late, and late frames are skipped on screen.
class SlowObserver final : public FrameObserver
{
public:
    void onVideoFrame(const VideoFrameView &) override { std::this_thread::sleep_for(70ms); }
};

TEST(VideoEngine, EndsOnTheLastFrameAlsoWhenItCameTooLateToBeShown)
{
    Rig rig("silent.mp4");
    SlowObserver slow;
    rig.engine.setFrameObserver(&slow);
    ASSERT_TRUE(rig.engine.InitializeFilePlayer());
    int events = 0;
    QObject::connect(&rig.engine, &VideoEngine::engineEvent,
                     [&](int, qint64, qint64) { ++events; });
    const int last = rig.engine.GetFrameCount() - 1;
    for (int from = last - 14; from < last - 10; ++from) {
        rig.engine.SeekToFrame(from);
        const int before = events;
        rig.engine.Play();
        QElapsedTimer timer;
        timer.start();
        while (events == before && timer.elapsed() < 5000) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_EQ(events, before + 1);
        rig.expectOnScreen(last);
    }
}

class Numbering final : public FrameObserver
{
public:
    void onVideoFrame(const VideoFrameView &view) override
    {
        const int read =
            Fixture::readFrameNumber(view.bgr24, view.stride, 3, view.width, view.height);
        if (read != int(view.index) || view.index != last + 1)
            ++mismatches;
        last = view.index;
        ++seen;
    }
    std::atomic<int> seen{0};
    std::atomic<int> mismatches{0};
    std::atomic<int64_t> last{-1};
};

TEST(VideoEngine, ObserverSeesEveryFrameWithItsPixelsInOrder)
{
    Rig rig("h264.mp4");
    Numbering observer;
    rig.engine.setFrameObserver(&observer);
    ASSERT_TRUE(rig.engine.InitializeFilePlayer());
    rig.engine.SeekToFrame(0);
    rig.engine.Play();
    EXPECT_TRUE(eventually([&] { return observer.seen.load() > 20; }));
    rig.engine.Stop();
    EXPECT_EQ(observer.mismatches.load(), 0);
}

// A frame found in the cache after the decoder moved elsewhere: playing on goes on from it,
// not from wherever the decoder was left.
TEST(VideoEngine, PlaysOnFromACachedFrameTheDecoderHasLeft)
{
    Rig rig("h264.mp4");
    ASSERT_TRUE(rig.engine.InitializeFilePlayer());
    for (int round = 0; round < 3; ++round) {
        rig.engine.SeekToFrame(200);
        rig.engine.SeekToFrame(20 + round);
        rig.engine.SeekToFrame(199);
        rig.expectOnScreen(199);
        Numbering observer;
        observer.last = 199;
        rig.engine.setFrameObserver(&observer);
        rig.engine.Play();
        EXPECT_TRUE(eventually([&] { return observer.seen.load() > 3; }));
        rig.engine.Stop();
        rig.engine.setFrameObserver(nullptr);
        EXPECT_EQ(observer.mismatches.load(), 0);
        EXPECT_GT(rig.engine.GetCurrentFrame(), 199);
    }
}

TEST(VideoEngine, SetUpRulesAndMessages)
{
    Fixture::ensureApplication();
    Fixture::ReadingSink sink;
    VideoEngine engine;
    engine.SetPreferences(&sink, nullptr);
    engine.setAudioSinkFactory(nullAudio);
    QStringList messages;
    engine.setMessageFunction([&](const QString &m) { messages << m; });

    EXPECT_FALSE(engine.InitializeFilePlayer());
    EXPECT_EQ(messages.value(0), QStringLiteral("No video clip selected!\n\rPlease select a video "
                                                "clip on the Play button."));
    engine.SetClipFile(QStringLiteral("/nonexistent.mp4"));
    EXPECT_FALSE(engine.InitializeFilePlayer());
    EXPECT_EQ(messages.value(1), QStringLiteral("Please select a video clip on the Play button."));
    engine.SetClipFile(Fixture::writeFile("broken.avi", QByteArray(5000, 'x')));
    EXPECT_FALSE(engine.InitializeFilePlayer());
    EXPECT_TRUE(messages.value(2).startsWith(QStringLiteral(
        "There was an error playing video clip, file may be unusable or codec "
        "might be missing, please convert into another format.\rError message is: ")));
    EXPECT_EQ(engine.GetState(), StateNoGraph);
    EXPECT_FALSE(engine.isGraphReady());

    // Renderer choice sets the buffer switch; a clip without sound has no audio renderer.
    engine.setVideoResizing(0);
    engine.SetClipFile(Fixture::clipPath("silent.mp4"));
    ASSERT_TRUE(engine.InitializeFilePlayer());
    EXPECT_EQ(sink.m_mode.load(), RenderMode::Fast);
    EXPECT_TRUE(engine.InitializeFilePlayer()); // complete already: at once
    EXPECT_FALSE(engine.SetAudioRenderer(true));
    EXPECT_TRUE(engine.SetVideoRenderer(true));
    EXPECT_EQ(sink.m_mode.load(), RenderMode::Software);
    engine.SeekToFrame(3);
    EXPECT_EQ(sink.shown(), 3);
    EXPECT_FALSE(engine.InitializeFilePlayer()); // stopped on a frame: nothing happens
    EXPECT_EQ(engine.GetCurrentTimeCode(), -1);  // no time codes loaded
}

TEST(VideoEngine, WritesFfmpegMessagesToTheGraphLog)
{
    QTemporaryDir logs;
    Rig rig("h264.mp4");
    rig.engine.setGraphLogFolder(logs.path());
    QFile source(Fixture::clipPath("h264.mp4"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    rig.engine.SetClipFile(Fixture::writeFile("cut.mp4", source.read(4000)));
    EXPECT_FALSE(rig.engine.InitializeFilePlayer());
    QFile log(QDir(logs.path()).filePath(GraphLogFileName));
    EXPECT_EQ(GraphLogPath(), log.fileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(log.readAll().isEmpty());
    rig.engine.setGraphLogFolder(QString());
    EXPECT_TRUE(GraphLogPath().isEmpty());
}

namespace {

bool ffmpegLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libavformat.so");
}

// Opens a copy of a clip cut short, with the graph log on in logFolder: the open fails, and
// FFmpeg's messages about it must be in the log. What went wrong, or empty.
QString cutClipReachesTheGraphLog(Rig &rig, const QString &logFolder)
{
    QFile source(Fixture::clipPath("h264.mp4"));
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("no clip");
    rig.engine.SetClipFile(Fixture::writeFile("cut.mp4", source.read(4000)));
    if (rig.engine.InitializeFilePlayer())
        return QStringLiteral("a cut clip opened");
    if (!ffmpegLoaded())
        return QStringLiteral("opening a clip did not load FFmpeg");
    QFile log(QDir(logFolder).filePath(GraphLogFileName));
    const bool logged = log.open(QIODevice::ReadOnly) && !log.readAll().isEmpty();
    rig.engine.setGraphLogFolder(QString());
    return logged ? QString()
                  : QStringLiteral("FFmpeg's messages of the cut clip are not in the graph log");
}

// The editor starts its graph log when the engine is set up, long before a clip loads FFmpeg: the
// messages of that first clip must reach the log. What went wrong, or empty.
QString graphLogBeforeTheFirstClip()
{
    if (ffmpegLoaded())
        return QStringLiteral("FFmpeg was loaded at start");
    QTemporaryDir logs;
    Rig rig("h264.mp4");
    rig.engine.setGraphLogFolder(logs.path());
    if (ffmpegLoaded())
        return QStringLiteral("setting up the engine and its log loaded FFmpeg");
    return cutClipReachesTheGraphLog(rig, logs.path());
}

// The graph log switched on in the video settings after a clip was opened without it: FFmpeg is
// loaded already, and the messages of the next clip must reach the log all the same.
QString graphLogAfterTheFirstClip()
{
    if (ffmpegLoaded())
        return QStringLiteral("FFmpeg was loaded at start");
    {
        Rig first("h264.mp4");
        first.engine.setGraphLogFolder(QString());
        if (!first.engine.InitializeFilePlayer())
            return QStringLiteral("the first clip did not open");
    }
    if (!ffmpegLoaded())
        return QStringLiteral("opening a clip did not load FFmpeg");
    QTemporaryDir logs;
    Rig rig("h264.mp4");
    rig.engine.setGraphLogFolder(logs.path());
    return cutClipReachesTheGraphLog(rig, logs.path());
}

} // namespace

// Each in a process of its own, started afresh, so no earlier test has loaded FFmpeg.
TEST(VideoEngine, FfmpegLoadsWithTheFirstClipAndItsMessagesReachALogStartedBeforeOrAfter)
{
    for (QString (*check)() : {graphLogBeforeTheFirstClip, graphLogAfterTheFirstClip})
        Mq::Testing::ExpectNothingWrongInAFreshProcess(check);
}

namespace {

// FFmpeg made impossible to load, one way after another, then loadable again: each clip open, live
// picture and recording fails with what is missing, and the next use tries afresh. What went
// wrong, or empty.
QString opensWhileFfmpegCannotBeLoaded()
{
    Rig rig("h264.mp4");
    rig.engine.SetCaptureDeviceName(TestVideoDeviceName);
    rig.engine.SetAudioDeviceName(TestAudioDeviceName);
    const struct
    {
        const char *unloadable;
        const char *said;
    } ways[] = {
        {"swscale", "FFmpeg could not be loaded: swscale: "},
        {"avcodec_send_packet", "FFmpeg could not be loaded: avcodec: it has no function "
                                "avcodec_send_packet"},
    };
    for (const auto &way : ways) {
        qputenv("MQ_FFMPEG_UNLOADABLE", way.unloadable);
        const QString said = QString::fromLatin1(way.said);
        rig.messages.clear();
        if (rig.engine.InitializeFilePlayer())
            return QStringLiteral("a clip opened without ") + way.unloadable;
        if (rig.messages.size() != 1 || !rig.messages[0].contains(said))
            return QStringLiteral("opening a clip said: ") + rig.messages.join(" | ");
        if (rig.engine.GetState() != StateNoGraph || rig.engine.GetFrameCount() != 0)
            return QStringLiteral("a clip that failed to open left a graph");
        if (rig.engine.GetFileInfo(rig.engine.clipFile()))
            return QStringLiteral("a clip's format was read without ") + way.unloadable;
        rig.messages.clear();
        if (rig.engine.SetPreviewMode())
            return QStringLiteral("the live picture started without ") + way.unloadable;
        if (!rig.messages.join(' ').contains(said))
            return QStringLiteral("the live picture said: ") + rig.messages.join(" | ");
        // A recording: every device is opened before the clip file is made.
        const QString clip = rig.engine.clipFile();
        QTemporaryDir takes;
        const QString take = takes.filePath(QStringLiteral("take.avi"));
        rig.engine.SetClipFile(take);
        rig.messages.clear();
        if (rig.engine.CaptureVideo())
            return QStringLiteral("a recording started without ") + way.unloadable;
        if (!rig.messages.join(' ').contains(said))
            return QStringLiteral("the recording said: ") + rig.messages.join(" | ");
        if (QFileInfo::exists(take) || rig.engine.GetState() != StateNoGraph)
            return QStringLiteral("a recording that could not start left a clip or a graph");
        rig.engine.SetClipFile(clip);
        // What the capture settings offer: nothing to encode with, no device but the test one.
        if (!AvailableEncoders({"mjpeg", "pcm_s16le"}).empty())
            return QStringLiteral("encoders offered without ") + way.unloadable;
        if (VideoCaptureSources().front().name != TestVideoDeviceName ||
            AudioCaptureSources().front().name != TestAudioDeviceName)
            return QStringLiteral("the device lists lost the test devices");
    }
    // Installed meanwhile: the next open loads it.
    qunsetenv("MQ_FFMPEG_UNLOADABLE");
    rig.messages.clear();
    if (!rig.engine.InitializeFilePlayer())
        return QStringLiteral("the clip did not open once FFmpeg could be loaded: ") +
               rig.messages.join(" | ");
    rig.engine.SeekToFrame(7);
    if (rig.sink.shown() != 7)
        return QStringLiteral("frame 7 sought, %1 shown").arg(rig.sink.shown());
    return {};
}

} // namespace

// In a process of its own, so FFmpeg is not loaded before.
TEST(VideoEngine, ClipsAndCaptureFailWithWhatIsMissingWhileFfmpegCannotBeLoaded)
{
    Mq::Testing::ExpectNothingWrongInAFreshProcess(opensWhileFfmpegCannotBeLoaded);
}

TEST(VideoEngine, SoundDeviceMissingIsAWarningNotAFailure)
{
    Rig rig("h264.mp4");
    rig.engine.setAudioSinkFactory([](int rate, bool *fellBack) {
        *fellBack = true;
        return std::make_unique<NullAudioSink>(AudioFormat{rate});
    });
    ASSERT_TRUE(rig.engine.InitializeFilePlayer());
    EXPECT_EQ(rig.engine.warnings().size(), 1);
    EXPECT_TRUE(rig.engine.SetAudioRenderer(true));
    EXPECT_TRUE(rig.engine.SetAudioRenderer(false));
    rig.engine.Play();
    // Playback goes on without a sound device: the clock is the system's.
    EXPECT_TRUE(eventually([&] { return rig.engine.GetCurrentFrame() > 3; }));
}

// A device output that never starts, as when the system refuses the sound device.
class RefusedDevice final : public AudioSink
{
public:
    explicit RefusedDevice(int rate) : AudioSink(AudioFormat{rate}) {}
    bool isDevice() const override { return true; }
    bool start(int64_t, const PlaybackClock *) override { return false; }
    void stop() override {}
};

TEST(VideoEngine, ADeviceThatCannotStartLeavesTheClipPlayingAtItsPaceWithAWarning)
{
    Rig rig("h264.mp4");
    rig.engine.setAudioSinkFactory([](int rate, bool *fellBack) {
        *fellBack = false;
        return std::make_unique<RefusedDevice>(rate);
    });
    ASSERT_TRUE(rig.engine.InitializeFilePlayer());
    rig.engine.SeekToFrame(10);
    rig.engine.Play();
    // Longer than the four seconds of sound an output buffers: nothing drains it.
    EXPECT_NEAR(Fixture::playbackRate(rig.engine, 10, 5.0), 1.0, 0.05);
    EXPECT_EQ(
        rig.engine.warnings(),
        QStringList{"The sound output could not be started, so the clip plays without sound."});
}

class FakeTimeCodes final : public TimeCodeSource
{
public:
    int32_t count() const override { return 250; }
    int32_t findFrameByTime(int64_t mt) const override { return int32_t(mt / 400000); }
    int32_t findByTimecode(int32_t ms) const override { return ms % 40 ? -1 : ms / 40; }
    int32_t timeCodeOf(int32_t index) const override { return index * 40; }
    int64_t mediaTimeOf(int32_t index) const override { return index * int64_t(400000); }
};

class FakeTrackBar final : public TrackBar
{
public:
    void setRange(int, int maximum) override { max = maximum; }
    int position() const override { return pos; }
    void setPosition(int p) override { pos = p; }
    int max = -1;
    int pos = 0;
};

TEST(VideoEngine, TimeCodesTrackBarAndLock)
{
    Fixture::ensureApplication();
    Fixture::ReadingSink sink;
    FakeTrackBar bar;
    FakeTimeCodes codes;
    VideoEngine engine;
    engine.SetPreferences(&sink, &bar);
    engine.setAudioSinkFactory(nullAudio);
    engine.setTimeCodeSource(&codes);
    engine.SetClipFile(Fixture::clipPath("h264.mp4"));
    ASSERT_TRUE(engine.InitializeFilePlayer());
    EXPECT_EQ(bar.max, 249);

    engine.SeekToTimeCode(40 * 120);
    EXPECT_EQ(sink.shown(), 120);
    engine.SeekToTimeCode(-1);
    engine.SeekToTimeCode(40 * 249); // the last entry is never used
    EXPECT_EQ(sink.shown(), 120);
    engine.SeekToFrame(249);
    EXPECT_EQ(engine.GetCurrentTimeCode(), 249 * 40); // the last frame has its time code

    engine.UpdateTrackBar();
    EXPECT_EQ(bar.pos, 249);
    engine.TrackBarChange(17);
    EXPECT_EQ(sink.shown(), 17);
    EXPECT_EQ(engine.GetState(), StateStopped);

    // The lock is the teardown's: another thread cannot take it meanwhile.
    engine.Lock();
    std::atomic<bool> got{true};
    std::thread([&] { got = engine.TryLock(); }).join();
    EXPECT_FALSE(got);
    engine.Unlock();
    std::thread([&] {
        got = engine.TryLock();
        if (got)
            engine.Unlock();
    }).join();
    EXPECT_TRUE(got);
}

} // namespace
} // namespace Mq::Media
