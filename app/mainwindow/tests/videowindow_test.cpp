// SPDX-License-Identifier: GPL-3.0-or-later
// The main window in video cache mode with the real video handler playing an ffmpeg-made clip
// whose frames carry their own numbers: the commands move the picture the window shows, cues are
// captured from the clip's time code, and the scan runs behind its progress window.
#include "mainwindowfixture.h"

#include <app/layout/layoutsettings.h>
#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/modecommands.h>
#include <app/mainwindow/commands/timingcommands.h>
#include <app/mainwindow/commands/videocommands.h>
#include <app/mainwindow/commands/videotoolbar.h>
#include <app/mainwindow/commands/videotransport.h>
#include <app/mainwindow/commands/warningballoon.h>
#include <app/mainwindow/session.h>
#include <app/mainwindow/stage.h>
#include <app/video/videohandler.h>
#include <app/video/widgets/modalprogressrunner.h>
#include <core/framerate.h>
#include <core/timecode.h>
#include <core/widgets/tcedit.h>
#include <media/engine/audiosink.h>
#include <media/engine/capturedevices.h>
#include <media/engine/tests/clipfixtures.h>
#include <media/engine/videoengine.h>
#include <media/widgets/videoarea.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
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

// A sound device that the system refuses at every start, as one another program holds.
class RefusedSound final : public Media::AudioSink
{
public:
    explicit RefusedSound(int rate) : AudioSink(Media::AudioFormat{rate}) {}
    bool isDevice() const override { return true; }
    bool start(int64_t, const Media::PlaybackClock *) override { return false; }
    void stop() override {}
};

// The video settings a test changes before the handler reads them.
struct ClipSettings
{
    bool thumbnails = false;          // "StillImages" with "SceneDetection"
    bool noDisplayModeKeys = false;   // "DisableDisplayModeActivation"
    const char *clip = "h264.mp4";    // the fixture clip, copied as "clip" with its suffix
    QString clipFile;                 // else this clip (made by the test)
    QString videoDevice;              // "VideoDevice" (empty: none)
    QString audioDevice;              // "AudioDevice"
    bool soundRefusesToStart = false; // the sound device (else none) refuses every start
    QString soundMissing;             // else, when set: no sound output, for this reason
};

// Why the sound output is missing, when the clip opens without it.
QString soundOutputMissing()
{
    return QStringLiteral("The sound output could not be loaded, so video clips play without "
                          "sound: mq-sound.so is not there");
}

struct ClipWindow
{
    explicit ClipWindow(Platform::Prompts::Prompts *handlerPrompts = nullptr,
                        ClipSettings settings = {})
    {
        area = new Media::VideoArea;
        f = std::make_unique<WindowFixture>(nullptr, nullptr, area);
        f->store->Writeboolean(QStringLiteral("StillImages"), settings.thumbnails);
        f->store->Writeboolean(QStringLiteral("SceneDetection"), settings.thumbnails);
        f->store->Writeboolean(QStringLiteral("DisableDisplayModeActivation"),
                               settings.noDisplayModeKeys);
        f->store->Write(QStringLiteral("VideoDevice"), settings.videoDevice);
        f->store->Write(QStringLiteral("AudioDevice"), settings.audioDevice);
        const QString source = settings.clipFile.isEmpty() ? Media::Fixture::clipPath(settings.clip)
                                                           : settings.clipFile;
        const QString name = QStringLiteral("clip.") + QFileInfo(source).suffix();
        EXPECT_TRUE(!source.isEmpty() && QFile::copy(source, dir.filePath(name)));
        f->store->Write(QStringLiteral("Videocapture directory"), dir.path() + "/");
        f->store->Write(QStringLiteral("Videocapture file"), name);
        f->preferences.VideoCacheDirectory = dir.path() + "/";
        f->video.setFactory([this, handlerPrompts, settings] {
            App::Video::TVideoHandler::Options options;
            options.documentsFolder = dir.filePath("Documents");
            options.dataFolder = dir.filePath("data");
            options.runner = &runner;
            options.engineSetUp = [refused = settings.soundRefusesToStart,
                                   missing = settings.soundMissing](Media::VideoEngine &engine) {
                engine.setAudioSinkFactory(
                    [refused, missing](int rate,
                                       bool *fellBack) -> std::unique_ptr<Media::AudioSink> {
                        if (fellBack)
                            *fellBack = !missing.isEmpty();
                        if (refused)
                            return std::make_unique<RefusedSound>(rate);
                        if (!missing.isEmpty())
                            return std::make_unique<Media::NullAudioSink>(Media::AudioFormat{rate},
                                                                          missing);
                        return std::make_unique<Media::NullAudioSink>(Media::AudioFormat{rate});
                    });
                engine.setGraphLog(false);
            };
            return std::make_unique<App::Video::TVideoHandler>(
                *f->store, handlerPrompts ? *handlerPrompts : f->prompts, f->video, options);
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
        f->window->Commands().find(QString::fromLatin1(name))->trigger();
    }
    App::IVideoHandler *handler() { return f->video.get(); }
    // The keyboard on the subtitle editor, as a subtitler at work has it; gives the editor.
    QWidget *focusEditor()
    {
        QWidget *editor = f->window->StageArea().editor()->widget();
        QApplication::setActiveWindow(f->window.get());
        editor->setFocus();
        return editor;
    }
    // The video player's warnings; null before any.
    App::WarningBalloon *balloon() const
    {
        return f->window->findChild<App::WarningBalloon *>(QStringLiteral("VideoWarningsBalloon"));
    }
    // Lets the window run until the warnings are up (3 s at most); gives them, or null.
    App::WarningBalloon *waitForBalloon()
    {
        waitUntil([this] { return balloon() && balloon()->isVisible(); });
        return balloon();
    }
    // The Play button's menu item of the clip named `name`, as the menu shows it; null without.
    QAction *clipMenuItem(const QString &name)
    {
        QMenu *menu = f->window->findChild<QMenu *>(QStringLiteral("VideoClipMenu"));
        if (!menu)
            return nullptr;
        emit menu->aboutToShow();
        for (QAction *a : menu->actions())
            if (a->text() == name)
                return a;
        return nullptr;
    }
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
    // While the clip plays: lets it run until the engine has frame on screen (10 s at most).
    int waitForEngineFrame(int frame)
    {
        QElapsedTimer clock;
        clock.start();
        while (handler()->GetCurrentFrame() < frame && clock.elapsed() < 10000)
            QTest::qWait(2);
        return handler()->GetCurrentFrame();
    }
    // The number each shown thumbnail's picture carries, with its tag; -2 for a hidden one.
    QList<std::pair<int, int>> thumbnails() const
    {
        QList<std::pair<int, int>> shown;
        for (const QLabel *t : f->window->EditModes().Thumbnails()) {
            if (t->isHidden()) {
                shown.append({-2, -2});
                continue;
            }
            const QImage image = t->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
            shown.append(
                {t->property("tag").toInt(),
                 Media::Fixture::readFrameNumber(image.constBits(), int(image.bytesPerLine()), 4,
                                                 image.width(), image.height())});
        }
        return shown;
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
    while (played.elapsed() < 600 || w.shownFrame() <= 0) {
        QTest::qWait(20);
        states |= 1 << (v->PlayState() + 1);
        if (played.elapsed() > 5000)
            break;
    }
    EXPECT_EQ(states, 1 << 1) << "the clip stays playing until Stop";
    EXPECT_GT(w.shownFrame(), 0) << "the picture moved on";
    // In real time: never ahead of the clock (a frame of 25 fps every 40 ms).
    const int frame = v->GetCurrentFrame();
    EXPECT_LE(frame, played.elapsed() / 40 + 1) << "the clip ran ahead of real time";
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
    QSlider *bar = w.f->window->Video().ToolBar().TrackBar();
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
    QAction *item = w.clipMenuItem(QStringLiteral("clip.mp4"));
    ASSERT_NE(item, nullptr);
    QElapsedTimer played;
    played.start();
    item->trigger();
    App::IVideoHandler *v = w.handler();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->PlayState(), 0);
    // The two questions were read before it started: it plays from there in real time.
    const qint64 asked = played.elapsed();
    EXPECT_GT(w.waitForEngineFrame(10), 0);
    EXPECT_LE(v->GetCurrentFrame(), (played.elapsed() - asked) / 40 + 1)
        << "the clip ran ahead of real time";
    EXPECT_EQ(slow.asked.size(), 2) << slow.asked.join(QLatin1Char('|')).toStdString();
}

// Counts the times the video player's warnings come up.
class BalloonShows final : public QObject
{
public:
    BalloonShows() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show &&
            watched->objectName() == QStringLiteral("VideoWarningsBalloon"))
            ++count;
        return false;
    }
    int count = 0;
};

