// SPDX-License-Identifier: GPL-3.0-or-later
#include "hotkeys.h"

#include "shortcuttext.h"

#include <core/atomicfile.h>
#include <core/logging.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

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

namespace {

using KeyMap = QHash<QAction *, QList<QKeySequence>>;

// The items of the whole menu (every group, two levels) in menu order.
QList<QAction *> menuItems(const MenuTree &menu)
{
    QList<QAction *> items;
    for (const MenuNode &group : menu) {
        for (const MenuNode &item : group.children) {
            if (item.action)
                items << item.action;
            for (const MenuNode &sub : item.children) {
                if (sub.action)
                    items << sub.action;
            }
        }
    }
    return items;
}

KeyMap keysOf(const MenuTree &menu)
{
    KeyMap keys;
    for (QAction *a : menuItems(menu))
        keys.insert(a, a->shortcuts());
    return keys;
}

// Any of an item's keys counts: a second key (Ctrl+Shift+Z for Redo) is held as much as the
// first.
QAction *holderOf(const MenuTree &menu, const KeyMap &keys, const QKeySequence &shortcut)
{
    if (shortcut.isEmpty())
        return nullptr;
    for (QAction *a : menuItems(menu)) {
        if (keys.value(a).contains(shortcut))
            return a;
    }
    return nullptr;
}

// The file's lines onto keys, as ReadIniFile describes; refused lines are logged when log is set.
void applyFile(const MenuTree &menu, const HotkeyFile &file, KeyMap &keys, bool log)
{
    for (const MenuNode &group : menu) {
        for (const HotkeyFile::Line &line : file.lines(group.name)) {
            QAction *item = FindMenuItem(group, line.key);
            if (!item) {
                // A mistyped or retired name: the line stays in the file, but nothing gets it.
                if (log && !line.key.isEmpty())
                    Core::LogLine(QStringLiteral("Hot keys: line %1: [%2] %3 names no command")
                                      .arg(line.number)
                                      .arg(group.name, line.key));
                continue;
            }
            const QKeySequence shortcut = ShortcutFromText(line.value);
            // The same rule as the dialog's: a typed key or one the editor handles never
            // becomes a hot key (a hand-edited "E" would toggle italics instead of typing e).
            if (const QString refusal = RefusalOf(shortcut); !refusal.isEmpty()) {
                if (log)
                    Core::LogLine(QStringLiteral("Hot keys: [%1] %2=%3 is ignored: %4")
                                      .arg(group.name, line.key, line.value, refusal));
                continue;
            }
            if (QAction *holder = holderOf(menu, keys, shortcut))
                keys[holder].removeAll(shortcut);
            keys[item] = shortcut.isEmpty() ? QList<QKeySequence>{} : QList{shortcut};
        }
    }
    // An item's second key goes beside a key of its own unless another item holds it; the file
    // keeps one key per item, so this is put back after every reading.
    const auto addAlternative = [&menu, &keys](const MenuNode &node) {
        if (!node.action || node.alternative.isEmpty())
            return;
        QList<QKeySequence> &own = keys[node.action];
        own.removeAll(node.alternative);
        if (!own.isEmpty() && !holderOf(menu, keys, node.alternative))
            own.append(node.alternative);
    };
    for (const MenuNode &group : menu) {
        for (const MenuNode &item : group.children) {
            addAlternative(item);
            for (const MenuNode &sub : item.children)
                addAlternative(sub);
        }
    }
}

} // namespace

QAction *FindShortCut(const MenuTree &menu, const QKeySequence &shortcut)
{
    return holderOf(menu, keysOf(menu), shortcut);
}

QString RefusalOf(const QKeySequence &shortcut)
{
    return IsReservedKey(shortcut) ? ShortcutReservedMessage : QString();
}

void ReadIniFile(const MenuTree &menu, const HotkeyFile &file)
{
    KeyMap keys = keysOf(menu);
    applyFile(menu, file, keys, true);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        if (it.key()->shortcuts() != it.value())
            it.key()->setShortcuts(it.value());
    }
}

Core::Result<void> CopyDefaultsWhenMissing(const QString &defaultsPath, const QString &userPath)
{
    if (QFileInfo::exists(userPath))
        return Core::Success();
    QFile source(defaultsPath);
    if (!source.open(QIODevice::ReadOnly))
        return Core::Error{defaultsPath + QStringLiteral(": ") + source.errorString()};
    QDir().mkpath(QFileInfo(userPath).absolutePath());
    if (auto copied = Core::WriteFileAtomically(userPath, source.readAll()); !copied)
        return Core::Error{userPath + QStringLiteral(": ") + copied.error()};
    return Core::Success();
}

