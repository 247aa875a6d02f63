// SPDX-License-Identifier: GPL-3.0-or-later
// The video commands through their QActions on the real window over the fake video handler, and
// the cue rules they use (fit to scene changes, cues from a thumbnail, the next unchained out cue,
// the clip folder's files) on plain documents.
#include "mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/keycommands.h>
#include <app/mainwindow/commands/modecommands.h>
#include <app/mainwindow/commands/timingcommands.h>
#include <app/mainwindow/commands/videocommands.h>
#include <app/mainwindow/commands/videocues.h>
#include <app/mainwindow/commands/videotoolbar.h>
#include <app/mainwindow/commands/videotransport.h>
#include <app/mainwindow/commands/warningballoon.h>
#include <app/mainwindow/commands/windowdefinitions.h>
#include <app/mainwindow/editorbridge.h>
#include <app/mainwindow/stage.h>
#include <core/memmanager.h>
#include <core/timecode.h>
#include <core/undostep.h>
#include <core/widgets/tcedit.h>
#include <media/engine/trackbar.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Mq::App;
using Mq::App::Testing::FakeVideo;
using Mq::App::Testing::WindowFixture;
using Mq::Platform::Prompts::Button;

namespace {

// The window with video cache mode on over a fake handler (made afresh by every create()).
struct VideoWindow
{
    explicit VideoWindow(bool thumbnails = false, int subtitles = 6)
    {
        f.video.setFactory([this, thumbnails] {
            auto v = std::make_unique<FakeVideo>();
            v->stillImages = thumbnails;
            v->sceneDetection = thumbnails;
            ++made;
            return v;
        });
        f.loadDocument(subtitles);
        f.window->show();
        trigger("ModesRecordmode");
        fake()->calls.clear();
    }
    FakeVideo *fake() { return static_cast<FakeVideo *>(f.video.get()); }
    void trigger(const char *name)
    {
        f.window->Commands().find(QString::fromLatin1(name))->trigger();
    }
    QList<QLabel *> thumbnails() { return f.window->EditModes().Thumbnails(); }
    Mq::Core::TMemManager &doc() { return f.document.current(); }
    VideoCommands &video() { return f.window->Video(); }

    WindowFixture f;
    int made = 0;
};

int greyOf(const QLabel *label)
{
    return label->pixmap().toImage().pixelColor(0, 0).red();
}

} // namespace

TEST(VideoCommands, EveryHandlerGetsTheWindowsSurfaces)
{
    VideoWindow w;
    EXPECT_EQ(w.fake()->preferenceCalls, 1);
    EXPECT_EQ(w.fake()->surfaces.trackBar, w.video().ToolBar().EngineTrackBar());
    EXPECT_EQ(w.fake()->surfaces.dialogParent, w.f.window.get());
    w.f.video.create();
    EXPECT_EQ(w.fake()->preferenceCalls, 1) << "a new handler is handed them too";
}

TEST(VideoCommands, GuardVRefusesOutsideVideoCacheModeAndWhileRecording)
{
    const char *guarded[] = {"VideoVideoPlay",
                             "VideoFastRewind",
                             "VideoFastForward",
                             "VideoFramestepforward1",
                             "VideoFramestepback1",
                             "VideoGotoNextSceneChange",
                             "VideoGotopreviousscenechange",
                             "VideoChangeSpeedForward",
                             "VideoGotoLastStop",
                             "VideoLiveVideoInput"};
    for (bool recording : {false, true}) {
        VideoWindow w;
        if (recording)
            w.f.window->Modes().Recording = true;
        else
            w.f.window->Modes().VideoCacheMode = false; // the handler stays, the mode is off
        for (const char *name : guarded) {
            w.trigger(name);
            EXPECT_TRUE(w.fake()->calls.isEmpty()) << name << " recording " << recording << ": "
                                                   << w.fake()->calls.join(", ").toStdString();
        }
        // Jumps have no guard.
        w.trigger("VideoJumpForward");
        EXPECT_EQ(w.fake()->calls, QStringList{"JumpForward"});
    }
}

TEST(VideoCommands, LiveInputWithoutACaptureDeviceSaysSoAndKeepsTheClip)
{
    VideoWindow w;
    const int preferences = w.fake()->preferenceCalls;
    w.trigger("VideoLiveVideoInput");
    EXPECT_EQ(w.fake()->preferenceCalls, preferences) << "the handler was not made again";
    EXPECT_TRUE(w.fake()->calls.isEmpty()) << w.fake()->calls.join(", ").toStdString();
    ASSERT_FALSE(w.f.prompts.asked().isEmpty());
    EXPECT_TRUE(w.f.prompts.asked().last().text.startsWith("No capture device is in use"));
}

TEST(VideoCommands, TransportCallsTheHandler)
{
    const struct
    {
        const char *action;
        QStringList calls;
    } cases[] = {
        {"VideoFastRewind", {"StepBackward 0 25"}},
        {"VideoFastForward", {"StepForward 0 25"}},
        {"VideoFramestepforward1", {"StepForward 1 1"}},
        {"VideoFramestepback1", {"StepBackward 1 1"}},
        {"VideoGotoNextSceneChange", {"GotoNextSceneChange 1"}},
        {"VideoGotopreviousscenechange", {"GotoPreviousSceneChange"}},
        {"VideoJumpBackward", {"JumpBackward"}},
    };
    for (const auto &c : cases) {
        VideoWindow w;
        w.trigger(c.action);
        // Fast forward lets pending events in, which may move the clip with the subtitle.
        EXPECT_EQ(w.fake()->calls.mid(0, 1), c.calls) << c.action;
    }
}

