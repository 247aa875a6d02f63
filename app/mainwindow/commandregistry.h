// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands: one QAction per menu item and tool-bar button, its object name the
// item's component name ("FileOpen", "EditUndo", "MenuGroupFile" on a group's menu action). The
// hot-key file and the menu-state routines find commands by these names; tests trigger them.
//
// Built once, before hot keys and menu-state routines run. The actions belong to the window's
// widget tree; the registry only finds them. A hidden item leaves its menu but stays on the
// window, so its shortcut keeps working. GUI thread only.
#pragma once

#include <app/hotkeys/hotkeys.h>

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QObject;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;

namespace Mq::App {

class CommandRegistry final
{
public:
    // Builds the menu bar and the main tool bar ("ToolBar1") of window.
    explicit CommandRegistry(QMainWindow *window);

    // Null when there is no such command.
    QAction *action(const QString &name) const { return m_actions.value(name); }
    QMenu *menu(const QString &name) const;
    QMenuBar *menuBar() const { return m_menuBar; }
    QToolBar *toolBar() const { return m_toolBar; }
    const QHash<QString, QAction *> &all() const { return m_actions; }

    // Runs handler when the command is triggered, for as long as context lives. An unknown name
    // is a programming error: it is logged and nothing is connected.
    void bind(const char *name, QObject *context, std::function<void()> handler);

    // Takes the item out of its menu and keeps it on the window (shortcut alive).
    void hide(const QString &name);
    // Puts a hidden item back where it was.
    void show(const QString &name);
    bool isHidden(const QString &name) const { return m_hiddenFrom.contains(name); }
    // Makes every item of the menu tree visible (hidden items return to their menus).
    void showAll();
    // The menu as the hot keys see it: groups, items and sub-items by name, hidden ones too.
    Hotkeys::MenuTree Tree() const;

private:
    QAction *add(QMenu *menu, const char *name, const QString &caption,
                 const char *shortcut = nullptr, bool checkable = false);
    QMenu *addGroup(const char *name, const QString &caption);
    // Registers a (sub)menu's action under name.
    QMenu *named(QMenu *menu, const char *name);
    QAction *addButton(const char *name, const QString &caption, const QString &hint);
    void build();

    QMainWindow *m_window;
    QMenuBar *m_menuBar;
    QToolBar *m_toolBar;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_hiddenFrom;
    QHash<QString, QAction *> m_hiddenBefore;
    // Every menu item and (sub)menu with its parent's name ("" for a group), in menu order.
    QList<std::pair<QString, QString>> m_parents;
};

// A group of commands (file, undo, mail, ...) that wires its own menu items and buttons. The main
// window makes each area once and calls RegisterCommands once; the handlers live as long as
// context (the main window).
class CommandArea
{
public:
    virtual ~CommandArea() = default;
    virtual void RegisterCommands(CommandRegistry &commands, QObject *context) = 0;
};

} // namespace Mq::App
