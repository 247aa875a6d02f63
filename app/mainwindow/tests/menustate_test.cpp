// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/commands/modecommands.h>
#include <app/mainwindow/commands/timingcommands.h>
#include <app/mainwindow/commands/undocommands.h>
#include <app/mainwindow/commands/windowdefinitions.h>
#include <app/mainwindow/menulayout.h>
#include <app/mainwindow/menustate.h>

#include <QAction>
#include <QEventLoop>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace Mq::App;
using Mq::App::Testing::FakeVideo;
using Mq::App::Testing::WindowFixture;

namespace {

QStringList enabledGroups(const CommandRegistry &c)
{
    QStringList on;
    for (CommandId g :
         {Cmd::MenuGroupFile, Cmd::MenuGroupEdit, Cmd::MenuGroupSearch, Cmd::MenuGroupFormat,
          Cmd::MenuGroupEditModes, Cmd::MenuGroupSetup, Cmd::MenuGroupTools, Cmd::MenuGroupHelp}) {
        if (c.action(g).isEnabled())
            on << g.Name();
    }
    return on;
}

} // namespace

TEST(MenuState, DisableAllExceptKeepsTheNamedGroupsAndNeverTouchesHelp)
{
    WindowFixture f;
    CommandRegistry &c = f.window->Commands();
    MenuState &m = f.window->Menus();
    m.DisableAllMenuItemsExcept({Cmd::MenuGroupEditModes});
    EXPECT_EQ(enabledGroups(c),
              (QStringList{"MenuGroupEditModes", "MenuGroupTools", "MenuGroupHelp"}));
    m.EnableAllMenuItems();
    m.DisableAllMenuItemsExcept({Cmd::MenuGroupHelp});
    EXPECT_EQ(enabledGroups(c), (QStringList{"MenuGroupTools", "MenuGroupHelp"}));
    m.DisableAllMenuItemsExcept({Cmd::MenuGroupFile, Cmd::MenuGroupSetup});
    EXPECT_EQ(enabledGroups(c), (QStringList{"MenuGroupTools", "MenuGroupHelp"}));
    m.ToggleMenuItems({Cmd::MenuGroupFile, Cmd::MenuGroupSetup}, true, false);
    EXPECT_EQ(enabledGroups(c),
              (QStringList{"MenuGroupFile", "MenuGroupSetup", "MenuGroupTools", "MenuGroupHelp"}));
}

TEST(MenuState, FindAndToggleItemsInsideAGroup)
{
    WindowFixture f;
    CommandRegistry &c = f.window->Commands();
    MenuState &m = f.window->Menus();
    EXPECT_EQ(m.FindMenuGroupItem(nullptr, Cmd::MenuGroupEdit), &c.action(Cmd::MenuGroupEdit));
    // No top-level item of that name: the group holding it.
    EXPECT_EQ(m.FindMenuGroupItem(nullptr, Cmd::EditUndo), &c.action(Cmd::MenuGroupEdit));
    EXPECT_EQ(m.FindMenuGroupItem(nullptr, CommandId{"NoSuchItem"}), nullptr);

    c.action(Cmd::MenuGroupEdit).setEnabled(false);
    m.ToggleAllSubMenuItemsExcept(Cmd::MenuGroupEdit, Cmd::EditUndo, true);
    EXPECT_TRUE(c.action(Cmd::MenuGroupEdit).isEnabled());
    EXPECT_TRUE(c.action(Cmd::EditUndo).isEnabled());
    EXPECT_FALSE(c.action(Cmd::EditRedo).isEnabled());
    EXPECT_FALSE(c.action(Cmd::EditSelectall).isEnabled());
    m.ToggleAllSubMenuItems(Cmd::MenuGroupEdit, Cmd::EditSelectall, true);
    EXPECT_TRUE(c.action(Cmd::EditSelectall).isEnabled());
    m.ToggleMenuItems({Cmd::MenuGroupEdit}, true, true);
    EXPECT_TRUE(c.action(Cmd::EditRedo).isEnabled());
}

TEST(MenuState, ButtonsExceptTheListedOnes)
{
    WindowFixture f;
    CommandRegistry &c = f.window->Commands();
    MenuState &m = f.window->Menus();
    QHash<QAction *, bool> before;
    for (QAction *a : c.toolBar()->actions())
        before[a] = a->isEnabled();
    ASSERT_TRUE(c.action(Cmd::EditCopyButton).isEnabled());
    ASSERT_FALSE(c.action(Cmd::EditRedoButton).isEnabled()) << "nothing to redo";
    m.DisableAllButtonsExcept({Cmd::ToolbarSaveButton, Cmd::DisplayModeButton});
    for (QAction *a : c.toolBar()->actions()) {
        if (a->isSeparator())
            continue;
        const bool kept =
            a->objectName() == "ToolbarSaveButton" || a->objectName() == "DisplayModeButton";
        EXPECT_EQ(a->isEnabled(), kept) << a->objectName().toStdString();
    }
    // Each button gets back what it had: Copy is on again, Redo with nothing to redo stays off.
    m.EnableAllButtons();
    for (QAction *a : c.toolBar()->actions())
        EXPECT_EQ(a->isEnabled(), before.value(a)) << a->objectName().toStdString();
}

