// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands: one QAction per menu item and tool-bar button, its object name the
// item's component name ("FileOpen", "EditUndo", "MenuGroupFile" on a group's menu action). The
// hot-key file and the menu-state routines find commands by these names; tests trigger them.
//
// Each command area describes its commands (CommandDef: caption, default keys, tip, check, icon)
// in its own file and binds their handlers in RegisterCommands; the menu list (menulayout.cpp)
// places them. The registry builds the menus from both and checks that they agree.
//
// Built once, before hot keys and menu-state routines run. The actions belong to the window's
// widget tree; the registry only finds them. A hidden item leaves its menu but stays on the
// window, so its shortcut keeps working. GUI thread only.
#pragma once

#include "commandarea.h"
#include "commandicons.h"
#include "commandids.h"
#include "menulayout.h"

#include <app/hotkeys/hotkeys.h>

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>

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
    // Builds the menu bar and the main tool bar ("ToolBar1") of window as layout places the
    // definitions, and checks that every placed id is defined exactly once and every definition
    // placed (see Problems).
    explicit CommandRegistry(QMainWindow *window, std::span<const MenuEntry> layout = MenuLayout(),
                             std::span<const CommandDef> definitions = CommandDefinitions());

    // The command of id. The ids are checked at start (Problems), so there always is one: an id
    // the window does not define (the application refuses to start) gets a detached placeholder.
    QAction &action(CommandId id) const;
    // Look-up by name, for names that come from data (the hot-key file, name lists): null when
    // there is no such command.
    QAction *find(const QString &name) const { return m_actions.value(name); }
    QMenu *menu(CommandId id) const;
    QMenuBar *menuBar() const { return m_menuBar; }
    QToolBar *toolBar() const { return m_toolBar; }
    const QHash<QString, QAction *> &all() const { return m_actions; }

    // Runs handler when the command is triggered, for as long as context lives.
    void bind(CommandId id, QObject *context, std::function<void()> handler);
    // Asked before a bound handler runs: a command it refuses does not run, and a checkable one
    // keeps its check mark. Without a gate every command runs.
    void setGate(std::function<bool(const QString &name)> gate) { m_gate = std::move(gate); }
    // Whether the gate refuses the command of name now; items that are no commands (a menu's
    // generated entries) ask by their object name.
    bool refused(const QString &name) const { return m_gate && m_gate(name); }
    // How many handlers bind gave the command of name.
    int handlers(const QString &name) const { return m_handlers.value(name); }

    // What is wrong with the command set: ids defined twice or not at all, commands without an
    // id. Empty when the set is sound; the application refuses to start otherwise.
    const QStringList &Problems() const { return m_problems; }
    // The check behind Problems: defined holds every name the areas and the menu list define
    // (groups, sub-menus), in order; ids every id the menu list places.
    static QStringList Check(const QStringList &defined, std::span<const CommandId> ids);

    // Takes the items the menu list marks hidden out of their menus, in its order.
    void hideListed();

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
    QAction *add(QMenu *menu, const char *name, const CommandDef *def);
    // Registers a (sub)menu's action under name.
    QMenu *named(QMenu *menu, const char *name);
    void build(std::span<const MenuEntry> layout, const QHash<QString, const CommandDef *> &defs,
               QStringList &defined, QList<CommandId> &placed);

    QAction *enter(QAction *a);

    QMainWindow *m_window;
    QMenuBar *m_menuBar;
    QToolBar *m_toolBar;
    QHash<QString, QAction *> m_actions;
    QStringList m_problems;
    QHash<QString, int> m_handlers;
    QAction *m_placeholder;
    QHash<QString, QMenu *> m_hiddenFrom;
    QHash<QString, QAction *> m_hiddenBefore;
    // Every menu item and (sub)menu with its parent's name ("" for a group), in menu order.
    QList<std::pair<QString, QString>> m_parents;
    QHash<QString, QKeySequence> m_alternatives;
    QStringList m_listedHidden;
    std::function<bool(const QString &)> m_gate;
};

} // namespace Mq::App
