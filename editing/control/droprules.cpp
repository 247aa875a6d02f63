// SPDX-License-Identifier: GPL-3.0-or-later
#include "droprules.h"

#include "subtitlecontrolmodel.h"

namespace Mq::Editing::Control {

namespace {

// Where a text position ends up once the selection b..e is deleted (the joined text stays on the
// selection's last row and empty rows come in at the top).
QPoint afterDelete(const QPoint &pos, QPoint b, QPoint e, const SubtitleControlModel &m)
{
    // An end past the last row stands for the end of the text: the last row's full length, on the
    // last row.
    if (e.y() >= m.LineCount())
        e = QPoint(int(m.Lines().last().size()), m.LineCount() - 1);
    // Single-row selection: only a position on that row at or right of e moves, left by the width;
    // b=(2,0), e=(5,0), pos=(7,0) gives (4,0).
    if (b.y() == e.y()) {
        if (pos.y() == e.y() && pos.x() >= e.x())
            return QPoint(pos.x() - (e.x() - b.x()), pos.y());
        return pos;
    }
    // Multi-row: rows above b move down by the removed row count, b's row is joined onto e's row,
    // and a position after e lands after b.x; b=(3,1), e=(2,3), pos=(5,3) gives (6,3).
    const int rows = e.y() - b.y();
    if (pos.y() < b.y())
        return QPoint(pos.x(), pos.y() + rows);
    if (pos.y() == b.y())
        return QPoint(pos.x(), e.y());
    if (pos.y() == e.y())
        return QPoint(b.x() + pos.x() - e.x(), e.y());
    return pos;
}

// Clamps the row into the rows and the column into that row's length; needs at least one row,
// which DropAllowed ensures for a target.
QPoint clampToText(const SubtitleControlModel &m, const QPoint &pos)
{
    const int row = std::clamp(pos.y(), 0, m.LineCount() - 1);
    return QPoint(std::clamp<int>(pos.x(), 0, int(m.Lines()[row].size())), row);
}

void insertSelected(SubtitleControlModel &m, const QString &text)
{
    // The caret read after the insertion is taken as the start of the inserted text, so the whole
    // drop becomes the selection.
    const QPoint end = m.InsertText(text);
    const QPoint start = m.CaretXY();
    m.SetSelStart(start);
    m.SetSelEnd(end);
    m.SetCaretXY(clampToText(m, end));
    // DoChange comes last, after selection and caret are set.
    m.DoChange();
}

} // namespace

bool DropIsMove(Qt::KeyboardModifiers modifiers, bool sameControl)
{
    // Ctrl wins over Shift; Ctrl+Shift copies.
    if (modifiers & Qt::ControlModifier)
        return false;
    if (modifiers & Qt::ShiftModifier)
        return true;
    return sameControl;
}

bool DropAllowed(const SubtitleControlModel &target, const SubtitleControlModel &source,
                 const QPoint &pos)
{
    if (target.HasOption(eoReadOnly) || target.LineCount() == 0 || !source.SelAvail())
        return false;
    // A drop from another control may land anywhere; within one control, a drop on its own
    // selection is refused.
    return &target != &source || !target.InSelection(pos);
}

bool DropWithin(SubtitleControlModel &control, const QPoint &pos, bool move)
{
    if (!DropAllowed(control, control, pos))
        return false;
    const QString text = control.GetSelText();
    QPoint at = pos;
    // The new position is worked out before DeleteSelection, because afterDelete needs the block
    // bounds that the deletion removes.
    if (move) {
        at = afterDelete(pos, control.GetBlockBegin(), control.GetBlockEnd(), control);
        control.DeleteSelection();
    }
    control.ClearSelection();
    control.SetCaretXY(clampToText(control, at));
    insertSelected(control, text);
    return true;
}

bool DropFrom(SubtitleControlModel &source, SubtitleControlModel &target, const QPoint &pos,
              bool move)
{
    // Same model: handled by DropWithin, which maps pos through the deletion.
    if (&source == &target)
        return DropWithin(target, pos, move);
    if (!DropAllowed(target, source, pos))
        return false;
    // The text is copied before any deletion, so a move still inserts it.
    const QString text = source.GetSelText();
    if (target.InSelection(pos)) {
        target.DeleteSelection();
    } else {
        target.ClearSelection();
        target.SetCaretXY(clampToText(target, pos));
    }
    insertSelected(target, text);
    if (move) {
        // The source is changed only after the target has the text, and needs its own DoChange
        // because insertSelected fires only the target's.
        source.DeleteSelection();
        source.DoChange();
    }
    return true;
}

} // namespace Mq::Editing::Control
