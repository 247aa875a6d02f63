// SPDX-License-Identifier: GPL-3.0-or-later
#include "plaineditor.h"

#include <QKeyEvent>
#include <QTextBlock>

#include <algorithm>

namespace Mq::App {

// One alignment per row, each starting at 1, which applyAlignment shows as left.
PlainEditor::PlainEditor(int rows, bool readOnly, QWidget *parent)
    : QPlainTextEdit(parent), m_rows(rows), m_alignment(size_t(rows), 1)
{
    setReadOnly(readOnly);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Translucent background and transparent viewport, so white bold text draws over whatever lies
    // behind.
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: white; }"));
    QFont f = font();
    f.setBold(true);
    setFont(f);
    // Creates the m_rows empty blocks that the row methods expect.
    SetLines({});
}

QStringList PlainEditor::Lines() const
{
    // Padded with empty rows or cut so exactly m_rows come back.
    QStringList lines = toPlainText().split(QLatin1Char('\n'));
    while (lines.size() < m_rows)
        lines.append(QString());
    return lines.mid(0, m_rows);
}

void PlainEditor::SetLines(const QStringList &lines)
{
    // Extra lines are dropped and missing ones are padded, then each row's alignment is reapplied
    // to the new blocks.
    QStringList rows = lines.mid(0, m_rows);
    while (rows.size() < m_rows)
        rows.append(QString());
    setPlainText(rows.join(QLatin1Char('\n')));
    for (int row = 0; row < m_rows; ++row)
        applyAlignment(row);
}

int PlainEditor::LineAlignment(int row) const
{
    // Out-of-range rows read as 1.
    return row >= 0 && row < m_rows ? m_alignment[size_t(row)] : 1;
}

void PlainEditor::SetLineAlignment(int row, int alignment)
{
    if (row < 0 || row >= m_rows)
        return;
    // 0 is stored as 1.
    m_alignment[size_t(row)] = alignment == 0 ? 1 : alignment;
    applyAlignment(row);
}

void PlainEditor::applyAlignment(int row)
{
    QTextBlock block = document()->findBlockByNumber(row);
    if (!block.isValid())
        return;
    QTextCursor c(block);
    QTextBlockFormat format = block.blockFormat();
    const int a = m_alignment[size_t(row)];
    // 3 aligns right; 2 and 4 center; any other value aligns left.
    format.setAlignment(a == 3 ? Qt::AlignRight : (a == 2 || a == 4) ? Qt::AlignHCenter
                                                                      : Qt::AlignLeft);
    c.setBlockFormat(format);
}

void PlainEditor::SetModified(bool modified)
{
    document()->setModified(modified);
    viewport()->update();
}

QPoint PlainEditor::CaretXY() const
{
    const QTextCursor c = textCursor();
    return QPoint(c.positionInBlock(), c.blockNumber());
}

void PlainEditor::SetCaretXY(const QPoint &pos)
{
    // The row is clamped into the editor. The column is clamped to block.length() - 1, since the
    // length counts the block separator.
    const int row = std::clamp(pos.y(), 0, m_rows - 1);
    QTextBlock block = document()->findBlockByNumber(row);
    if (!block.isValid())
        return;
    QTextCursor c(block);
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                   std::clamp(pos.x(), 0, block.length() - 1));
    setTextCursor(c);
}

void PlainEditor::InsertAtCaret(const QString &text)
{
    if (!isReadOnly() && !text.isEmpty())
        textCursor().insertText(text);
}

void PlainEditor::keyPressEvent(QKeyEvent *event)
{
    // Twelve rows, no more: Enter on a full editor is refused, rows are never pushed out.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && document()->blockCount() >= m_rows && Lines().first().isEmpty() == false) {
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QTextCursor c = textCursor();
        c.beginEditBlock();
        // The split can add one block too many.
        c.insertBlock();
        // Keep the row count: drop the empty top row that the split pushed down.
        QTextCursor top(document());
        // Selects from the document start to the next block's start, that is the first row and its
        // separator. That row is empty here, so no text is lost. With 3 rows "", "a", "b" and
        // Enter at the end of "b", the result is "a", "b", "".
        top.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        if (document()->blockCount() > m_rows)
            top.removeSelectedText();
        c.endEditBlock();
        setTextCursor(c);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void PlainEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    fitFont();
}

void PlainEditor::fitFont()
{
    QFont f = font();
    // Integer division comes first: a height of 240 with 12 rows gives 20 * 0.75 = 15 px, never
    // below 6.
    const int px = std::max(6, int(height() / std::max(1, m_rows) * 0.75));
    // The font is reset only when the pixel size actually changes.
    if (f.pixelSize() != px) {
        f.setPixelSize(px);
        setFont(f);
    }
}

} // namespace Mq::App