TEST(VideoCommands, PlayWhilePlayingStopsAndRemembersTheStopFrame)
{
    VideoWindow w;
    ASSERT_EQ(w.fake()->playState, 0);
    w.fake()->position = 300 * FakeVideo::Frame;
    w.trigger("VideoVideoPlay");
    EXPECT_EQ(w.fake()->calls, QStringList{"StopVideo"});
    EXPECT_EQ(w.fake()->lastStop, 300);
    w.fake()->position = 10 * FakeVideo::Frame;
    w.fake()->calls.clear();
    w.trigger("VideoGotoLastStop");
    EXPECT_EQ(w.fake()->calls, (QStringList{"SeekToFrame 300", "StopVideo"}));
    EXPECT_EQ(w.fake()->lastStop, 300) << "going back is not a new stop";
    w.trigger("VideoVideoPlay");
    EXPECT_EQ(w.fake()->calls.last(), "Play");
}

TEST(VideoCommands, StopCentresTheThumbnailsOnTheFrameMeantWithTheirOwnPictures)
{
    // Stopped while playing at frame 100 with a reaction time of 5 frames: the frame meant is 95.
    const struct
    {
        bool upperOff, lowerOff;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const auto &c : cases) {
        VideoWindow w(true);
        ASSERT_EQ(w.thumbnails().size(), 12);
        w.f.preferences.AutoRecutFrames = QStringLiteral("00:00:00:05");
        w.f.window->Commands().action(Cmd::SetupUpperWindow).setChecked(c.upperOff);
        w.f.window->Commands().action(Cmd::SetupLowerWindow).setChecked(c.lowerOff);
        w.fake()->position = 100 * FakeVideo::Frame;
        w.trigger("VideoStop");
        EXPECT_TRUE(w.fake()->calls.contains("SeekToPosition 95"))
            << w.fake()->calls.join(", ").toStdString();
        EXPECT_FALSE(w.fake()->busy);
        EXPECT_TRUE(w.f.window->StageArea().previewBoxes()[0]->widget()->isHidden());
        const QList<QLabel *> t = w.thumbnails();
        for (int i = 0; i < 12; ++i) {
            const bool upper = i <= 5;
            const bool hidden = upper ? c.upperOff : c.lowerOff;
            EXPECT_EQ(t[i]->isHidden(), hidden) << i;
            if (hidden)
                continue;
            // 89..94 above the video area, 96..101 below; each picture is its tag's frame.
            const int expected = upper ? 89 + i : 96 + (i - 6);
            EXPECT_EQ(t[i]->property("tag").toInt(), expected) << i;
            EXPECT_EQ(greyOf(t[i]), expected) << "thumbnail " << i << " shows another frame";
            EXPECT_FALSE(t[i]->geometry().isEmpty()) << "the layout places thumbnail " << i;
        }
        EXPECT_EQ(w.fake()->lastStop, 95);
        // The next frame step brings the preview boxes back only without thumbnails; a play does.
        w.trigger("VideoVideoPlay");
        EXPECT_TRUE(t[0]->isHidden());
        EXPECT_EQ(w.f.window->StageArea().previewBoxes()[0]->widget()->isHidden(), c.upperOff);
    }
}

// The reaction time is taken off only where the clip was playing: a clip already still (or
// stepping) shows the frame the subtitler is looking at, and the thumbnails centre on it.
TEST(VideoCommands, StopTakesTheReactionTimeOffOnlyAPlayingClip)
{
    const struct
    {
        const char *what;
        int state;
        int32_t frame;
        const char *recut;
        int32_t meant;
    } rows[] = {
        {"playing, 5 frames", 0, 100, "00:00:00:05", 95},
        {"playing, 3 frames", 0, 240, "00:00:00:03", 237},
        {"still, 5 frames", 5, 100, "00:00:00:05", 100},
        {"still, 3 frames", 5, 240, "00:00:00:03", 240},
        {"still, a second", 5, 200, "00:00:01:00", 200},
        {"stepping forward", 2, 100, "00:00:00:05", 100},
        {"stepping back", 3, 160, "00:00:00:04", 160},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        VideoWindow w(true);
        w.f.preferences.AutoRecutFrames = QString::fromLatin1(r.recut);
        w.fake()->playState = r.state;
        w.fake()->position = r.frame * FakeVideo::Frame;
        w.trigger("VideoStop");
        const QList<QLabel *> t = w.thumbnails();
        ASSERT_EQ(t.size(), 12);
        // Six frames before the one meant above the video area, six after it below (each
        // picture's grey is its frame number, so the frames stay below 250).
        for (int i = 0; i < 12; ++i) {
            const int32_t expected = i <= 5 ? r.meant - 6 + i : r.meant + 1 + (i - 6);
            EXPECT_EQ(t[i]->property("tag").toInt(), expected) << i;
            EXPECT_EQ(greyOf(t[i]), expected) << i;
        }
    }
}