HotkeyConfig::HotkeyConfig(QString defaultsPath, QString userPath, std::function<MenuTree()> menu)
    : m_defaultsPath(std::move(defaultsPath)), m_userPath(std::move(userPath)),
      m_menu(std::move(menu))
{}

Core::Result<void> HotkeyConfig::PutMenuItems()
{
    Core::Result<void> outcome = CopyDefaultsWhenMissing(m_defaultsPath, m_userPath);
    const MenuTree menu = m_menu ? m_menu() : MenuTree{};
    if (m_groupNames.isEmpty()) {
        HotkeyFile defaults;
        if (auto loaded = defaults.load(m_defaultsPath); !loaded)
            outcome = Core::Error{m_defaultsPath + QStringLiteral(": ") + loaded.error()};
        ReadIniFile(menu, defaults);
        for (const MenuNode &group : menu) {
            if (group.visible)
                m_groupNames << group.name;
        }
    }
    if (auto loaded = m_user.load(m_userPath); !loaded)
        outcome = Core::Error{m_userPath + QStringLiteral(": ") + loaded.error()};
    ReadIniFile(menu, m_user);
    return outcome;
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
    if (group < 0 || group >= m_groupNames.size() || !m_menu)
        return out;
    const MenuTree menu = m_menu();
    const MenuNode *g = findNode(menu, m_groupNames[group]);
    if (!g)
        return out;
    auto entry = [](const MenuNode &n) {
        QString caption = n.action->text();
        caption.remove(caption.indexOf(QLatin1Char('&')), caption.contains(QLatin1Char('&')));
        return Entry{caption, ShortcutToText(n.action->shortcut()), n.name};
    };
    for (const MenuNode &item : g->children) {
        if (!item.action || item.action->isSeparator())
            continue;
        out << entry(item);
        for (const MenuNode &sub : item.children) {
            if (sub.action && !sub.action->isSeparator())
                out << entry(sub);
        }
    }
    return out;
}

Core::Result<void> HotkeyConfig::write(int group, const QString &name, const QString &value)
{
    if (group < 0 || group >= m_groupNames.size())
        return Core::Error{};
    HotkeyFile changed = m_user;
    changed.setValue(m_groupNames[group], name, value);
    if (auto saved = changed.save(m_userPath); !saved)
        return Core::Error{QStringLiteral("The keyboard configuration could not be saved to ") +
                           m_userPath + QStringLiteral(": ") + saved.error()};
    m_user = changed;
    return {};
}

Core::Result<void> HotkeyConfig::Assign(int group, const QString &name, const QString &shortcut)
{
    const QKeySequence keys = ShortcutFromText(shortcut);
    const MenuTree menu = m_menu ? m_menu() : MenuTree{};
    if (heldByAnother(menu, group, name, keys))
        return Core::Error{ShortcutTakenMessage};
    if (const QString refusal = RefusalOf(keys); !refusal.isEmpty())
        return Core::Error{refusal};
    return write(group, name, shortcut);
}

bool HotkeyConfig::heldByAnother(const MenuTree &menu, int group, const QString &name,
                                 const QKeySequence &keys) const
{
    // What Apply will make of the menu with the file as it now is: a key written in this session
    // for another item is taken although the menu does not show it yet, and a key an item holds
    // now is free when the file gives that item another one.
    const MenuNode *g = nullptr;
    for (const MenuNode &n : menu) {
        if (n.name.compare(m_groupNames.value(group), Qt::CaseInsensitive) == 0)
            g = &n;
    }
    const QAction *self = g ? FindMenuItem(*g, name) : nullptr;
    KeyMap after = keysOf(menu);
    applyFile(menu, m_user, after, false);
    const QAction *holder = holderOf(menu, after, keys);
    return holder && holder != self;
}

Core::Result<void> HotkeyConfig::Delete(int group, const QString &name)
{
    if (group < 0 || group >= m_groupNames.size() || !m_menu)
        return Core::Error{};
    const MenuTree menu = m_menu();
    if (const MenuNode *g = findNode(menu, m_groupNames[group])) {
        if (QAction *item = FindMenuItem(*g, name))
            item->setShortcut({});
    }
    return write(group, name, QString());
}

void HotkeyConfig::Apply()
{
    if (m_menu)
        ReadIniFile(m_menu(), m_user);
}

} // namespace Mq::App::Hotkeys
