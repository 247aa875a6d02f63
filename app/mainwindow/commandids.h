// SPDX-License-Identifier: GPL-3.0-or-later
// A command's id: a constant whose string is the QAction's object name (so the hot-key file and
// the menu-state routines keep finding commands by name). Each command area declares the ids of
// the commands it defines in its own header, in namespace Cmd, beside its Definitions(); the menu
// list declares its groups, sub-menus and anchors (menulayout.h). Code names a command by its
// constant, so a mistyped id does not compile; the registry checks at start that every id the
// menu list places is defined exactly once.
#pragma once

#include <QString>

namespace Mq::App {

struct CommandId
{
    const char *name;
    QString Name() const { return QString::fromLatin1(name); }
    // Whether objectName (a QAction's) is this id's.
    bool Names(const QString &objectName) const { return objectName == QLatin1String(name); }
};

} // namespace Mq::App
