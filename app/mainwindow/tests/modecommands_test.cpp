// SPDX-License-Identifier: GPL-3.0-or-later
// The edit modes: word edit mode through the window's built-in word processor, full screen over a
// fake window chrome, video cache mode over the fake video handler.
#include "mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/commands/modecommands.h>
#include <app/mainwindow/commands/undocommands.h>
#include <app/mainwindow/commands/videotransport.h>
#include <app/mainwindow/commands/windowchrome.h>
#include <app/mainwindow/commands/windowdefinitions.h>
#include <app/mainwindow/editorbridge.h>
#include <app/mainwindow/menulayout.h>
#include <app/mainwindow/menustate.h>
#include <app/mainwindow/windowshell.h>
#include <platform/wordproc/wordprocessorsession.h>

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>

using namespace Mq::App;
using Mq::App::Testing::WindowFixture;
using Mq::Platform::Prompts::Button;

namespace {

QPlainTextEdit *wordEditor(WindowFixture &f)
{
    return f.window->findChild<QPlainTextEdit *>(QStringLiteral("OleContainer1"));
}

struct FakeChrome final : IWindowChrome
{
    QByteArray savePlacement() const override { return placement; }
    void restorePlacement(const QByteArray &p) override { placement = p; }
    Qt::WindowStates windowState() const override { return state; }
    void setWindowState(Qt::WindowStates s) override { state = s; }
    QColor color() const override { return colour; }
    void setColor(const QColor &c) override { colour = c; }
    void setDocksVisible(bool on) override { docks = on; }
    void setPreviewBoxesVisible(bool u, bool l) override
    {
        upper = u;
        lower = l;
    }
    void setTimeBarVisible(bool on) override { timeBar = on; }
    QRect screenGeometry() const override { return QRect(0, 0, 1920, 1080); }
    QByteArray placement = "normal placement";
    Qt::WindowStates state = Qt::WindowMaximized;
    QColor colour = Qt::gray;
    bool docks = true, upper = true, lower = true, timeBar = true;
};

// A video handler that writes the calls the modes make into calls.
struct ModeVideo final : IVideoHandler
{
    ModeVideo(QStringList &calls, int &busyTicks) : calls(calls), busyTicks(busyTicks) {}
    Mq::Media::EngineState PlayState() const override { return Mq::Media::EngineState(playState); }
    void Stop() override {}
    void StartPreview() override {}
    void GenerateTimeCodes() override {}
    bool HasFrameOfTimeCode(int32_t) const override { return true; }
    void SeekToTimeCode(int32_t) override {}
    void SeekToFirstFrame() override {}
    void ResizeVideoWindow() override {}
    int32_t GetCurrentFrame() const override { return 42; }
    void SeekToFrame(int32_t frame) override { calls << QStringLiteral("seek %1").arg(frame); }
    bool StopGraph() override
    {
        calls << QStringLiteral("stopgraph");
        return true;
    }
    bool Play() override
    {
        calls << QStringLiteral("play");
        return true;
    }
    void TearDownGraph() override { calls << QStringLiteral("teardown"); }
    bool HasCaptureDevice() const override { return capture; }
    bool Busy() const override { return busyTicks-- > 0; }
    bool EnableSceneDetection() const override { return true; }
    bool EnableStillImages() const override { return true; }
    void SetPreviewMode() override { ++previews; }
    bool Started() const override { return started; }
    QStringList &calls;
    int &busyTicks;
    int playState = -1, previews = 0;
    bool capture = false, started = false;
};

// The transport over the fixture's window parts, writing the commands the modes run into calls.
struct RecordingTransport final : VideoTransport
{
    RecordingTransport(WindowFixture &f, QStringList &calls)
        : VideoTransport(TransportContext{f.document, f.window->Bridge(), f.window->StageArea(),
                                          f.window->Commands(), f.window->Modes(), f.preferences,
                                          f.prompts, f.video, f.dialogs, f.window->Files()}),
          calls(calls)
    {}
    void Stop(Sender) override { calls << QStringLiteral("stop"); }
    void PlayClick() override { calls << QStringLiteral("playclick"); }
    void LiveInput() override { calls << QStringLiteral("live"); }
    QStringList &calls;
};

// A mode controller of its own over the fixture's window parts, with fakes for the window and
// the video handler; its methods are called directly (the window's actions drive the window's).
struct ModeFixture
{
    ModeFixture()
    {
        f.loadDocument(3);
        f.video.setFactory([this] {
            auto v = std::make_unique<ModeVideo>(calls, busyTicks);
            made = v.get();
            v->playState = nextState;
            v->capture = capture;
            return v;
        });
        // The pane items drive these toggles as they drive the window's.
        panes.BindItems(f.window->Commands());
        modes = std::make_unique<ModeCommands>(
            f.document, f.window->Bridge(), f.window->ModeModel(), f.window->Commands(),
            f.window->Menus(), panes, f.video, *f.store, f.layout, f.prompts, session, chrome,
            f.dialogs, transport, shell);
        modes->RegisterCommands(f.window->Commands(), &owner);
        modes->ThumbnailParent = f.window.get();
    }