TEST(VideoCommands, ThumbnailsNearTheStartBeginAtTheFirstFrame)
{
    VideoWindow w(true);
    w.fake()->playState = 5;
    w.fake()->position = 2 * FakeVideo::Frame;
    w.trigger("VideoStop");
    const QList<QLabel *> t = w.thumbnails();
    for (int i = 0; i < 12; ++i) {
        const int expected = i <= 5 ? i : 3 + (i - 6);
        EXPECT_EQ(t[i]->property("tag").toInt(), expected) << i;
        EXPECT_EQ(greyOf(t[i]), expected) << i;
    }
}

TEST(VideoCommands, AThumbnailOfAFrameTheClipLacksIsBlackNotUninitialised)
{
    // A variable-frame-rate clip has no frames 92 and 97 where the thumbnails around 95 look.
    VideoWindow w(true);
    w.fake()->absentFrames = {92, 97};
    w.fake()->playState = 5;
    w.fake()->position = 95 * FakeVideo::Frame;
    w.trigger("VideoStop");
    ASSERT_FALSE(w.fake()->lentThumbnails.isEmpty());
    // Every picture lent to the grab is black already (raw words, not what memory held).
    for (const QImage &image : w.fake()->lentThumbnails) {
        ASSERT_FALSE(image.isNull());
        const auto *words = reinterpret_cast<const quint32 *>(image.constBits());
        const qsizetype count = image.sizeInBytes() / 4;
        EXPECT_TRUE(std::all_of(words, words + count, [](quint32 p) { return p == 0xFF000000u; }));
    }
    const QList<QLabel *> t = w.thumbnails();
    for (int i = 0; i < 12; ++i) {
        const int tag = t[i]->property("tag").toInt();
        const bool absent = tag == 92 || tag == 97;
        EXPECT_EQ(greyOf(t[i]), absent ? 0 : tag) << "thumbnail " << i << " (frame " << tag << ")";
    }
}

TEST(VideoCommands, CtrlClickOnAThumbnailSetsTheOutCueAndPullsTheChainedNextInCue)
{
    VideoWindow w(true);
    // Subtitle 2: 2000..2800 ms; subtitle 3 starts at 2960 (chained: 4 frames after 2800).
    w.doc().InsertTime(3, 2960, false, 1);
    w.f.window->GoToSubtitle(2);
    w.fake()->playState = 5;
    w.fake()->position = 80 * FakeVideo::Frame;
    w.trigger("VideoStop");
    // Stopped at frame 80: the thumbnails below carry 81..86.
    EXPECT_EQ(w.thumbnails()[8]->property("tag").toInt(), 83);
    w.f.window->Transport().KeyModifiers = [] {
        return Qt::KeyboardModifiers(Qt::ControlModifier);
    };
    const int undoBefore = w.doc().UndoCount();
    w.fake()->calls.clear();
    QTest::mouseClick(w.thumbnails()[8], Qt::LeftButton);
    EXPECT_EQ(w.doc().GetTime(2, 2), Mq::Core::FramesToMs(83));
    EXPECT_EQ(w.doc().GetTime(3, 1), Mq::Core::FramesToMs(83 + 4));
    EXPECT_EQ(w.doc().UndoCount() - undoBefore, 2) << "one General step per cue";
    ASSERT_FALSE(w.fake()->calls.isEmpty());
    EXPECT_EQ(w.fake()->calls.first(), "SeekToFrame 83")
        << "the reload does not seek to the in cue";
    EXPECT_TRUE(w.fake()->calls.contains("GrabThumbnails 13 77"));
}

// The mode panel over the video area sets cues from the frame on show, as a thumbnail does from
// its own, and the clip stays on that frame.
TEST(VideoCommands, ShiftClickOnTheModePanelSetsTheInCueFromTheFrameOnShow)
{
    VideoWindow w(true);
    w.f.window->GoToSubtitle(2);
    w.fake()->position = 60 * FakeVideo::Frame;
    w.f.window->Transport().KeyModifiers = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
    w.fake()->calls.clear();
    QTest::mouseClick(w.f.window->StageArea().modePanel(), Qt::LeftButton);
    EXPECT_EQ(w.doc().GetTime(2, 1), Mq::Core::FramesToMs(60));
    ASSERT_FALSE(w.fake()->calls.isEmpty());
    EXPECT_EQ(w.fake()->calls.first(), "SeekToFrame 60");
}

TEST(VideoCommands, SpeedTextInTheStatusPanel)
{
    VideoWindow w;
    QLabel *panel = w.f.window->StatusPanel(3);
    w.fake()->busy = true; // the shuttle runs on
    w.trigger("VideoChangeSpeedForward");
    EXPECT_EQ(panel->text(), "Playback rate x2.5");
    EXPECT_EQ(w.fake()->calls, QStringList{"ChangeSpeed 1"});
    w.fake()->busy = false;
    w.trigger("VideoChangeSpeedBackward");
    EXPECT_EQ(panel->text(), "") << "the shuttle ended";
    w.fake()->playState = 4;
    w.fake()->calls.clear();
    w.trigger("VideoChangeSpeedForward");
    EXPECT_TRUE(w.fake()->calls.isEmpty()) << "only while playing or stopped on a frame";
}

