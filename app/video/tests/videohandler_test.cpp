// SPDX-License-Identifier: GPL-3.0-or-later
// The video handler over the real engine on ffmpeg-made clips: opening and the frame-rate
// questions, the side file across handlers, transport, the shuttle and the lifecycle.
#include "handlerrig.h"

#include <core/framerate.h>
#include <core/timecode.h>
#include <media/engine/tests/clipfixtures.h>
#include <media/engine/videoengine.h>
#include <media/timecode/timecodesynclist.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>

#include <functional>

namespace Mq::App::Video::Testing {
namespace {

using Platform::Prompts::Button;

const QString NoTimeCode =
    QStringLiteral("No time code was loaded so a new one is generated from scratch");
const QString DropFrame = QStringLiteral("Generate timecodes in SMPTE Drop frame format?");

void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QString sideFile(const QString &clip)
{
    QFile f(QFileInfo(clip).path() + "/" + QFileInfo(clip).completeBaseName() + ".txt");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(VideoHandler, WithoutAnEngineEveryOperationGivesItsNeutralAnswer)
{
    HandlerRig rig;
    TVideoHandler handler(*rig.store, rig.prompts, rig.clipNews, {});
    handler.SetCaptureFileName(QStringLiteral("clip.avi"));
    EXPECT_TRUE(rig.store->Read(QStringLiteral("Videocapture file")).isEmpty());
    QList<QImage> images(3);
    const struct
    {
        const char *name;
        std::function<bool()> neutral;
    } cases[] = {
        {"Play", [&] { return !handler.Play(); }},
        {"StopVideo", [&] { return !handler.StopVideo(); }},
        {"StopGraph", [&] { return !handler.StopGraph(); }},
        {"StepForward", [&] { return !handler.StepForward(true, 1); }},
        {"StepBackward", [&] { return !handler.StepBackward(true, 1); }},
        {"JumpForward", [&] { return !handler.JumpForward(); }},
        {"GotoNextSceneChange", [&] { return !handler.GotoNextSceneChange(true); }},
        {"GrabThumbnails", [&] { return !handler.GrabThumbnails(images, 0); }},
        {"PlayState", [&] { return handler.PlayState() == -1; }},
        {"GetCurrentFrame", [&] { return handler.GetCurrentFrame() == 0; }},
        {"GetCurrentPosition", [&] { return handler.GetCurrentPosition() == 0; }},
        {"GetCurrentTimeCode", [&] { return handler.GetCurrentTimeCode() == -1; }},
        {"GetFrameDuration", [&] { return handler.GetFrameDuration() == -1; }},
        {"GetClipFrameRate", [&] { return handler.GetClipFrameRate() == -1.0; }},
        {"GetTimeCodeOfFrame", [&] { return handler.GetTimeCodeOfFrame(0) == -1; }},
        {"GetTimeCodeCount", [&] { return handler.GetTimeCodeCount() == 0; }},
        {"FindFrameOfTimeCode", [&] { return handler.FindFrameOfTimeCode(0) == -1; }},
        {"FindSceneChangeNear", [&] { return handler.FindSceneChangeNear(5, 10) == -1; }},
        {"TryLock", [&] { return !handler.TryLock(); }},
        {"IsVideoInitialized", [&] { return !handler.IsVideoInitialized(); }},
        {"GetRecordingDuration", [&] { return handler.GetRecordingDuration() == 0; }},
        {"GetWarnings", [&] { return handler.GetWarnings().isEmpty(); }},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(c.neutral()) << c.name;
    handler.ScanVideo();
    handler.GotoPreviousSceneChange();
    handler.TearDownGraph();
    EXPECT_TRUE(rig.prompts.asked().isEmpty());
}

TEST(VideoHandler, FirstRunMakesTheVideosFolderWithTheSampleClip)
{
    HandlerRig rig;
    QDir().mkpath(rig.folder.filePath("data"));
    QFile::copy(Media::Fixture::clipPath("silent.mp4"), rig.folder.filePath("data/videoclip1.mp4"));
    // A folder stored by a Windows edition does not exist here.
    rig.store->Write(QStringLiteral("Videocapture directory"),
                     QStringLiteral("C:\\Users\\ann\\Documents\\Marrowquill\\Videos\\"));
    auto handler = rig.make();
    const QString videos = rig.folder.filePath("Documents") + "/Marrowquill/Videos/";
    EXPECT_EQ(handler->GetCaptureDirectory(), videos);
    EXPECT_EQ(rig.store->Read(QStringLiteral("Videocapture directory")), videos);
    EXPECT_TRUE(QFileInfo::exists(videos + "videoclip1.mp4"));
    EXPECT_EQ(handler->engine()->clipFile(), videos + "capture.avi");
    handler->SetCaptureFileName(QStringLiteral("videoclip1.mp4"));
    EXPECT_EQ(handler->GetCaptureFileName(), "videoclip1.mp4");
    EXPECT_TRUE(handler->Play());
}

// The preferences store the Videos folder as the default on the first start, before it exists;
// whether it exists already must not decide whether the sample comes.
TEST(VideoHandler, TheSampleClipGoesIntoAnEmptyVideosFolderOnly)
{
    const struct
    {
        const char *name;
        bool folderMade;     // the Videos folder exists before the handler starts
        const char *another; // a clip of the subtitler's there ("": none)
        bool storedFolder;   // "Videocapture directory" names the Videos folder
        bool copied;
    } cases[] = {
        {"first start, folder not there", false, "", true, true},
        {"first start, folder there and empty", true, "", true, true},
        {"nothing stored, folder there and empty", true, "", false, true},
        {"the subtitler's clips there", true, "mine.mp4", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HandlerRig rig;
        QDir().mkpath(rig.folder.filePath("data"));
        QFile::copy(Media::Fixture::clipPath("silent.mp4"),
                    rig.folder.filePath("data/videoclip1.mp4"));
        const QString videos = rig.folder.filePath("Documents") + "/Marrowquill/Videos/";
        if (c.folderMade)
            QDir().mkpath(videos);
        if (*c.another)
            QFile::copy(Media::Fixture::clipPath("silent.mp4"), videos + c.another);
        if (c.storedFolder)
            rig.store->Write(QStringLiteral("Videocapture directory"), videos);
        auto handler = rig.make();
        EXPECT_EQ(QFileInfo::exists(videos + "videoclip1.mp4"), c.copied);
        EXPECT_EQ(handler->GetCaptureDirectory(), videos);
    }
}

TEST(VideoHandler, TheSideFileAndTheLastStopCarryOverToTheNextHandler)
{
    HandlerRig rig;
    const QString clip = rig.copyClip("h264.mp4");
    {
        TVideoHandler &h = rig.open(clip);
        EXPECT_EQ(rig.messages(), QStringList{NoTimeCode});
        EXPECT_EQ(h.GetTimeCodeCount(), h.GetFrameCount());
        h.SetLastStopFrame((int64_t(1) << 32) + 77); // only the low 32 bits are kept
        rig.handler.reset();
    }
    const QString saved = sideFile(clip);
    EXPECT_TRUE(saved.startsWith("$FPS 25.000")) << saved.left(40).toStdString();
    EXPECT_TRUE(saved.contains("Errors in timecode: 0"));
    rig.prompts.clear();
    TVideoHandler &again = rig.open(clip);
    EXPECT_TRUE(rig.prompts.asked().isEmpty()) << rig.messages().join('|').toStdString();
    EXPECT_EQ(again.LastStopFrame(), 77);
    again.SeekToFrame(46);
    EXPECT_EQ(again.GetCurrentTimeCode(), 46 * 40);
}

// The first opening of a 30000/1001 clip under different program rates and answers.
TEST(VideoHandler, FrameRateQuestionsOnFirstUse)
{
    struct Case
    {
        const char *name;
        double sideFileRate; // 0: no side file
        double programRate;
        QList<Button> answers;
        bool played;
        double rateAfter;
        QStringList asked; // the start of each question, in order
        int announced;     // changes the frame-rate owner announced as the clip's
    };
    const Case cases[] = {
        {"clip rate adopted, rounded",
         0,
         25,
         {Button::Yes, Button::No},
         true,
         30,
         {"Marrowquill's current framerate is set to 25.000 fps, while the video file has a "
          "framerate of 30.000 fps",
          DropFrame},
         1},
        {"clip rate declined",
         0,
         25,
         {Button::No, Button::Yes},
         true,
         25,
         {"Marrowquill's current framerate", DropFrame},
         0},
        {"same fractional rate: no rate question",
         0,
         30000.0 / 1001,
         {Button::No},
         true,
         30000.0 / 1001,
         {DropFrame},
         0},
        {"remembered rate declined",
         30000.0 / 1001,
         25,
         {Button::No},
         false,
         25,
         {"Video file ("},
         0},
        {"remembered rate adopted",
         30000.0 / 1001,
         25,
         {Button::Yes},
         true,
         29.97,
         {"Video file ("},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HandlerRig rig;
        const QString clip = rig.copyClip("h264.mkv");
        if (c.sideFileRate > 0) {
            FrameRateScope rate(c.sideFileRate);
            rig.prompts.queue(Button::No);
            rig.open(clip);
            rig.handler.reset();
            ASSERT_TRUE(sideFile(clip).startsWith("$FPS 29.970"));
            rig.prompts.clear();
        }
        const QString before = sideFile(clip);
        FrameRateScope rate(c.programRate);
        for (Button b : c.answers)
            rig.prompts.queue(b);
        rig.handler = rig.make();
        rig.handler->SetClipFile(clip);
        int announced = 0;
        const QMetaObject::Connection connection =
            QObject::connect(&Core::FrameRate::Instance(), &Core::FrameRate::Changed,
                             [&announced](double, Core::FrameRate::Source s) {
                                 announced += s == Core::FrameRate::Source::Clip;
                             });
        EXPECT_EQ(rig.handler->Play(), c.played);
        QObject::disconnect(connection);
        EXPECT_NEAR(Core::GetFrameRate(), c.rateAfter, 1e-9);
        EXPECT_EQ(announced, c.announced);
        const QStringList asked = rig.messages();
        EXPECT_EQ(asked.size(), c.asked.size()) << asked.join('|').toStdString();
        if (asked.size() != c.asked.size())
            continue;
        for (int i = 0; i < asked.size(); ++i)
            EXPECT_TRUE(asked[i].startsWith(c.asked[i])) << asked[i].toStdString();
        EXPECT_EQ(rig.prompts.unanswered(), 0);
        if (c.sideFileRate > 0 && !asked.isEmpty()) {
            // The rate shown is the remembered one, not its rounding.
            EXPECT_TRUE(asked[0].contains("has previously been opened with 29.970 fps, while "
                                          "Marrowquill has a framerate of 25.000 fps"))
                << asked[0].toStdString();
        }
        if (!c.played) {
            // Declined: the list read at the other rate is gone, so closing writes nothing back
            // and the next Play asks again.
            EXPECT_EQ(rig.handler->GetTimeCodeCount(), 0);
            rig.prompts.queue(Button::No);
            EXPECT_FALSE(rig.handler->Play());
            EXPECT_EQ(rig.prompts.asked().size(), 2);
            rig.handler.reset();
            EXPECT_EQ(sideFile(clip), before);
        }
        // The handler leaves the stored rate to the preferences, which keep a rate announced as
        // the clip's (the running editor's test of it: videodialogs_test).
        EXPECT_TRUE(rig.store->Read(QStringLiteral("Frames pr second string")).isEmpty());
    }
}

TEST(VideoHandler, SeeksAndStepsShowTheExactFrame)
{
    HandlerRig rig;
    TVideoHandler &h = rig.open(rig.copyClip("h264.mp4"));
    ASSERT_TRUE(h.StopVideo());
    EXPECT_EQ(h.PlayState(), Media::StateStopped);
    const int last = h.GetFrameCount() - 1;
    for (int k : {0, 1, 11, 12, 13, 24, 25, 26, 49, 50, 51, 99, last}) {
        h.SeekToFrame(k);
        EXPECT_EQ(h.GetCurrentFrame(), k);
        EXPECT_EQ(rig.sink.shown(), k);
    }
    h.SeekToFrame(23);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(h.StepForward(true, 1));
    EXPECT_EQ(rig.sink.shown(), 26);
    h.SeekToFrame(51);
    EXPECT_TRUE(h.StepBackward(true, 2)); // across the group start at 50
    EXPECT_EQ(rig.sink.shown(), 49);
    EXPECT_TRUE(h.JumpForward());
    EXPECT_EQ(h.GetCurrentFrame(), 54); // "VideoJumpXFrames" 5
    h.SeekToFrame(last);
    EXPECT_FALSE(h.StepForward(true, 1)) << "a refused step reported as done";
    EXPECT_EQ(rig.sink.shown(), last);
    EXPECT_FALSE(h.Busy());
}

// Program streams (DVD material) through the handler the way the window drives it: seeks at
// once after opening while the clip plays and the decoders warm up, seeks after Play and Stop,
// and quick seeks back and forth. Every seek shows its frame, reports it and its time code, and
// none of them shortens the clip.
class ProgramStream : public testing::TestWithParam<const char *>
{
};

TEST_P(ProgramStream, EverySeekShowsItsFrameWhateverCameBefore)
{
    HandlerRig rig;
    TVideoHandler &h = rig.open(rig.copyClip(GetParam()));
    const int count = h.GetFrameCount();
    ASSERT_GT(count, 150);
    const int last = count - 1;
    auto seek = [&](int k) {
        SCOPED_TRACE(k);
        h.SeekToFrame(k);
        EXPECT_EQ(rig.sink.shown(), k);
        EXPECT_EQ(h.GetCurrentFrame(), k);
        EXPECT_EQ(h.GetCurrentTimeCode(), h.GetTimeCodeOfFrame(k));
        EXPECT_EQ(h.GetFrameCount(), count) << "a seek changed the clip's length";
    };
    // At once after opening: the clip is playing and nothing was waited for.
    for (int k : {57, 3, 130, 12, 100, 8, 0, last, 75, 13})
        seek(k);
    // Play, Stop, then seek.
    ASSERT_TRUE(h.Play());
    spin(300);
    ASSERT_TRUE(h.StopVideo());
    for (int k : {20, 140, 9, 61})
        seek(k);
    // Seeks while playing.
    ASSERT_TRUE(h.Play());
    for (int k : {33, 111, 2}) {
        spin(50);
        seek(k);
        ASSERT_TRUE(h.Play());
    }
    ASSERT_TRUE(h.StopVideo());
    // Back and forth in quick succession, across group starts, and by time code.
    for (int k : {90, 89, 91, 12, 11, 150, 24, 25, 23, 0, 1, last, last - 1})
        seek(k);
    for (int k : {44, 7, 120}) {
        SCOPED_TRACE(k);
        h.SeekToTimeCode(h.GetTimeCodeOfFrame(k));
        EXPECT_EQ(rig.sink.shown(), k);
        EXPECT_EQ(h.GetCurrentFrame(), k);
    }
    h.SeekToFrame(40);
    EXPECT_TRUE(h.StepForward(true, 1));
    EXPECT_EQ(rig.sink.shown(), 41);
    EXPECT_TRUE(h.StepBackward(true, 3));
    EXPECT_EQ(rig.sink.shown(), 38);
}

INSTANTIATE_TEST_SUITE_P(Clips, ProgramStream,
                         testing::Values("dvd.mpg", "mpeg2.mpg", "dvd.vob", "silentdvd.vob",
                                         "paldvd.vob", "dvdrate.vob"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return QString::fromLatin1(info.param)
                                 .replace(QLatin1Char('.'), QLatin1Char('_'))
                                 .toStdString();
                         });

TEST(VideoHandler, PlayingGoesOnThroughAResizeAndStopShowsTheStoppedFrame)
{
    HandlerRig rig;
    TVideoHandler &h = rig.open(rig.copyClip("h264.mp4"));
    EXPECT_EQ(h.PlayState(), Media::StateReady);
    QElapsedTimer t;
    t.start();
    while (h.GetCurrentFrame() < 5 && t.elapsed() < 5000)
        spin(10);
    h.ResizeVideoWindow();
    EXPECT_EQ(h.PlayState(), Media::StateReady) << "resizing paused playback";
    const int before = h.GetCurrentFrame();
    t.restart();
    while (h.GetCurrentFrame() <= before && t.elapsed() < 10000)
        spin(10);
    EXPECT_GT(h.GetCurrentFrame(), before);
    ASSERT_TRUE(h.StopVideo());
    EXPECT_EQ(h.PlayState(), Media::StateStopped);
    EXPECT_EQ(rig.sink.shown(), h.GetCurrentFrame());
}

// The window lays itself out for the clip's shape: its holder hears of each clip the handler
// opens and closes.
TEST(VideoHandler, OpeningAndClosingAClipIsAnnouncedByTheHolder)
{
    HandlerRig rig;
    int announced = 0;
    QObject::connect(&rig.clipNews, &VideoHandlerHolder::clipChanged,
                     [&announced] { ++announced; });
    TVideoHandler &h = rig.open(rig.copyClip("h264.mp4"));
    EXPECT_EQ(announced, 1) << "opened";
    h.TearDownGraph();
    EXPECT_EQ(announced, 2) << "closed";
}

TEST(VideoHandler, TheGraphGuardIsTriedAndAHeldGuardRefusesInsteadOfWaiting)
{
    HandlerRig rig;
    TVideoHandler &h = rig.open(rig.copyClip("h264.mp4"));
    ASSERT_TRUE(h.TryLock());
    EXPECT_FALSE(h.TryLock()); // same thread: still taken
    EXPECT_FALSE(h.StopVideo());
    EXPECT_EQ(h.PlayState(), Media::StateReady);
    EXPECT_FALSE(h.Busy());
    h.UnLock();
    EXPECT_TRUE(h.StopVideo());
    // Busy: Stop asks the running operation to end instead.
    h.SetBusy(true);
    Media::EngineStopFlag() = false;
    EXPECT_FALSE(h.StopVideo());
    EXPECT_TRUE(Media::EngineStopFlag());
    EXPECT_FALSE(h.StepForward(true, 1));
    h.SetBusy(false);
}

TEST(VideoHandler, ShuttleIndicesAndSpeeds)
{
    HandlerRig rig;
    rig.handler = rig.make();
    TVideoHandler &s = *rig.handler;
    EXPECT_EQ(s.speedTable(), (std::vector<double>{2, 5, 10, 25, 50}));
    s.ChangeSpeed(false); // from idle: the second speed backward
    EXPECT_EQ(s.speedIndex(), -2);
    EXPECT_EQ(s.GetSpeedStep(0), -5);
    EXPECT_TRUE(s.Busy());
    s.ChangeSpeed(true);
    EXPECT_EQ(s.GetSpeedStep(0), -2);
    s.ChangeSpeed(true);
    EXPECT_EQ(s.GetSpeedStep(0), 2);
    for (int i = 0; i < 8; ++i)
        s.ChangeSpeed(true);
    EXPECT_EQ(s.GetSpeedStep(0), 50);
    for (int i = 0; i < 12; ++i)
        s.ChangeSpeed(false);
    EXPECT_EQ(s.GetSpeedStep(0), -25);  // the last speed is not reached backward ...
    EXPECT_EQ(s.GetSpeedStep(-3), -50); // ... but the speed step reaches it
    s.AbortCurrentOperation();
    spin(50);
    EXPECT_FALSE(s.shuttling());
    EXPECT_EQ(s.speedIndex(), -1);
    EXPECT_FALSE(s.Busy());
}

TEST(VideoHandler, AShuttleRunsUntilTheStopFlagAndEndsAtTheClipsEnd)
{
    HandlerRig rig;
    TVideoHandler &h = rig.open(rig.copyClip("h264.mp4"));
    h.StopVideo();
    h.SeekToFrame(h.GetFrameCount() - 30);
    for (int i = 0; i < 4; ++i)
        h.ChangeSpeed(true); // 25 frames a jump
    QElapsedTimer t;
    t.start();
    while (h.shuttling() && t.elapsed() < 5000)
        spin(10);
    EXPECT_FALSE(h.shuttling());
    EXPECT_TRUE(Media::EngineStopFlag());
    EXPECT_EQ(h.GetCurrentFrame(), h.GetFrameCount() - 1);
    EXPECT_FALSE(h.Busy());
    EXPECT_EQ(h.speedIndex(), -1);

    // A second speed change while running only moves the index; Stop ends the chain.
    h.SeekToFrame(0);
    h.ChangeSpeed(true);
    h.ChangeSpeed(true);
    EXPECT_EQ(h.speedIndex(), 1);
    EXPECT_FALSE(h.StopVideo()); // busy: the shuttle is told to stop
    t.restart();
    while (h.shuttling() && t.elapsed() < 5000)
        spin(10);
    EXPECT_FALSE(h.Busy());
}

TEST(VideoHandler, ASecondSetPreferencesFreesTheFirstEngine)
{
    HandlerRig rig;
    TVideoHandler &h = rig.open(rig.copyClip("h264.mp4"));
    QPointer<Media::VideoEngine> first = h.engine();
    VideoSurfaces surfaces;
    surfaces.videoArea = &rig.sink;
    ASSERT_TRUE(h.SetPreferences(surfaces));
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(h.engine(), nullptr);
}

TEST(VideoHandler, SceneChangesNearAFrameFollowTheDetectionSwitchAndTheShift)
{
    HandlerRig rig;
    rig.store->WriteInteger(QStringLiteral("CueShift"), 2);
    TVideoHandler &h = rig.open(rig.copyClip("h264.mp4"));
    Media::TTimeCodeSyncList &list = h.engine()->GetTimeCodeSyncList();
    Media::TimeCodeSync mark = list.Entry(30);
    mark.flag = Media::TimeCodeSync::SceneChange;
    list.SetEntry(30, mark);
    EXPECT_EQ(h.FindSceneChangeNearDefault(35), 32);
    EXPECT_EQ(h.FindSceneChangeNear(100, 10), 102); // none near: the frame plus the shift
    h.ClearSceneChangeInfo();
    EXPECT_EQ(h.FindSceneChangeNearDefault(35), 37);
    rig.handler.reset();
    rig.store->Writeboolean(QStringLiteral("SceneDetection"), false);
    rig.prompts.clear();
    TVideoHandler &off = rig.open(rig.copyClip("h264.mp4", "second.mp4"));
    EXPECT_EQ(off.FindSceneChangeNearDefault(35), -1);
}

} // namespace
} // namespace Mq::App::Video::Testing
