// SPDX-License-Identifier: GPL-3.0-or-later
// Live timing through the real main window: keys on the editor, display mode, cue capture.
#include "mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/cuecommands.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/commands/formatcommands.h>
#include <app/mainwindow/commands/modecommands.h>
#include <app/mainwindow/commands/timingcommands.h>
#include <app/mainwindow/commands/toolcommands.h>
#include <app/mainwindow/commands/undocommands.h>
#include <app/mainwindow/commands/windowdefinitions.h>
#include <app/mainwindow/menulayout.h>
#include <app/mainwindow/stage.h>
#include <app/timing/runningtime.h>
#include <core/framerate.h>
#include <core/memmanager.h>
#include <core/timecode.h>
#include <core/widgets/progressframe.h>
#include <core/widgets/tcedit.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace Mq::App;
using Mq::App::Testing::FakeVideo;
using Mq::App::Testing::WindowFixture;
using Mq::Core::MilisecToString;

namespace {

// A reader board whose time the test sets.
struct ScriptedBoard final : IReaderBoard
{
    int ReaderKind() const override { return 1; }
    QString TimeCodeText() const override { return text; }
    void ReadTimeCode() override {}
    void Resync() override { ++resyncs; }
    void set(int32_t ms) { text = MilisecToString(ms); }
    QString text = QStringLiteral("__:__:__:__");
    int resyncs = 0;
};

// The program's frame rate for one case; 25 again afterwards.
struct FrameRateScope
{
    explicit FrameRateScope(double rate)
    {
        Mq::Core::FrameRate::Instance().Set(rate, Mq::Core::FrameRate::Source::Preferences);
    }
    ~FrameRateScope()
    {
        Mq::Core::FrameRate::Instance().Set(25.0, Mq::Core::FrameRate::Source::Preferences);
    }
};

struct TimingWindow
{
    explicit TimingWindow(int count, Mq::Platform::Prompts::Prompts *prompts = nullptr)
        : f(nullptr, prompts)
    {
        f.preferences.MinimumInterval = QStringLiteral("00:00:00:02");
        f.preferences.AutoRecutFrames = QStringLiteral("00:00:00:00");
        f.preferences.InstantOverlap = false;
        f.loadDocument(count, false);
        timing().suspend(); // ticks come from the test
        timing().SetReaderBoard(&board);
    }
    TimingCommands &timing() { return f.window->Timing(); }
    Mq::Core::TMemManager &doc() { return f.document.current(); }
    QWidget *editor() { return f.window->StageArea().editor()->widget(); }
    Mq::Core::Widgets::TTCEdit *box(int i) { return f.window->StageArea().cueBoxes()[size_t(i)]; }
    QAction *action(const char *name)
    {
        return f.window->Commands().find(QString::fromLatin1(name));
    }
    QAction *action(CommandId id) { return &f.window->Commands().action(id); }
    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(editor(), Qt::Key(key), mods);
    }
    void tickAt(int32_t ms)
    {
        board.set(ms);
        timing().Timer1Timer();
    }
    // The in and out cues, ms, of the three subtitles below.
    static constexpr int32_t ThreeCues[3][2] = {{1000, 3000}, {4000, 6000}, {8000, 9000}};
    // Three subtitles cued as ThreeCues, shown with the second current (a window made with three).
    void showThreeCuedOnTheSecond()
    {
        for (int i = 0; i < 3; ++i) {
            doc().InsertTime(i, ThreeCues[i][0], false, 1);
            doc().InsertTime(i, ThreeCues[i][1], false, 0);
        }
        f.window->ShowFirstDocument();
        f.window->GoToSubtitle(1);
    }

    WindowFixture f;
    ScriptedBoard board;
};

} // namespace

TEST(MainWindowKeys, PageDownOnTheLastSubtitleAppendsOneInTheFormatMode)
{
    TimingWindow w(1);
    w.action(Cmd::FormatModeCentered)->setChecked(true);
    w.f.window->StageArea().editor()->SetLines(QStringList(11) << QStringLiteral("typed"));
    w.key(Qt::Key_PageDown);
    ASSERT_EQ(w.doc().Count(), 2);
    EXPECT_EQ(w.doc().GetCurrent(), 1);
    EXPECT_EQ(w.doc().At(0).Lines[11], QStringLiteral("typed")) << "stored first";
    for (uint8_t a : w.doc().At(1).Alignment)
        EXPECT_EQ(a, Mq::Core::subCenter);
    EXPECT_EQ(w.doc().At(1).InCue, -1);
    w.key(Qt::Key_PageDown);
    EXPECT_EQ(w.doc().Count(), 3) << "a new file grows one subtitle at a time";

    w.key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(w.doc().GetCurrent(), 0);
    const int undo = w.doc().UndoCount();
    w.key(Qt::Key_PageUp);
    EXPECT_EQ(w.doc().GetCurrent(), 0);
    EXPECT_EQ(w.doc().UndoCount(), undo) << "nothing stored on the first subtitle";
}

