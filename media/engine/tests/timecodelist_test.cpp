// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's time-code list on clips made by ffmpeg: generating, seeking to time codes, the side
// file and the edit list, through VideoEngine as the video handler uses it.
#include <media/engine/videoengine.h>
#include <media/timecode/tests/frameratescope.h>
#include <media/timecode/timecodesynclist.h>

#include "clipfixtures.h"
#include "readingsink.h"

#include <core/framerate.h>
#include <core/timecode.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace Mq::Media {
namespace {

using Core::MilisecToString;
using Core::StringToMilisec;
using Testing::FrameRateScope;

std::unique_ptr<AudioSink> nullAudio(int rate, bool *fellBack)
{
    if (fellBack)
        *fellBack = false;
    return std::make_unique<NullAudioSink>(AudioFormat{rate});
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// One clip copied into a folder of its own, so its side files touch no other test.
struct ClipRig
{
    QStringList messages; // outlives the engine, whose destruction may still report
    QTemporaryDir dir;
    Fixture::ReadingSink sink;
    QString clip;
    std::unique_ptr<VideoEngine> engine;

    ClipRig(const QString &source, const QString &name)
    {
        Fixture::ensureApplication();
        clip = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(source, clip)) << source.toStdString();
        open();
    }
    void open()
    {
        engine.reset(); // saves the list of the engine before, as closing the video does
        engine = std::make_unique<VideoEngine>();
        engine->SetPreferences(&sink, nullptr);
        engine->setAudioSinkFactory(nullAudio);
        engine->setMessageFunction([this](const QString &m) { messages << m; });
        engine->SetClipFile(clip);
        ASSERT_TRUE(engine->InitializeFilePlayer()) << messages.join(' ').toStdString();
    }
    QString sideFile() const { return dir.filePath(QFileInfo(clip).completeBaseName() + ".txt"); }
    QString editList() const { return dir.filePath(QFileInfo(clip).completeBaseName() + ".edlv"); }
    std::string code(int32_t frame) const
    {
        return MilisecToString(engine->GetTimeCodeOfFrame(frame)).toStdString();
    }
};

TEST(EngineTimeCodes, GeneratedCodesSeekShiftAndFollowTheTransport)
{
    FrameRateScope rate(25);
    ClipRig rig(Fixture::clipPath("h264.mp4"), QStringLiteral("talk.mp4"));
    VideoEngine &engine = *rig.engine;
    const int32_t frames = engine.GetFrameCount();
    ASSERT_EQ(frames, 250);

    // Nothing to go by yet.
    EXPECT_EQ(engine.GetTimeCodeCount(), 0);
    EXPECT_EQ(engine.GetCurrentTimeCode(), -1);
    engine.SeekToFrame(7);
    engine.SeekToTimeCode(StringToMilisec("10:00:04:10"));
    EXPECT_EQ(engine.GetCurrentFrame(), 7);

    engine.GenerateTimeCodes(StringToMilisec("10:00:00:00"), TTimeCodeSyncList::Plain);
    ASSERT_EQ(engine.GetTimeCodeCount(), frames);
    EXPECT_EQ(rig.code(0), "10:00:00:00");
    EXPECT_EQ(rig.code(frames - 1), "10:00:09:24");
    EXPECT_EQ(engine.GetTimeCodeOfFrame(frames), -1);
    EXPECT_EQ(engine.GetTimeCodeOfFrame(-1), -1);
    EXPECT_EQ(engine.GetTimeCodeSyncList().Entry(3).mediaTime, 3 * engine.frameDuration());

    const int32_t target = StringToMilisec("10:00:04:10");
    EXPECT_EQ(engine.FindFrameOfTimeCode(target), 110);
    engine.SeekToTimeCode(target);
    EXPECT_EQ(rig.sink.shown(), 110);
    EXPECT_EQ(engine.GetCurrentFrame(), 110);
    EXPECT_EQ(engine.GetCurrentTimeCode(), target);
    EXPECT_EQ(engine.FindFrameByTime(110 * engine.frameDuration()), 110);
    ASSERT_TRUE(engine.StepForward(true, 1));
    EXPECT_EQ(MilisecToString(engine.GetCurrentTimeCode()).toStdString(), "10:00:04:11");

    engine.SeekToTimeCode(engine.GetTimeCodeOfFrame(frames - 1)); // the last entry is never used
    EXPECT_EQ(rig.sink.shown(), 111);

    engine.ShiftTimeCodes(25, StringToMilisec("10:00:00:00"), StringToMilisec("10:00:09:24"));
    EXPECT_EQ(rig.code(0), "10:00:01:00");
    engine.SeekToTimeCode(StringToMilisec("10:00:05:00"));
    EXPECT_EQ(rig.sink.shown(), 100);
    EXPECT_TRUE(rig.messages.isEmpty()) << rig.messages.join(' ').toStdString();
}

TEST(EngineTimeCodes, SideFileRoundTripsAndIsSavedWhenTheEngineGoes)
{
    FrameRateScope rate(25);
    ClipRig rig(Fixture::clipPath("h264.mp4"), QStringLiteral("talk.mp4"));
    double fps = 0;
    EXPECT_FALSE(rig.engine->LoadTimeCodes(fps)); // none yet, and that is no failure
    EXPECT_FALSE(rig.engine->SaveTimeCodes());    // nothing to save
    EXPECT_FALSE(QFile::exists(rig.sideFile()));
    EXPECT_TRUE(rig.messages.isEmpty());

    rig.engine->GenerateTimeCodes(StringToMilisec("01:00:00:00"), TTimeCodeSyncList::Plain);
    ASSERT_TRUE(rig.engine->SaveTimeCodes());
    const QList<QByteArray> lines = readAll(rig.sideFile()).split('\n');
    ASSERT_EQ(lines.size(), 250 + 3); // rate, entries, closing line, and the end after CR LF
    EXPECT_EQ(lines[0], "$FPS 25.000\r");
    EXPECT_EQ(lines[11], "01:00:00:10, 4000000, 0, 0, 0\r");

    // A later session reads it back at the file's rate and hands the rate out; adopting it is
    // the player's question, answered yes here.
    rig.open();
    Core::FrameRate::Instance().Set(30, Core::FrameRate::Source::Preferences);
    ASSERT_TRUE(rig.engine->LoadTimeCodes(fps));
    EXPECT_EQ(fps, 25.0);
    EXPECT_EQ(Core::GetFrameRate(), 30.0);
    Core::FrameRate::Instance().Set(fps, Core::FrameRate::Source::Preferences);
    ASSERT_EQ(rig.engine->GetTimeCodeCount(), 250);
    EXPECT_EQ(rig.code(249), "01:00:09:24");
    rig.engine->SeekToTimeCode(StringToMilisec("01:00:02:00"));
    EXPECT_EQ(rig.sink.shown(), 50);

    // Closing the video saves what was adjusted.
    rig.engine->ShiftTimeCodes(-25, StringToMilisec("01:00:00:00"), StringToMilisec("02:00:00:00"));
    rig.engine.reset();
    EXPECT_TRUE(readAll(rig.sideFile()).contains("\r\n00:59:59:00, 0, 0, 0, 0\r\n"));

    // A list whose entries carry no time code (a recording) is numbered from zero first.
    rig.open();
    TTimeCodeSyncList &list = rig.engine->GetTimeCodeSyncList();
    list.Clear();
    for (int i = 0; i < 3; ++i)
        list.Add(TimeCodeSync{});
    ASSERT_TRUE(rig.engine->SaveTimeCodes());
    EXPECT_EQ(rig.messages.join('|').toStdString(),
              "No time code was loaded so a new one is generated from scratch");
    EXPECT_EQ(rig.engine->GetTimeCodeCount(), 250);
    EXPECT_EQ(rig.code(26), "00:00:01:01");
    EXPECT_TRUE(readAll(rig.sideFile()).contains("\r\n00:00:01:01, 10400000, 0, 0, 0\r\n"));
}

// A clip without seven seconds of its frames averages 16.2 fps; it is timed by its frames' own
// stamps on their 25 fps grid, so time codes, steps and the side file keep the clip's time.
TEST(EngineTimeCodes, AClipWithMissingFramesKeepsItsOwnTime)
{
    FrameRateScope rate(25);
    ClipRig rig(Fixture::clipPath("gap.mp4"), QStringLiteral("gap.mp4"));
    VideoEngine &engine = *rig.engine;
    EXPECT_EQ(engine.frameDuration(), 400000);
    EXPECT_TRUE(engine.clipInfo().variableFrameRate);
    EXPECT_EQ(engine.GetFrameCount(), 500);
    const QStringList warnings = engine.warnings();
    EXPECT_TRUE(warnings.join(' ').contains(QStringLiteral("variable frame rate")))
        << warnings.join(' ').toStdString();

    engine.GenerateTimeCodes(0, TTimeCodeSyncList::Plain);
    engine.SeekToTimeCode(StringToMilisec("00:00:13:16"));
    EXPECT_EQ(rig.sink.shown(), 341);
    EXPECT_EQ(MilisecToString(engine.GetCurrentTimeCode()).toStdString(), "00:00:13:16");
    // Inside the gap the last frame before it stays on screen; a step goes on to the first
    // frame after it, a step back from there comes back.
    engine.SeekToTimeCode(StringToMilisec("00:00:08:00"));
    EXPECT_EQ(rig.sink.shown(), 124);
    ASSERT_TRUE(engine.StepForward(true, 1));
    EXPECT_EQ(rig.sink.shown(), 301);
    EXPECT_EQ(MilisecToString(engine.GetCurrentTimeCode()).toStdString(), "00:00:12:01");
    engine.StepBackward(true, 1);
    EXPECT_EQ(rig.sink.shown(), 124);
    EXPECT_EQ(MilisecToString(engine.GetCurrentTimeCode()).toStdString(), "00:00:04:24");

    ASSERT_TRUE(engine.SaveTimeCodes());
    const QByteArray side = readAll(rig.sideFile());
    EXPECT_TRUE(side.startsWith("$FPS 25.000\r\n00:00:00:00, 0, 0, 0, 0\r\n"
                                "00:00:00:01, 400000, 0, 0, 0\r\n"));
    EXPECT_TRUE(side.contains("\r\n00:00:12:01, 120400000, 0, 0, 0\r\n"));
}

TEST(EngineTimeCodes, SideFileFailuresReachTheSubtitler)
{
    FrameRateScope rate(25);
    ClipRig rig(Fixture::clipPath("h264.mp4"), QStringLiteral("talk.mp4"));
    double fps = 0;

    // A damaged side file loads nothing, says where, and is not written over afterwards.
    const QByteArray damaged = "$FPS 25.000\r\n00:00:00:00, 0, 0, 1, 0\r\n00:00:00:01, x, 0\r\n";
    ASSERT_TRUE(writeAll(rig.sideFile(), damaged));
    EXPECT_FALSE(rig.engine->LoadTimeCodes(fps));
    ASSERT_EQ(rig.messages.size(), 1);
    EXPECT_TRUE(rig.messages[0].contains("damaged at line 3")) << rig.messages[0].toStdString();
    EXPECT_EQ(rig.engine->GetTimeCodeCount(), 0);

    // A subtitle file that happens to share the clip's name is never replaced.
    const QByteArray subtitles = "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\n";
    ASSERT_TRUE(writeAll(rig.sideFile(), subtitles));
    rig.messages.clear();
    rig.engine->GenerateTimeCodes(0, TTimeCodeSyncList::Plain);
    EXPECT_FALSE(rig.engine->SaveTimeCodes());
    ASSERT_EQ(rig.messages.size(), 1);
    EXPECT_TRUE(rig.messages[0].contains("is not a timecode file"))
        << rig.messages[0].toStdString();
    EXPECT_EQ(readAll(rig.sideFile()), subtitles);

    // A rate that would break every conversion is ignored, and the subtitler is told.
    ASSERT_TRUE(writeAll(rig.sideFile(), "$FPS 0.000\r\n00:00:00:00, 0, 0, 1, 0\r\n"));
    rig.messages.clear();
    EXPECT_TRUE(rig.engine->LoadTimeCodes(fps));
    ASSERT_EQ(rig.messages.size(), 1);
    EXPECT_TRUE(rig.messages[0].contains("frame rate \"0.000\" ignored"))
        << rig.messages[0].toStdString();
    EXPECT_EQ(Core::GetFrameRate(), 25.0);
    rig.engine->GetTimeCodeSyncList().Clear(); // nothing to save when the engine goes
}

TEST(EngineTimeCodes, EditListGivesTheStartAndADamagedOneIsReported)
{
    FrameRateScope rate(25);
    ClipRig rig(Fixture::clipPath("h264.mp4"), QStringLiteral("talk.mp4"));
    EXPECT_FALSE(rig.engine->LoadInfoFile()); // no edit list: nothing to say
    EXPECT_TRUE(rig.messages.isEmpty());

    ASSERT_TRUE(writeAll(rig.editList(), "<edl><clip><tc><start>02:00:00:05</start>"
                                         "<stop>02:00:10:05</stop></tc></clip></edl>"));
    ASSERT_TRUE(rig.engine->LoadInfoFile());
    ASSERT_EQ(rig.engine->GetTimeCodeCount(), 250);
    EXPECT_EQ(rig.code(0), "02:00:00:05");
    EXPECT_EQ(rig.code(20), "02:00:01:00");

    ASSERT_TRUE(writeAll(rig.editList(), "<edl><clip><tc><start>02:00:00:05</start>"));
    EXPECT_FALSE(rig.engine->LoadInfoFile());
    ASSERT_EQ(rig.messages.size(), 1);
    EXPECT_TRUE(rig.messages[0].contains(rig.editList())) << rig.messages[0].toStdString();
    rig.engine->GetTimeCodeSyncList().Clear();
}

// A short clip at 59.94 fps, made for this test (the fixtures carry none at that rate).
QString clipAt5994(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("fast.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc2=s=160x120:r=60000/1001:d=2"), QStringLiteral("-c:v"),
                  QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                  QStringLiteral("-g"), QStringLiteral("30"), QStringLiteral("-pix_fmt"),
                  QStringLiteral("yuv420p"), path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg failed: " << ffmpeg.readAllStandardError().toStdString();
        return {};
    }
    return path;
}

