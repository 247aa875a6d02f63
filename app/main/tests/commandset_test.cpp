// SPDX-License-Identifier: GPL-3.0-or-later
// The window's command set as the application builds it: every menu item and tool-bar button the
// subtitler can reach runs exactly one handler, and an id that is not defined, or a command
// defined twice, is refused.
#include "editorrun.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/filecommands.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Mq::App {
namespace {

void visibleItems(QMenu *menu, QStringList &items)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (a->menu())
            visibleItems(a->menu(), items);
        else
            items.append(a->objectName());
    }
}

TEST(CommandSet, EveryVisibleMenuItemAndButtonHasOneHandler)
{
    Testing::EditorRun run;
    const CommandRegistry &commands = run.window().Commands();
    EXPECT_EQ(commands.Problems().join(QLatin1Char('\n')).toStdString(), "");

    QStringList items;
    for (QAction *group : commands.menuBar()->actions()) {
        if (group->menu() && group->isVisible())
            visibleItems(group->menu(), items);
    }
    const qsizetype menuItems = items.size();
    for (QAction *a : commands.toolBar()->actions()) {
        if (!a->isSeparator() && a->isVisible())
            items.append(a->objectName());
    }
    ASSERT_GT(menuItems, 100);
    ASSERT_GT(items.size(), menuItems);

    QStringList wrong;
    for (const QString &name : std::as_const(items)) {
        // Generated entries (recent files, recipients, plug-in tools) carry their own handler.
        if (!commands.find(name))
            continue;
        if (const int n = commands.handlers(name); n != 1)
            wrong.append(QStringLiteral("%1 has %2 handlers").arg(name).arg(n));
    }
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}

