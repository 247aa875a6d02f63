// SPDX-License-Identifier: GPL-3.0-or-later
#include "overviewlist.h"

#include <core/textdraw/paintertextcanvas.h>
#include <core/textdraw/taggeddraw.h>

#include <QContextMenuEvent>
#include <QHideEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QStyledItemDelegate>

namespace Mq::App::Overview {

namespace {

// Shows the subtitles as a list view. OverviewDelegate takes each row's height from the model's
// kept values and paints the row with the tagged-text drawing. OverviewList shares the model's
// selection model with the view, turns clicks into the store and choose signals, tells the model
// whether it is shown and what line height the bold list font has, and reports the width once a
// resize settles. The model drives the list back through scrollRequested and heightsChanged.
constexpr uint8_t RowFlags = Core::TextFlag::NoTagMarkers | Core::TextFlag::ItalicMarkers;

class OverviewDelegate final : public QStyledItemDelegate
{
public:
    explicit OverviewDelegate(OverviewList &list) : QStyledItemDelegate(&list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Only the height counts; it is read from the model, so no text is measured here.
        return {1, m_list.model().rowHeight(index.row())};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const OverviewModel &model = m_list.model();
        const Core::MQText &subtitle = model.record(index.row());
        // The view's selection decides the selected look, not the document's current row.
        const bool selected = option.state & QStyle::State_Selected;
        const RowLook look = RowLookFor(subtitle, selected, m_list.colors());
        const QRect rect = option.rect;
        painter->save();
        painter->fillRect(rect, look.background);
        // Bold, as setListFont measured it, so the lines fit the model's line height.
        QFont font = m_list.font();
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(look.text);
        Core::PainterTextCanvas canvas(*painter);
        // On a light row the text is drawn as on paper, by the rule the printout uses: a white
        // tag (the editor's own "White") is drawn black, never white on white.
        const uint8_t flags =
            RowFlags | (look.background.lightness() >= 160 ? Core::TextFlag::WhitePaper : 0);
        const int lineHeight = model.lineHeight();
        // k counts only drawn lines, so empty slots leave no gap: lines in slots 10 and 11 are
        // drawn at the top and at the top plus one line height.
        int k = 0;
        for (int row = 0; row < Core::MaxLines; ++row) {
            const QString &line = subtitle.Lines[size_t(row)];
            if (line.isEmpty())
                continue;
            // Measured with the same flags as the drawing, so right and centred lines are placed
            // by the width actually drawn.
            const int width = Core::WideTextWidth(line, flags, &canvas);
            const int x = RowTextX(subtitle.Alignment[size_t(row)], rect.width(), width,
                                   m_list.colors().showAlignment);
            Core::DrawTaggedText(rect.left() + x, rect.top() + lineHeight * k, line, rect, flags,
                                 &canvas, subtitle.Tags);
            ++k;
        }
        // A light grey line on the row's bottom pixel row separates the rows.
        painter->setPen(QColor(0xD0, 0xD0, 0xD0));
        painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        painter->restore();
    }

private:
    OverviewList &m_list;
};

} // namespace

OverviewList::OverviewList(OverviewModel &model, const bool &displayMode, QWidget *parent)
    : QListView(parent), m_model(model), m_displayMode(displayMode), m_popup(new QMenu(this))
{
    setObjectName(QStringLiteral("Mylbctl1"));
    m_popup->setObjectName(QStringLiteral("OverViewPopupMenu"));
    setModel(&m_model);
    // View and model use one selection model, so the document's selection queries see what the
    // user selects.
    setSelectionModel(m_model.selectionModel());
    setItemDelegate(new OverviewDelegate(*this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(false);
    setFocusPolicy(Qt::NoFocus); // the editor keeps the keyboard
    setMinimumWidth(30);
    // This also gives the model its first measured line height.
    setListFont(QFont(QStringLiteral("Noto Sans"), 12));
    connect(&m_model, &OverviewModel::scrollRequested, this, [this](int row, bool centre) {
        scrollTo(m_model.index(row), centre ? PositionAtCenter : EnsureVisible);
    });
    // The model counts the list as hidden until a non-spontaneous show event.
    m_model.setShown(false);
    connect(&m_model, &OverviewModel::heightsChanged, this, [this] {
        // Heights are read from the model's kept values: a new layout measures no text.
        scheduleDelayedItemsLayout();
    });
    m_widthTimer.setSingleShot(true);
    // Each resize restarts the 300 ms single-shot timer, so widthSettled is emitted once, 300 ms
    // after the last resize.
    m_widthTimer.setInterval(300);
    connect(&m_widthTimer, &QTimer::timeout, this, [this] { emit widthSettled(width()); });
}

OverviewList::~OverviewList()
{
    // With the list gone, the model is set back to shown, so it no longer skips scrolling.
    m_model.setShown(true);
}

void OverviewList::setListFont(const QFont &font)
{
    // The font is always applied to the widget; only the measuring is skipped for the font
    // measured last.
    setFont(font);
    // On the first call the optional is empty and never equal, so that call always measures.
    if (m_listFont == font)
        return;
    m_listFont = font;
    QFont bold = font;
    bold.setBold(true);
    // A 1x1 image gives a painter to measure with, whether or not the widget is shown.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.setFont(bold);
    Core::PainterTextCanvas canvas(painter);
    m_model.setLineHeight(Core::GetTextHeight(&canvas));
}

void OverviewList::setColors(const OverviewColors &colors)
{
    m_colors = colors;
    viewport()->update();
}

void OverviewList::selectAllRows()
{
    if (m_model.rowCount() > 0)
        m_model.selectionModel()->select(
            QItemSelection(m_model.index(0), m_model.index(m_model.rowCount() - 1)),
            QItemSelectionModel::Select);
}

void OverviewList::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class first applies the click to the selection, which rowClicked then reads.
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        rowClicked();
}

void OverviewList::rowClicked()
{
    if (m_displayMode) {
        // Live cueing: a click cannot change the current subtitle.
        m_model.selectRow(m_model.currentRow(), false);
        return;
    }
    emit storeEditorRequested();
    // A ctrl or shift click that leaves several rows selected changes nothing further; only a
    // single selected row becomes current.
    if (m_model.selectedCount() == 1) {
        const int row = m_model.firstSelected();
        if (row >= 0 && row < m_model.rowCount())
            emit rowChosen(row);
    }
}

void OverviewList::contextMenuEvent(QContextMenuEvent *event)
{
    // With an empty menu nothing opens, but the event is still accepted and not passed on.
    if (!m_popup->isEmpty())
        m_popup->popup(event->globalPos());
    event->accept();
}

void OverviewList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    m_widthTimer.start();
}

// The model skips scrolling while the list is not visible. Only the events that come with a
// change of isVisible() count: a minimised window's spontaneous ones leave it unchanged.
void OverviewList::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    if (!event->spontaneous())
        m_model.setShown(true);
}

void OverviewList::hideEvent(QHideEvent *event)
{
    QListView::hideEvent(event);
    if (!event->spontaneous())
        m_model.setShown(false);
}

} // namespace Mq::App::Overview
