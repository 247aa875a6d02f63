// SPDX-License-Identifier: GPL-3.0-or-later
// The main window in video cache mode with the real video handler playing an ffmpeg-made clip
// whose frames carry their own numbers: the commands move the picture the window shows, cues are
// captured from the clip's time code, and the scan runs behind its progress window.
#include "mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/videocommands.h>
#include <app/mainwindow/stage.h>
#include <app/video/videohandler.h>
#include <app/video/widgets/modalprogressrunner.h>
#include <core/timecode.h>
#include <core/widgets/tcedit.h>
#include <media/engine/audiosink.h>
#include <media/engine/tests/clipfixtures.h>
#include <media/engine/videoengine.h>
#include <media/widgets/videoarea.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Mq;
using App::Testing::WindowFixture;
using Platform::Prompts::Button;

namespace {

// Lets the window and the engine run until done() or 3 s have passed.
void waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 3000)
        QTest::qWait(10);
}

// Answers like a subtitler reading the box first: the window's loop runs while it is open.
class SlowPrompts final : public Platform::Prompts::Prompts
{
public:
    Button ask(const Platform::Prompts::Prompt &prompt) override
    {
        asked.append(prompt.text);
        QTest::qWait(800);
        return Platform::Prompts::firstButton(prompt.buttons);
    }
    QStringList asked;
};

struct ClipWindow
{
    explicit ClipWindow(Platform::Prompts::Prompts *handlerPrompts = nullptr,
                        const char *fixture = "h264.mp4")
    {
        area = new Media::VideoArea;
        f = std::make_unique<WindowFixture>(nullptr, nullptr, area);
        const QString source = Media::Fixture::clipPath(fixture);
        const QString name = QStringLiteral("clip.") + QFileInfo(source).suffix();
        EXPECT_TRUE(!source.isEmpty() && QFile::copy(source, dir.filePath(name)));
        f->store->Write(QStringLiteral("Videocapture directory"), dir.path() + "/");
        f->store->Write(QStringLiteral("Videocapture file"), name);
        f->preferences.VideoCacheDirectory = dir.path() + "/";
        f->video.setFactory([this, handlerPrompts] {
            App::Video::TVideoHandler::Options options;
            options.documentsFolder = dir.filePath("Documents");
            options.dataFolder = dir.filePath("data");
            options.runner = &runner;
            options.engineSetUp = [](Media::VideoEngine &engine) {
                engine.setAudioSinkFactory([](int rate, bool *fellBack) {
                    if (fellBack)
                        *fellBack = false;
                    return std::make_unique<Media::NullAudioSink>(Media::AudioFormat{rate});
                });
                engine.setGraphLog(false);
            };
            return std::make_unique<App::Video::TVideoHandler>(
                *f->store, handlerPrompts ? *handlerPrompts : f->prompts, options);
        });
        f->loadDocument(5);
        f->window->resize(1000, 700);
        f->window->show();
    }
    ~ClipWindow()
    {
        // The handler draws on the window's video area: it goes first.
        f->video.destroy();
    }
    void trigger(const char *name)
    {
        f->window->Commands().action(QString::fromLatin1(name))->trigger();
    }
    App::IVideoHandler *handler() { return f->video.get(); }
    // The number in the band of the picture the video area shows; -1 none yet.
    int shownFrame() const
    {
        const QImage picture = area->picture().convertToFormat(QImage::Format_RGB32);
        if (picture.isNull())
            return -1;
        return Media::Fixture::readFrameNumber(picture.constBits(), int(picture.bytesPerLine()), 4,
                                               picture.width(), picture.height());
    }
    // Lets the engine and the window run until the area shows frame (or gives up after 5 s).
    int waitForFrame(int frame)
    {
        QElapsedTimer clock;
        clock.start();
        while (shownFrame() != frame && clock.elapsed() < 5000)
            QTest::qWait(10);
        return shownFrame();
    }

    QTemporaryDir dir;
    Media::VideoArea *area;
    App::Video::ModalProgressRunner runner;
    std::unique_ptr<WindowFixture> f;
};

} // namespace