TEST(CommandRegistry, EveryCommandIsNamedAndHiddenItemsKeepTheirShortcut)
{
    WindowFixture f;
    CommandRegistry &c = f.window->Commands();
    for (auto it = c.all().begin(); it != c.all().end(); ++it)
        EXPECT_EQ(it.value()->objectName(), it.key());
    EXPECT_TRUE(c.action(Cmd::MenuGroupFile).menu() != nullptr);

    // Hidden at start-up: out of its menu, still active on the window.
    QAction *inspect = &c.action(Cmd::HelpInspectItem);
    EXPECT_TRUE(c.isHidden("HelpInspectItem"));
    EXPECT_FALSE(c.action(Cmd::MenuGroupHelp).menu()->actions().contains(inspect));
    EXPECT_TRUE(f.window->actions().contains(inspect));
    EXPECT_TRUE(inspect->isVisible());
    inspect->setShortcut(QKeySequence("Ctrl+Shift+I"));
    EXPECT_TRUE(inspect->isEnabled());
    c.show("HelpInspectItem");
    EXPECT_TRUE(c.action(Cmd::MenuGroupHelp).menu()->actions().contains(inspect));

    // Whole menus too: the Video menu is out of the menu bar until video cache mode.
    EXPECT_TRUE(c.isHidden("MenuGroupVideo"));
    EXPECT_FALSE(c.menuBar()->actions().contains(&c.action(Cmd::MenuGroupVideo)));
}

// Setup > Video: On/Off makes a handler and starts its preview without video cache mode; the
// capture driver's dialogs, which do not exist here, say so.
TEST(CommandRegistry, SetupVideoItemsActOnTheHandlerOrSayWhy)
{
    WindowFixture f;
    FakeVideo *made = nullptr;
    f.video.setFactory([&made] {
        auto v = std::make_unique<FakeVideo>();
        made = v.get();
        return v;
    });
    CommandRegistry &c = f.window->Commands();
    ASSERT_TRUE(c.action(Cmd::SetupVideo).menu());
    EXPECT_TRUE(c.action(Cmd::SetupVideo).menu()->actions().contains(&c.action(Cmd::SetupOnOff)));
    c.action(Cmd::SetupOnOff).trigger();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(f.video.get(), made);
    EXPECT_TRUE(made->calls.contains(QStringLiteral("SetPreviewMode")));
    EXPECT_FALSE(f.window->Modes().VideoCacheMode);

    // The driver items open the capture device's settings under their own titles.
    for (CommandId id : {Cmd::SetupVideoSource, Cmd::SetupVideoFormat, Cmd::SetupVideoDisplay})
        c.action(id).trigger();
    EXPECT_EQ(f.dialogs.opened, (QStringList{QStringLiteral("ShowDriverDialog Video Source"),
                                             QStringLiteral("ShowDriverDialog Video Format"),
                                             QStringLiteral("ShowDriverDialog Video display")}));
}

namespace {
// A handler whose Play waits in a nested event loop, as a message box does.
struct ModalPlayVideo final : IVideoHandler
{
    Mq::Media::EngineState PlayState() const override { return Mq::Media::StateNoGraph; }
    void Stop() override {}
    void StartPreview() override {}
    void GenerateTimeCodes() override {}
    bool HasFrameOfTimeCode(int32_t) const override { return false; }
    void SeekToTimeCode(int32_t) override {}
    void SeekToFirstFrame() override {}
    void ResizeVideoWindow() override {}
    bool Play() override
    {
        QEventLoop loop;
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
        return false;
    }
};
} // namespace

// Switching video cache mode on clears the editor until the subtitle is loaded again; a resize
// meanwhile (the video bar appearing, a message box of the handler) must not store that empty
// editor over the current subtitle.
TEST(ModeSwitch, VideoCacheModeKeepsTheCurrentSubtitlesText)
{
    WindowFixture f;
    f.loadDocument(3);
    f.window->show();
    f.video.setFactory([] { return std::make_unique<ModalPlayVideo>(); });
    Mq::Core::TMemManager &doc = f.document.current();
    const QString before = doc.GetAllIntoLargeString(0, true);
    f.window->Commands().action(Cmd::ModesRecordmode).trigger();
    EXPECT_EQ(doc.GetAllIntoLargeString(0, true), before);
}