// The sound device refuses to start at Play, after the clip opened: the subtitler reads why in
// the Play button's warnings while the clip plays on silently and the editor keeps the keyboard,
// once per clip, not at every Play.
TEST(VideoWindow, ASoundDeviceRefusedAtPlayIsToldOnceAtThePlayButton)
{
    const QString noSound =
        QStringLiteral("The sound output could not be started, so the clip plays without sound.");
    ClipSettings settings;
    settings.soundRefusesToStart = true;
    ClipWindow w(nullptr, settings);
    BalloonShows shows;
    w.trigger("ModesRecordmode");
    ASSERT_TRUE(w.handler() && w.handler()->IsVideoInitialized());
    EXPECT_EQ(w.waitForFrame(0), 0);
    QWidget *editor = w.focusEditor();
    w.f->prompts.clear();
    w.trigger("VideoVideoPlay");
    ASSERT_NE(w.waitForBalloon(), nullptr) << "the refused sound was not told";
    EXPECT_TRUE(w.balloon()->isVisible());
    EXPECT_EQ(w.balloon()->title(), QStringLiteral("Videoplayer warnings"));
    EXPECT_EQ(w.balloon()->text(), noSound);
    EXPECT_EQ(QApplication::focusWidget(), editor) << "the balloon took the keyboard";
    EXPECT_TRUE(w.f->prompts.asked().isEmpty()) << "a box waits on the subtitler";
    EXPECT_GE(w.waitForEngineFrame(10), 10) << "the clip does not play on without sound";
    EXPECT_EQ(shows.count, 1);
    // Gone, it does not come back at the next Play of the same clip.
    w.balloon()->hide();
    w.trigger("VideoStop");
    w.trigger("VideoVideoPlay");
    QTest::qWait(400);
    EXPECT_FALSE(w.balloon()->isVisible()) << "told again at every Play";
    EXPECT_EQ(shows.count, 1);
    // The clip chosen again from the Play button's menu is opened afresh: told once more.
    w.trigger("VideoStop");
    QAction *item = w.clipMenuItem(QStringLiteral("clip.mp4"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    waitUntil([&] { return shows.count >= 2; });
    QTest::qWait(400);
    EXPECT_EQ(shows.count, 2);
    EXPECT_EQ(w.balloon()->text(), noSound);
}

// No sound output when the clip opens, as video cache mode opens it (not from the Play button's
// menu): the subtitler reads why at the Play button, once, and the clip plays on silently.
TEST(VideoWindow, NoSoundOutputWhenVideoCacheModeOpensTheClipIsToldOnceAtThePlayButton)
{
    const QString why = soundOutputMissing();
    ClipWindow w(nullptr, ClipSettings{.soundMissing = why});
    BalloonShows shows;
    QWidget *editor = w.focusEditor();
    w.f->prompts.clear();
    w.trigger("ModesRecordmode");
    ASSERT_TRUE(w.handler() && w.handler()->IsVideoInitialized());
    ASSERT_NE(w.waitForBalloon(), nullptr) << "the missing sound output was not told";
    EXPECT_EQ(w.balloon()->text(), why);
    EXPECT_EQ(QApplication::focusWidget(), editor) << "the balloon took the keyboard";
    for (const auto &asked : w.f->prompts.asked())
        EXPECT_FALSE(asked.text.contains(why)) << "told in a box that waits on the subtitler";
    w.trigger("VideoVideoPlay");
    EXPECT_GE(w.waitForEngineFrame(10), 10) << "the clip does not play on without sound";
    QTest::qWait(300);
    EXPECT_EQ(shows.count, 1);
}

// Switching to full screen and back sets the clip's player up again; the missing sound output
// was told when the clip opened and is not told again at each switch.
TEST(VideoWindow, NoSoundOutputIsNotToldAgainAtEachFullScreenSwitch)
{
    const QString why = soundOutputMissing();
    ClipWindow w(nullptr, ClipSettings{.soundMissing = why});
    BalloonShows shows;
    w.trigger("ModesRecordmode");
    ASSERT_TRUE(w.handler() && w.handler()->IsVideoInitialized());
    waitUntil([&] { return shows.count >= 1; });
    ASSERT_EQ(shows.count, 1) << "the missing sound output was not told";
    // Read and gone.
    ASSERT_NE(w.balloon(), nullptr);
    w.balloon()->hide();
    // Stopped and playing: each state is set up again after the switch.
    for (const char *before : {"VideoStop", "VideoVideoPlay"}) {
        SCOPED_TRACE(before);
        w.trigger(before);
        for (int i = 0; i < 2; ++i) {
            w.trigger("EditModesFullScreen");
            ASSERT_TRUE(w.handler() && w.handler()->IsVideoInitialized());
            QTest::qWait(150);
        }
    }
    QTest::qWait(300);
    EXPECT_EQ(shows.count, 1) << "told again at a full-screen switch";
}

// Live cueing against the playing clip: the in- and out-cue keys pressed over ten subtitles give
// each subtitle the time code of a frame that was on screen while its key went down, and undo
// takes the session back. The keys follow the frames the clip shows, never the wall clock.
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
    App::IVideoHandler *v = w.handler();
    // A key pressed while the clip plays: the frames on screen just before and just after it.
    // The engine's frame goes first (the picture shows a frame a moment before the engine
    // counts it), the picture last.
    auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
        const int before = v->GetCurrentFrame();
        QTest::keyClick(editor, Qt::Key(key), modifiers);
        return std::pair<int, int>{before, w.shownFrame()};
    };
    const Core::TMemManager &cued = f.document.current();
    std::pair<int, int> seenIn[10];
    std::pair<int, int> seenOut[10];
    int next = v->GetCurrentFrame() + 3;
    for (int i = 0; i < 10; ++i) {
        // Display mode makes the subtitle without cues current on its next step.
        QElapsedTimer clock;
        clock.start();
        while (cued.GetCurrent() != i && clock.elapsed() < 10000)
            QTest::qWait(2);
        ASSERT_EQ(cued.GetCurrent(), i);
        // Three frames after the last cue: more than the minimum interval, so no grab moves
        // the cue before it.
        w.waitForEngineFrame(next);
        seenIn[i] = press(Qt::Key_Return, Qt::NoModifier);
        w.waitForEngineFrame(seenIn[i].second + 3);
        seenOut[i] = press(Qt::Key_0, Qt::KeypadModifier);
        next = seenOut[i].second + 3;
    }
    ASSERT_EQ(v->PlayState(), 0) << "the clip played through the session";
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(cued.At(i).InCue, Core::FramesToMs(seenIn[i].first));
        EXPECT_LE(cued.At(i).InCue, Core::FramesToMs(seenIn[i].second));
        EXPECT_GE(cued.At(i).OutCue, Core::FramesToMs(seenOut[i].first));
        EXPECT_LE(cued.At(i).OutCue, Core::FramesToMs(seenOut[i].second));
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

// Full screen with a clip: the picture fills the screen's width (16:9 on the screen) inside the
// screen, centred, and shows the frame whole; leaving full screen puts it back into the window.
TEST(VideoWindow, FullScreenShowsTheWholePictureOnTheScreen)
{
    ClipWindow w;
    App::TForm1 &window = *w.f->window;
    w.trigger("ModesRecordmode");
    w.trigger("VideoStop");
    w.handler()->SeekToFrame(37);
    ASSERT_EQ(w.waitForFrame(37), 37);
    const QRect screen = window.screen()->geometry();
    auto picture = [&] { return QRect(w.area->mapToGlobal(QPoint(0, 0)), w.area->size()); };
    const QRect placed = window.geometry();
    w.trigger("EditModesFullScreen");
    ASSERT_TRUE(window.Modes().FullScreen);
    // The system gives the window the screen a little later; the layout follows that resize.
    waitUntil(
        [&] { return window.frameGeometry() == screen && picture().width() == screen.width(); });
    const QRect shown = picture();
    EXPECT_EQ(shown.width(), screen.width()) << "16:9 on this screen: as wide as the screen";
    EXPECT_TRUE(screen.contains(shown)) << "the picture lies off the screen";
    EXPECT_NEAR(shown.left() - screen.left(), screen.right() - shown.right(), 1);
    EXPECT_EQ(w.waitForFrame(37), 37) << "the frame is shown whole, number band and all";

    w.trigger("EditModesFullScreen");
    ASSERT_FALSE(window.Modes().FullScreen);
    waitUntil([&] { return window.geometry() == placed; });
    EXPECT_EQ(window.geometry(), placed) << "the window is back where it was";
    const QRect stage(window.StageArea().mapToGlobal(QPoint(0, 0)), window.StageArea().size());
    EXPECT_TRUE(stage.contains(picture()));
    EXPECT_LT(picture().width(), stage.width());

    // Full screen hides the preview boxes: the rows they take in the window are no room there,
    // or the picture slides down under the status bar on a wide screen.
    for (const char *disable : {"SetupUpperWindow", "SetupLowerWindow"}) {
        SCOPED_TRACE(disable);
        w.trigger(disable);
        w.trigger("EditModesFullScreen");
        waitUntil([&] { return window.frameGeometry() == screen; });
        waitUntil([&] { return std::abs(picture().top() - shown.top()) <= 1; });
        EXPECT_NEAR(picture().top(), shown.top(), 1);
        EXPECT_EQ(picture().size(), shown.size());
        w.trigger("EditModesFullScreen");
        waitUntil([&] { return window.frameGeometry() != screen; });
        w.trigger(disable);
    }
}

// The editor starts maximised: leaving full screen gives the window back maximised, in place.
TEST(VideoWindow, AMaximisedWindowComesBackFromFullScreenWhereItWas)
{
    ClipWindow w;
    App::TForm1 &window = *w.f->window;
    window.showMaximized();
    waitUntil([&] { return window.isMaximized(); });
    const QRect placed = window.geometry();
    w.trigger("EditModesFullScreen");
    ASSERT_TRUE(window.Modes().FullScreen);
    w.trigger("EditModesFullScreen");
    ASSERT_FALSE(window.Modes().FullScreen);
    waitUntil([&] { return window.geometry() == placed; });
    EXPECT_EQ(window.geometry(), placed);
    EXPECT_TRUE(window.isMaximized());
}

// In video cache mode the keypad drives the video wherever the focus is: from a cue box it steps
// the clip and types nothing into the box; keypad 0 is refused there too. Out of video cache mode
// the box takes keypad digits again.
TEST(VideoWindow, TheKeypadDrivesTheVideoFromAFocusedCueBox)
{
    ClipSettings settings;
    settings.noDisplayModeKeys = true; // the steps alone, without entering display mode
    ClipWindow w(nullptr, settings);
    App::TForm1 &window = *w.f->window;
    window.GoToSubtitle(2);
    w.trigger("ModesRecordmode");
    w.trigger("VideoStop");
    w.handler()->SeekToFrame(40);
    ASSERT_EQ(w.waitForFrame(40), 40);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Core::Widgets::TTCEdit *box = window.StageArea().cueBoxes()[1];
    const QString before = box->text();
    auto keypad = [&](Qt::Key key) {
        box->setFocus(Qt::OtherFocusReason);
        box->setCursorPosition(7); // on the "2" of the seconds
        EXPECT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(QApplication::focusWidget(), key, Qt::KeypadModifier);
        EXPECT_EQ(box->text(), before) << "the keypad typed into the cue box";
    };
    keypad(Qt::Key_9);
    EXPECT_EQ(w.waitForFrame(41), 41) << "keypad 9 steps a frame forward";
    keypad(Qt::Key_9);
    EXPECT_EQ(w.waitForFrame(42), 42);
    keypad(Qt::Key_7);
    EXPECT_EQ(w.waitForFrame(41), 41) << "keypad 7 steps a frame back";
    keypad(Qt::Key_0);
    EXPECT_EQ(w.f->document.current().GetTime(2, 1), 2000);

    w.trigger("ModesRecordmode");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.handler() == nullptr; }, 5000));
    box->setFocus(Qt::OtherFocusReason);
    box->setCursorPosition(7);
    QTest::keyClick(box, Qt::Key_0, Qt::KeypadModifier);
    EXPECT_EQ(box->text(), "00:00:00:00") << "out of video cache mode the box takes keypad digits";
}