TEST(MainWindowKeys, KeypadCaptureKeysInBothNumLockStatesAndNothingElse)
{
    struct Row
    {
        const char *what;
        int key;
        Qt::KeyboardModifiers mods;
        bool switched;
        int box; // 1 in, 2 out, -1 none
    };
    const Row rows[] = {
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false, 1},
        {"keypad 0, NumLock on", Qt::Key_0, Qt::KeypadModifier, false, 2},
        {"keypad 0, NumLock off", Qt::Key_Insert, Qt::KeypadModifier, false, 2},
        {"switched keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true, 2},
        {"switched keypad 0", Qt::Key_Insert, Qt::KeypadModifier, true, 1},
        {"main Enter", Qt::Key_Return, Qt::NoModifier, false, -1},
        {"main Insert", Qt::Key_Insert, Qt::NoModifier, false, -1},
        {"main 0", Qt::Key_0, Qt::NoModifier, false, -1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        TimingWindow w(3);
        w.f.preferences.cbSwitchInAndOutcueKeys = r.switched;
        w.board.set(10000);
        const QStringList before = w.f.window->StageArea().editor()->Lines();
        w.key(r.key, r.mods);
        EXPECT_EQ(w.box(1)->text(),
                  r.box == 1 ? QStringLiteral("00:00:10:00") : QStringLiteral("__:__:__:__"));
        EXPECT_EQ(w.box(2)->text(),
                  r.box == 2 ? QStringLiteral("00:00:10:00") : QStringLiteral("__:__:__:__"));
        if (r.box != -1) {
            EXPECT_EQ(w.f.window->StageArea().editor()->Lines(), before)
                << "a key that captured neither types nor splits";
            EXPECT_EQ(w.doc().At(0).InCue, -1) << "the box holds it until it is left";
        }
    }
}

TEST(MainWindowKeys, KeypadDecimalCapturesOutAndAppendsTheNextInCue)
{
    TimingWindow w(1);
    w.board.set(10000);
    w.key(Qt::Key_Delete, Qt::KeypadModifier);
    ASSERT_EQ(w.doc().Count(), 2);
    EXPECT_EQ(w.doc().At(0).OutCue, 10000);
    EXPECT_EQ(w.doc().At(1).InCue, 10080);
    EXPECT_EQ(w.doc().GetCurrent(), 0) << "the subtitler moves on with the editor's keys";
    EXPECT_EQ(w.f.window->StageArea().editor()->Lines()[11], QStringLiteral("Text 0"));
}

TEST(MainWindowKeys, NoRunningTimeCapturesNothing)
{
    TimingWindow w(1);
    w.timing().SetReaderBoard(nullptr);
    w.box(1)->SetMilisecs(4000);
    w.key(Qt::Key_Enter, Qt::KeypadModifier);
    w.key(Qt::Key_Delete, Qt::KeypadModifier);
    EXPECT_EQ(w.box(1)->GetMilisecs(), 4000);
    EXPECT_EQ(w.doc().Count(), 1);
    EXPECT_EQ(w.doc().At(0).OutCue, -1);
    EXPECT_FALSE(w.f.window->StatusPanel(0)->text().isEmpty());
}

TEST(MainWindowKeys, WheelTurnsAddUpToOneSubtitlePerNotch)
{
    TimingWindow w(3);
    auto turn = [&](int delta) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.editor(), &e);
    };
    turn(-40);
    turn(-40);
    EXPECT_EQ(w.doc().GetCurrent(), 0) << "less than a notch moves nothing";
    turn(-40);
    EXPECT_EQ(w.doc().GetCurrent(), 1);
    turn(120);
    EXPECT_EQ(w.doc().GetCurrent(), 0);
    turn(120);
    EXPECT_EQ(w.doc().GetCurrent(), 0);
    turn(-360);
    EXPECT_EQ(w.doc().GetCurrent(), 2) << "never past the last";
    EXPECT_EQ(w.doc().Count(), 3);
}

TEST(MainWindowKeys, EnterWithTwelveFilledRowsKeepsEveryRow)
{
    TimingWindow w(1);
    QStringList full;
    for (int i = 0; i < 12; ++i)
        full << QStringLiteral("row %1").arg(i);
    w.f.window->StageArea().editor()->SetLines(full);
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.f.window->StageArea().editor()->Lines(), full);
}

TEST(DisplayMode, ALiveSessionTimesTenSubtitlesAndUndoTakesItBack)
{
    TimingWindow w(10);
    w.action(Cmd::EditModesDisplayMode)->trigger();
    ASSERT_TRUE(w.f.window->Modes().DisplayMode);
    for (int i = 0; i < 10; ++i) {
        const int32_t in = 10000 + 3000 * i;
        w.tickAt(in - 400);
        w.tickAt(in);
        w.key(Qt::Key_Return); // the in-cue key
        w.tickAt(in + 1000);
        w.tickAt(in + 2000);
        w.key(Qt::Key_0, Qt::KeypadModifier); // the out-cue key
        w.tickAt(in + 2200);
    }
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.doc().At(i).InCue, 10000 + 3000 * i);
        EXPECT_EQ(w.doc().At(i).OutCue, 12000 + 3000 * i);
        EXPECT_EQ(w.doc().At(i).Lines[11], QStringLiteral("Text %1").arg(i));
    }
    EXPECT_EQ(w.doc().Count(), 10);
    w.action(Cmd::EditModesDisplayMode)->trigger();
    ASSERT_FALSE(w.f.window->Modes().DisplayMode);
    for (int n = 0; n < 100 && w.doc().UndoCount() > 0; ++n)
        w.action(Cmd::EditUndo)->trigger();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(w.doc().At(i).InCue, -1);
        EXPECT_EQ(w.doc().At(i).OutCue, -1);
    }
}

TEST(DisplayMode, ShowsTheSubtitleOfTheRunningTimeAndGreysTheGap)
{
    TimingWindow w(3);
    for (int i = 0; i < 3; ++i) {
        w.doc().InsertTime(i, 1000 + 2000 * i, false, 1);
        w.doc().InsertTime(i, 2000 + 2000 * i, false, 0);
    }
    w.f.window->ShowFirstDocument();
    w.action(Cmd::DisplayModeButton)->trigger();
    Stage &stage = w.f.window->StageArea();
    w.tickAt(3500);
    EXPECT_EQ(w.doc().GetCurrent(), 1);
    EXPECT_EQ(stage.editor()->Lines()[11], QStringLiteral("Text 1"));
    EXPECT_EQ(w.box(4)->text(), QStringLiteral("00:00:03:12"));
    EXPECT_EQ(stage.durationBox()->text(), QStringLiteral("01:00"));
    w.tickAt(4500);
    EXPECT_EQ(stage.editor()->Lines()[11], QString());
    EXPECT_EQ(stage.textIndex()->text(), QStringLiteral("2"));
    EXPECT_EQ(w.box(1)->text(), QStringLiteral("__:__:__:__"));
    EXPECT_EQ(w.box(0)->GetMilisecs(), 4000) << "the subtitle just ended above";
    EXPECT_EQ(w.box(3)->GetMilisecs(), 5000) << "the next one below";
    w.key(Qt::Key_A);
    EXPECT_EQ(stage.editor()->Lines()[11], QString()) << "every key is swallowed";
}

