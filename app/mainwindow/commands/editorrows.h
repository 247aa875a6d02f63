// SPDX-License-Identifier: GPL-3.0-or-later
// Writing rows and the caret back into the subtitle editor, shared by the edit and format
// commands.
#pragma once

#include <QPoint>
#include <QString>

#include <span>

namespace Mq::Editing::Control {
class SubtitleControlModel;
}

namespace Mq::App::EditorRows {

// The caret at caret, clamped to the editor's rows and to the length of its row; nothing when
// the editor has no rows.
void PlaceCaret(Editing::Control::SubtitleControlModel &m, QPoint caret);
// The rows go in as one text, each followed by a line break, as a load does (the justifications
// stay with their rows); then the caret as PlaceCaret puts it.
void WriteRows(Editing::Control::SubtitleControlModel &m, std::span<const QString> rows,
               QPoint caret);

} // namespace Mq::App::EditorRows
