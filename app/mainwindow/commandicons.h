// SPDX-License-Identifier: GPL-3.0-or-later
// The tool-bar commands' icons: the desktop's icon theme where it has one for the command, else
// a picture of our own painted here (so a desktop without a theme still shows every button).
// A command area gives each button's icon with its definition. GUI thread only.
#pragma once

#include <QIcon>
#include <QRgb>
#include <QString>

namespace Mq::App {

// A command's icon: the theme's name for it and our own picture, a glyph on a coloured tile.
// A null theme means the command has no icon.
struct CommandIconInfo
{
    const char *theme = nullptr;
    const char *glyph = nullptr; // UTF-8
    QRgb tile = 0;
};

// Our own picture of the command, painted at the size asked for when first drawn; null for a
// command without an icon.
QIcon FallbackCommandIcon(const CommandIconInfo &icon);
// The theme's icon, else ours; a null icon for a command without one.
QIcon CommandIcon(const CommandIconInfo &icon);

// The same by the command's component name, from the window's command definitions.
QString CommandIconName(const QString &command);
QIcon FallbackCommandIcon(const QString &command);
QIcon CommandIcon(const QString &command);

} // namespace Mq::App