TEST(DisplayMode, EnteringRestrictsTheMenusAndLeavingRestoresThem)
{
    TimingWindow w(2);
    // Off for a reason of its own, which display mode must not undo.
    QAction *selectAll = w.action(Cmd::SetupKeyboardconfiguration);
    selectAll->setEnabled(false);
    w.action(Cmd::EditModesDisplayMode)->trigger();
    EXPECT_FALSE(w.action(Cmd::MenuGroupEdit)->isEnabled());
    EXPECT_FALSE(w.action(Cmd::MenuGroupSetup)->isEnabled());
    EXPECT_TRUE(w.action(Cmd::MenuGroupFile)->isEnabled());
    EXPECT_TRUE(w.action(Cmd::FileSave)->isEnabled());
    EXPECT_FALSE(w.action(Cmd::FileOpen)->isEnabled());
    EXPECT_TRUE(w.action(Cmd::MenuGroupFormat)->isEnabled());
    EXPECT_TRUE(w.action(Cmd::FormatCaptureincue1)->isEnabled());
    EXPECT_FALSE(w.action(Cmd::FormatModeLeft)->isEnabled());
    EXPECT_FALSE(w.action(Cmd::ToolbarOpenButton)->isEnabled());
    EXPECT_TRUE(w.action(Cmd::ToolbarSaveButton)->isEnabled());
    EXPECT_TRUE(w.action(Cmd::DisplayModeButton)->isChecked());
    EXPECT_TRUE(w.f.window->StageArea().mouseLock()->isVisibleTo(w.f.window.get()));
    EXPECT_TRUE(w.f.window->StageArea().editor()->ReadOnly());

    w.action(Cmd::EditModesEditmode)->trigger();
    EXPECT_FALSE(w.f.window->Modes().DisplayMode);
    EXPECT_TRUE(w.action(Cmd::MenuGroupEdit)->isEnabled());
    EXPECT_TRUE(w.action(Cmd::FileOpen)->isEnabled());
    EXPECT_TRUE(w.action(Cmd::ToolbarOpenButton)->isEnabled());
    EXPECT_FALSE(selectAll->isEnabled()) << "off for a reason of its own";
    EXPECT_FALSE(w.action(Cmd::DisplayModeButton)->isChecked());
    EXPECT_FALSE(w.f.window->StageArea().editor()->ReadOnly());
    EXPECT_FALSE(w.f.window->StageArea().mouseLock()->isVisibleTo(w.f.window.get()));
}

namespace {

// Runs the window's timer while a message box is open, as the event loop of a real box does.
struct TickingPrompts final : Mq::Platform::Prompts::Prompts
{
    Mq::Platform::Prompts::Button ask(const Mq::Platform::Prompts::Prompt &prompt) override
    {
        asked << prompt.text;
        if (tick)
            tick();
        return Mq::Platform::Prompts::Button::Ok;
    }
    std::function<void()> tick;
    QStringList asked;
};

} // namespace

TEST(DisplayMode, TheOverlapMessageOnLeavingKeepsItsSubtitle)
{
    TickingPrompts prompts;
    TimingWindow w(6, &prompts);
    w.f.preferences.InstantOverlap = true;
    for (int i = 0; i < 6; ++i) {
        w.doc().InsertTime(i, 1000 + 2000 * i, false, 1);
        w.doc().InsertTime(i, 2000 + 2000 * i, false, 0);
    }
    w.doc().InsertTime(2, 2500, false, 1); // starts before subtitle 1 ends
    w.f.window->ShowFirstDocument();
    w.action(Cmd::EditModesDisplayMode)->trigger();
    w.tickAt(11500); // subtitle 5 on show
    ASSERT_EQ(w.doc().GetCurrent(), 5);
    prompts.tick = [&] { w.tickAt(9500); }; // the picture runs on to subtitle 4 meanwhile
    w.action(Cmd::EditModesDisplayMode)->trigger();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(w.doc().GetCurrent(), 2);
    EXPECT_EQ(w.f.window->StageArea().editor()->Lines()[11], QStringLiteral("Text 2"));
}

TEST(DisplayMode, ThePointerLockGrabsWithTheMouse)
{
    TimingWindow w(2);
    w.action(Cmd::EditModesDisplayMode)->trigger();
    QCheckBox *lock = w.f.window->StageArea().mouseLock();
    lock->setChecked(true);
    w.tickAt(5000);
    QTest::mouseClick(w.editor(), Qt::LeftButton);
    EXPECT_EQ(w.doc().At(0).InCue, 5000);
    w.tickAt(6000);
    QTest::mouseClick(w.editor(), Qt::LeftButton);
    EXPECT_EQ(w.doc().At(0).OutCue, 6000);
    w.key(Qt::Key_Escape);
    EXPECT_FALSE(lock->isChecked());
    w.tickAt(7000);
    QTest::mouseClick(w.editor(), Qt::LeftButton);
    EXPECT_EQ(w.doc().At(1).InCue, -1) << "without the lock a click is a click";
}

TEST(MainTimer, AReleasedVideoKeyStopsTheThumbnailAction)
{
    TimingWindow w(1);
    w.f.video.setFactory([] { return std::make_unique<FakeVideo>(); });
    w.f.video.create();
    auto *video = static_cast<FakeVideo *>(w.f.video.get());
    video->stillImages = true;
    w.f.window->Modes().VideoCacheMode = true; // the stop command runs in video cache mode
    w.timing().HeldVideoKey = Qt::Key_F5;
    w.timing().Held().Press(Qt::Key_F5, Mq::App::PhysicalKey::Other);
    w.timing().Timer1Timer();
    EXPECT_EQ(video->calls.count("StopVideo"), 0);
    w.timing().Held().Release(Qt::Key_F5, Mq::App::PhysicalKey::Other);
    w.timing().Timer1Timer();
    EXPECT_EQ(video->calls.count("StopVideo"), 1);
    EXPECT_EQ(w.timing().HeldVideoKey, 0);
}

