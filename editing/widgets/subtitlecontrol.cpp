// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitlecontrol.h"

#include <editing/control/droprules.h>
#include <editing/control/rowpainter.h>
#include <editing/control/scancodes.h>

#include <core/textdraw/paintertextcanvas.h>
#include <core/textdraw/taggeddraw.h>

#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>

namespace Mq::Editing::Widgets {

using namespace Control;

// The format that dragged text carries; ownSource returns null for any drag whose data lacks it.
const QString TSubtitleControl::DragMimeType =
    QStringLiteral("application/x-marrowquill-subtitle-text");

namespace {

// The band behind each row: not quite black, as the control has always drawn it.
const QColor RowBand(1, 1, 1);

// An arrow with a small sheet of text beside it, plus a "+" for a copy.
QPixmap dragCursor(bool copy)
{
    QPixmap pixmap(24, 24);
    // Transparent at the start, so only the arrow, the sheet and the plus sign show over whatever
    // lies under the cursor.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 15);
    arrow.lineTo(5, 11);
    arrow.lineTo(8, 17);
    arrow.lineTo(10, 16);
    arrow.lineTo(7, 10);
    arrow.lineTo(12, 10);
    arrow.closeSubpath();
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    // The sheet: a white box below and right of the arrow, with two black lines standing for text.
    p.drawRect(12, 14, 9, 7);
    p.drawLine(14, 16, 19, 16);
    p.drawLine(14, 19, 19, 19);
    // The copy mark: a black square in the top right corner with a white plus across it.
    if (copy) {
        p.setBrush(Qt::black);
        p.drawRect(15, 2, 7, 7);
        p.setPen(Qt::white);
        p.drawLine(18, 3, 18, 8);
        p.drawLine(16, 5, 21, 5);
    }
    return pixmap;
}

// Selected columns of a row, or an empty range.
std::pair<int, int> selectedColumns(const SubtitleControlModel &m, int row)
{
    // With no selection every row gets {-1, -1}, which paintEvent reads as nothing to highlight.
    if (!m.SelAvail())
        return {-1, -1};
    const QPoint b = m.GetBlockBegin();
    const QPoint e = m.GetBlockEnd();
    if (row < b.y() || row > e.y())
        return {-1, -1};
    const int len = int(m.Lines()[row].size());
    // The block's first and last rows are cut at its columns; rows between are wholly selected.
    // Example: a block from (3,10) to (2,11) with a row 10 of length 8 gives {3, 8} for row 10 and
    // {0, 2} for row 11.
    const int from = row == b.y() ? b.x() : 0;
    const int to = row == e.y() ? e.x() : len;
    // An empty span gives {-1, -1}, so no zero-width highlight is drawn. Example: the triple
    // click's block ends at (0, row+1), so that next row gets from 0 and to 0.
    return from < to ? std::pair{from, to} : std::pair{-1, -1};
}

} // namespace

TSubtitleControl::TSubtitleControl(QWidget *parent) : QWidget(parent)
{
    // paintEvent fills its whole rectangle itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Needed for inputMethodEvent to receive committed text.
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    resize(200, 100);
    // Selection colours start as the palette's highlight pair until SetColors replaces them.
    m_colors = {palette().color(QPalette::Highlight), palette().color(QPalette::HighlightedText)};
    // The measuring font is the widget font made bold; chooseFont sets its size later.
    QFont font = this->font();
    font.setBold(true);
    m_measure.setFont(font);
    // Any read of the measuring font, or any measurement with it, first chooses a pending size, so
    // the model never measures with a stale size.
    m_measure.setBeforeUse([this] {
        if (m_fontPending)
            chooseFont();
    });
    // The model measures through m_measure, so each width it asks for also passes through the
    // hook.
    m_model.SetCanvas(&m_measure);
    m_model.OnChange = [this] { modelChanged(); };
    m_model.OnCaretChanged = [this] { caretChanged(); };
    // Half the flash time per phase, at least 100 ms: a flash time of 1000 gives 500 ms on and 500
    // off; one of 0 gives 100.
    m_blink.setInterval(std::max(100, QApplication::cursorFlashTime() / 2));
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        // Only the caret's rectangle is repainted on each flip.
        update(m_model.CaretRect());
    });
    // Sizes the font to the 200 by 100 set above.
    fitFont();
}

