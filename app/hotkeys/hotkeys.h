// SPDX-License-Identifier: GPL-3.0-or-later
// The menu's hot keys: the defaults file of the program's data folder and the user's own copy,
// applied onto the menu commands (defaults first, the user's file second, so the user's wins),
// and the edits of the keyboard-configuration dialog, written through to the user's file at once.
//
// The menu is seen as a tree of QActions by component name (groups, their items and the items'
// sub-items), hidden items included: a hidden item keeps its shortcut. The actions belong to the
// main window, which outlives this object. GUI thread only.
#pragma once

#include "hotkeyfile.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QAction;

namespace Mq::App::Hotkeys {

struct MenuNode
{
    QString name; // the component name
    QAction *action = nullptr;
    bool visible = true; // shown in its menu (or the group in the menu bar)
    QList<MenuNode> children;
    // A second key the item answers beside a key of its own (Ctrl+Shift+Z for Redo, as desktop
    // programs have it beside Ctrl+Y), while no other item holds it; none when empty.
    QKeySequence alternative = {};
};
using MenuTree = QList<MenuNode>; // the top-level groups in menu order

// The item of that name (any case) among the group's items and their sub-items; null if none.
QAction *FindMenuItem(const MenuNode &group, const QString &name);
// The first item of the whole menu (every group, two levels) that holds shortcut (as any of its
// keys); null for the empty shortcut or when none holds it.
QAction *FindShortCut(const MenuTree &menu, const QKeySequence &shortcut);
// Applies file onto the menu, group by group in menu order and line by line in file order:
// the named item takes the line's shortcut from whichever item held it; an empty or unreadable
// value leaves the item without one; unknown sections and names are ignored; a key RefusalOf
// refuses is logged and the item keeps what it had. An item with an alternative key then also
// gets it when it has a key of its own and no other item holds it.
void ReadIniFile(const MenuTree &menu, const HotkeyFile &file);

inline const QString ShortcutTakenMessage = QStringLiteral("Error! shortcut already defined.");
inline const QString ShortcutReservedMessage =
    QStringLiteral("Error! The editor uses this key itself; choose another shortcut.");

// Why a key can never be a hot key (typed text, or a key the editor handles itself), or empty:
// the one rule of the dialog and of the file reader.
QString RefusalOf(const QKeySequence &shortcut);

class HotkeyConfig
{
public:
    struct Entry
    {
        QString caption; // without its first '&'
        QString shortcut;
        QString name;
    };

    // defaultsPath: the program's read-only defaults; userPath: the user's file; menu: the menu
    // as it stands at each call (visibility included).
    HotkeyConfig(QString defaultsPath, QString userPath, std::function<MenuTree()> menu);

    // Start-up and each opening of the dialog: copies the defaults to a missing user file, then
    // (the first time only) applies the defaults and lists the visible groups, and applies the
    // user's file. Fails with the reason when a file could not be read or copied (the last
    // such file when several could not); what could be read is applied all the same.
    Core::Result<void> PutMenuItems();

    // "File", "Edit", ... : the groups visible at the first call, without "MenuGroup".
    QStringList Groups() const;
    // The items of group and their sub-items, separators left out; hidden items too, so a command
    // kept out of the menu can still get a key.
    QList<Entry> Items(int group) const;

    // The capture box's key-up: the entry's shortcut is written to the user's file; fails with
    // the message when another item holds it or will once the file is applied (or the editor uses
    // the key), or when the file cannot be written (an unknown group fails with no text).
    Core::Result<void> Assign(int group, const QString &name, const QString &shortcut);
    // "Delete": the item loses its shortcut at once and the user's file gets an empty value.
    Core::Result<void> Delete(int group, const QString &name);
    // "Apply": the user's file onto the menu.
    void Apply();

    const QString &UserPath() const { return m_userPath; }
    const QString &DefaultsPath() const { return m_defaultsPath; }

private:
    Core::Result<void> write(int group, const QString &name, const QString &value);
    // Whether another item holds keys now or will once the user's file is applied.
    bool heldByAnother(const MenuTree &menu, int group, const QString &name,
                       const QKeySequence &keys) const;

    QString m_defaultsPath;
    QString m_userPath;
    std::function<MenuTree()> m_menu;
    QStringList m_groupNames; // component names
    HotkeyFile m_user;
};

// The user's file from the defaults when it is missing: the defaults are read and written
// anew, so the copy is the user's to change whatever the defaults file's permissions, and the
// defaults file is never touched. Succeeds when the user's file exists afterwards.
Core::Result<void> CopyDefaultsWhenMissing(const QString &defaultsPath, const QString &userPath);

} // namespace Mq::App::Hotkeys