    WindowFixture f;
    QObject owner;
    FakeChrome chrome;
    RecordingWindowShell shell;
    PaneToggles panes;
    Mq::Platform::WordProc::MemorySession session;
    QStringList calls;
    RecordingTransport transport{f, calls};
    std::unique_ptr<ModeCommands> modes;
    ModeVideo *made = nullptr;
    int nextState = 0;
    bool capture = false;
    int busyTicks = 0;
};

} // namespace

// Word edit mode: the whole document goes into the word processor over the video area, only the
// Modes menu stays usable, and the edited text comes back into the subtitles on the way out.
TEST(ModeCommands, WordModeRoundTripThroughTheBuiltInWordProcessor)
{
    WindowFixture f;
    f.loadDocument(2);
    f.window->Commands().action(Cmd::EditModesWordEdit).trigger();
    QPlainTextEdit *editor = wordEditor(f);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(f.window->EditModes().WordMode());
    EXPECT_FALSE(f.window->Commands().action(Cmd::MenuGroupFile).isEnabled());
    EXPECT_TRUE(f.window->Commands().action(Cmd::EditModesWordEdit).isEnabled());
    // Save from its shortcut reads the word processor's text back first, never the empty editor.
    f.window->Session().FileName = QStringLiteral("/work/film.pac");
    f.window->Commands().action(Cmd::FileSave).trigger();
    EXPECT_FALSE(f.window->EditModes().WordMode());
    EXPECT_EQ(f.document.current().At(1).Lines[11], QStringLiteral("Text 1"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.window->Commands().action(Cmd::EditModesWordEdit).trigger();
    editor = wordEditor(f);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->toPlainText().contains(QStringLiteral("Text 1")));
    editor->setPlainText(editor->toPlainText().replace(QStringLiteral("Text 1"),
                                                       QStringLiteral("Changed in word mode")));
    f.window->Commands().action(Cmd::EditModesEditmode).trigger();
    EXPECT_FALSE(f.window->EditModes().WordMode());
    EXPECT_EQ(f.document.current().At(1).Lines[11], QStringLiteral("Changed in word mode"));
    EXPECT_TRUE(f.window->Commands().action(Cmd::MenuGroupFile).isEnabled());
    EXPECT_EQ(f.document.current().At(1).InCue, 1000);
}

// The word processor's text comes back as one action, subtitles added there included: one step
// of the window's Undo gives back the document as it was before word edit mode.
TEST(ModeCommands, WordModeReadBackIsOneUndoStep)
{
    WindowFixture f;
    f.loadDocument(2, true);
    const auto before = f.document.current().Texts();
    f.window->Commands().action(Cmd::EditModesWordEdit).trigger();
    QPlainTextEdit *editor = wordEditor(f);
    ASSERT_NE(editor, nullptr);
    const QString text = editor->toPlainText();
    const QString separator = text.split(QLatin1Char('\n')).filter(QStringLiteral("____")).value(0);
    ASSERT_FALSE(separator.isEmpty()) << text.toStdString();
    editor->setPlainText(
        QString(text).replace(QStringLiteral("Text 1"), QStringLiteral("Changed")) +
        QLatin1Char('\n') + separator + QLatin1Char('\n') + text);
    f.window->Commands().action(Cmd::EditModesEditmode).trigger();
    Mq::Core::TMemManager &doc = f.document.current();
    ASSERT_EQ(doc.Count(), 4);
    EXPECT_EQ(doc.At(1).Lines[11], QStringLiteral("Changed"));
    // A first click may only show the step's subtitle; the one that takes a step back takes it all.
    const int after = doc.UndoCount();
    for (int click = 0; click < 2 && doc.UndoCount() == after; ++click)
        f.window->Commands().action(Cmd::EditUndo).trigger();
    EXPECT_EQ(doc.Texts(), before);
}

// Closing in word edit mode reads the text back first, so the save question sees the change.
TEST(ModeCommands, CloseInWordModeAsksAboutTheWordProcessorsChanges)
{
    WindowFixture f;
    f.loadDocument(2);
    f.window->Session().Modified = false;
    f.window->Commands().action(Cmd::EditModesWordEdit).trigger();
    QPlainTextEdit *editor = wordEditor(f);
    ASSERT_NE(editor, nullptr);
    editor->setPlainText(QStringLiteral("Only this"));
    f.prompts.queue(Button::Cancel);
    EXPECT_FALSE(f.window->close());
    ASSERT_EQ(f.prompts.asked().size(), 1);
    EXPECT_TRUE(f.prompts.asked()[0].text.startsWith(QStringLiteral("Do you want to save")));
    EXPECT_EQ(f.document.current().At(0).Lines[11], QStringLiteral("Only this"));
}

TEST(ModeCommands, AWordProcessorThatFailsLeavesTheWindowEditable)
{
    ModeFixture m;
    m.session.failWith = QStringLiteral("not installed");
    m.modes->EditModesWordEditClick();
    EXPECT_FALSE(m.modes->WordMode());
    EXPECT_TRUE(m.f.prompts.asked().last().text.contains(QStringLiteral("not installed")));
    EXPECT_TRUE(m.f.window->Commands().action(Cmd::MenuGroupFile).isEnabled());
}

// Full screen on and off gives back placement, state, colour, layout variant and ratio, the time
// bar as it was, and the preview boxes as the two "Disable" items say.
TEST(ModeCommands, FullScreenOnAndOffRestoresTheWindow)
{
    for (const bool upperDisabled : {false, true}) {
        ModeFixture m;
        m.f.layout.ViewPortLayout = 2;
        m.f.layout.VideoWindowScaling = QStringLiteral("4:3");
        m.f.store->TimeBarWindowOff = false;
        m.f.window->Commands().action(Cmd::SetupUpperWindow).setChecked(upperDisabled);
        m.modes->EditModesFullScreenClick();
        EXPECT_TRUE(m.f.window->Modes().FullScreen);
        EXPECT_EQ(m.chrome.state, Qt::WindowFullScreen);
        EXPECT_EQ(m.chrome.colour, QColor(Qt::black));
        EXPECT_FALSE(m.chrome.docks || m.chrome.upper || m.chrome.lower || m.chrome.timeBar);
        EXPECT_TRUE(m.f.store->TimeBarWindowOff);
        EXPECT_EQ(m.modes->MaximumSize(), QSize(1920, 1080));
        m.f.layout.ViewPortLayout = 0;
        m.f.layout.VideoWindowScaling = QStringLiteral("16:9");
        m.modes->EditModesFullScreenClick();
        EXPECT_FALSE(m.f.window->Modes().FullScreen);
        EXPECT_EQ(m.chrome.state, Qt::WindowMaximized);
        EXPECT_EQ(m.chrome.placement, QByteArray("normal placement"));
        EXPECT_EQ(m.chrome.colour, QColor(Qt::gray));
        EXPECT_EQ(m.f.layout.ViewPortLayout, 2);
        EXPECT_EQ(m.f.layout.VideoWindowScaling, QStringLiteral("4:3"));
        EXPECT_TRUE(m.chrome.docks && m.chrome.timeBar && m.chrome.lower);
        EXPECT_EQ(m.chrome.upper, !upperDisabled);
        EXPECT_FALSE(m.f.store->TimeBarWindowOff);
        EXPECT_EQ(m.modes->MaximumSize(), QSize());
    }
}

namespace {

// The sizes the window is given, as it is given them.
struct SizeLog final : QObject
{
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            sizes << static_cast<QResizeEvent *>(event)->size();
        return false;
    }
    QList<QSize> sizes;
};

} // namespace

