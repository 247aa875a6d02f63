// SPDX-License-Identifier: GPL-3.0-or-later
// Shortcut texts of the hot-key file and the key-name table of the capture box. A text is read in
// either modifier order ("Shift+Ctrl+S" or "Ctrl+Shift+S", any case) and written in Qt's portable
// form ("Ctrl+Shift+S", "Num+0", "F9"); a text that names no single key gives no shortcut.
// Thread: any.
#pragma once

#include <QKeySequence>
#include <QString>

namespace Mq::App::Hotkeys {

// Empty when text is empty or is not one key with modifiers.
QKeySequence ShortcutFromText(const QString &text);
QString ShortcutToText(const QKeySequence &shortcut);

// The key-name table: the name of virtual-key code 1..165 ("ENTER", "NUM 0", "DECIMAL", ...),
// "UNKNOWN" for a code without a name and outside the table.
QString KeyName(int code);
// The virtual-key code of a Qt key (keypad keys carry Qt::KeypadModifier in modifiers); 0 when
// it has none.
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

// Keys the editor, the display-mode grabs and the keypad handle themselves (page and arrow keys,
// Insert, Delete, Enter, Escape, F1, Ctrl+Home and Ctrl+End, every keypad key): a hot key on one
// of them would take it away from them.
bool IsReservedKey(const QKeySequence &shortcut);

} // namespace Mq::App::Hotkeys
