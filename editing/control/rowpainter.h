// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing one editor row on a TextCanvas when parts of it stand out: the characters beyond the
// safe-zone limit in red and the selected columns in the selection colour; the rest takes the
// colours of its tag markers. Every piece stands where the measuring puts it (the caret's
// arithmetic), and a marker is drawn as "»" only where it is measured as one.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Mq::Core {
class TextCanvas;
}

namespace Mq::Editing::Control {

inline const QColor SafeZoneColor = QColor(255, 0, 0);

// Index from which a row is drawn red when the line rules count overCount characters too many
// (tag markers are not counted); -1 when nothing is over.
int SafeZoneStart(const QString &row, int overCount);

struct RowMarks
{
    int redFrom = -1; // index where the red part starts; -1 none
    int selFrom = -1; // selected columns [selFrom, selTo); -1 none
    int selTo = -1;
    QColor selColor;
};

// Draws row with its top-left corner at (x, y). flags are the measuring flags of the control
// (italic markers must not be among them). The canvas colour is the default colour and is the
// same again afterwards.
void DrawMarkedRow(Core::TextCanvas &canvas, int x, int y, const QString &row, uint8_t flags,
                   const QStringList &tags, const RowMarks &marks);

} // namespace Mq::Editing::Control