TEST(VideoCommands, AResizeOfTheWindowLeavesTheClipWhereItIs)
{
    VideoWindow w;
    w.doc().SetCurrent(2);
    for (int state : {0, 5}) {
        w.fake()->playState = state;
        w.fake()->calls.clear();
        const QSize size = w.f.window->size();
        w.f.window->resize(size + QSize(120, 80));
        QTest::qWait(20);
        w.f.window->resize(size);
        QTest::qWait(20);
        EXPECT_TRUE(w.fake()->calls.filter("Seek").isEmpty())
            << "state " << state << ": " << w.fake()->calls.join(", ").toStdString();
        EXPECT_EQ(w.fake()->playState, state);
    }
}

TEST(VideoCommands, DraggingThePositionBarMovesTheClipThroughTheHandlersTrackBar)
{
    VideoWindow w;
    QSlider *bar = w.video().ToolBar().TrackBar();
    bar->setRange(0, 500);
    const struct
    {
        int state;
        int position;
        QStringList calls;
    } cases[] = {{5, 120, {"TrackBarChange 120"}},
                 {0, 130, {"TrackBarChange 130"}},
                 {4, 140, {}}, // preview: no clip to move
                 {-1, 150, {}}};
    for (const auto &c : cases) {
        w.fake()->playState = c.state;
        w.fake()->calls.clear();
        // What a drag does: the slider's own move action at the new position.
        bar->setSliderPosition(c.position);
        EXPECT_EQ(w.fake()->calls, c.calls) << "state " << c.state;
    }
    // The program's own moves of the bar never seek.
    w.fake()->playState = 5;
    w.fake()->calls.clear();
    w.video().ToolBar().EngineTrackBar()->setPosition(40);
    EXPECT_EQ(bar->value(), 40);
    EXPECT_TRUE(w.fake()->calls.isEmpty()) << w.fake()->calls.join(", ").toStdString();
}

TEST(VideoCommands, FitCuesToSceneChangesThroughTheWindow)
{
    VideoWindow w(false, 4);
    // Subtitle 2's in cue (frame 50) lies 10 frames before a scene change.
    w.fake()->scenes = {60};
    w.f.dialogs.fitRange = FitRangeAnswer{true, 2, 2, 17};
    w.f.prompts.queue(Button::Ok);
    w.trigger("VideoCorrectCuesToScenechanges");
    EXPECT_EQ(w.doc().GetTime(2, 1), 60 * 40);
    EXPECT_EQ(w.doc().GetTime(3, 1), 3000) << "outside the range";
    EXPECT_EQ(w.doc().GetTime(1, 2), (60 - 4) * 40) << "the previous out cue is chained";
    ASSERT_FALSE(w.f.prompts.asked().isEmpty());
    EXPECT_EQ(w.f.prompts.asked().last().text, "2 Corrections were made.");
    // One undo step gives back every cue, the one before the range included (the first Undo goes
    // to the step's subtitle, the second undoes it).
    w.trigger("EditUndo");
    w.trigger("EditUndo");
    EXPECT_EQ(w.doc().GetTime(2, 1), 2000);
    EXPECT_EQ(w.doc().GetTime(1, 2), 1800);
}

TEST(VideoCommands, FitCuesNeedsPlayedVideoAndAnIdleHandler)
{
    VideoWindow w;
    w.trigger("ModesRecordmode"); // off
    w.f.video.create();
    w.f.window->Modes().VideoCacheMode = true;
    w.f.prompts.queue(Button::Ok);
    w.trigger("VideoCorrectCuesToScenechanges");
    const bool asked = w.f.dialogs.opened.contains("ChooseFitRange");
    EXPECT_FALSE(asked);
    ASSERT_EQ(w.f.prompts.asked().size(), 1);
    EXPECT_EQ(w.f.prompts.asked().last().text,
              "Please start video cache, before attempting to correct cues");
    w.fake()->busy = true;
    w.trigger("VideoCorrectCuesToScenechanges");
    EXPECT_EQ(w.fake()->calls, QStringList{"AbortCurrentOperation"});
}

TEST(VideoCommands, ScanHidesTheEditorAndAlwaysShowsItAgain)
{
    for (bool throws : {false, true}) {
        VideoWindow w;
        QWidget *editor = w.f.window->StageArea().editor()->widget();
        bool hiddenDuringScan = false;
        w.fake()->onScan = [&] {
            hiddenDuringScan = editor->isHidden();
            if (throws)
                throw std::runtime_error("engine failure");
        };
        // Qt is built without exceptions: one thrown through QAction::trigger skips Qt's own
        // clean-up and leaks what its frames hold. The throwing scan runs the command's handler,
        // the action's target, directly; the plain one goes through the action.
        if (throws)
            EXPECT_THROW(w.video().VideoScanVideoContentClick(), std::runtime_error);
        else
            w.trigger("VideoScanVideoContent");
        EXPECT_TRUE(hiddenDuringScan);
        EXPECT_FALSE(editor->isHidden()) << "throws " << throws;
    }
}