TEST(CueBoxes, LeavingTheInBoxWritesThePreviousOutCueToo)
{
    TimingWindow w(2);
    auto leave = [&](int i) {
        QFocusEvent e(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(w.box(i), &e);
    };
    w.box(0)->SetMilisecs(900);
    w.box(1)->SetMilisecs(2000);
    leave(1);
    EXPECT_EQ(w.doc().At(0).InCue, 2000);
    EXPECT_EQ(w.doc().At(0).OutCue, -1) << "the first subtitle has no previous one";
    w.key(Qt::Key_PageDown);
    w.box(0)->SetMilisecs(2800);
    w.box(1)->SetMilisecs(3000);
    leave(1);
    EXPECT_EQ(w.doc().At(1).InCue, 3000);
    EXPECT_EQ(w.doc().At(0).OutCue, 2800);

    QFocusEvent enter(QEvent::FocusIn, Qt::MouseFocusReason);
    w.box(2)->Clear();
    QApplication::sendEvent(w.box(2), &enter);
    EXPECT_EQ(w.box(2)->GetMilisecs(), 7000) << "four seconds after the in cue";
    EXPECT_EQ(w.f.window->StageArea().durationBox()->text(), QStringLiteral("04:00"));
}

// Capture out and in cue at the frame grid's edges (25 fps, two frames' minimum interval): the
// out cue is the running time's whole frame (980-999 ms round up into the next second), the next
// in cue lies exactly two frames later, and only the last subtitle gets a new one after it.
TEST(CueCommands, CaptureOutAndInCueOnTheFrameGridAndAtTheLastSubtitle)
{
    struct Row
    {
        int32_t running;
        int current;
        int32_t out, nextIn;
        int count;
    } rows[] = {
        {0, 0, 0, 80, 3},         {960, 0, 960, 1040, 3},   {990, 1, 1000, 1080, 3},
        {1000, 2, 1000, 1080, 4}, {1010, 2, 1000, 1080, 4}, {59990, 1, 60000, 60080, 3},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.running);
        TimingWindow w(3);
        w.f.window->GoToSubtitle(r.current);
        w.board.set(r.running);
        w.action(Cmd::FormatCaptureOutIncue)->trigger();
        ASSERT_EQ(w.doc().Count(), r.count);
        EXPECT_EQ(w.doc().GetCurrent(), r.current);
        EXPECT_EQ(w.doc().At(r.current).OutCue, r.out);
        EXPECT_EQ(w.doc().At(r.current + 1).InCue, r.nextIn);
        EXPECT_EQ(w.box(2)->GetMilisecs(), r.out);
        EXPECT_EQ(w.box(3)->GetMilisecs(), r.nextIn);
        for (int i = 0; i < w.doc().Count(); ++i) {
            if (i != r.current && i != r.current + 1) {
                EXPECT_EQ(w.doc().At(i).InCue, -1) << i;
                EXPECT_EQ(w.doc().At(i).OutCue, -1) << i;
            }
        }
    }
}

// Cues are time codes, seconds and the frames within them. At rates that are not a whole number of
// frames a second, frames counted from zero drift from those: the next in cue came out a frame
// short of the minimum interval, or before the out cue, some seconds into a 29.97 fps clip. Capture
// out and in cue puts the next in cue the interval's frames after the out cue's time code, and
// fitting the previous out cue to that in cue gives the out cue back.
TEST(CueCommands, TheNextInCueLiesTheIntervalsFramesAfterTheOutCueAtEveryRate)
{
    const struct
    {
        double fps;
        const char *interval, *out, *nextIn;
    } rows[] = {
        {29.97, "00:00:00:02", "00:00:17:00", "00:00:17:02"},
        {29.97, "00:00:00:02", "00:00:17:29", "00:00:18:01"},
        {29.97, "00:00:00:00", "00:00:17:00", "00:00:17:00"},
        {29.97, "00:00:00:02", "00:00:05:10", "00:00:05:12"},
        {59.94, "00:00:00:05", "00:10:08:57", "00:10:09:02"},
        {23.976, "00:00:00:03", "00:01:21:22", "00:01:22:01"},
        {25, "00:00:00:02", "00:00:59:24", "00:01:00:01"},
        {30, "00:00:00:04", "00:00:41:28", "00:00:42:02"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(
            QStringLiteral("%1 fps, %2 after %3").arg(r.fps).arg(r.interval, r.out).toStdString());
        FrameRateScope rate(r.fps);
        TimingWindow w(3);
        w.f.preferences.MinimumInterval = QString::fromLatin1(r.interval);
        w.f.window->GoToSubtitle(0);
        w.board.text = QString::fromLatin1(r.out);
        w.action(Cmd::FormatCaptureOutIncue)->trigger();
        EXPECT_EQ(w.box(2)->text().toStdString(), r.out);
        EXPECT_EQ(w.box(3)->text().toStdString(), r.nextIn);
        const int32_t out = Mq::Core::StringToMilisec(QString::fromLatin1(r.out));
        const int32_t nextIn = Mq::Core::StringToMilisec(QString::fromLatin1(r.nextIn));
        EXPECT_EQ(w.doc().At(0).OutCue, out);
        EXPECT_EQ(w.doc().At(1).InCue, nextIn);

        w.box(3)->Clear();
        w.action(Cmd::FormatFitNextInToOutCue)->trigger();
        EXPECT_EQ(w.doc().At(1).InCue, nextIn) << "fit next in cue to out cue";

        w.f.window->GoToSubtitle(1);
        w.box(0)->Clear();
        w.action(Cmd::FormatFitOutToInCue)->trigger();
        EXPECT_EQ(w.box(0)->text().toStdString(), r.out) << "fit previous out cue to in cue";
        EXPECT_EQ(w.doc().At(0).OutCue, out);
    }
}

// The fit commands move the neighbour's cue to two frames from the current one, in whole frames
// and never below zero; at the first subtitle (no previous) and the last (no next) they change
// nothing, and the document keeps its length.
TEST(CueCommands, FitCommandsAtTheFirstAndLastSubtitleAndAtZero)
{
    struct Row
    {
        const char *command;
        int current;
        int32_t in, out;       // of the current subtitle
        int neighbour;         // the subtitle changed, -1: none
        int32_t inCue, outCue; // the neighbour's cues afterwards
    } rows[] = {
        {"FormatFitOutToInCue", 1, 1000, 2000, 0, -1, 920},
        {"FormatFitOutToInCue", 1, 40, 2000, 0, -1, 0},
        {"FormatFitOutToInCue", 0, 1000, 2000, -1, 0, 0},
        {"FormatFitNextInToOutCue", 1, 1000, 1960, 2, 2040, -1},
        {"FormatFitNextInToOutCue", 2, 1000, 2000, -1, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.command) + " at " + std::to_string(r.current));
        TimingWindow w(3);
        w.f.window->GoToSubtitle(r.current);
        w.box(1)->SetMilisecs(r.in);
        w.box(2)->SetMilisecs(r.out);
        w.action(r.command)->trigger();
        ASSERT_EQ(w.doc().Count(), 3);
        for (int i = 0; i < 3; ++i) {
            if (i == r.neighbour) {
                EXPECT_EQ(w.doc().At(i).InCue, r.inCue);
                EXPECT_EQ(w.doc().At(i).OutCue, r.outCue);
            } else if (i != r.current) {
                EXPECT_EQ(w.doc().At(i).InCue, -1) << i;
                EXPECT_EQ(w.doc().At(i).OutCue, -1) << i;
            }
        }
        if (r.neighbour >= 0) {
            EXPECT_EQ(w.doc().At(r.current).InCue, r.in) << "stored with the fit";
            EXPECT_EQ(w.doc().At(r.current).OutCue, r.out);
        }
    }
}

