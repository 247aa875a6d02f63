// SPDX-License-Identifier: GPL-3.0-or-later
// The window's command set as the application builds it: every menu item and tool-bar button the
// subtitler can reach runs exactly one handler, and an id that is not defined, or a command
// defined twice, is refused.
#include "editorrun.h"

#include <app/mainwindow/commandregistry.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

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

TEST(CommandSet, MistypedIdIsRefusedWithoutACrash)
{
    // The menu list places an id that no area defines.
    std::vector<MenuEntry> layout(MenuLayout().begin(), MenuLayout().end());
    layout.insert(layout.begin() + 1, Layout::Item(CommandId{"FileExprt"}));
    QMainWindow window;
    const CommandRegistry commands(&window, layout);
    EXPECT_EQ(commands.Problems().join(QLatin1Char('\n')).toStdString(),
              "id FileExprt is not defined");
    // A caller that still asks for it gets a detached placeholder, not a null pointer.
    QAction *placeholder = commands.action(CommandId{"FileExprt"});
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(placeholder->associatedObjects().contains(commands.menuBar()));
    EXPECT_TRUE(CommandRegistry(&window).Problems().isEmpty());
}

} // namespace
} // namespace Mq::App