TSubtitleControl::~TSubtitleControl()
{
    // Both callbacks capture this, so they are cleared before the control's members go away.
    m_model.OnChange = nullptr;
    m_model.OnCaretChanged = nullptr;
}

void TSubtitleControl::SetOptions(TSubtitleEditOptions options)
{
    m_model.SetOptions(options);
    // Options without a caret stop the blink and hide the caret; with a caret the blink restarts
    // only while focused.
    if (!m_model.HasCaret()) {
        m_blink.stop();
        m_caretOn = false;
    } else if (hasFocus()) {
        restartCaret();
    }
    // The region depends on eoUseRegions and on whether the caret shows, so options recompute it.
    updateRegion();
    update();
}

void TSubtitleControl::SetMaxLineCount(int count)
{
    m_model.SetMaxLineCount(count);
    // Row settings change the cell the font must fill, so the font is refitted after each.
    fitFont();
}

void TSubtitleControl::SetLineSpacing(int value)
{
    m_model.SetLineSpacing(value);
    fitFont();
}

void TSubtitleControl::SetOffsetYPercentage(int value)
{
    m_model.SetOffsetYPercentage(value);
    fitFont();
}

void TSubtitleControl::SetTextFont(const QFont &font)
{
    // Only family and style matter here; fitFont replaces the pixel size.
    m_measure.setFont(font);
    fitFont();
}

void TSubtitleControl::SetFontColor(const QColor &color)
{
    // Colour setters only repaint: they change neither wrap nor region.
    m_fontColor = color;
    update();
}

void TSubtitleControl::SetColor(const QColor &color)
{
    m_color = color;
    update();
}

void TSubtitleControl::SetColors(const TColors &colors)
{
    m_colors = colors;
    update();
}

void TSubtitleControl::Rewrap()
{
    m_model.Rewrap();
    // A new wrap can change which rows hold text, and with them the row boxes of the region.
    updateRegion();
    update();
}

bool TSubtitleControl::CaretShown() const
{
    // The blink phase is left out here; paintEvent also checks m_caretOn.
    return m_model.HasCaret() && hasFocus();
}

void TSubtitleControl::fitFont()
{
    // The model gets the new size first, so FontHeight below already reflects it.
    m_model.SetSize(width(), height());
    const QStringList &rows = m_model.Lines();
    // The model reporting AsLoaded, or every row empty, counts as a new wrap changing nothing.
    const bool wrapIdle = m_model.AsLoaded() ||
                          std::all_of(rows.cbegin(), rows.cend(), std::mem_fn(&QString::isEmpty));
    // The cell is taken now: the model's row settings may change before the font is chosen.
    m_pendingCell = m_model.FontHeight();
    // Set before chooseFont, which clears it; left set, the hook chooses the font on its first
    // use.
    m_fontPending = true;
    // Rewrap measures with the font, so wrapped text needs the new size chosen before it runs.
    if (!wrapIdle) {
        chooseFont();
        m_model.Rewrap();
    }
    updateRegion();
    update();
}

void TSubtitleControl::chooseFont()
{
    // Cleared first: m_measure.font() below runs the hook, which would otherwise call chooseFont
    // again.
    m_fontPending = false;
    // The row height is a cell height (ascent plus descent), as a positive font height is on the
    // original platform; Qt's pixel size is the em size, so shrink it until the cell fits, or the
    // descenders of a one-row preview box are cut off.
    const int cell = m_pendingCell;
    QFont font = m_measure.font();
    font.setPixelSize(cell);
    const int full = QFontMetrics(font).height();
    if (full > cell) {
        // A proportional first try. Example: a cell of 30 whose full height comes out 36 gives
        // 30*30/36 = 25, then the loop steps down one pixel at a time while the height still
        // exceeds 30, never below 1.
        int size = std::max(1, cell * cell / full);
        font.setPixelSize(size);
        while (size > 1 && QFontMetrics(font).height() > cell)
            font.setPixelSize(--size);
    }
    m_measure.setFont(font);
    // The model's average character width follows the chosen size.
    m_model.SetAverageCharWidth(QFontMetrics(font).averageCharWidth());
}