// An emptied minimum-interval box counts as no interval: the fitted cue meets the current one
// exactly, never a frame over it.
TEST(CueCommands, FitCommandsWithoutAMinimumIntervalMeetTheCue)
{
    for (const char *interval : {"__:__:__:__", "00:00:00:00"}) {
        SCOPED_TRACE(interval);
        TimingWindow w(3);
        w.f.preferences.MinimumInterval = QString::fromLatin1(interval);
        w.f.window->GoToSubtitle(1);
        w.box(1)->SetMilisecs(1000);
        w.box(2)->SetMilisecs(2000);
        w.action(Cmd::FormatFitOutToInCue)->trigger();
        w.action(Cmd::FormatFitNextInToOutCue)->trigger();
        EXPECT_EQ(w.doc().At(0).OutCue, 1000);
        EXPECT_EQ(w.doc().At(2).InCue, 2000);
    }
}

TEST(DisplayMode, TheModePanelNamesTheMode)
{
    TimingWindow w(2);
    w.f.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.f.window.get()));
    QFrame *panel = w.f.window->StageArea().modePanel();
    auto caption = [&] { return panel->findChild<QLabel *>(QStringLiteral("ModeCaption")); };
    auto expectShown = [&](const char *mode) {
        ASSERT_NE(caption(), nullptr) << mode;
        EXPECT_EQ(caption()->text(), QString::fromLatin1(mode));
        EXPECT_TRUE(caption()->isVisible()) << mode;
        EXPECT_GT(caption()->width(), 0) << mode;
    };
    expectShown("Edit");
    w.action(Cmd::EditModesDisplayMode)->trigger();
    expectShown("Display");
    w.action(Cmd::EditModesDisplayMode)->trigger();
    expectShown("Edit");
}

TEST(DisplayMode, LeavingOnAnOpenSubtitleKeepsThePictureAndTheDurationSoFar)
{
    TimingWindow w(2);
    w.f.video.setFactory([] { return std::make_unique<FakeVideo>(); });
    w.f.video.create();
    auto *video = static_cast<FakeVideo *>(w.f.video.get());
    w.f.window->Modes().ClipPlayback = true; // the clip's picture gives the running time
    QLineEdit *duration = w.f.window->StageArea().durationBox();
    w.action(Cmd::EditModesDisplayMode)->trigger();
    video->position = 25 * FakeVideo::Frame;
    w.timing().Timer1Timer();
    w.key(Qt::Key_Return); // the in-cue key: subtitle 0 is on screen, without an out cue
    video->position = 90 * FakeVideo::Frame;
    w.timing().Timer1Timer();
    ASSERT_EQ(w.doc().At(0).InCue, 1000);
    ASSERT_EQ(w.doc().At(0).OutCue, -1);
    EXPECT_EQ(duration->text(), QStringLiteral("02:15"));
    video->calls.clear();
    w.action(Cmd::EditModesDisplayMode)->trigger();
    ASSERT_FALSE(w.f.window->Modes().DisplayMode);
    EXPECT_EQ(w.doc().GetCurrent(), 0);
    EXPECT_FALSE(video->calls.join(' ').contains(QStringLiteral("Seek")))
        << video->calls.join(", ").toStdString();
    EXPECT_EQ(duration->text(), QStringLiteral("02:15"));
}

TEST(CueBoxes, AWrongCueIsReportedOnceHoweverTheBoxIsLeft)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
        TimingWindow w(2);
        w.f.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.f.window.get()));
        w.f.prompts.clear();
        w.box(1)->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(w.box(1)->hasFocus());
        w.box(1)->SetText(QStringLiteral("00:61:00:00"));
        QTest::keyClick(w.box(1), key);
        EXPECT_FALSE(w.box(1)->hasFocus()) << key;
        QStringList asked;
        for (const auto &p : w.f.prompts.asked())
            asked << p.text;
        EXPECT_EQ(asked, QStringList{"Invalid timecode entered!"}) << key;
    }
}

