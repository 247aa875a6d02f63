// SPDX-License-Identifier: GPL-3.0-or-later
#include "comparedelegate.h"

#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>

namespace Mq::Editing::CompareWidgets {

namespace {

// Top-left aligned, word-wrapped text; paint and sizeHint use the same flags, so the height they
// measure matches the text that gets drawn.
constexpr int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// Horizontal inset in pixels on each side of the text; sizeHint takes 2 * Margin off the column
// width for measuring and adds it back to the returned width.
constexpr int Margin = 2;

} // namespace

// The grid is kept so that paint can raise row heights and sizeHint can read the current column
// widths.
CompareDelegate::CompareDelegate(QTableWidget *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void CompareDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const QRect r = option.rect;
    painter->save();
    const QVariant background = index.data(Qt::BackgroundRole);
    // A cell without a background role is painted white.
    painter->fillRect(r, background.isValid() ? background.value<QColor>() : QColor(Qt::white));

    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(Qt::black);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect textRect = r.adjusted(Margin, 1, -Margin, -1);
    // The wrapped text height is measured before drawing so the row can be grown afterwards; e.g.
    // three wrapped lines of 14 px give a height of 42.
    const QRect needed = painter->fontMetrics().boundingRect(textRect, TextFlags, text);
    painter->drawText(textRect, TextFlags, text);

    if (m_hasSubtitles) {
        // Columns 0 and 2 get a white right edge. Column 1 gets a dark right edge that splits the
        // two documents and a light left edge. Other columns get only a light left edge.
        switch (index.column()) {
        case 0:
        case 2:
            painter->setPen(Qt::white);
            painter->drawLine(r.topRight(), r.bottomRight());
            break;
        case 1:
            painter->setPen(QColor(0x33, 0x33, 0x33));
            painter->drawLine(r.topRight(), r.bottomRight());
            painter->setPen(QColor(0xC0, 0xC0, 0xC0));
            painter->drawLine(r.topLeft(), r.bottomLeft());
            break;
        default:
            painter->setPen(QColor(0xC0, 0xC0, 0xC0));
            painter->drawLine(r.topLeft(), r.bottomLeft());
        }
    }
    if (option.state & QStyle::State_Selected) {
        // One frame around the whole row: top and bottom on every cell, the sides at its ends.
        painter->setPen(Qt::black);
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        if (index.column() == 0)
            painter->drawLine(r.topLeft(), r.bottomLeft());
        // The right side of the frame is drawn only on the last column of the model.
        if (index.column() == index.model()->columnCount() - 1)
            painter->drawLine(r.topRight(), r.bottomRight());
    }
    painter->restore();

    // The extra 2 px matches the 1 px top and bottom inset of textRect; with the 42 px example,
    // the wanted height is 44.
    const int wanted = needed.height() + 2;
    if (wanted > r.height()) {
        // The row cannot change height while it paints: grow it afterwards.
        QPointer<QTableWidget> grid = m_grid;
        const int row = index.row();
        // A zero timeout queues the call after this paint ends; with the grid as context, the call
        // is dropped if the grid is deleted first.
        QTimer::singleShot(0, m_grid, [grid, row, wanted] {
            if (grid && row < grid->rowCount() && grid->rowHeight(row) < wanted)
                grid->setRowHeight(row, wanted);
        });
    }
}

QSize CompareDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QFont font = option.font;
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The text width is the column width less both margins, at least 1, so even a collapsed column
    // can still be measured.
    const int width = qMax(1, m_grid->columnWidth(index.column()) - 2 * Margin);
    // The 100000 px height is taken as practically unbounded, so boundingRect reports the full
    // wrapped height, not one clipped to the row.
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, 100000), TextFlags,
                                              index.data(Qt::DisplayRole).toString());
    // Same 2 px as in paint, so a row sized from this hint does not make paint ask for more
    // height.
    return {width + 2 * Margin, needed.height() + 2};
}

} // namespace Mq::Editing::CompareWidgets
