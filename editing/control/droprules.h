// SPDX-License-Identifier: GPL-3.0-or-later
// What a drop of dragged text does, within one editor control or from one to another. The widget
// runs the drag itself; these rules only change the models, so tests need no drag loop.
#pragma once

#include <Qt>

class QPoint;

namespace Mq::Editing::Control {

class SubtitleControlModel;

// Ctrl held: copy; Shift alone: move; no modifier: move within one control, copy between two.
bool DropIsMove(Qt::KeyboardModifiers modifiers, bool sameControl);
// Whether text dragged from source (the same model or another) may be dropped at pos.
bool DropAllowed(const SubtitleControlModel &target, const SubtitleControlModel &source,
                 const QPoint &pos);
// Drops the control's own selection at pos (a text position). For a move the selection goes first
// and pos follows the text it stood in. The dropped text ends up selected. False when refused
// (read-only, nothing selected, or pos on the selection).
bool DropWithin(SubtitleControlModel &control, const QPoint &pos, bool move);
// Drops source's selection into target at pos; a pos inside target's selection replaces it. For a
// move the source's selection is deleted. False when refused.
bool DropFrom(SubtitleControlModel &source, SubtitleControlModel &target, const QPoint &pos,
              bool move);

} // namespace Mq::Editing::Control