TEST(VideoWindow, PlayStopStepJumpCueAndScanOnARealClip)
{
    ClipWindow w;
    w.trigger("ModesRecordmode");
    ASSERT_NE(w.handler(), nullptr);
    ASSERT_TRUE(w.handler()->IsVideoInitialized());
    App::IVideoHandler *v = w.handler();
    // The clip opened on its first frame (the editor's first subtitle starts there).
    EXPECT_EQ(w.waitForFrame(0), 0);
    // Play plays: the picture moves on in real time and the clip keeps playing until Stop.
    QElapsedTimer played;
    played.start();
    w.trigger("VideoVideoPlay");
    EXPECT_EQ(v->PlayState(), 0) << "Play starts the clip";
    int states = 0;
    while (played.elapsed() < 600) {
        QTest::qWait(20);
        states |= 1 << (v->PlayState() + 1);
    }
    EXPECT_EQ(states, 1 << 1) << "the clip stays playing until Stop";
    waitUntil([&] { return w.shownFrame() > 0; });
    EXPECT_GT(w.shownFrame(), 0) << "the picture moved on";
    EXPECT_GT(v->GetCurrentFrame(), 0);
    // In real time: never more frames of 25 fps than the time since Play allows (a busy machine
    // only makes the wait longer, never the clip faster).
    const int shownAt = v->GetCurrentFrame();
    EXPECT_LE(shownAt, played.elapsed() / 40 + 1) << "the clip ran ahead of real time";
    w.trigger("VideoStop");
    EXPECT_EQ(v->PlayState(), 5);
    v->SeekToFrame(40);
    EXPECT_EQ(w.waitForFrame(40), 40);
    // Stop on a frame remembers it for "Go to last stop position".
    w.trigger("VideoStop");
    const int stopped = v->GetCurrentFrame();
    EXPECT_EQ(stopped, 40);
    EXPECT_EQ(v->LastStopFrame(), stopped);

    // Frame steps, forward and back.
    w.trigger("VideoFramestepforward1");
    EXPECT_EQ(w.waitForFrame(stopped + 1), stopped + 1);
    w.trigger("VideoFramestepforward1");
    w.trigger("VideoFramestepback1");
    EXPECT_EQ(w.waitForFrame(stopped + 1), stopped + 1);
    w.trigger("VideoGotoLastStop");
    EXPECT_EQ(w.waitForFrame(stopped), stopped);

    // Moving to a subtitle moves the clip to its in cue; Jump to out cue to its out cue.
    w.f->window->GoToSubtitle(2);
    EXPECT_EQ(w.waitForFrame(50), 50);
    w.trigger("VideoJumpToOutCue");
    EXPECT_EQ(w.waitForFrame(70), 70);
    // The main timer moves the track bar.
    QSlider *bar = w.f->window->Video().TrackBar();
    waitUntil([&] { return bar->value() == 70; });
    EXPECT_EQ(bar->value(), 70);
    // A drag of the bar shows the frame it was let go on, stopped there.
    bar->setSliderPosition(90);
    EXPECT_EQ(w.waitForFrame(90), 90);
    EXPECT_EQ(v->PlayState(), 5);

    // A cue captured now is the time code of the frame on show.
    v->SeekToFrame(63);
    w.waitForFrame(63);
    // The main timer shows the running time in its box.
    const QString expected = Core::MilisecToString(Core::FramesToMs(63));
    waitUntil([&] { return w.f->window->StageArea().cueBoxes()[4]->text() == expected; });
    w.trigger("FormatCaptureincue1");
    EXPECT_EQ(w.f->window->StageArea().cueBoxes()[1]->text(), expected);

    // Live cueing in display mode: the out cue key gives the subtitle on show, which has none
    // yet, the time code of the frame on show.
    w.f->document.current().InsertTime(4, -1, false, 2);
    w.trigger("EditModesDisplayMode");
    ASSERT_TRUE(w.f->window->Modes().DisplayMode);
    v->SeekToFrame(112); // inside subtitle 4 (4000..4800 ms)
    w.waitForFrame(112);
    waitUntil([&] { return w.f->document.current().GetCurrent() == 4; });
    QTest::keyClick(w.f->window->StageArea().editor()->widget(), Qt::Key_0, Qt::KeypadModifier);
    EXPECT_NEAR(w.f->document.current().GetTime(4, 2), Core::FramesToMs(112), 40);
    w.trigger("EditModesDisplayMode");

    // The scan runs behind its modal progress window and reports when it is done.
    bool progressShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            progressShown = true;
    });
    watch.start(5);
    w.f->prompts.queue(Button::Ok);
    w.trigger("VideoScanVideoContent");
    watch.stop();
    EXPECT_TRUE(progressShown);
    QStringList asked;
    for (const auto &p : w.f->prompts.asked())
        asked << p.text;
    EXPECT_TRUE(asked.contains("Finished processing video.")) << asked.join('|').toStdString();
    EXPECT_FALSE(w.f->window->StageArea().editor()->widget()->isHidden());
    EXPECT_EQ(w.handler()->GetTimeCodeCount(), w.handler()->GetFrameCount());
}