// Each of the five time-code boxes names its role in its tool tip, and Return in it hands the
// keys back to the editor, the read-only running time's box included.
TEST(CueBoxes, EachBoxNamesItsRoleAndReturnGoesBackToTheEditor)
{
    const struct
    {
        const char *box, *role;
    } boxes[] = {
        {"TCEdit1", "Out cue of the previous subtitle"},
        {"TCEdit2", "In cue"},
        {"TCEdit3", "Out cue"},
        {"TCEdit4", "In cue of the next subtitle"},
        {"TCEdit5", "Running time"},
    };
    TimingWindow w(3);
    w.showThreeCuedOnTheSecond();
    w.f.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.f.window.get()));
    w.f.prompts.clear();
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.box);
        auto *box = w.f.window->findChild<QLineEdit *>(QString::fromLatin1(b.box));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->toolTip().toStdString(), b.role);
        box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(w.editor()->hasFocus());
    }
    EXPECT_TRUE(w.f.prompts.asked().isEmpty());
}

// The reading bar of a subtitle still on screen grows with the running time, less the reaction
// time; an unset reaction time is none at all. "Text 1" (5 characters) is expected to stay
// 2.5 x 5 + 25 = 37.5 frames: after 30 frames on screen the bar stands at 40, after 15 at 20.
TEST(DisplayMode, TheLiveReadingBarCountsFromTheInCueLessTheReactionTime)
{
    const struct
    {
        double rate;
        const char *recut;
        int recutFrames; // what the reaction time comes to
        int onScreen;    // frames since the in cue, the reaction time taken off
        double bar;
    } rows[] = {
        {25, "__:__:__:__", 0, 30, 40.0}, {25, "00:00:00:00", 0, 30, 40.0},
        {25, "00:00:00:03", 3, 30, 40.0}, {25, "__:__:__:__", 0, 15, 20.0},
        {30, "__:__:__:__", 0, 30, 40.0}, {30, "00:00:00:04", 4, 15, 20.0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << r.rate << " fps, reaction time " << r.recut << ", "
                                        << r.onScreen << " frames");
        FrameRateScope rate(r.rate);
        TimingWindow w(3);
        w.f.preferences.AutoRecutFrames = QString::fromLatin1(r.recut);
        const int32_t in = Mq::Core::FramesToMs(int32_t(4 * r.rate)); // four seconds in
        w.doc().InsertTime(0, 1000, false, 1);
        w.doc().InsertTime(0, 3000, false, 0);
        w.doc().InsertTime(1, in, false, 1);
        w.f.window->ShowFirstDocument();
        w.action(Cmd::EditModesDisplayMode)->trigger();
        ASSERT_TRUE(w.f.window->Modes().DisplayMode);
        const int32_t frames = Mq::Core::MsToFrames(in) + r.onScreen + r.recutFrames;
        w.tickAt(Mq::Core::FramesToMs(frames));
        ASSERT_EQ(w.doc().GetCurrent(), 1);
        ASSERT_EQ(w.box(2)->GetMilisecs(), -1) << "still on screen";
        EXPECT_NEAR(w.f.window->StageArea().runningbar()->Value(), r.bar, 1e-9);
    }
}

// The minimum interval (two frames here) at its boundaries, grabbed with the keys in display mode:
// an in cue grabbed closer than it after the previous out cue pulls that out cue back to leave
// exactly the interval; at it or beyond, the out cue stays. The override grab (Ctrl) re-times a
// subtitle that has cues and also chains an in cue less than five frames above the interval onto
// it. Live timing has no minimum-duration rule: only the global check reads that preference.
TEST(DisplayMode, GrabsKeepTheMinimumIntervalAtItsBoundaries)
{
    constexpr int32_t frame = 40, out = 3000;
    const struct
    {
        bool override; // Ctrl+Enter on a timed subtitle, else Enter on an untimed one
        int gap;       // frames from the previous out cue to the grab
        int32_t previousOut, in;
    } rows[] = {
        {false, 1, out - frame, out + frame}, // one frame under: the out cue gives way
        {false, 2, out, out + 2 * frame},     // exactly the interval
        {false, 3, out, out + 3 * frame},     // one frame over
        {true, 1, out - frame, out + frame},  {true, 2, out, out + 2 * frame},
        {true, 6, out, out + 2 * frame}, // four frames above the interval: chained onto it
        {true, 7, out, out + 7 * frame}, // five above: where it was grabbed
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << (r.override ? "override, gap " : "gap ") << r.gap);
        TimingWindow w(3);
        w.doc().InsertTime(0, 1000, false, 1);
        w.doc().InsertTime(0, out, false, 0);
        if (r.override) {
            w.doc().InsertTime(1, 5000, false, 1);
            w.doc().InsertTime(1, 6000, false, 0);
        }
        w.f.window->ShowFirstDocument();
        w.action(Cmd::EditModesDisplayMode)->trigger();
        ASSERT_TRUE(w.f.window->Modes().DisplayMode);
        w.tickAt(out + r.gap * frame);
        w.key(Qt::Key_Return, r.override ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(w.doc().At(0).OutCue, r.previousOut);
        EXPECT_EQ(w.doc().At(1).InCue, r.in);
        EXPECT_EQ(w.doc().At(0).InCue, 1000);
    }
}