// Leaving full screen through the real window: a normal window goes back exactly where it was; a
// maximised one is placed by its state alone and is never given its normal geometry on the way (a
// window manager takes that for the subtitler un-maximising it).
TEST(ModeCommands, LeavingFullScreenPlacesAMaximisedWindowByItsStateAlone)
{
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        WindowFixture f;
        f.loadDocument(3);
        QMainWindow &window = *f.window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QRect screen = window.screen()->availableGeometry();
        const QRect asked(screen.topLeft() + QPoint(40, 30), screen.size() * 3 / 4);
        window.setGeometry(asked);
        // A window manager may place it a moment later, and a little otherwise.
        (void)QTest::qWaitFor([&] { return window.geometry() == asked; }, 1000);
        const QRect normal = window.geometry();
        if (maximised) {
            window.showMaximized();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return bool(window.windowState() & Qt::WindowMaximized); }, 2000));
            QTest::qWait(100);
        }
        QAction &fullScreen = f.window->Commands().action(Cmd::EditModesFullScreen);
        fullScreen.trigger();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return (window.windowState() & Qt::WindowFullScreen) &&
                       window.size() != normal.size();
            },
            2000));
        QTest::qWait(100);
        SizeLog log;
        window.installEventFilter(&log);
        fullScreen.trigger();
        QTest::qWait(300);
        window.removeEventFilter(&log);
        EXPECT_EQ(bool(window.windowState() & Qt::WindowMaximized), maximised);
        if (maximised)
            EXPECT_FALSE(log.sizes.contains(normal.size())) << "given its normal size";
        else
            EXPECT_EQ(window.geometry(), normal);
    }
}