void TSubtitleControl::modelChanged()
{
    // Region and repaint follow each change at once; only the signal is coalesced.
    updateRegion();
    update();
    // Further changes in the same turn find the flag set and queue nothing; the queued call clears
    // it, so a later change queues again.
    if (m_changePending)
        return;
    m_changePending = true;
    // With this as context object, a call still queued when the control is destroyed is dropped.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_changePending = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

void TSubtitleControl::caretChanged()
{
    // A moved caret starts in its on phase so it shows at once at its new place.
    if (hasFocus())
        restartCaret();
    // The caret's box joins the region only while the caret shows, so a move can change the
    // region.
    updateRegion();
    update();
}

void TSubtitleControl::restartCaret()
{
    // Every restart shows the caret immediately, before the first timeout flips it.
    m_caretOn = m_model.HasCaret();
    if (m_caretOn)
        m_blink.start();
}

void TSubtitleControl::updateRegion()
{
    QRegion shown;
    // Without eoUseRegions any mask is dropped and the whole control counts as shown.
    if (!m_model.HasOption(eoUseRegions)) {
        clearMask();
        shown = rect();
    } else if (!m_regionReady) {
        return;
    } else {
        // The union of the model's row boxes; RegionRects is told whether the caret shows.
        for (const QRect &r : m_model.RegionRects(CaretShown()))
            shown += r;
        // Qt cuts siblings' painting by the whole mask, also where it lies outside the control:
        // a box above the top would keep the preview boxes there from ever being painted.
        shown &= rect();
        // An empty QRegion means "no mask" to Qt; a pixel outside the control hides it all.
        setMask(shown.isEmpty() ? QRegion(-2, -2, 1, 1) : shown);
    }
    // Whatever was shown before but is not now gets the widgets beneath repainted; m_shown then
    // holds the new area for the next difference.
    exposeBeneath(m_shown - shown);
    m_shown = shown;
}

namespace {

// Asks w and its children under region (w's coordinates) to paint again.
void repaintTree(QWidget *w, const QRegion &region)
{
    // region is in w's coordinates; each visible non-window child gets the part its geometry
    // overlaps, moved into its own coordinates. Example: a child at (20,40) gets the point (30,50)
    // as (10,10).
    w->update(region);
    for (QObject *o : w->children()) {
        auto *child = qobject_cast<QWidget *>(o);
        if (!child || child->isWindow() || !child->isVisible())
            continue;
        const QRegion part = region & child->geometry();
        if (!part.isEmpty())
            repaintTree(child, part.translated(-child->pos()));
    }
}

} // namespace

void TSubtitleControl::exposeBeneath(const QRegion &uncovered)
{
    QWidget *parent = parentWidget();
    // Nothing to expose for an empty area, a top-level control or a hidden one.
    if (uncovered.isEmpty() || !parent || isWindow() || !isVisible())
        return;
    // Into the parent's coordinates, clipped to the control's own rectangle, the only area it ever
    // covered.
    const QRegion area = uncovered.translated(pos()) & rect().translated(pos());
    parent->update(area);
    // Qt leaves out of a parent's repaint whatever its opaque children cover, trusting their
    // pixels; under the rows that just went those pixels are ours. So the widgets beneath (the
    // video area) paint their part themselves.
    for (QObject *o : parent->children()) {
        // Children are listed bottom to top, so only those before this control lie beneath it.
        if (o == this)
            break;
        auto *sibling = qobject_cast<QWidget *>(o);
        if (!sibling || sibling->isWindow() || !sibling->isVisible())
            continue;
        const QRegion part = area & sibling->geometry();
        if (!part.isEmpty())
            repaintTree(sibling, part.translated(-sibling->pos()));
    }
}

void TSubtitleControl::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // The whole rectangle is filled first, since the opaque attribute leaves nothing else to clear
    // it.
    p.fillRect(rect(), m_color);
    // Reading the font runs the hook, so painting also chooses a pending size; the painter starts
    // upright whatever italic state the measuring canvas was left in.
    QFont font = m_measure.font();
    font.setItalic(false);
    p.setFont(font);
    Core::PainterTextCanvas canvas(p);
    canvas.setColor(m_fontColor);
    const int rowHeight = m_model.RowHeight();
    const uint8_t flags =
        m_model.MeasureFlags() | (m_model.RightToLeft() ? Core::TextFlag::RightToLeft : 0);
    // The safe-zone mark needs both the option and a wrap callback on the model.
    const bool markSafeZone = m_model.HasOption(eoMarkSafeZone) && m_model.WrapCallBack();
    for (int i = 0; i < m_model.LineCount(); ++i) {
        const QString &row = m_model.Lines()[i];
        const int y = m_model.RowY(i);
        // The band is two pixels taller than the row; a row whose band misses the repaint region
        // is skipped.
        const QRect band(0, y, width(), rowHeight + 2);
        if (!event->region().intersects(band))
            continue;
        p.fillRect(band, RowBand);
        if (row.isEmpty())
            continue;
        const int x = m_model.RowTextX(i);
        // With eoItalic the row goes through the tagged drawing alone, without selection or
        // safe-zone marks.
        if (m_model.HasOption(eoItalic)) {
            // Drawn with the flags the row is measured with, so a shown marker has its room.
            Core::DrawTaggedText(x, y, row, QRect(), m_model.MeasureFlags(), &canvas,
                                 m_model.Tags());
            continue;
        }
        RowMarks marks;
        if (markSafeZone)
            marks.redFrom = SafeZoneStart(row, m_model.OverCount(i));
        std::tie(marks.selFrom, marks.selTo) = selectedColumns(m_model, i);
        marks.selColor = m_colors.Foreground;
        // Example: columns 2 to 5 selected with text widths 14 and 38 fill from x + 14, 24 pixels
        // wide.
        if (marks.selFrom >= 0) {
            const int x0 = x + m_model.TextWidth(i, marks.selFrom);
            const int x1 = x + m_model.TextWidth(i, marks.selTo);
            p.fillRect(QRect(x0, y, x1 - x0, rowHeight), m_colors.Background);
        }
        // Every piece where the caret arithmetic puts it; a hidden marker draws nothing.
        DrawMarkedRow(canvas, x, y, row, flags, m_model.Tags(), marks);
    }
    // Drawn last, so it lies over text and selection.
    if (CaretShown() && m_caretOn) {
        // Inverted like a system caret, so a block caret leaves its character readable.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(m_model.CaretRect(), Qt::white);
    }
}

