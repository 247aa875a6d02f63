// SPDX-License-Identifier: GPL-3.0-or-later
// Paints the compare grid's cells: the background the form set on the item, bold word-wrapped
// text, the column edge lines and a black frame around the selected row. A row too low for its
// wrapped text is made higher after the paint. GUI thread only; the grid owns the delegate.
#pragma once

#include <QStyledItemDelegate>

class QTableWidget;

namespace Mq::Editing::CompareWidgets {

class CompareDelegate final : public QStyledItemDelegate
{
public:
    explicit CompareDelegate(QTableWidget *grid);

    // Whether either document has subtitles: the column edge lines are drawn only then.
    void SetHasSubtitles(bool on) { m_hasSubtitles = on; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QTableWidget *m_grid;
    bool m_hasSubtitles = false;
};

} // namespace Mq::Editing::CompareWidgets