TEST(EngineTimeCodes, DropFrameCodesSeekAcrossTheMinute)
{
    QTemporaryDir made;
    struct Case
    {
        double rate;
        QString source;
        const char *lastOfMinute, *firstOfNext;
        int32_t firstOfNextFrame;
    } cases[] = {
        {29.97, Fixture::clipPath("h264.mkv"), "00:00:59:29", "00:01:00:02", 30},
        // SMPTE drops four labels a minute at this rate, not two.
        {59.94, clipAt5994(made), "00:00:59:59", "00:01:00:04", 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate);
        FrameRateScope rate(c.rate);
        ClipRig rig(c.source, QStringLiteral("ntsc.") + QFileInfo(c.source).suffix());
        VideoEngine &engine = *rig.engine;
        engine.GenerateTimeCodes(StringToMilisec("00:00:59:00"), TTimeCodeSyncList::DropFrame);
        ASSERT_EQ(engine.GetTimeCodeCount(), engine.GetFrameCount());
        EXPECT_EQ(rig.code(c.firstOfNextFrame - 1), c.lastOfMinute);
        EXPECT_EQ(rig.code(c.firstOfNextFrame), c.firstOfNext);

        engine.SeekToTimeCode(StringToMilisec(QString::fromLatin1(c.firstOfNext)));
        EXPECT_EQ(engine.GetCurrentFrame(), c.firstOfNextFrame);
        EXPECT_EQ(MilisecToString(engine.GetCurrentTimeCode()).toStdString(), c.firstOfNext);
        engine.GetTimeCodeSyncList().Clear();
    }
}

} // namespace
} // namespace Mq::Media