// The clip comes back as it was: playing at the remembered frame, stopped on it, or the live
// preview; a recording refuses full screen.
TEST(ModeCommands, FullScreenResumesTheVideoAsItWas)
{
    const struct
    {
        int state;
        QStringList after;
    } cases[] = {
        {0, {"stop", "teardown", "playclick", "stopgraph", "seek 42", "play"}},
        {5, {"stop", "teardown", "playclick", "stopgraph", "seek 42", "stopgraph", "stop"}},
        {4, {"stop", "teardown", "live"}},
        {1, {}},
    };
    for (const auto &c : cases) {
        ModeFixture m;
        m.nextState = c.state;
        m.f.video.create();
        m.modes->EditModesFullScreenClick();
        EXPECT_EQ(m.calls, c.after) << c.state;
        EXPECT_EQ(m.f.window->Modes().FullScreen, c.state != 1) << c.state;
    }
}

// Without a graph, full screen opens the clip through video cache mode, but never switches that
// mode off and frees the handler it is about to read.
TEST(ModeCommands, FullScreenWithoutAGraphKeepsVideoCacheModeAndItsHandler)
{
    ModeFixture m;
    m.nextState = -1;
    m.modes->ModesRecordmodeClick();
    ASSERT_TRUE(m.f.window->Modes().VideoCacheMode);
    IVideoHandler *handler = m.f.video.get();
    ASSERT_NE(handler, nullptr);
    m.modes->EditModesFullScreenClick();
    EXPECT_TRUE(m.f.window->Modes().VideoCacheMode);
    EXPECT_EQ(m.f.video.get(), handler);
    EXPECT_TRUE(m.f.window->Modes().FullScreen);

    ModeFixture off;
    off.nextState = -1;
    off.f.video.create();
    off.modes->EditModesFullScreenClick();
    EXPECT_TRUE(off.f.window->Modes().VideoCacheMode);
    EXPECT_NE(off.f.video.get(), nullptr);
}

