// SPDX-License-Identifier: GPL-3.0-or-later
#include "menustate.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace Mq::App {

namespace {

QList<QAction *> children(QAction *item, QMenuBar *bar)
{
    if (!item)
        return bar ? bar->actions() : QList<QAction *>();
    return item->menu() ? item->menu()->actions() : QList<QAction *>();
}

QStringList names(const QString &list)
{
    return list.split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

} // namespace

QAction *MenuState::FindMenuGroupItem(QAction *parent, const QString &name) const
{
    const QList<QAction *> items = children(parent, m_menu);
    for (QAction *a : items) {
        if (a->objectName() == name)
            return a;
    }
    for (QAction *a : items) {
        for (QAction *child : children(a, nullptr)) {
            if (child->objectName() == name)
                return a;
        }
    }
    return nullptr;
}

QAction *MenuState::group(const QString &name) const
{
    return FindMenuGroupItem(nullptr, name);
}

void MenuState::ToggleMenuItems(const QString &list, bool value, bool recurse)
{
    for (const QString &name : names(list)) {
        if (QAction *g = group(name)) {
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

void MenuState::EnableAllMenuItems()
{
    ToggleMenuItems(FixedGroupList, true, false);
}

void MenuState::DisableAllMenuItemsExcept(const QString &list)
{
    QStringList groups = names(FixedGroupList);
    for (const QString &name : names(list))
        groups.removeAll(name);
    ToggleMenuItems(groups.join(QLatin1Char('|')), false, false);
}

void MenuState::ToggleAllSubMenuItems(const QString &groupName, const QString &name, bool value)
{
    if (QAction *g = group(groupName)) {
        for (QAction *child : children(g, nullptr)) {
            if (child->objectName() == name)
                child->setEnabled(value);
        }
    }
}

void MenuState::ToggleAllSubMenuItemsExcept(const QString &groupName, const QString &name,
                                            bool value)
{
    QAction *g = group(groupName);
    if (!g)
        return;
    if (!g->isEnabled() && value)
        g->setEnabled(true);
    for (QAction *child : children(g, nullptr)) {
        if (!child->isSeparator())
            child->setEnabled(!value);
    }
    for (QAction *child : children(g, nullptr)) {
        if (child->objectName() == name)
            child->setEnabled(value);
    }
}

void MenuState::DisableAllButtonsExcept(const QString &list)
{
    if (!m_toolBar)
        return;
    const QStringList keep = names(list);
    m_toolBar->setUpdatesEnabled(false);
    for (QAction *a : m_toolBar->actions()) {
        if (a->isSeparator() || a->menu())
            continue;
        if (!keep.contains(a->objectName()))
            a->setEnabled(false);
    }
    m_toolBar->setUpdatesEnabled(true);
}

void MenuState::EnableAllButtons()
{
    if (!m_toolBar)
        return;
    m_toolBar->setUpdatesEnabled(false);
    for (QAction *a : m_toolBar->actions()) {
        if (!a->isSeparator() && !a->menu())
            a->setEnabled(true);
    }
    m_toolBar->setUpdatesEnabled(true);
}

} // namespace Mq::App
