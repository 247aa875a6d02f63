// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the tag markers of the editor's rows tidy after every change: no marker directly before
// another, no empty spans, adjacent spans of equal tags merged, and a span that runs on into the
// next row closed before the row end and reopened at the next row's start.
#pragma once

#include <QStringList>

namespace Mq::Editing::Control {

// Works on rows with the tag table tags; nothing happens without tags. caretX follows the text of
// caretRow. Returns true when a row changed. Pure function; any thread.
bool NormalizeTags(QStringList &rows, const QStringList &tags, int &caretX, int caretRow);

} // namespace Mq::Editing::Control
