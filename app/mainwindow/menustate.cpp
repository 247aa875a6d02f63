// SPDX-License-Identifier: GPL-3.0-or-later
#include "menustate.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>

namespace Mq::App {

namespace {

// A null item means the menu bar's top level, and an empty list when there is no bar. A plain
// action without a menu has no children.
QList<QAction *> children(QAction *item, QMenuBar *bar)
{
    if (!item)
        return bar ? bar->actions() : QList<QAction *>();
    return item->menu() ? item->menu()->actions() : QList<QAction *>();
}

} // namespace

// Two passes: a direct match wins over a match one level down. In the second pass the parent is
// returned, so asking from the top for an id inside the File menu yields the File menu's action.
QAction *MenuState::FindMenuGroupItem(QAction *parent, CommandId id) const
{
    const QList<QAction *> items = children(parent, m_menu);
    for (QAction *a : items) {
        if (id.Names(a->objectName()))
            return a;
    }
    for (QAction *a : items) {
        for (QAction *child : children(a, nullptr)) {
            if (id.Names(child->objectName()))
                return a;
        }
    }
    return nullptr;
}

QAction *MenuState::group(CommandId id) const
{
    return FindMenuGroupItem(nullptr, id);
}

// Group ids not found on the bar are skipped. With recurse, ToggleSubMenuItems then runs on the
// group, which enables it and everything under it.
void MenuState::ToggleMenuItems(const QList<CommandId> &groups, bool value, bool recurse)
{
    for (CommandId id : groups) {
        if (QAction *g = group(id)) {
            g->setEnabled(value);
            if (recurse)
                ToggleSubMenuItems(g);
        }
    }
}

void MenuState::ToggleSubMenuItems(QAction *item)
{
    if (!item)
        return;
    item->setEnabled(true);
    for (QAction *child : children(item, nullptr))
        ToggleSubMenuItems(child);
}

// Only the group actions change; items inside keep their own enabled state.
void MenuState::EnableAllMenuItems()
{
    ToggleMenuItems(FixedGroupList, true, false);
}

void MenuState::DisableAllMenuItemsExcept(const QList<CommandId> &except)
{
    QList<CommandId> groups;
    for (CommandId id : FixedGroupList) {
        // A group is kept when any id in the list names it.
        const bool kept = std::any_of(except.begin(), except.end(),
                                      [id](CommandId e) { return e.Names(id.Name()); });
        if (!kept)
            groups.append(id);
    }
    ToggleMenuItems(groups, false, false);
}

void MenuState::ToggleAllSubMenuItems(CommandId groupId, CommandId item, bool value)
{
    if (QAction *g = group(groupId)) {
        for (QAction *child : children(g, nullptr)) {
            if (item.Names(child->objectName()))
                child->setEnabled(value);
        }
    }
}

// A disabled group is first enabled when value is true. Every non-separator child is then set to
// the opposite of value, and the children named item are set to value. With value true, all others
// go off and item goes on.
void MenuState::ToggleAllSubMenuItemsExcept(CommandId groupId, CommandId item, bool value)
{
    QAction *g = group(groupId);
    if (!g)
        return;
    if (!g->isEnabled() && value)
        g->setEnabled(true);
    for (QAction *child : children(g, nullptr)) {
        if (!child->isSeparator())
            child->setEnabled(!value);
    }
    for (QAction *child : children(g, nullptr)) {
        if (item.Names(child->objectName()))
            child->setEnabled(value);
    }
}

void MenuState::DisableAllButtonsExcept(const QList<CommandId> &keep)
{
    if (!m_toolBar)
        return;
    // Updates are paused so the bar repaints once.
    m_toolBar->setUpdatesEnabled(false);
    for (QAction *a : m_toolBar->actions()) {
        if (a->isSeparator() || a->menu())
            continue;
        // Only buttons that are on now are recorded. Repeated calls add to the list, so one
        // EnableAllButtons restores them all.
        if (a->isEnabled() && std::none_of(keep.begin(), keep.end(), [a](CommandId id) {
                return id.Names(a->objectName());
            })) {
            a->setEnabled(false);
            m_switchedOff << a;
        }
    }
    m_toolBar->setUpdatesEnabled(true);
}

void MenuState::EnableAllButtons()
{
    if (!m_toolBar)
        return;
    m_toolBar->setUpdatesEnabled(false);
    // QPointer turns null for a deleted action, which is then skipped.
    for (QAction *a : std::as_const(m_switchedOff))
        if (a)
            a->setEnabled(true);
    m_switchedOff.clear();
    m_toolBar->setUpdatesEnabled(true);
}

} // namespace Mq::App