void TSubtitleControl::resizeEvent(QResizeEvent *)
{
    // Each resize refits; the font itself may wait for the hook.
    fitFont();
}

void TSubtitleControl::showEvent(QShowEvent *)
{
    if (!m_model.HasOption(eoUseRegions))
        return;
    // Nothing shows until the rows are laid out.
    m_regionReady = false;
    // A one-pixel mask rather than an empty one, which Qt reads as no mask; m_shown records it so
    // the next update's difference is right.
    m_shown = QRegion(1, 1, 1, 1);
    setMask(m_shown);
    // Queued, so the region is computed only after the events already waiting have run.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_regionReady = true;
            updateRegion();
        },
        Qt::QueuedConnection);
}

void TSubtitleControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange) {
        // Direction only changes painting and caret placement through the model, so a repaint
        // follows.
        m_model.SetRightToLeft(layoutDirection() == Qt::RightToLeft);
        update();
    } else if (event->type() == QEvent::FontChange) {
        // The widget font, made bold as in the constructor, replaces any font given to
        // SetTextFont.
        QFont font = this->font();
        font.setBold(true);
        m_measure.setFont(font);
        fitFont();
    }
    QWidget::changeEvent(event);
}

bool TSubtitleControl::focusNextPrevChild(bool next)
{
    // Returning false leaves Tab and Backtab to keyPressEvent instead of moving focus.
    if (m_model.HasOption(eoWantTabs))
        return false;
    return QWidget::focusNextPrevChild(next);
}