// Hiding the editor for the scan must not walk the focus into a cue box: entering an empty box
// fills it in, and leaving it writes the neighbour's cue.
TEST(VideoCommands, AScanLeavesTheCuesAloneWhileTheEditorIsHidden)
{
    VideoWindow w;
    w.f.window->GoToSubtitle(2);
    Mq::Core::MQText first = w.doc().At(0);
    first.OutCue = -1;
    w.doc().Put(0, first);
    w.f.window->GoToSubtitle(1);
    ASSERT_EQ(w.f.window->StageArea().cueBoxes()[0]->text(), QStringLiteral("__:__:__:__"));
    w.f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.f.window.get()));
    QWidget *editor = w.f.window->StageArea().editor()->widget();
    editor->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    QWidget *focusDuringScan = nullptr;
    w.fake()->onScan = [&] { focusDuringScan = QApplication::focusWidget(); };
    w.trigger("VideoScanVideoContent");
    EXPECT_EQ(w.doc().At(0).OutCue, -1) << "the previous subtitle's out cue was written";
    EXPECT_EQ(w.f.window->StageArea().cueBoxes()[0]->text(), QStringLiteral("__:__:__:__"));
    EXPECT_EQ(QApplication::focusWidget(), editor);
    for (auto *b : w.f.window->StageArea().cueBoxes())
        EXPECT_NE(focusDuringScan, b) << "a cue box took the focus";
}

TEST(VideoCommands, CorrectEverythingShiftsAfterAGapAndEndsWhenStepsDo)
{
    VideoWindow w;
    w.fake()->frameCount = 10;
    w.fake()->codes = {0, 40, 80, 120, 200, 240, 280, 320, 360, 400}; // frame 4 skips a code
    w.fake()->stepsLeft = 6;
    w.trigger("VideoCorrectEverything");
    const QStringList shifts = w.fake()->calls.filter("ShiftTimeCodes");
    EXPECT_EQ(shifts, QStringList{"ShiftTimeCodes 1 240 400"});
    // A handler whose steps never fail nor move still ends: the clip's length bounds the walk.
    w.fake()->calls.clear();
    w.fake()->stepsLeft = -1;
    w.fake()->stepMoves = false;
    w.trigger("VideoCorrectEverything");
    EXPECT_LE(w.fake()->calls.filter("StepForward").size(), 11);
}

