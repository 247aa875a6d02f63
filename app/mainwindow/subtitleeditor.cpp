// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitleeditor.h"

#include <cmath>

namespace Mq::App {

using namespace Editing::Control;

SubtitleEditor::SubtitleEditor(Kind kind, QWidget *parent) : TSubtitleControl(parent), m_kind(kind)
{
    if (kind == Kind::Editor) {
        // Italic markers stay visible characters in the editor; tag markers show as "»".
        SetOptions(eoInserting | eoWrapText | eoPaint | eoTags | eoMarkSafeZone | eoUseRegions);
        Model().SetAllowNumpad(true);
    } else {
        SetMaxLineCount(1);
        SetLineSpacing(0);
        SetOptions(eoInserting | eoReadOnly | eoWrapText | eoPaint | eoItalic | eoTags);
        setFocusPolicy(Qt::NoFocus);
        setAcceptDrops(false);
    }
}

void SubtitleEditor::modelChanged()
{
    TSubtitleControl::modelChanged();
    if (m_kind == Kind::Editor && !Model().AsLoaded())
        emit edited();
}

namespace {

// Each row followed by a line break, as the control takes a whole subtitle's text.
QString rowsText(const QStringList &lines, int rowCount)
{
    QString text;
    for (const QString &row : lines.mid(0, rowCount))
        text += row + QStringLiteral("\r\n");
    return text;
}

} // namespace

void SubtitleEditor::SetLines(const QStringList &lines)
{
    Model().SetLines(rowsText(lines, RowCount()));
}

void SubtitleEditor::LoadRows(const QStringList &lines, const QStringList &tags)
{
    Model().LoadLines(rowsText(lines, RowCount()), tags);
}

void SubtitleEditor::SetLineAlignment(int row, int alignment)
{
    // Setting an alignment puts the caret at column 0; a reload of the subtitle being edited
    // (after every resize) must leave it where the next keys go.
    // (A value outside 1..4 reads as 1, left.)
    if (Model().LineAlignment(row) == (alignment >= 1 && alignment <= 4 ? alignment : 1))
        return;
    Model().SetLineAlignment(row, alignment);
}

void SubtitleEditor::SetCaretXY(const QPoint &pos)
{
    // Callers ask for a row and a column; the control refuses places past a row's end.
    const QStringList &rows = Model().Lines();
    if (rows.isEmpty())
        return;
    const int row = std::clamp(pos.y(), 0, int(rows.size()) - 1);
    Model().SetCaretXY(QPoint(std::clamp(pos.x(), 0, int(rows[row].size())), row));
}

void SubtitleEditor::InsertAtCaret(const QString &text)
{
    if (ReadOnly() || text.isEmpty())
        return;
    // The caret ends after what went in (a surrogate pair counts as one character typed).
    Model().SetCaretXY(Model().InsertText(text));
}

bool SubtitleEditor::ReadOnly() const
{
    return Model().HasOption(eoReadOnly);
}

void SubtitleEditor::SetOption(TSubtitleEditOption option, bool on)
{
    TSubtitleEditOptions options = Model().Options();
    options.setFlag(option, on);
    SetOptions(options);
}

void SubtitleEditor::SetReferenceFrame(double ratio)
{
    QFont font = TextFace();
    font.setBold(true);
    font.setPixelSize(35);
    m_reference.setFont(font);
    Model().SetReferenceCanvas(&m_reference, QRect(0, 0, int(std::lround(ratio * 396)), 480));
}

} // namespace Mq::App