void TSubtitleControl::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier is split off: the model gets it as its own flag, not in the shift state.
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const Qt::KeyboardModifiers shift = event->modifiers() & ~Qt::KeypadModifier;
    int key = event->key();
    // The scan code is stored before the owner's hook runs, so the model has it whatever the hook
    // does to key.
    m_model.SetLastScanCode(ScanCodeForKey(key, keypad));
    if (OnKeyDown)
        OnKeyDown(key, shift);
    bool handled = false;
    if (key != 0) {
        handled = m_model.KeyDown(key, shift, keypad, m_model.LastScanCode());
        // A key the model handles but refuses beeps.
        if (handled && m_model.LastKeyRefused())
            QApplication::beep();
    }
    if (handled) {
        restartCaret();
    } else {
        // Keys the model does not handle are typed as their text, one character at a time.
        for (const QChar ch : event->text())
            typeCharacter(ch);
    }
    // Accepted in every case, so no key press goes on to the parent.
    event->accept();
}

void TSubtitleControl::typeCharacter(QChar ch)
{
    using Result = SubtitleControlModel::TypeResult;
    // characterTyped is emitted only when the model reports a result other than Nothing.
    if (m_model.KeyPress(ch) == Result::Nothing)
        return;
    emit characterTyped();
}

void TSubtitleControl::keyReleaseEvent(QKeyEvent *event)
{
    // Auto-repeat sends a release before every repeated press; the key is still held.
    if (event->isAutoRepeat())
        return;
    int key = event->key();
    if (OnKeyUp)
        OnKeyUp(key, event->modifiers());
    // The model gets the event's own key, not one the hook may have changed.
    m_model.KeyUp(event->key(), event->modifiers() & Qt::KeypadModifier);
}

void TSubtitleControl::inputMethodEvent(QInputMethodEvent *event)
{
    // Dead keys and compose sequences arrive here as committed text.
    m_model.ClearHandled();
    // Each committed character goes through the same path as typed text.
    for (const QChar ch : event->commitString())
        typeCharacter(ch);
    event->accept();
}

void TSubtitleControl::focusInEvent(QFocusEvent *event)
{
    // Focus shows the caret at once; its box may now join the region.
    restartCaret();
    updateRegion();
    update();
    QWidget::focusInEvent(event);
}

void TSubtitleControl::focusOutEvent(QFocusEvent *event)
{
    // Without focus the caret is hidden and the timer stopped; its box leaves the region.
    m_blink.stop();
    m_caretOn = false;
    updateRegion();
    update();
    QWidget::focusOutEvent(event);
}

void TSubtitleControl::mousePressEvent(QMouseEvent *event)
{
    // Any press ends a pending drag or mouse selection.
    m_dragPending = false;
    m_selecting = false;
    if (event->button() != Qt::LeftButton)
        return;
    // A click that focuses a control with a selection only focuses it, keeping the selection.
    if (!hasFocus()) {
        setFocus(Qt::MouseFocusReason);
        if (m_model.SelAvail())
            return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // A press within the double-click interval after a double click selects the caret's whole row,
    // from column 0 to column 0 of the next; the timer is invalidated so a further press starts
    // afresh.
    if (m_model.HasOption(eoTripleClicks) && m_sinceDoubleClick.isValid() &&
        m_sinceDoubleClick.elapsed() < QApplication::doubleClickInterval() && !shift) {
        m_sinceDoubleClick.invalidate();
        const int row = m_model.CaretY();
        m_model.SetSelStart(QPoint(0, row));
        m_model.SetSelEnd(QPoint(0, row + 1));
        return;
    }
    QPoint pos;
    // A press that maps to no text position does nothing more.
    if (!m_model.TextPosAt(event->position().toPoint(), pos))
        return;
    // Kept for restoring the caret after a cancelled drag.
    m_dragOrigin = m_model.CaretXY();
    m_pressPos = event->position().toPoint();
    // A press on the selection of an editable control waits: movement starts a drag, release
    // places the caret.
    if (m_model.InSelection(pos) && !shift && !m_model.HasOption(eoReadOnly)) {
        m_dragPending = true;
        return;
    }
    const QPoint before = m_model.CaretXY();
    m_model.SetCaretXY(pos);
    // Shift extends from the existing selection start, or from the caret as it was before the
    // click when nothing is selected.
    if (shift) {
        if (!m_model.SelAvail())
            m_model.SetSelStart(before);
        m_model.SetSelEnd(pos);
    } else {
        m_model.SetSelStart(pos);
    }
    m_selecting = true;
}

void TSubtitleControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only starts the timer that the next press checks for a triple click.
    if (event->button() == Qt::LeftButton)
        m_sinceDoubleClick.start();
}