TEST(VideoCommands, ClipMenuListsTheFolderAndPlaysTheChosenClip)
{
    QTemporaryDir dir;
    for (const char *name : {"b.MP4", "a.avi", "c.txt", "d.mkv"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    VideoWindow w;
    w.f.preferences.VideoCacheDirectory = dir.path() + "/";
    w.video().ToolBar().VideoPlayButtonPopup();
    QStringList items;
    for (QAction *a : w.video().ToolBar().ClipMenu()->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{"Select video cache directory...", "a.avi", "b.MP4", "d.mkv"}));
    const int before = w.made;
    w.fake()->playState = 5;
    w.f.video.setFactory([&w] {
        auto v = std::make_unique<FakeVideo>();
        v->warnings = QStringList{"Variable frame rate"};
        ++w.made;
        return v;
    });
    // The handler being replaced is not left marked busy: its tear-down would wait for that.
    bool busyAtTearDown = true;
    FakeVideo *old = w.fake();
    old->onStop = [old, &busyAtTearDown] { busyAtTearDown = old->busy; };
    // A window down at the bottom of the screen: the warnings must still be readable.
    const QRect screen = w.f.window->screen()->availableGeometry();
    w.f.window->setGeometry(screen.x(), screen.bottom() - 400, 700, 400);
    w.video().ToolBar().ClipMenu()->actions()[2]->trigger();
    EXPECT_FALSE(busyAtTearDown);
    EXPECT_EQ(w.made, before + 1) << "a fresh handler for the clip";
    EXPECT_EQ(w.fake()->captureFile, "b.MP4");
    EXPECT_TRUE(w.fake()->calls.contains("Play"));
    auto *balloon = w.f.window->findChild<QWidget *>(QStringLiteral("VideoWarningsBalloon"));
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_TRUE(screen.contains(balloon->frameGeometry()))
        << balloon->frameGeometry().y() << "+" << balloon->height() << " on " << screen.height();
}

// A warning the clip raises while it plays joins those the Play button's balloon shows; one the
// balloon shows already is not listed twice, whether it came with the clip or was raised before.
TEST(VideoCommands, AWarningAlreadyInThePlayButtonsBalloonIsNotAddedAgain)
{
    const QString vfr = QStringLiteral("Variable frame rate");
    const QString sound = QStringLiteral("The clip plays without sound.");
    const QString late = QStringLiteral("Frames are missing near the end.");
    const struct
    {
        const char *what;
        QStringList atOpen; // GetWarnings of the chosen clip
        QStringList raised; // announced afterwards, in order
        QStringList shown;  // the balloon's lines at the end
    } rows[] = {
        {"the clip's own warning raised again", {vfr}, {vfr}, {vfr}},
        {"two of the clip's own, the second raised", {vfr, sound}, {sound}, {vfr, sound}},
        {"a new one, then both again", {vfr}, {late, vfr, late}, {vfr, late}},
        {"none at open, one raised twice", {}, {sound, sound}, {sound}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        QTemporaryDir dir;
        QFile clip(dir.filePath(QStringLiteral("a.avi")));
        ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
        clip.close();
        VideoWindow w;
        w.f.preferences.VideoCacheDirectory = dir.path() + "/";
        w.fake()->playState = 5;
        w.f.video.setFactory([&r] {
            auto v = std::make_unique<FakeVideo>();
            v->warnings = r.atOpen;
            return v;
        });
        w.video().ToolBar().VideoPlayButtonPopup();
        QAction *item = w.video().ToolBar().ClipMenu()->actions().value(1);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->text(), QStringLiteral("a.avi"));
        item->trigger();
        for (const QString &text : r.raised)
            w.f.video.AnnounceWarning(text);
        auto *balloon =
            w.f.window->findChild<WarningBalloon *>(QStringLiteral("VideoWarningsBalloon"));
        ASSERT_NE(balloon, nullptr);
        EXPECT_TRUE(balloon->isVisible());
        EXPECT_EQ(balloon->text().toStdString(), r.shown.join(QLatin1Char('\n')).toStdString());
    }
}

// The clip menu's folder item offers the folder in use; a chosen one is stored with its slash and
// a fresh handler reads it, a cancelled choice keeps the folder.
TEST(VideoCommands, ClipMenuChoosesTheVideoCacheFolder)
{
    VideoWindow w;
    w.f.preferences.VideoCacheDirectory = QStringLiteral("/clips/old/");
    const auto chooseFolder = [&w] {
        w.video().ToolBar().VideoPlayButtonPopup();
        w.video().ToolBar().ClipMenu()->actions()[0]->trigger();
    };
    w.f.dialogs.folder = QStringLiteral("/clips/new");
    const int before = w.made;
    chooseFolder();
    EXPECT_EQ(w.f.dialogs.opened.last(), "ChooseFolder /clips/old/");
    EXPECT_EQ(w.f.preferences.VideoCacheDirectory, "/clips/new/");
    EXPECT_EQ(w.f.store->Read(QStringLiteral("Videocapture directory")), "/clips/new/");
    EXPECT_EQ(w.made, before + 1) << "the new handler reads the chosen folder";
    w.f.dialogs.folder.clear();
    chooseFolder();
    EXPECT_EQ(w.f.preferences.VideoCacheDirectory, "/clips/new/");
}

TEST(VideoCommands, AFailedRecordingStartGivesTheEditorBack)
{
    VideoWindow w;
    w.fake()->capture = true;
    w.f.prompts.queue(Button::Ok);
    w.video().VideoRecordClick();
    EXPECT_TRUE(w.fake()->calls.contains("StartRecording"));
    EXPECT_FALSE(w.f.window->Modes().Recording);
    EXPECT_TRUE(w.f.window->Timing().Timer1()->isActive());
    ASSERT_FALSE(w.f.prompts.asked().isEmpty());
    EXPECT_EQ(w.f.prompts.asked().last().text, "The recording could not be started.");
}

// A recording starts on a fresh handler; the length the subtitler set in the recording dialog
// (which sets it on the handler, then asks the window to record) goes with it.
TEST(VideoCommands, RecordKeepsTheRecordingLengthOnTheNewHandler)
{
    VideoWindow w;
    w.fake()->capture = true;
    w.fake()->SetRecordingDuration(5 * 60);
    const int made = w.made;
    w.f.prompts.queue(Button::Ok); // the fake's recording never starts
    w.f.window->Message(WindowMessage::RecordVideo).Send();
    ASSERT_EQ(w.made, made + 1);
    EXPECT_TRUE(w.fake()->calls.contains("StartRecording"));
    EXPECT_EQ(w.fake()->GetRecordingDuration(), 5 * 60);
}

// The recording windows reach the window only by messages: 10001 (the clip manager) starts a
// recording, 10000 (the status window) ends one through the stop command, which opens the clip.
TEST(VideoCommands, RecordingMessagesRunTheRecordAndStopCommands)
{
    VideoWindow w;
    w.fake()->capture = true;
    w.f.window->Message(WindowMessage::RecordVideo).Send();
    EXPECT_TRUE(w.fake()->calls.contains("StartRecording"));

    w.f.window->Modes().Recording = true;
    w.fake()->playState = 1;
    w.fake()->calls.clear();
    w.f.window->Message(WindowMessage::StopVideo).Send();
    EXPECT_FALSE(w.f.window->Modes().Recording);
    EXPECT_EQ(w.fake()->calls.mid(0, 3), (QStringList{"StopVideo", "Play", "SeekToFrame 0"}));
}

// The status window's Stop after the engine had already ended the recording (a device or the
// disk gave out) gives the editor its timer and commands back, whether or not the engine's stop
// succeeds; a recording the engine still runs and could not stop stays a recording.
TEST(VideoCommands, StopEndsTheRecordingStateOnceTheEngineNoLongerRecords)
{
    struct Case
    {
        int playState;
        bool stopWorks;
        bool stillRecording;
    };
    for (const Case &c : {Case{5, true, false}, Case{5, false, false}, Case{-1, false, false},
                          Case{1, true, false}, Case{1, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.playState << " " << c.stopWorks);
        VideoWindow w;
        w.fake()->capture = true;
        w.f.window->Modes().Recording = true;
        w.f.window->Timing().suspend();
        w.fake()->playState = c.playState;
        w.fake()->stopWorks = c.stopWorks;
        w.f.window->Message(WindowMessage::StopVideo).Send();
        EXPECT_EQ(w.f.window->Modes().Recording, c.stillRecording);
        EXPECT_EQ(w.f.window->Timing().Timer1()->isActive(), !c.stillRecording);
        if (!c.stillRecording) {
            // Play reaches the handler again.
            w.fake()->calls.clear();
            w.trigger("VideoVideoPlay");
            EXPECT_FALSE(w.fake()->calls.isEmpty());
        }
    }
}

// Jump to in cue and Jump to out cue take the clip to the current subtitle's own cue.
TEST(VideoCommands, JumpToInAndOutCueSeekToTheCurrentSubtitlesCue)
{
    for (const auto &[action, column] :
         {std::pair{"VideoJumpToInCue", 1}, std::pair{"VideoJumpToOutCue", 2}}) {
        SCOPED_TRACE(action);
        VideoWindow w(false, 6);
        w.f.window->GoToSubtitle(3);
        ASSERT_NE(w.doc().GetTime(3, 1), w.doc().GetTime(3, 2));
        w.fake()->calls.clear();
        w.trigger(action);
        EXPECT_EQ(w.fake()->calls,
                  QStringList{QStringLiteral("SeekToTimeCode %1").arg(w.doc().GetTime(3, column))});
    }
}

TEST(VideoCommands, NextUnchainedOutCueMovesThereAndSeeks)
{
    VideoWindow w(false, 6);
    // Chain 1-2 and 2-3; 3-4 keeps its 200 ms gap (5 frames > 4).
    w.doc().InsertTime(2, 1960, false, 1);
    w.doc().InsertTime(3, 2960, false, 1);
    w.f.window->GoToSubtitle(0);
    w.fake()->calls.clear();
    w.trigger("VideoGotoNextUnchainedOutCue");
    EXPECT_EQ(w.doc().GetCurrent(), 3);
    EXPECT_EQ(w.fake()->calls.last(), "SeekToTimeCode 3800");
    w.f.window->GoToSubtitle(4);
    w.trigger("VideoGotoNextUnchainedOutCue");
    EXPECT_EQ(w.doc().GetCurrent(), 4) << "from the last but one nothing happens";
}

TEST(VideoCommands, KeypadDrivesTheVideoInBothNumLockStates)
{
    const struct
    {
        Qt::Key key;
        const char *call;
    } cases[] = {
        {Qt::Key_9, "StepForward 1 1"},       {Qt::Key_PageUp, "StepForward 1 1"},
        {Qt::Key_7, "StepBackward 1 1"},      {Qt::Key_Home, "StepBackward 1 1"},
        {Qt::Key_3, "GotoNextSceneChange 1"}, {Qt::Key_PageDown, "GotoNextSceneChange 1"},
        {Qt::Key_4, "StepBackward 0 25"},     {Qt::Key_Left, "StepBackward 0 25"},
    };
    for (const auto &c : cases) {
        VideoWindow w;
        w.fake()->noDisplayModeKeys = true;
        const int current = w.doc().GetCurrent();
        QWidget *editor = w.f.window->StageArea().editor()->widget();
        QTest::keyPress(editor, c.key, Qt::KeypadModifier);
        QTest::keyRelease(editor, c.key, Qt::KeypadModifier);
        EXPECT_EQ(w.fake()->calls, QStringList{c.call}) << c.key;
        EXPECT_EQ(w.doc().GetCurrent(), current) << "keypad 9 and 3 never page: " << c.key;
    }
}

TEST(VideoCommands, KeypadTransportKeysSwitchDisplayModeUnlessDisabled)
{
    for (bool disabled : {false, true}) {
        VideoWindow w;
        w.fake()->noDisplayModeKeys = disabled;
        QWidget *editor = w.f.window->StageArea().editor()->widget();
        QTest::keyClick(editor, Qt::Key_6, Qt::KeypadModifier);
        EXPECT_EQ(w.f.window->Modes().DisplayMode, !disabled);
        QTest::keyClick(editor, Qt::Key_6, Qt::AltModifier | Qt::KeypadModifier);
        EXPECT_FALSE(w.f.window->Modes().DisplayMode) << "Alt leaves it";
    }
}

TEST(VideoCommands, ClipboardKeysRunTheEditCommands)
{
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char *command;
    } cases[] = {
        {Qt::Key_Insert, Qt::ControlModifier, "EditCopy"},
        {Qt::Key_Insert, Qt::ShiftModifier, "EditPaste"},
        {Qt::Key_Delete, Qt::ShiftModifier, "EditCut"},
        {Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
    };
    for (const auto &c : cases) {
        WindowFixture f;
        f.loadDocument(2);
        QStringList ran;
        for (const char *name : {"EditCopy", "EditPaste", "EditCut"})
            QObject::connect(f.window->Commands().find(QString::fromLatin1(name)),
                             &QAction::triggered, [&ran, name] { ran << name; });
        // The commands may open their range dialogs: they are cancelled at once.
        QTimer::singleShot(0, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        QTest::keyClick(f.window->StageArea().editor()->widget(), c.key, c.mods);
        EXPECT_EQ(ran, c.command ? QStringList{c.command} : QStringList{}) << c.key;
    }
}

// ---- The cue rules on plain documents ----------------------------------------------------------

namespace {

// Subtitles with the given in and out cues (frames; -1 unset).
std::unique_ptr<Mq::Core::TMemManager> cues(const QList<std::pair<int, int>> &frames)
{
    auto doc = std::make_unique<Mq::Core::TMemManager>();
    doc->SetCount(0);
    for (const auto &[in, out] : frames) {
        Mq::Core::MQText t = Mq::Core::InitMQText();
        t.InCue = in < 0 ? -1 : Mq::Core::FramesToMs(in);
        t.OutCue = out < 0 ? -1 : Mq::Core::FramesToMs(out);
        doc->Add(t);
    }
    return doc;
}

int inFrame(const Mq::Core::TMemManager &d, int i)
{
    return Mq::Core::MsToFrames(d.GetTime(i, 1));
}
int outFrame(const Mq::Core::TMemManager &d, int i)
{
    return Mq::Core::MsToFrames(d.GetTime(i, 2));
}

// Snap to the nearest of the scene frames within w.
SnapFunction snapTo(QList<int> scenes, int w)
{
    return [scenes, w](int32_t ms) {
        const int f = Mq::Core::MsToFrames(ms);
        int best = -1;
        for (int s : scenes)
            if (std::abs(s - f) <= w && (best < 0 || std::abs(s - f) < std::abs(best - f)))
                best = s;
        return best < 0 ? ms : Mq::Core::FramesToMs(best);
    };
}

} // namespace

TEST(VideoCues, FitMovesCuesOntoSceneChangesWithinTheWindow)
{
    const struct
    {
        const char *what;
        QList<std::pair<int, int>> before;
        QList<int> scenes;
        QList<std::pair<int, int>> after;
        int changes;
    } cases[] = {
        {"in cue 10 frames early moves; previous out chains 4 before it",
         {{0, 8}, {100, 150}, {200, 250}},
         {210},
         {{0, 8}, {100, 150}, {210, 250}},
         1},
        {"in cue 20 frames from the change stays",
         {{0, 8}, {100, 150}, {200, 250}},
         {220},
         {{0, 8}, {100, 150}, {200, 250}},
         0},
        {"a gap within the limit chains the previous out cue",
         {{0, 8}, {100, 150}, {160, 250}},
         {},
         {{0, 8}, {100, 156}, {160, 250}},
         1},
        {"beyond the limit the previous out cue snaps, less the minimum interval",
         {{0, 8}, {100, 150}, {200, 250}},
         {152},
         {{0, 8}, {100, 148}, {200, 250}},
         1},
        {"the zero subtitle's out cue at frame 8 stays",
         {{0, 8}, {100, 150}},
         {10},
         {{0, 8}, {100, 150}},
         0},
        {"an unset in cue leaves the previous out cue alone (a second run would move it again)",
         {{0, 8}, {-1, -1}, {300, 350}},
         {},
         {{0, 8}, {-1, -1}, {300, 350}},
         0},
    };
    for (const auto &c : cases) {
        auto doc = cues(c.before);
        const int changes = FitCuesToSceneChanges(*doc, 1, doc->Count() - 1, 17,
                                                  Mq::Core::FramesToMs(4), snapTo(c.scenes, 17));
        for (int i = 0; i < doc->Count(); ++i) {
            const int in = c.after[i].first, out = c.after[i].second;
            EXPECT_EQ(in < 0 ? -1 : inFrame(*doc, i), in) << c.what << " in " << i;
            EXPECT_EQ(out < 0 ? -1 : outFrame(*doc, i), out) << c.what << " out " << i;
        }
        EXPECT_EQ(changes, c.changes) << c.what;
    }
}

TEST(VideoCues, CuesFromAFrameWithCtrlAndShift)
{
    const struct
    {
        const char *what;
        bool ctrl, shift;
        QList<std::pair<int, int>> after;
    } cases[] = {
        {"Ctrl: out cue, chained next in cue follows", true, false, {{0, 46}, {50, 60}, {64, 90}}},
        {"Shift: in cue, chained previous out cue follows",
         false,
         true,
         {{0, 56}, {60, 66}, {70, 90}}},
        {"both", true, true, {{0, 56}, {60, 60}, {64, 90}}},
    };
    for (const auto &c : cases) {
        auto doc = cues({{0, 46}, {50, 66}, {70, 90}});
        doc->SetCurrent(1);
        SetCuesFromFrame(*doc, 60, c.ctrl, c.shift, Mq::Core::FramesToMs(4));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(inFrame(*doc, i), c.after[i].first) << c.what << " in " << i;
            EXPECT_EQ(outFrame(*doc, i), c.after[i].second) << c.what << " out " << i;
        }
    }
    // The last subtitle has no next in cue to pull.
    auto doc = cues({{0, 8}, {50, 66}});
    doc->SetCurrent(1);
    EXPECT_TRUE(SetCuesFromFrame(*doc, 70, true, false, Mq::Core::FramesToMs(4)));
    EXPECT_EQ(outFrame(*doc, 1), 70);
}

TEST(VideoCues, NextUnchainedOutCue)
{
    auto doc = cues({{0, 8}, {10, 20}, {24, 30}, {34, 40}, {50, 60}, {64, 70}});
    EXPECT_EQ(NextUnchainedOutCue(*doc, 0, Mq::Core::FramesToMs(4)), 3);
    EXPECT_EQ(NextUnchainedOutCue(*doc, 3, Mq::Core::FramesToMs(4)), -1) << "(4, 5) is chained";
    EXPECT_EQ(NextUnchainedOutCue(*doc, 4, Mq::Core::FramesToMs(4)), -1) << "last but one";
}
