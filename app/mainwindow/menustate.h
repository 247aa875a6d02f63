// SPDX-License-Identifier: GPL-3.0-or-later
// Enabling and disabling whole menu groups and tool-bar buttons when a mode starts or ends. Items
// are named by their command ids (the QActions' object names). A group is the menu action of a
// top-level menu (Cmd::MenuGroupFile, ...).
//
// The menu bar and tool bar are not owned and must outlive this object. GUI thread only.
#pragma once

#include "commandids.h"
#include "menulayout.h"

#include <QList>
#include <QPointer>

class QAction;
class QMenuBar;
class QToolBar;

namespace Mq::App {

// The groups the routines switch, in this order.
inline const QList<CommandId> FixedGroupList = {Cmd::MenuGroupFile,      Cmd::MenuGroupEdit,
                                                Cmd::MenuGroupSearch,    Cmd::MenuGroupFormat,
                                                Cmd::MenuGroupEditModes, Cmd::MenuGroupSetup};

class MenuState final
{
public:
    MenuState(QMenuBar *mainMenu, QToolBar *toolBar) : m_menu(mainMenu), m_toolBar(toolBar) {}

    // The first direct item of parent named id; else the first direct item that has a direct
    // item of that name; null when none. Null parent: the main menu's top level.
    QAction *FindMenuGroupItem(QAction *parent, CommandId id) const;
    void ToggleMenuItems(const QList<CommandId> &groups, bool value, bool recurse);
    // The item and every item below it, at any depth, are enabled.
    static void ToggleSubMenuItems(QAction *item);
    void EnableAllMenuItems();
    // The groups of the fixed list that are not named are disabled; a group outside the list
    // changes nothing, so Cmd::MenuGroupHelp disables all six.
    void DisableAllMenuItemsExcept(const QList<CommandId> &groups);
    void ToggleAllSubMenuItems(CommandId group, CommandId item, bool value);
    void ToggleAllSubMenuItemsExcept(CommandId group, CommandId item, bool value);
    // Plain buttons of the main tool bar; separators and submenu buttons are left alone. The
    // buttons switched off here are remembered: EnableAllButtons switches those on again, and
    // leaves those that were off (Redo with nothing to redo) as their own commands keep them.
    void DisableAllButtonsExcept(const QList<CommandId> &buttons);
    void EnableAllButtons();

private:
    QAction *group(CommandId id) const;

    QMenuBar *m_menu;
    QToolBar *m_toolBar;
    QList<QPointer<QAction>> m_switchedOff;
};

} // namespace Mq::App
