// SPDX-License-Identifier: GPL-3.0-or-later
// Enabling and disabling whole menu groups and tool-bar buttons when a mode starts or ends. Items
// are found by object name (the commands' component names); lists of names are one text with "|"
// between them. A group is the menu action of a top-level menu ("MenuGroupFile", ...).
//
// The menu bar and tool bar are not owned and must outlive this object. GUI thread only.
#pragma once

#include <QString>

class QAction;
class QMenuBar;
class QToolBar;

namespace Mq::App {

// The groups the routines switch, in this order.
inline const QString FixedGroupList =
    QStringLiteral("MenuGroupFile|MenuGroupEdit|MenuGroupSearch|MenuGroupFormat|MenuGroupEditModes|"
                   "MenuGroupSetup");

class MenuState final
{
public:
    MenuState(QMenuBar *mainMenu, QToolBar *toolBar) : m_menu(mainMenu), m_toolBar(toolBar) {}

    // The first direct item of parent named name; else the first direct item that has a direct
    // item of that name; null when none. Null parent: the main menu's top level.
    QAction *FindMenuGroupItem(QAction *parent, const QString &name) const;
    void ToggleMenuItems(const QString &names, bool value, bool recurse);
    // The item and every item below it, at any depth, are enabled.
    static void ToggleSubMenuItems(QAction *item);
    void EnableAllMenuItems();
    // The groups of the fixed list that are not named are disabled; a name outside the list
    // changes nothing, so "MenuGroupHelp" disables all six.
    void DisableAllMenuItemsExcept(const QString &names);
    void ToggleAllSubMenuItems(const QString &group, const QString &name, bool value);
    void ToggleAllSubMenuItemsExcept(const QString &group, const QString &name, bool value);
    // Plain buttons of the main tool bar; separators and submenu buttons are left alone.
    void DisableAllButtonsExcept(const QString &names);
    void EnableAllButtons();

private:
    QAction *group(const QString &name) const;

    QMenuBar *m_menu;
    QToolBar *m_toolBar;
};

} // namespace Mq::App