// An in-cue grab after the last subtitle appends one. It is a change Open asks about, and one Undo
// takes all of it back (the new subtitle, its cue and the out cue above it that gave way to the
// minimum interval): the document is then as saved and Open drops nothing without asking.
TEST(DisplayMode, AGrabAfterTheLastSubtitleIsOneUndoBackToTheSavedDocument)
{
    const struct
    {
        const char *name;
        int32_t grab, lastOut; // the last subtitle's out cue after the grab
    } rows[] = {
        {"well after the last out cue", 10000, 9000},
        {"inside the minimum interval", 9040, 8960},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        TimingWindow w(3);
        w.showThreeCuedOnTheSecond();
        w.f.window->Session().FileName = QStringLiteral("/tmp/film.pac");
        w.action(Cmd::FileSave)->trigger();
        ASSERT_FALSE(w.f.window->Session().Modified);
        const Mq::Core::MQTexts saved = w.doc().Texts();
        auto saveQuestions = [&w] {
            int n = 0;
            for (const auto &p : w.f.prompts.asked())
                n += p.text.startsWith(QStringLiteral("Do you want to save: "));
            return n;
        };

        w.action(Cmd::EditModesDisplayMode)->trigger();
        ASSERT_TRUE(w.f.window->Modes().DisplayMode);
        w.tickAt(r.grab);
        w.key(Qt::Key_Return); // the in-cue key
        ASSERT_EQ(w.doc().Count(), 4);
        EXPECT_EQ(w.doc().At(3).InCue, r.grab);
        EXPECT_EQ(w.doc().At(2).OutCue, r.lastOut);
        w.action(Cmd::EditModesDisplayMode)->trigger();
        ASSERT_FALSE(w.f.window->Modes().DisplayMode);

        EXPECT_TRUE(w.f.window->Session().Modified);
        w.f.dialogs.openFile = [] { return QString(); };
        w.f.prompts.queue(Mq::Platform::Prompts::Button::Cancel);
        w.action(Cmd::FileOpen)->trigger();
        EXPECT_EQ(saveQuestions(), 1) << "Open asks before it drops the grab";

        // The tool bar's Undo offers the grab once display mode is left.
        QAction *undo = w.action(Cmd::EditUndoButton);
        EXPECT_TRUE(undo->isEnabled());
        undo->trigger();
        EXPECT_EQ(w.doc().Count(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(w.doc().EqualsAt(saved[i], i)) << i;
        EXPECT_FALSE(w.f.window->Session().Modified);
        w.action(Cmd::FileOpen)->trigger();
        EXPECT_EQ(saveQuestions(), 1) << "nothing left to ask about";
    }
}

// "Stop at next text": leaving display mode in the gap after a subtitle makes the next one current,
// ready for typing; on a subtitle, after the last one, or with the preference off, the subtitle
// the search found stays current.
TEST(DisplayMode, LeavingInAGapStopsAtTheNextTextOnlyWhenAsked)
{
    const struct
    {
        bool stop;
        int32_t running;
        int current;
    } rows[] = {
        {true, 2500, 1},  // the gap after subtitle 0
        {false, 2500, 0}, //
        {true, 3500, 1},  // on subtitle 1
        {true, 500, 0},   // before the first
        {true, 6500, 2},  // after the last: there is no next
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << (r.stop ? "stop at " : "run on at ") << r.running);
        TimingWindow w(3);
        w.f.preferences.StopAtNextText = r.stop;
        for (int i = 0; i < 3; ++i) {
            w.doc().InsertTime(i, 1000 + 2000 * i, false, 1);
            w.doc().InsertTime(i, 2000 + 2000 * i, false, 0);
        }
        w.f.window->ShowFirstDocument();
        w.action(Cmd::EditModesDisplayMode)->trigger();
        w.tickAt(r.running);
        w.action(Cmd::EditModesDisplayMode)->trigger();
        ASSERT_FALSE(w.f.window->Modes().DisplayMode);
        EXPECT_EQ(w.doc().GetCurrent(), r.current);
        EXPECT_EQ(w.f.window->StageArea().editor()->Lines()[11],
                  QStringLiteral("Text %1").arg(r.current));
    }
}

// Leaving display mode on the subtitle it began on gives the caret back where the subtitler left
// it, up to the end of the bottom row; a caret on the top row, or a subtitle the running time moved
// on to, starts at the bottom row's beginning.
TEST(DisplayMode, LeavingGivesTheCaretBackWhereItWas)
{
    const struct
    {
        QPoint caret; // column, row
        int32_t running;
        QPoint back;
    } rows[] = {
        {{2, 0}, -1, {0, 11}},
        {{3, 6}, -1, {3, 6}},
        {{6, 11}, -1, {6, 11}},  // the row's end
        {{3, 6}, 4500, {0, 11}}, // on subtitle 1 by then
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message()
                     << "caret " << r.caret.x() << "," << r.caret.y() << " running " << r.running);
        TimingWindow w(2);
        for (int i = 0; i < 2; ++i) {
            w.doc().InsertTime(i, 1000 + 3000 * i, false, 1);
            w.doc().InsertTime(i, 2000 + 3000 * i, false, 0);
        }
        w.f.window->ShowFirstDocument();
        IEditorControl *editor = w.f.window->StageArea().editor();
        QStringList rowTexts;
        for (int row = 0; row < 12; ++row)
            rowTexts << QStringLiteral("row %1").arg(row, 2, 10, QLatin1Char('0'));
        editor->SetLines(rowTexts);
        editor->SetCaretXY(r.caret);
        ASSERT_EQ(editor->CaretXY(), r.caret);
        w.action(Cmd::EditModesDisplayMode)->trigger();
        if (r.running >= 0)
            w.tickAt(r.running);
        w.action(Cmd::EditModesDisplayMode)->trigger();
        ASSERT_FALSE(w.action(Cmd::EditModesDisplayMode)->isChecked());
        EXPECT_EQ(editor->CaretXY(), r.back);
    }
}

