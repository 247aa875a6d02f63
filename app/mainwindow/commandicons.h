// SPDX-License-Identifier: GPL-3.0-or-later
// The tool-bar commands' icons: the desktop's icon theme where it has one for the command, else
// a picture of our own painted here (so a desktop without a theme still shows every button).
// GUI thread only.
#pragma once

#include <QIcon>
#include <QString>

class QAction;

namespace Mq::App {

// The theme's icon name for a command's component name; empty when the command has no icon.
QString CommandIconName(const QString &command);
// Our own picture of the command, always valid for a command with an icon name.
QIcon FallbackCommandIcon(const QString &command);
// The theme's icon, else ours; a null icon for a command without one.
QIcon CommandIcon(const QString &command);

} // namespace Mq::App
