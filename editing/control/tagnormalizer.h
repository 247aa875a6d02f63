// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the tag markers of the editor's rows tidy after every change: no marker directly before
// another, no empty spans, adjacent spans of equal tags merged. A marker colours its row up to the
// next marker or the row's end and never the row below, so the clean-up leaves every row's colour
// as it was; only an edit that breaks a row inside a span carries the span over the break.
#pragma once

#include <QStringList>

namespace Mq::Editing::Control {

// Works on rows with the tag table tags; nothing happens without tags. caretX follows the text of
// caretRow. Returns true when a row changed. Pure function; any thread.
bool NormalizeTags(QStringList &rows, const QStringList &tags, int &caretX, int caretRow);

// An edit broke a row into head and tail (tail goes on the next row). When a span is open at the
// break and tail holds text that does not start with a marker of its own, the span goes on at
// tail's start, and head closes it with its marker (unless head ends with '|'). Returns whether
// tail got the marker. Pure function; any thread.
bool CarrySpanOverBreak(QString &head, QString &tail);

} // namespace Mq::Editing::Control