TEST(CommandSet, ChecksEachIdIsDefinedExactlyOnce)
{
    const CommandId ids[] = {{"FileNew"}, {"FileOpen"}};
    const struct
    {
        const char *what;
        QStringList defined;
        QStringList problems;
    } rows[] = {
        {"sound", {QStringLiteral("FileNew"), QStringLiteral("FileOpen")}, {}},
        {"placed, not defined",
         {QStringLiteral("FileNew")},
         {QStringLiteral("id FileOpen is not defined")}},
        {"defined twice",
         {QStringLiteral("FileNew"), QStringLiteral("FileOpen"), QStringLiteral("FileNew")},
         {QStringLiteral("FileNew is defined 2 times")}},
        {"defined without an id",
         {QStringLiteral("FileNew"), QStringLiteral("FileOpen"), QStringLiteral("FileNwe")},
         {QStringLiteral("FileNwe is defined without an id")}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(CommandRegistry::Check(r.defined, ids), r.problems);
    }
    const CommandId twice[] = {{"FileNew"}, {"FileNew"}};
    EXPECT_EQ(CommandRegistry::Check({QStringLiteral("FileNew")}, twice),
              QStringList{QStringLiteral("id FileNew is listed twice")});
}

// The registry itself, from a menu list and the areas' definitions: whatever kind of entry
// places an id, a definition missing, doubled or left unplaced is refused, and a sound set
// builds its items where the list puts them.
TEST(CommandSet, MenuListAndDefinitionsMustAgree)
{
    using namespace Layout;
    constexpr CommandId group{"MenuGroupFile"}, sub{"FileSendTo"}, item{"FileNew"},
        inSub{"TBItem2"}, button{"ToolbarOpenButton"}, detached{"VideoPlayButton"},
        anchor{"TBMRUListItem1"};
    const std::vector<MenuEntry> layout = {
        Group(group, "&File"), Item(item),   SubMenu(sub, "Send to"), Item(inSub),
        Anchor(anchor),        EndSubMenu(), Button(button),          Detached(detached),
    };
    const CommandDef all[] = {{item, "&New", "Ctrl+N"},
                              {inSub, "No predefined recipient"},
                              {button, "Open", nullptr, "Open a file", Checkable},
                              {detached, "Play"}};
    const struct
    {
        const char *what;
        std::vector<CommandDef> defs;
        std::vector<MenuEntry> extra;
        QStringList problems;
    } rows[] = {
        {"sound", {std::begin(all), std::end(all)}, {}, {}},
        {"an item nobody defines", {all[1], all[2], all[3]}, {}, {"id FileNew is not defined"}},
        {"a button nobody defines",
         {all[0], all[1], all[3]},
         {},
         {"id ToolbarOpenButton is not defined"}},
        {"a detached command nobody defines",
         {all[0], all[1], all[2]},
         {},
         {"id VideoPlayButton is not defined"}},
        {"two areas define one id",
         {all[0], all[1], all[2], all[3], {inSub, "Again"}},
         {},
         {"TBItem2 is defined 2 times"}},
        {"defined, never placed",
         {all[0], all[1], all[2], all[3], {CommandId{"FileExprt"}, "Export"}},
         {},
         {"FileExprt is defined without an id"}},
        {"placed twice",
         {std::begin(all), std::end(all)},
         {Item(item)},
         {"id FileNew is listed twice"}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<MenuEntry> entries = layout;
        entries.insert(entries.begin() + 2, r.extra.begin(), r.extra.end());
        QMainWindow window;
        const CommandRegistry commands(&window, entries, r.defs);
        EXPECT_EQ(commands.Problems(), r.problems);
    }

    QMainWindow window;
    const CommandRegistry commands(&window, layout, all);
    ASSERT_TRUE(commands.Problems().isEmpty());
    QAction *newItem = &commands.action(item);
    EXPECT_EQ(newItem->text(), QStringLiteral("&New"));
    EXPECT_EQ(newItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_TRUE(commands.menu(group)->actions().contains(newItem));
    EXPECT_TRUE(commands.menu(sub)->actions().contains(&commands.action(inSub)));
    EXPECT_TRUE(commands.menu(sub)->actions().contains(&commands.action(anchor)));
    QAction *open = &commands.action(button);
    EXPECT_TRUE(commands.toolBar()->actions().contains(open));
    EXPECT_EQ(open->toolTip(), QStringLiteral("Open a file"));
    EXPECT_TRUE(open->isCheckable());
    // Another bar takes it; it is on neither the menus nor the main tool bar.
    QAction *play = &commands.action(detached);
    EXPECT_EQ(play->text(), QStringLiteral("Play"));
    EXPECT_TRUE(play->associatedObjects().isEmpty());
}

// The real menu list and the areas' real definitions with the slips a new command invites: an id
// placed but defined by no area, a definition copied into a second area, and a copied line whose
// id was not changed (File > Export defined with Import's id). Each is refused, and a caller that
// still asks for the missing command gets a detached placeholder, not a crash.
TEST(CommandSet, MistypedIdIsRefusedWithoutACrash)
{
    constexpr CommandId undefined{"FileExprt"};
    const std::vector<MenuEntry> menu(MenuLayout().begin(), MenuLayout().end());
    const std::vector<CommandDef> real(CommandDefinitions().begin(), CommandDefinitions().end());
    const auto find = [&real](CommandId id) {
        return std::find_if(real.begin(), real.end(),
                            [id](const CommandDef &def) { return def.id.Name() == id.Name(); });
    };
    ASSERT_TRUE(find(Cmd::FileImport) != real.end() && find(Cmd::FileExport) != real.end())
        << "File > Import and File > Export are defined";

    std::vector<MenuEntry> placedNotDefined = menu;
    placedNotDefined.insert(placedNotDefined.begin() + 1, Layout::Item(undefined));
    std::vector<CommandDef> copied = real;
    copied.push_back(*find(Cmd::FileImport));
    std::vector<CommandDef> sameIdTwice = real;
    sameIdTwice[find(Cmd::FileExport) - real.begin()] = {Cmd::FileImport, "&Export..."};
    const struct
    {
        const char *what;
        const std::vector<MenuEntry> &menu;
        const std::vector<CommandDef> &definitions;
        std::string problems;
    } rows[] = {
        {"as the application builds it", menu, real, ""},
        {"placed, not defined", placedNotDefined, real, "id FileExprt is not defined"},
        {"defined twice", menu, copied, "FileImport is defined 2 times"},
        {"the neighbour's id", menu, sameIdTwice,
         "id FileExport is not defined\nFileImport is defined 2 times"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        QMainWindow window;
        const CommandRegistry commands(&window, r.menu, r.definitions);
        EXPECT_EQ(commands.Problems().join(QLatin1Char('\n')).toStdString(), r.problems);
    }

    QMainWindow window;
    const CommandRegistry commands(&window, placedNotDefined);
    const QAction &placeholder = commands.action(undefined);
    EXPECT_FALSE(placeholder.associatedObjects().contains(commands.menuBar()));
    EXPECT_TRUE(CommandRegistry(&window).Problems().isEmpty());
}

} // namespace
} // namespace Mq::App
