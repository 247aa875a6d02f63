// SPDX-License-Identifier: GPL-3.0-or-later
#include "charactergrid.h"

#include <editing/charmap/charactermap.h>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace Mq::Editing::Charmap::Dialogs {

namespace {

const QColor GridLine(128, 128, 128);

} // namespace

CharacterGrid::CharacterGrid(const CharacterMap &map, QWidget *parent) : QWidget(parent), m_map(map)
{
    setObjectName(QStringLiteral("ImgView321"));
    // Opaque because paintEvent fills its whole dirty rectangle before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Takes the cell sizes from the widget's default font family until SetFontFamily is called
    // again.
    SetFontFamily(font().family());
}

void CharacterGrid::SetFontFamily(const QString &family)
{
    m_font = QFont(family);
    m_font.setPointSize(16);
    m_font.setStyleStrategy(QFont::PreferDefault);
    // The selected font is 18 points, but the cell sizes come from the 16-point font only.
    m_selectedFont = m_font;
    m_selectedFont.setPointSize(18);
    const QFontMetrics fm(m_font);
    // The tallest sample letters, with the font's leading above them.
    m_cellHeight = fm.boundingRect(QStringLiteral("AaGgqÅ")).height() + fm.leading() + 2;
    // The height is the larger of the sample's bounding height plus leading and the font's height,
    // each plus 2 pixels.
    m_cellHeight = std::max(m_cellHeight, fm.height() + 2);
    m_cellWidth = fm.maxWidth() + 2;
    // Resizes the grid, since the cell sizes just changed.
    BlockChanged();
}

void CharacterGrid::BlockChanged()
{
    // The extra pixel holds the closing right and bottom lines; with 20-pixel cells the width is
    // GridColumns * 20 + 1.
    setFixedSize(GridColumns * m_cellWidth + 1, GridRows(m_map.Block()) * m_cellHeight + 1);
    update();
}

QRect CharacterGrid::CellRect(int column, int row) const
{
    return {column * m_cellWidth, row * m_cellHeight, m_cellWidth, m_cellHeight};
}

void CharacterGrid::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect dirty = event->rect();
    p.fillRect(dirty, palette().color(QPalette::Window));
    const TUnicodeBlockItem &block = m_map.Block();
    const int rows = GridRows(block);
    // Only rows the dirty rectangle touches are drawn: with 20-pixel rows, a dirty top at 45
    // starts at row 2, and lastRow is clamped to the block's last row.
    const int firstRow = std::max(dirty.top() / m_cellHeight, 0);
    const int lastRow = std::min(dirty.bottom() / m_cellHeight, rows - 1);
    const int width = GridColumns * m_cellWidth;
    p.setFont(m_font);
    for (int row = firstRow; row <= lastRow; ++row) {
        const int y = row * m_cellHeight;
        p.setPen(GridLine);
        p.drawLine(0, y, width, y);
        for (int column = 0; column < GridColumns; ++column) {
            const int code = block.first + row * GridColumns + column;
            // The block's last row may be partial; cells past block.last are left blank.
            if (code > block.last)
                break;
            const QRect cell = CellRect(column, row);
            const bool selected = code == m_map.Selected();
            if (selected) {
                // The black fill starts one pixel in, so the grid lines on the top and left of the
                // cell stay visible.
                p.fillRect(cell.adjusted(1, 1, 0, 0), Qt::black);
                p.setPen(Qt::white);
                p.setFont(m_selectedFont);
                // Selected characters sit a fifth of a cell from the left edge and others a
                // quarter, allowing for the larger 18-point font.
                p.drawText(QRect(cell.left() + m_cellWidth / 5, y, m_cellWidth, m_cellHeight),
                           Qt::AlignLeft | Qt::AlignVCenter, QString(QChar(char16_t(code))));
                p.setFont(m_font);
            } else {
                p.setPen(Qt::black);
                p.drawText(QRect(cell.left() + m_cellWidth / 4, y, m_cellWidth, m_cellHeight),
                           Qt::AlignLeft | Qt::AlignVCenter, QString(QChar(char16_t(code))));
            }
        }
    }
    p.setPen(GridLine);
    // The bottom line is drawn only when the last row was part of this paint.
    if (lastRow == rows - 1)
        p.drawLine(0, rows * m_cellHeight, width, rows * m_cellHeight);
    // Vertical lines span the dirty height across all columns, including past a partial last row.
    for (int k = 0; k <= GridColumns; ++k)
        p.drawLine(k * m_cellWidth, dirty.top(), k * m_cellWidth, dirty.bottom());
}

void CharacterGrid::report(const QPoint &pos)
{
    // Without a callback, presses and drags are ignored.
    if (!CellPressed)
        return;
    // Floor division, so a point left of or above the grid is never taken for its first cell.
    const auto cellOf = [](int v, int size) { return v < 0 ? -1 : v / size; };
    CellPressed(cellOf(pos.x(), m_cellWidth), cellOf(pos.y(), m_cellHeight));
}

void CharacterGrid::mousePressEvent(QMouseEvent *event)
{
    report(event->position().toPoint());
}

void CharacterGrid::mouseMoveEvent(QMouseEvent *event)
{
    // A drag reports only while the left button is the one button held down.
    if (event->buttons() == Qt::LeftButton)
        report(event->position().toPoint());
}

} // namespace Mq::Editing::Charmap::Dialogs
