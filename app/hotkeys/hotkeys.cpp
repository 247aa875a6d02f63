// SPDX-License-Identifier: GPL-3.0-or-later
#include "hotkeys.h"

#include "shortcuttext.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Mq::App::Hotkeys {

namespace {

const MenuNode *findNode(const QList<MenuNode> &nodes, const QString &name)
{
    for (const MenuNode &n : nodes) {
        if (n.name.compare(name, Qt::CaseInsensitive) == 0)
            return &n;
    }
    return nullptr;
}

} // namespace

QAction *FindMenuItem(const MenuNode &group, const QString &name)
{
    for (const MenuNode &item : group.children) {
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return item.action;
        if (const MenuNode *sub = findNode(item.children, name))
            return sub->action;
    }
    return nullptr;
}

QAction *FindShortCut(const MenuTree &menu, const QKeySequence &shortcut)
{
    if (shortcut.isEmpty())
        return nullptr;
    for (const MenuNode &group : menu) {
        for (const MenuNode &item : group.children) {
            if (item.action && item.action->shortcut() == shortcut)
                return item.action;
            for (const MenuNode &sub : item.children) {
                if (sub.action && sub.action->shortcut() == shortcut)
                    return sub.action;
            }
        }
    }
    return nullptr;
}

void ReadIniFile(const MenuTree &menu, const HotkeyFile &file)
{
    for (const MenuNode &group : menu) {
        for (const HotkeyFile::Line &line : file.lines(group.name)) {
            QAction *item = FindMenuItem(group, line.key);
            if (!item)
                continue;
            const QKeySequence shortcut = ShortcutFromText(line.value);
            if (QAction *holder = FindShortCut(menu, shortcut))
                holder->setShortcut({});
            item->setShortcut(shortcut);
        }
    }
}

bool CopyDefaultsWhenMissing(const QString &defaultsPath, const QString &userPath, QString *error)
{
    if (QFileInfo::exists(userPath))
        return true;
    QFile source(defaultsPath);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = defaultsPath + QStringLiteral(": ") + source.errorString();
        return false;
    }
    QDir().mkpath(QFileInfo(userPath).absolutePath());
    QSaveFile copy(userPath);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(source.readAll()) < 0 || !copy.commit()) {
        if (error)
            *error = userPath + QStringLiteral(": ") + copy.errorString();
        return false;
    }
    return true;
}

HotkeyConfig::HotkeyConfig(QString defaultsPath, QString userPath)
    : m_defaultsPath(std::move(defaultsPath)), m_userPath(std::move(userPath))
{}

bool HotkeyConfig::PutMenuItems(QString *error)
{
    bool ok = CopyDefaultsWhenMissing(m_defaultsPath, m_userPath, error);
    const MenuTree menu = Menu ? Menu() : MenuTree{};
    if (m_groupNames.isEmpty()) {
        HotkeyFile defaults;
        QString reason;
        if (!defaults.load(m_defaultsPath, &reason)) {
            ok = false;
            if (error)
                *error = m_defaultsPath + QStringLiteral(": ") + reason;
        }
        ReadIniFile(menu, defaults);
        for (const MenuNode &group : menu) {
            if (group.visible)
                m_groupNames << group.name;
        }
    }
    QString reason;
    if (!m_user.load(m_userPath, &reason)) {
        ok = false;
        if (error)
            *error = m_userPath + QStringLiteral(": ") + reason;
    }
    ReadIniFile(menu, m_user);
    return ok;
}

QStringList HotkeyConfig::Groups() const
{
    QStringList out;
    for (const QString &name : m_groupNames)
        out << name.mid(9);
    return out;
}

QList<HotkeyConfig::Entry> HotkeyConfig::Items(int group) const
{
    QList<Entry> out;
    if (group < 0 || group >= m_groupNames.size() || !Menu)
        return out;
    const MenuTree menu = Menu();
    const MenuNode *g = findNode(menu, m_groupNames[group]);
    if (!g)
        return out;
    auto entry = [](const MenuNode &n) {
        QString caption = n.action->text();
        caption.remove(caption.indexOf(QLatin1Char('&')), caption.contains(QLatin1Char('&')));
        return Entry{caption, ShortcutToText(n.action->shortcut()), n.name};
    };
    for (const MenuNode &item : g->children) {
        if (!item.visible || !item.action || item.action->isSeparator())
            continue;
        out << entry(item);
        for (const MenuNode &sub : item.children) {
            if (sub.action && !sub.action->isSeparator())
                out << entry(sub);
        }
    }
    return out;
}

bool HotkeyConfig::write(int group, const QString &name, const QString &value, QString *message)
{
    if (group < 0 || group >= m_groupNames.size())
        return false;
    HotkeyFile changed = m_user;
    changed.setValue(m_groupNames[group], name, value);
    QString reason;
    if (!changed.save(m_userPath, &reason)) {
        if (message)
            *message = QStringLiteral("The keyboard configuration could not be saved to ") +
                       m_userPath + QStringLiteral(": ") + reason;
        return false;
    }
    m_user = changed;
    return true;
}

bool HotkeyConfig::Assign(int group, const QString &name, const QString &shortcut, QString *message)
{
    const QKeySequence keys = ShortcutFromText(shortcut);
    const MenuTree menu = Menu ? Menu() : MenuTree{};
    if (FindShortCut(menu, keys)) {
        if (message)
            *message = ShortcutTakenMessage;
        return false;
    }
    if (IsReservedKey(keys)) {
        if (message)
            *message = ShortcutReservedMessage;
        return false;
    }
    return write(group, name, shortcut, message);
}

bool HotkeyConfig::Delete(int group, const QString &name, QString *message)
{
    if (group < 0 || group >= m_groupNames.size() || !Menu)
        return false;
    const MenuTree menu = Menu();
    if (const MenuNode *g = findNode(menu, m_groupNames[group])) {
        if (QAction *item = FindMenuItem(*g, name))
            item->setShortcut({});
    }
    return write(group, name, QString(), message);
}

void HotkeyConfig::Apply()
{
    if (Menu)
        ReadIniFile(Menu(), m_user);
}

} // namespace Mq::App::Hotkeys