// Thumbnails around the stop frame: each shows exactly the frame its tag names (the clip's
// frames carry their numbers), and a click with Ctrl takes the out cue from that frame and
// shows it.
TEST(VideoWindow, ThumbnailsShowTheFramesTheyStandFor)
{
    ClipSettings settings;
    settings.thumbnails = true;
    ClipWindow w(nullptr, settings);
    App::TForm1 &window = *w.f->window;
    w.trigger("ModesRecordmode");
    ASSERT_EQ(window.EditModes().Thumbnails().size(), 12);
    const struct
    {
        int stop;
        QList<int> tags; // upper row, then lower row
    } cases[] = {
        {47, {41, 42, 43, 44, 45, 46, 48, 49, 50, 51, 52, 53}},
        // Near the start the upper row begins at the first frame.
        {2, {0, 1, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stop);
        w.handler()->SeekToFrame(c.stop);
        ASSERT_EQ(w.waitForFrame(c.stop), c.stop);
        w.trigger("VideoStop");
        const auto shown = w.thumbnails();
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(shown[i].first, c.tags[i]) << "thumbnail " << i;
            EXPECT_EQ(shown[i].second, c.tags[i]) << "thumbnail " << i << " shows another frame";
        }
        EXPECT_EQ(w.waitForFrame(c.stop), c.stop) << "the stop frame stays on the video area";
    }

    // Stopped at 47 again; subtitle 1 (1000..1800 ms) current.
    window.GoToSubtitle(1);
    w.handler()->SeekToFrame(47);
    ASSERT_EQ(w.waitForFrame(47), 47);
    w.trigger("VideoStop");
    QLabel *thumbnail49 = window.EditModes().Thumbnails()[7];
    ASSERT_EQ(thumbnail49->property("tag").toInt(), 49);
    QTest::mouseClick(thumbnail49, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(w.f->document.current().GetTime(1, 2), Core::FramesToMs(49));
    EXPECT_EQ(w.waitForFrame(49), 49);
    EXPECT_EQ(w.thumbnails()[5].second, 48) << "new thumbnails around 49";
}

// Played to its end the clip rests on its last frame, and a cue captured there is that frame's
// time code, from the menu and from the keys of display mode.
TEST(VideoWindow, CuesCapturedOnTheLastFrameGetItsTimeCode)
{
    ClipWindow w;
    WindowFixture &f = *w.f;
    f.preferences.AutoRecutFrames = QStringLiteral("00:00:00:00");
    f.loadDocument(3, false);
    w.trigger("ModesRecordmode");
    w.trigger("VideoStop");
    App::IVideoHandler *v = w.handler();
    const int last = v->GetFrameCount() - 1;
    const QString lastCode = Core::MilisecToString(Core::FramesToMs(last));
    v->SeekToFrame(last - 8);
    ASSERT_EQ(w.waitForFrame(last - 8), last - 8);
    w.trigger("VideoVideoPlay");
    ASSERT_EQ(w.waitForFrame(last), last);
    QTest::qWait(200); // the clip's end reaches the window
    EXPECT_EQ(v->GetCurrentTimeCode(), Core::FramesToMs(last));
    waitUntil([&] { return f.window->StageArea().cueBoxes()[4]->text() == lastCode; });
    EXPECT_EQ(f.window->StageArea().cueBoxes()[4]->text(), lastCode) << "the running time";
    w.trigger("FormatCaptureincue1");
    EXPECT_EQ(f.window->StageArea().cueBoxes()[1]->text(), lastCode);

    // Display mode stores the in cue; its out-cue key gives the out cue.
    w.trigger("EditModesDisplayMode");
    ASSERT_TRUE(f.window->Modes().DisplayMode);
    EXPECT_EQ(f.document.current().GetTime(0, 1), Core::FramesToMs(last));
    QWidget *editor = f.window->StageArea().editor()->widget();
    QTest::keyClick(editor, Qt::Key_0, Qt::KeypadModifier);
    EXPECT_EQ(f.document.current().GetTime(0, 2), Core::FramesToMs(last));
}

// Go to next scene change from the frame before the cut it last went to (where a seek of a
// clip whose frames do not fall on whole milliseconds can leave it, or a step back) goes on to
// the next cut: the cut last gone to is never the answer again. Clips of 25 and 29.97 frames a
// second, scanned first or found by the search itself.
TEST(VideoWindow, NextSceneChangeFromJustBeforeTheLastCutGoesToTheNextOne)
{
    QTemporaryDir made;
    const struct
    {
        const char *name, *rate;
        int cuts[2];
        bool scanned;
    } clips[] = {
        {"cuts25.avi", "25", {25, 65}, false},
        {"cuts25s.avi", "25", {25, 65}, true},
        {"cuts2997.avi", "30000/1001", {30, 78}, false},
        {"cuts2997s.avi", "30000/1001", {30, 78}, true},
    };
    for (const auto &c : clips) {
        SCOPED_TRACE(c.name);
        const QString file = made.filePath(QString::fromLatin1(c.name));
        const QString rate = QString::fromLatin1(c.rate);
        // Red, blue and green: cuts where the colour changes.
        const QString graph = QStringLiteral("color=c=red:s=160x120:r=%1,trim=end_frame=%2[a];"
                                             "color=c=blue:s=160x120:r=%1,trim=end_frame=%3[b];"
                                             "color=c=green:s=160x120:r=%1,trim=end_frame=30[c];"
                                             "[a][b][c]concat=n=3:v=1:a=0")
                                  .arg(rate)
                                  .arg(c.cuts[0])
                                  .arg(c.cuts[1] - c.cuts[0]);
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", graph,
                                                "-c:v", "mjpeg", "-q:v", "3", file});
        ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0)
            << ffmpeg.readAllStandardError().toStdString();
        ClipSettings settings;
        settings.clipFile = file;
        // The clip's rate may be adopted: the next tests start at 25 again.
        struct Restore
        {
            ~Restore()
            {
                Core::FrameRate::Instance().Set(25, Core::FrameRate::Source::Preferences);
            }
        } restore;
        ClipWindow w(nullptr, settings);
        w.trigger("ModesRecordmode");
        ASSERT_TRUE(w.handler() && w.handler()->IsVideoInitialized());
        App::IVideoHandler *v = w.handler();
        w.trigger("VideoStop");
        if (c.scanned) {
            w.trigger("VideoScanVideoContent");
            ASSERT_EQ(v->GetCurrentFrame(), 0);
        }
        w.trigger("VideoGotoNextSceneChange");
        const int landed = v->GetCurrentFrame();
        ASSERT_TRUE(landed == c.cuts[0] || landed == c.cuts[0] - 1) << landed;
        if (landed == c.cuts[0]) {
            w.trigger("VideoFramestepback1");
            waitUntil([&] { return v->GetCurrentFrame() == c.cuts[0] - 1; });
        }
        ASSERT_EQ(v->GetCurrentFrame(), c.cuts[0] - 1);
        w.trigger("VideoGotoNextSceneChange");
        const int next = v->GetCurrentFrame();
        EXPECT_TRUE(next == c.cuts[1] || next == c.cuts[1] - 1)
            << next << ": the search gave the cut at " << c.cuts[0] << " again";
    }
}