void TSubtitleControl::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_dragPending) {
        // Example: with a drag distance of 10, a move of (6,5) has a Manhattan length of 11 and
        // starts the drag.
        if ((event->position().toPoint() - m_pressPos).manhattanLength() >=
            QApplication::startDragDistance())
            startDrag();
        return;
    }
    QPoint pos;
    // Caret and selection end follow the pointer while a mouse selection is under way.
    if (m_selecting && m_model.TextPosAt(event->position().toPoint(), pos)) {
        m_model.SetCaretXY(pos);
        m_model.SetSelEnd(pos);
    }
}

void TSubtitleControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragPending) {
        // A press on the selection that never became a drag places the caret there.
        QPoint pos;
        if (m_model.TextPosAt(event->position().toPoint(), pos)) {
            m_model.SetCaretXY(pos);
            m_model.SetSelStart(pos);
        }
    }
    m_dragPending = false;
    m_selecting = false;
}

void TSubtitleControl::startDrag()
{
    // Cleared before exec, which runs its own event loop while the drag lasts.
    m_dragPending = false;
    // QDrag takes ownership of the MIME data.
    auto *mime = new QMimeData;
    mime->setData(DragMimeType, m_model.GetSelText().toUtf8());
    QDrag drag(this);
    drag.setMimeData(mime);
    drag.setDragCursor(dragCursor(false), Qt::MoveAction);
    drag.setDragCursor(dragCursor(true), Qt::CopyAction);
    // Saved before exec, since a drop onto this same control changes the selection.
    const QPoint selStart = m_model.SelStart();
    const QPoint selEnd = m_model.SelEnd();
    // Move is the default action; IgnoreAction means the drag was cancelled or refused everywhere.
    if (drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction) == Qt::IgnoreAction) {
        // Cancelled: caret and selection as they were when the drag began, so the text can be
        // dragged again.
        m_model.SetCaretXY(m_dragOrigin);
        m_model.SetSelStart(selStart);
        m_model.SetSelEnd(selEnd);
    }
}

TSubtitleControl *TSubtitleControl::ownSource(const QMimeData *mime, QObject *source)
{
    // Data without the format, or a source that is no TSubtitleControl, gives null.
    if (!mime || !mime->hasFormat(DragMimeType))
        return nullptr;
    return qobject_cast<TSubtitleControl *>(source);
}

void TSubtitleControl::dragEnterEvent(QDragEnterEvent *event)
{
    TSubtitleControl *source = ownSource(event->mimeData(), event->source());
    // Read-only controls and foreign drags are refused.
    if (!source || m_model.HasOption(eoReadOnly)) {
        event->ignore();
        return;
    }
    // Focus makes the caret show where the drop would land.
    setFocus(Qt::OtherFocusReason);
    event->acceptProposedAction();
}

void TSubtitleControl::dragMoveEvent(QDragMoveEvent *event)
{
    TSubtitleControl *source = ownSource(event->mimeData(), event->source());
    QPoint pos;
    if (!source || !m_model.TextPosAt(event->position().toPoint(), pos) ||
        !DropAllowed(m_model, source->m_model, pos)) {
        event->ignore();
        return;
    }
    // The caret follows the pointer as the drop position.
    m_model.SetCaretXY(pos);
    // DropIsMove gets the modifiers and whether the source is this control.
    const bool move = DropIsMove(event->modifiers(), source == this);
    event->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void TSubtitleControl::dropEvent(QDropEvent *event)
{
    TSubtitleControl *source = ownSource(event->mimeData(), event->source());
    if (!source || !DropText(*source, event->position().toPoint(), event->modifiers())) {
        event->ignore();
        return;
    }
    // The source's text was already moved by the drop rules; the drag only reports success.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

bool TSubtitleControl::DropText(TSubtitleControl &source, const QPoint &pixel,
                                Qt::KeyboardModifiers modifiers)
{
    QPoint pos;
    // A pixel that maps to no text position refuses the drop.
    if (!m_model.TextPosAt(pixel, pos))
        return false;
    const bool move = DropIsMove(modifiers, &source == this);
    // The drop rules do the copy or move between the two models.
    return DropFrom(source.m_model, m_model, pos, move);
}

} // namespace Mq::Editing::Widgets
