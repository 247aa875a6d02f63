// SPDX-License-Identifier: GPL-3.0-or-later
#include "editorrows.h"

#include <editing/control/subtitlecontrolmodel.h>

#include <algorithm>

namespace Mq::App::EditorRows {

// Row first, then column within that row. With three rows and row 2 four characters long, caret
// (10,5) becomes (4,2).
void PlaceCaret(Editing::Control::SubtitleControlModel &m, QPoint caret)
{
    if (m.LineCount() == 0)
        return;
    const int row = std::clamp(caret.y(), 0, m.LineCount() - 1);
    m.SetCaretXY(QPoint(std::clamp(caret.x(), 0, int(m.Lines()[row].size())), row));
}

void WriteRows(Editing::Control::SubtitleControlModel &m, std::span<const QString> rows,
               QPoint caret)
{
    QString text;
    // Every row gets "\r\n", the last row too, so three rows give a text ending in a line break.
    for (const QString &row : rows)
        text += row + QStringLiteral("\r\n");
    m.SetLines(text);
    PlaceCaret(m, caret);
}

} // namespace Mq::App::EditorRows