// The way a subtitler starts: video cache mode with no clip yet, then a clip from the Play
// button's menu, reading the time-code message before it plays.
TEST(VideoWindow, ClipChosenFromThePlayMenuPlaysInRealTime)
{
    SlowPrompts slow;
    ClipWindow w(&slow);
    w.f->store->Write(QStringLiteral("Videocapture file"), QStringLiteral("capture.avi"));
    w.trigger("ModesRecordmode");
    QMenu *menu = w.f->window->findChild<QMenu *>(QStringLiteral("VideoClipMenu"));
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    QAction *item = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == QStringLiteral("clip.mp4"))
            item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The clip starts once the questions are answered, not while they are read.
    QElapsedTimer played;
    played.start();
    App::IVideoHandler *v = w.handler();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->PlayState(), 0);
    waitUntil([&] { return v->GetCurrentFrame() > 5; });
    const int shownAt = v->GetCurrentFrame();
    EXPECT_GT(shownAt, 5);
    EXPECT_LE(shownAt, played.elapsed() / 40 + 1) << "the clip ran ahead of real time";
    EXPECT_EQ(slow.asked.size(), 2) << slow.asked.join(QLatin1Char('|')).toStdString();
}

// Live cueing against the playing clip: the in- and out-cue keys pressed over ten subtitles give
// each subtitle the time code of the frame the subtitler saw, and undo takes the session back.
TEST(VideoWindow, ALiveSessionCuesTenSubtitlesOnTheFramesThatWereShowing)
{
    ClipWindow w;
    WindowFixture &f = *w.f;
    f.preferences.MinimumInterval = QStringLiteral("00:00:00:02");
    f.preferences.AutoRecutFrames = QStringLiteral("00:00:00:00");
    f.preferences.InstantOverlap = false;
    f.loadDocument(10, false);
    w.trigger("ModesRecordmode");
    ASSERT_NE(w.handler(), nullptr);
    ASSERT_EQ(w.waitForFrame(0), 0);
    w.trigger("VideoVideoPlay");
    w.trigger("EditModesDisplayMode");
    ASSERT_TRUE(f.window->Modes().DisplayMode);
    QWidget *editor = f.window->StageArea().editor()->widget();
    // The frames on show just before and just after each key: the clip plays on while the key
    // is handled, and a busy machine may show a frame more in between.
    int seenIn[10][2];
    int seenOut[10][2];
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(100);
        seenIn[i][0] = w.shownFrame();
        QTest::keyClick(editor, Qt::Key_Return);
        seenIn[i][1] = w.shownFrame();
        QTest::qWait(200);
        seenOut[i][0] = w.shownFrame();
        QTest::keyClick(editor, Qt::Key_0, Qt::KeypadModifier);
        seenOut[i][1] = w.shownFrame();
    }
    ASSERT_EQ(w.handler()->PlayState(), 0) << "the clip played through the session";
    const Core::TMemManager &cued = f.document.current();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(cued.At(i).InCue, Core::FramesToMs(seenIn[i][0]) - 40);
        EXPECT_LE(cued.At(i).InCue, Core::FramesToMs(seenIn[i][1]) + 40);
        EXPECT_GE(cued.At(i).OutCue, Core::FramesToMs(seenOut[i][0]) - 40);
        EXPECT_LE(cued.At(i).OutCue, Core::FramesToMs(seenOut[i][1]) + 40);
        EXPECT_EQ(cued.At(i).Lines[11], QStringLiteral("Text %1").arg(i));
    }
    EXPECT_EQ(cued.Count(), 10);
    w.trigger("VideoStop");
    w.trigger("EditModesDisplayMode");
    ASSERT_FALSE(f.window->Modes().DisplayMode);
    for (int n = 0; n < 100 && f.document.current().UndoCount() > 0; ++n)
        w.trigger("EditUndo");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(f.document.current().At(i).InCue, -1);
        EXPECT_EQ(f.document.current().At(i).OutCue, -1);
    }
}

// DVD material in the window: seeks at once after the clip opened, after Play and Stop, and back
// and forth, each show their frame in the video area and give its time code to the cue capture.
TEST(VideoWindow, SeeksInAProgramStreamShowTheirFrame)
{
    ClipWindow w(nullptr, "dvd.mpg");
    w.trigger("ModesRecordmode");
    App::IVideoHandler *v = w.handler();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->IsVideoInitialized());
    const int count = v->GetFrameCount();
    ASSERT_GT(count, 150);
    auto seek = [&](int k) {
        SCOPED_TRACE(k);
        v->SeekToFrame(k);
        EXPECT_EQ(w.waitForFrame(k), k);
        EXPECT_EQ(v->GetCurrentFrame(), k);
        EXPECT_EQ(v->GetCurrentTimeCode(), v->GetTimeCodeOfFrame(k));
        EXPECT_EQ(v->GetFrameCount(), count) << "a seek changed the clip's length";
    };
    for (int k : {57, 3, 130, 12, 100, 8, 0, count - 1, 75})
        seek(k);
    w.trigger("VideoVideoPlay");
    QTest::qWait(300);
    w.trigger("VideoStop");
    for (int k : {20, 140, 9, 61, 60, 62, 11})
        seek(k);
    // Moving to a subtitle shows the frame of its in cue.
    w.f->window->GoToSubtitle(2);
    EXPECT_EQ(w.waitForFrame(50), 50);
    w.trigger("VideoFramestepforward1");
    EXPECT_EQ(w.waitForFrame(51), 51);
}