// DVD material in the window: seeks at once after the clip opened, after Play and Stop, and back
// and forth, each show their frame in the video area and give its time code to the cue capture.
TEST(VideoWindow, SeeksInAProgramStreamShowTheirFrame)
{
    ClipSettings settings;
    settings.clip = "dvd.mpg";
    ClipWindow w(nullptr, settings);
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

// A 25 fps clip without seven seconds of frames (16.2 fps on average) keeps its own time: the
// editor runs at 25 fps without asking, the Play button says the rate is variable, a place in the
// gap shows the frame before it, and steps cross the gap onto the clip's own frames and times.
TEST(VideoWindow, AClipWithMissingFramesKeepsItsOwnTimeAndSaysSo)
{
    ClipSettings settings;
    settings.clip = "gap.mp4";
    ClipWindow w(nullptr, settings);
    w.trigger("ModesRecordmode");
    App::IVideoHandler *v = w.handler();
    ASSERT_TRUE(v && v->IsVideoInitialized());
    ASSERT_NE(w.waitForBalloon(), nullptr) << "the variable frame rate was not told";
    EXPECT_TRUE(w.balloon()->text().contains(QStringLiteral("variable frame rate")))
        << w.balloon()->text().toStdString();
    for (const auto &asked : w.f->prompts.asked())
        EXPECT_FALSE(asked.text.contains(QStringLiteral("adopt"))) << asked.text.toStdString();
    EXPECT_EQ(v->GetClipFrameRate(), 25.0f);
    EXPECT_EQ(v->GetFrameCount(), 500);

    struct Case
    {
        const char *how;
        int shown;
        const char *code;
    };
    const Case cases[] = {
        {"seek 341", 341, "00:00:13:16"}, {"seek 200", 124, "00:00:04:24"},
        {"step", 301, "00:00:12:01"},     {"back", 124, "00:00:04:24"},
        {"seek 300", 124, "00:00:04:24"}, {"step", 301, "00:00:12:01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        const QByteArray how(c.how);
        if (how == "step")
            w.trigger("VideoFramestepforward1");
        else if (how == "back")
            w.trigger("VideoFramestepback1");
        else
            v->SeekToFrame(how.mid(5).toInt());
        EXPECT_EQ(w.waitForFrame(c.shown), c.shown);
        EXPECT_EQ(Core::MilisecToString(v->GetCurrentTimeCode()).toStdString(), c.code);
    }
}

// Recording from the lavfi test device through the tool bar's Record button: the overwrite
// question, the editor's timer off while recording, Stop opens the recording with one time code
// per recorded frame.
TEST(VideoWindow, RecordsFromTheCaptureDeviceAndStopOpensTheRecording)
{
    ClipSettings settings;
    settings.videoDevice = Media::TestVideoDeviceName;
    settings.audioDevice = Media::TestAudioDeviceName;
    ClipWindow w(nullptr, settings);
    w.trigger("ModesRecordmode");
    ASSERT_NE(w.handler(), nullptr);
    ASSERT_TRUE(w.handler()->HasCaptureDevice());
    w.handler()->SetCaptureFileName(QStringLiteral("take1.avi"));
    w.f->prompts.clear();
    w.f->prompts.queue(Button::Yes);
    w.trigger("VideoRecordButton");
    ASSERT_FALSE(w.f->prompts.asked().isEmpty());
    EXPECT_EQ(w.f->prompts.asked().first().text, "Do you want to overwrite: take1.avi");
    auto *handler = dynamic_cast<App::Video::TVideoHandler *>(w.handler());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->PlayState(), 1);
    EXPECT_TRUE(w.f->window->Modes().Recording);
    EXPECT_FALSE(w.f->window->Timing().Timer1()->isActive());
    QElapsedTimer clock;
    clock.start();
    while (handler->engine()->GetRecordedFrameCount() < 25 && clock.elapsed() < 30000)
        QTest::qWait(10);
    ASSERT_GE(handler->engine()->GetRecordedFrameCount(), 25);

    w.trigger("VideoStop");
    EXPECT_FALSE(w.f->window->Modes().Recording);
    EXPECT_TRUE(w.f->window->Timing().Timer1()->isActive());
    const QString clip = w.dir.filePath(QStringLiteral("take1.avi"));
    EXPECT_TRUE(QFileInfo(clip).size() > 0);
    EXPECT_TRUE(QFileInfo::exists(w.dir.filePath(QStringLiteral("take1.txt"))));
    EXPECT_GE(w.handler()->GetFrameCount(), 25) << "the recording is the open clip";
    EXPECT_EQ(w.handler()->GetTimeCodeCount(), w.handler()->GetFrameCount());
    // The recording plays, and the in-cue key takes its time from it.
    Core::Widgets::TTCEdit *in = w.f->window->StageArea().cueBoxes()[1];
    in->Clear();
    w.trigger("FormatCaptureincue1");
    EXPECT_GE(in->GetMilisecs(), 0);
}

namespace {

enum class Start { Edit, Display, Word, VideoCache, FullScreen, Recording };

// The menu item of each mode a subtitler asks for.
const char *requestItem(char mode)
{
    switch (mode) {
    case 'E':
        return "EditModesEditmode";
    case 'D':
        return "EditModesDisplayMode";
    case 'W':
        return "EditModesWordEdit";
    case 'V':
        return "ModesRecordmode";
    default:
        return "EditModesFullScreen";
    }
}

} // namespace

// Each mode asked for from each mode through the Modes menu, with the lavfi capture device: the
// check items and buttons show the modes the window is in afterwards ('E' edit, 'D' display,
// 'W' word edit, 'V' video cache, 'F' full screen, 'R' a recording running), display and word
// edit mode each disable the other's item, the word processor's text is back in the subtitles
// whenever word edit mode ends, and a running recording refuses every switch but Edit mode with
// its message, the modes and the take left as they were.
TEST(VideoWindow, EachModeAskedForFromEachModeShowsOnTheItemsAndARecordingRefusesSwitches)
{
    const struct
    {
        Start from;
        char request;
        const char *after;
        const char *refusal; // what the recording's message names; null: no message
    } rows[] = {
        {Start::Edit, 'E', "E", nullptr},
        {Start::Edit, 'D', "D", nullptr},
        {Start::Edit, 'W', "W", nullptr},
        {Start::Edit, 'V', "EV", nullptr},
        {Start::Edit, 'F', "EF", nullptr},
        {Start::Display, 'E', "E", nullptr},
        {Start::Display, 'D', "E", nullptr},
        {Start::Display, 'W', "D", nullptr}, // its item is disabled
        {Start::Display, 'V', "DV", nullptr},
        {Start::Display, 'F', "DF", nullptr},
        {Start::Word, 'E', "E", nullptr},
        {Start::Word, 'D', "W", nullptr}, // its item is disabled
        {Start::Word, 'W', "E", nullptr},
        {Start::Word, 'V', "WV", nullptr},
        {Start::Word, 'F', "WF", nullptr},
        {Start::VideoCache, 'E', "EV", nullptr},
        {Start::VideoCache, 'D', "DV", nullptr},
        {Start::VideoCache, 'W', "WV", nullptr},
        {Start::VideoCache, 'V', "E", nullptr},
        {Start::VideoCache, 'F', "EVF", nullptr},
        {Start::FullScreen, 'E', "EF", nullptr},
        {Start::FullScreen, 'D', "DF", nullptr},
        {Start::FullScreen, 'W', "WF", nullptr},
        {Start::FullScreen, 'V', "EFV", nullptr},
        {Start::FullScreen, 'F', "E", nullptr},
        {Start::Recording, 'E', "EVR", nullptr},
        {Start::Recording, 'D', "EVR", "switching to display mode"},
        {Start::Recording, 'W', "EVR", "switching to word edit mode"},
        {Start::Recording, 'V', "EVR", "switching video cache mode off"},
        {Start::Recording, 'F', "EVR", "switching to full screen"},
    };
    for (const auto &r : rows) {
        static const char *const startNames[] = {"edit",        "display",     "word edit",
                                                 "video cache", "full screen", "recording"};
        SCOPED_TRACE(testing::Message()
                     << "from " << startNames[int(r.from)] << " asking " << r.request);
        ClipSettings settings;
        settings.videoDevice = Media::TestVideoDeviceName;
        settings.audioDevice = Media::TestAudioDeviceName;
        ClipWindow w(nullptr, settings);
        App::CommandRegistry &commands = w.f->window->Commands();
        QPlainTextEdit *word = nullptr;
        switch (r.from) {
        case Start::Edit:
            break;
        case Start::Display:
            w.trigger("EditModesDisplayMode");
            break;
        case Start::Word:
            w.trigger("EditModesWordEdit");
            word = w.f->window->findChild<QPlainTextEdit *>(QStringLiteral("OleContainer1"));
            ASSERT_NE(word, nullptr);
            word->setPlainText(word->toPlainText().replace(QStringLiteral("Text 1"),
                                                           QStringLiteral("Typed in word mode")));
            break;
        case Start::VideoCache:
        case Start::Recording:
            w.trigger("ModesRecordmode");
            ASSERT_TRUE(w.handler() && w.handler()->HasCaptureDevice());
            break;
        case Start::FullScreen:
            w.trigger("EditModesFullScreen");
            break;
        }
        if (r.from == Start::Recording) {
            w.handler()->SetCaptureFileName(QStringLiteral("take.avi"));
            w.f->prompts.queue(Button::Yes);
            w.trigger("VideoRecordButton");
            ASSERT_TRUE(w.f->window->Modes().Recording);
        }
        w.f->prompts.clear();

        w.trigger(requestItem(r.request));
        waitUntil([&w] { return !w.f->window->EditModes().StoppingVideo(); });

        const QString after = QString::fromLatin1(r.after);
        const auto checked = [&commands](const char *name) {
            return commands.find(QString::fromLatin1(name))->isChecked();
        };
        const std::pair<char, std::vector<const char *>> items[] = {
            {'E', {"EditModesEditmode"}},
            {'D', {"EditModesDisplayMode", "DisplayModeButton"}},
            {'W', {"EditModesWordEdit", "WordModeButton"}},
            {'V', {"ModesRecordmode"}},
            {'F', {"EditModesFullScreen", "FullscreenModeButton"}},
        };
        for (const auto &[mode, names] : items)
            for (const char *name : names)
                EXPECT_EQ(checked(name), after.contains(QLatin1Char(mode))) << name;
        const App::ModeFlags &modes = w.f->window->Modes();
        EXPECT_EQ(modes.DisplayMode, after.contains('D'));
        EXPECT_EQ(modes.WordMode, after.contains('W'));
        EXPECT_EQ(modes.VideoCacheMode, after.contains('V'));
        EXPECT_EQ(modes.FullScreen, after.contains('F'));
        EXPECT_EQ(modes.Recording, after.contains('R'));
        if (after.contains('R'))
            EXPECT_EQ(w.handler()->PlayState(), 1) << "the take goes on";
        EXPECT_EQ(commands.find("EditModesDisplayMode")->isEnabled(), !after.contains('W'));
        EXPECT_EQ(commands.find("EditModesWordEdit")->isEnabled(), !after.contains('D'));
        EXPECT_TRUE(commands.find("EditModesEditmode")->isEnabled());
        EXPECT_EQ(commands.find("MenuGroupEdit")->isEnabled(),
                  !after.contains('D') && !after.contains('W'));

        if (r.refusal) {
            ASSERT_EQ(w.f->prompts.asked().size(), 1);
            EXPECT_EQ(w.f->prompts.asked().first().text,
                      QStringLiteral("A recording is running. Stop it before ") +
                          QString::fromLatin1(r.refusal) + QLatin1Char('.'));
        } else {
            EXPECT_TRUE(w.f->prompts.asked().isEmpty());
        }
        if (word) {
            // Out of word edit mode the typed text is in its subtitle; still in it, every
            // subtitle keeps its text until the word processor gives it back.
            const Core::TMemManager &doc = w.f->document.current();
            ASSERT_EQ(doc.Count(), 5);
            for (int i = 0; i < doc.Count(); ++i)
                EXPECT_EQ(doc.At(i).Lines[11], i == 1 && !after.contains('W')
                                                   ? QStringLiteral("Typed in word mode")
                                                   : QStringLiteral("Text %1").arg(i))
                    << i;
        }
        if (modes.Recording)
            w.trigger("VideoStop");
    }
}

// While a take records, what would replace or re-route its clip waits with a message naming it:
// commands and the Play button's clip menu alike; the take goes on.
TEST(VideoWindow, ARecordingRefusesWhatWouldTakeItsClipAndGoesOn)
{
    ClipSettings settings;
    settings.videoDevice = Media::TestVideoDeviceName;
    settings.audioDevice = Media::TestAudioDeviceName;
    ClipWindow w(nullptr, settings);
    w.trigger("ModesRecordmode");
    ASSERT_TRUE(w.handler() && w.handler()->HasCaptureDevice());
    w.handler()->SetCaptureFileName(QStringLiteral("take.avi"));
    w.f->prompts.queue(Button::Yes);
    w.trigger("VideoRecordButton");
    ASSERT_TRUE(w.f->window->Modes().Recording);
    w.f->dialogs.opened.clear(); // the recording's status window
    const struct
    {
        std::function<QAction *()> item;
        const char *refusal;
    } rows[] = {
        {[&w] { return w.f->window->Commands().find("VideoPlayButton"); }, "playing a clip"},
        {[&w] { return w.f->window->Commands().find("SetupVideoConfiguration"); },
         "opening the video configuration"},
        {[&w] { return w.f->window->Commands().find("VideoLiveVideoInput"); },
         "showing live video"},
        {[&w] { return w.clipMenuItem(QStringLiteral("clip.mp4")); }, "playing another clip"},
        {[&w] { return w.clipMenuItem(QStringLiteral("Select video cache directory...")); },
         "choosing another video folder"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.refusal);
        QAction *item = r.item();
        ASSERT_NE(item, nullptr);
        w.f->prompts.clear();
        item->trigger();
        ASSERT_EQ(w.f->prompts.asked().size(), 1);
        EXPECT_EQ(w.f->prompts.asked().first().text,
                  QStringLiteral("A recording is running. Stop it before ") +
                      QString::fromLatin1(r.refusal) + QLatin1Char('.'));
        EXPECT_TRUE(w.f->window->Modes().Recording);
        EXPECT_EQ(w.handler()->PlayState(), 1) << "the take goes on";
        EXPECT_TRUE(w.f->dialogs.opened.isEmpty()) << w.f->dialogs.opened.join(", ").toStdString();
    }
    w.trigger("VideoStop");
    EXPECT_FALSE(w.f->window->Modes().Recording);
}

// Without a capture device in use, Record and Live video input say so once and leave the open
// clip and the editor as they were.
TEST(VideoWindow, WithoutACaptureDeviceRecordAndLiveInputSaySoAndChangeNothing)
{
    for (const char *device : {"", "USB webcam", "No video device"}) {
        SCOPED_TRACE(device);
        ClipSettings settings;
        settings.videoDevice = QString::fromLatin1(device);
        settings.audioDevice = Media::TestAudioDeviceName;
        ClipWindow w(nullptr, settings);
        w.trigger("ModesRecordmode");
        App::IVideoHandler *before = w.handler();
        ASSERT_NE(before, nullptr);
        EXPECT_FALSE(before->HasCaptureDevice());
        EXPECT_EQ(w.waitForFrame(0), 0);
        for (auto run :
             {std::function<void()>([&] { w.f->window->Video().VideoRecordClick(true); }),
              std::function<void()>([&] { w.f->window->Transport().LiveInput(); })}) {
            w.f->prompts.clear();
            run();
            ASSERT_EQ(w.f->prompts.asked().size(), 1);
            EXPECT_TRUE(
                w.f->prompts.asked().first().text.startsWith("No capture device is in use"));
            EXPECT_EQ(w.handler(), before) << "the handler and its clip stay";
            EXPECT_FALSE(w.f->window->Modes().Recording);
            EXPECT_TRUE(w.f->window->Timing().Timer1()->isActive());
            EXPECT_EQ(w.shownFrame(), 0);
        }
    }
}

// A device that cannot start: the subtitler is told why, and the editor gets its timer and
// commands back.
TEST(VideoWindow, ARecordingThatCannotStartSaysWhyAndGivesTheEditorBack)
{
    static const bool registered = [] {
        Media::RegisterVideoCaptureSource({QStringLiteral("ATI in use (lavfi)"),
                                           QStringLiteral("lavfi"),
                                           QStringLiteral("nosuchsource"),
                                           {},
                                           {}});
        return true;
    }();
    (void)registered;
    ClipSettings settings;
    settings.videoDevice = QStringLiteral("ATI in use");
    settings.audioDevice = Media::TestAudioDeviceName;
    ClipWindow w(nullptr, settings);
    w.trigger("ModesRecordmode");
    ASSERT_TRUE(w.handler() && w.handler()->HasCaptureDevice());
    w.f->prompts.clear();
    w.f->prompts.queue(Button::Yes);
    w.trigger("VideoRecordButton");
    QStringList said;
    for (const auto &p : w.f->prompts.asked())
        said << p.text;
    EXPECT_TRUE(said.join('\n').contains(
        "Could not render capture stream. The device may already be in use."))
        << said.join(" | ").toStdString();
    EXPECT_EQ(said.last(), "The recording could not be started.");
    EXPECT_FALSE(w.f->window->Modes().Recording);
    EXPECT_TRUE(w.f->window->Timing().Timer1()->isActive());
    EXPECT_NE(w.handler()->PlayState(), 1);
}

// "Same as video source" shapes the picture as the clip is shown, its sample aspect applied: PAL
// at 4:3 and at 16:9 (both 720x576), and square samples; once the clip is closed it no longer
// counts.
TEST(VideoWindow, SameAsVideoSourceShapesThePictureAsTheClipIsShown)
{
    QTemporaryDir made;
    const struct
    {
        const char *name, *size, *sar;
        double shown;
    } clips[] = {{"pal43.mp4", "720x576", "16/15", 4.0 / 3.0},
                 {"pal169.mp4", "720x576", "64/45", 16.0 / 9.0},
                 {"square.mp4", "640x360", "1/1", 16.0 / 9.0}};
    for (const auto &c : clips) {
        SCOPED_TRACE(c.name);
        const QString file = made.filePath(QString::fromLatin1(c.name));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-y", "-f", "lavfi", "-i",
                      QStringLiteral("testsrc2=s=%1:r=25:d=1").arg(c.size), "-vf",
                      QStringLiteral("setsar=%1").arg(c.sar), "-c:v", "libx264", "-preset",
                      "ultrafast", file});
        ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0)
            << ffmpeg.readAllStandardError().toStdString();
        ClipSettings settings;
        settings.clipFile = file;
        ClipWindow w(nullptr, settings);
        w.f->layout.VideoWindowScaling = App::RatioSameAsVideo;
        w.f->window->SetupForm();
        auto aspect = [&w] { return double(w.area->width()) / w.area->height(); };
        const double filled = aspect();
        ASSERT_GT(std::abs(filled - c.shown), 0.05) << "the window is already of the clip's shape";
        w.trigger("ModesRecordmode");
        ASSERT_NE(w.handler(), nullptr);
        waitUntil([&] { return std::abs(aspect() - c.shown) < 0.02; });
        EXPECT_NEAR(aspect(), c.shown, 0.02) << w.area->width() << "x" << w.area->height();
        // Closed with video cache mode: the layout no longer counts the clip.
        w.trigger("ModesRecordmode");
        ASSERT_EQ(w.handler(), nullptr);
        QTest::qWait(20);
        const QRect closed = w.area->geometry();
        w.f->window->SetupForm();
        EXPECT_EQ(w.area->geometry(), closed);
    }
}