// Video cache mode makes the handler and the 12 thumbnails once; a capture device gets the
// preview, a clip plays; off waits for a busy handler on a timer, with the command disabled, then
// frees it.
TEST(ModeCommands, VideoCacheModeOnAndOff)
{
    for (const bool capture : {false, true}) {
        ModeFixture m;
        m.capture = capture;
        m.modes->ModesRecordmodeClick();
        ASSERT_NE(m.made, nullptr);
        EXPECT_EQ(m.modes->Thumbnails().size(), 12);
        EXPECT_FALSE(m.modes->Thumbnails().first()->isVisible());
        EXPECT_EQ(m.f.window->Modes().ClipPlayback, !capture);
        EXPECT_EQ(m.made->previews, capture ? 1 : 0);
        EXPECT_EQ(m.calls.contains(QStringLiteral("play")), !capture);

        m.busyTicks = 2;
        m.modes->ModesRecordmodeClick();
        EXPECT_TRUE(m.modes->StoppingVideo());
        EXPECT_FALSE(m.f.window->Commands().action(Cmd::ModesRecordmode).isEnabled());
        EXPECT_NE(m.f.video.get(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&m] { return m.f.video.get() == nullptr; }, 2000));
        EXPECT_TRUE(m.f.window->Commands().action(Cmd::ModesRecordmode).isEnabled());
        EXPECT_FALSE(m.f.window->Modes().VideoCacheMode);
        EXPECT_FALSE(m.f.window->Modes().ClipPlayback);

        m.modes->ModesRecordmodeClick();
        EXPECT_EQ(m.modes->Thumbnails().size(), 12);
    }
}

// Setup > Video > On/Off makes a handler without switching video cache mode on and starts its
// preview; on a started handler it takes the graph down.
TEST(ModeCommands, SetupOnOffStartsThePreviewOrTakesTheGraphDown)
{
    ModeFixture m;
    m.modes->SetupOnOffClick();
    ASSERT_NE(m.made, nullptr);
    EXPECT_EQ(m.f.video.get(), m.made);
    EXPECT_EQ(m.made->previews, 1);
    EXPECT_FALSE(m.f.window->Modes().VideoCacheMode);
    EXPECT_TRUE(m.calls.isEmpty());
    m.made->started = true;
    m.modes->SetupOnOffClick();
    EXPECT_EQ(m.f.video.get(), m.made);
    EXPECT_EQ(m.calls, QStringList{QStringLiteral("teardown")});
    EXPECT_EQ(m.made->previews, 1);
}

// Word edit mode disables the tool bar's buttons while it runs; leaving it gives each button back
// the state it had (Redo with nothing to redo stays off), and Undo follows what the read-back
// text changed. Also when the word processor fails to start.
TEST(ModeCommands, LeavingWordModeGivesTheToolBarButtonsTheirOwnStates)
{
    const auto buttons = [](WindowFixture &f) {
        std::map<std::string, bool> enabled;
        for (QToolBar *bar : f.window->findChildren<QToolBar *>())
            for (QAction *a : bar->actions())
                if (!a->isSeparator() && !a->menu() && !a->objectName().isEmpty())
                    enabled[a->objectName().toStdString()] = a->isEnabled();
        return enabled;
    };
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "text changed in the word processor" : "no change");
        WindowFixture f;
        f.loadDocument(3);
        auto expected = buttons(f);
        ASSERT_FALSE(expected.at("EditRedoButton"));
        f.window->Commands().action(Cmd::EditModesWordEdit).trigger();
        QPlainTextEdit *editor = wordEditor(f);
        ASSERT_NE(editor, nullptr);
        EXPECT_FALSE(f.window->Commands().action(Cmd::EditRedoButton).isEnabled());
        if (edit) {
            editor->setPlainText(
                editor->toPlainText().replace(QStringLiteral("Text 2"), QStringLiteral("Changed")));
            expected["EditUndoButton"] = true;
        }
        f.window->Commands().action(Cmd::EditModesEditmode).trigger();
        ASSERT_FALSE(f.window->EditModes().WordMode());
        EXPECT_EQ(buttons(f), expected);
    }
    ModeFixture m;
    const auto before = m.f.window->Commands().action(Cmd::EditRedoButton).isEnabled();
    m.session.failWith = QStringLiteral("not installed");
    m.modes->EditModesWordEditClick();
    EXPECT_EQ(m.f.window->Commands().action(Cmd::EditRedoButton).isEnabled(), before);
}