// The override grab (Ctrl with a cue key) holds the subtitle it timed on screen while Ctrl is down,
// whatever the running time; letting go of Ctrl hands the screen back to the running time.
TEST(DisplayMode, TheOverrideHoldsItsSubtitleUntilCtrlIsLetGo)
{
    TimingWindow w(3);
    for (int i = 0; i < 3; ++i) {
        w.doc().InsertTime(i, 1000 + 2000 * i, false, 1);
        w.doc().InsertTime(i, 2000 + 2000 * i, false, 0);
    }
    w.f.window->ShowFirstDocument();
    w.action(Cmd::EditModesDisplayMode)->trigger();
    auto shown = [&w] { return w.f.window->StageArea().editor()->Lines()[11]; };
    w.tickAt(3600);
    ASSERT_EQ(shown(), QStringLiteral("Text 1"));
    // Ctrl and Enter down, then Enter up while Ctrl stays down.
    QTest::keyPress(w.editor(), Qt::Key_Return, Qt::ControlModifier);
    QKeyEvent enterUp(QEvent::KeyRelease, Qt::Key_Return, Qt::ControlModifier);
    QApplication::sendEvent(w.editor(), &enterUp);
    EXPECT_EQ(w.doc().At(1).InCue, 3600);
    w.tickAt(5500);
    EXPECT_EQ(shown(), QStringLiteral("Text 1")) << "held while Ctrl is down";
    QTest::keyRelease(w.editor(), Qt::Key_Control);
    w.tickAt(5520);
    EXPECT_EQ(shown(), QStringLiteral("Text 2"));
    EXPECT_EQ(w.doc().GetCurrent(), 2);
}

// The cue and timing commands work on what the subtitler has typed and not yet left: the editor's
// text and the in cue typed into its box reach the document with the command, and the cue the
// command sets is not overwritten by the box's old value when the editor is stored after it.
TEST(CueCommands, EachCommandStoresWhatWasTypedAndKeepsTheCueItSet)
{
    const struct
    {
        CommandId command;
        int32_t previousOut, in, out, nextIn;
    } rows[] = {
        {Cmd::FormatDeleteCurrentCues, 3000, -1, -1, 8000},
        {Cmd::FormatCaptureOutIncue, 3000, 5000, 7000, 7080},
        {Cmd::FormatFitOutToInCue, 4920, 5000, 6000, 8000},
        {Cmd::FormatFitNextInToOutCue, 3000, 5000, 6000, 6080},
        {Cmd::EditModesDisplayMode, 3000, 5000, 6000, 8000},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.command.name);
        TimingWindow w(3);
        w.showThreeCuedOnTheSecond();
        w.f.window->StageArea().editor()->SetLines(QStringList(11) << QStringLiteral("typed"));
        w.box(1)->SetText(QStringLiteral("00:00:05:00"));
        w.board.set(7000);
        w.action(r.command)->trigger();
        EXPECT_EQ(w.doc().GetCurrent(), 1);
        EXPECT_EQ(w.doc().At(1).Lines[11], QStringLiteral("typed"));
        EXPECT_EQ(w.doc().At(0).OutCue, r.previousOut);
        EXPECT_EQ(w.doc().At(1).InCue, r.in);
        EXPECT_EQ(w.doc().At(1).OutCue, r.out);
        EXPECT_EQ(w.doc().At(2).InCue, r.nextIn);
        EXPECT_EQ(w.doc().At(0).InCue, 1000);
        EXPECT_EQ(w.doc().At(2).OutCue, 9000);
    }
}

// An out cue typed into its box and then replaced by Capture out and in cue was never part of
// the subtitle: pressing Undo until nothing is left passes only through cues the document held,
// and ends on the subtitles as they were before the command.
TEST(CueCommands, UndoingACaptureNeverBringsBackTheOutCueItReplaced)
{
    for (const bool typedText : {false, true}) {
        SCOPED_TRACE(typedText ? "text typed too" : "only the out cue typed");
        TimingWindow w(3);
        w.showThreeCuedOnTheSecond();
        const Mq::Core::MQText before[3] = {w.doc().At(0), w.doc().At(1), w.doc().At(2)};
        if (typedText)
            w.f.window->StageArea().editor()->SetLines(QStringList(11) << QStringLiteral("typed"));
        w.box(2)->SetText(QStringLiteral("00:00:06:12")); // 6480 ms, never stored
        w.board.set(7000);
        w.action(Cmd::FormatCaptureOutIncue)->trigger();
        ASSERT_EQ(w.doc().At(1).OutCue, 7000);
        ASSERT_EQ(w.doc().At(2).InCue, 7080);

        QAction *undo = w.action(Cmd::EditUndo);
        for (int press = 0; press < 10 && undo->isEnabled(); ++press) {
            undo->trigger();
            SCOPED_TRACE(press);
            EXPECT_NE(w.doc().At(1).OutCue, 6480) << "Undo showed the replaced box value";
        }
        EXPECT_FALSE(undo->isEnabled());
        ASSERT_EQ(w.doc().Count(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(w.doc().EqualsAt(before[i], i)) << i;
            EXPECT_EQ(w.doc().At(i).InCue, TimingWindow::ThreeCues[i][0]) << i;
            EXPECT_EQ(w.doc().At(i).OutCue, TimingWindow::ThreeCues[i][1]) << i;
        }
    }
}

// A file dialog may hold the program long enough for the reader board to lose its place: Open and
// Save as open it again afterwards, whether a file was chosen or the dialog cancelled.
TEST(TimingCommands, TheReaderIsResynchronisedAfterOpenAndSaveAs)
{
    struct Case
    {
        Mq::App::CommandId command;
        bool cancelled;
    } cases[] = {
        {Cmd::FileOpen, true},
        {Cmd::FileOpen, false},
        {Cmd::FileSaveAs, true},
        {Cmd::FileSaveAs, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2")
                         .arg(QString::fromLatin1(c.command.name))
                         .arg(c.cancelled ? "cancelled" : "chosen")
                         .toStdString());
        WindowFixture f;
        f.loadDocument(2);
        ScriptedBoard board;
        f.window->Timing().SetReaderBoard(&board);
        QTemporaryDir dir;
        QString chosen;
        if (!c.cancelled) {
            chosen = dir.filePath(QStringLiteral("ok.pac"));
            QFile file(chosen);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        f.dialogs.openFile = [chosen] { return chosen; };
        f.dialogs.saveFile = [chosen](const QString &) { return chosen; };
        f.window->Commands().action(c.command).trigger();
        EXPECT_EQ(board.resyncs, 1);
        f.window->Timing().SetReaderBoard(nullptr);
    }
}
