// SPDX-License-Identifier: GPL-3.0-or-later
// The "Ok" actions of the copy and cut dialogs without the dialogs (other commands run them too):
// the index check, the range text, and the cut with its undo steps. The caller puts the text on
// the clipboard. Main thread only.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Mq::Core {
class TMemManager;
}

namespace Mq::Editing::RangeText {

// "Error in copyrange": what the user sees for any bad pair of indexes.
extern const QString CopyRangeError;

struct Range
{
    int from = 0;
    int to = 0;
};

// The indexes as typed: both whole numbers, 0 <= from <= to <= count - 1; none otherwise.
std::optional<Range> CheckCopyRange(const QString &from, const QString &to, int count);

// The range text of the subtitles of range.
QString CopyRange(const Core::TMemManager &document, Range range, bool withTimeCodes);

// The private clipboard format beside a copied or cut range's text: the tags of each subtitle,
// which the text cannot carry, so that a paste in this program keeps the colours its markers point
// to.
extern const QString RangeTagsFormat;
// The tags of the subtitles of range, for the text text (the range text as copied).
QByteArray RangeTags(const Core::TMemManager &document, Range range, const QString &text);
// The tags of each block, when data was made by RangeTags for exactly this text; none otherwise
// (data from elsewhere, damaged, or for another text).
std::optional<QList<QStringList>> ReadRangeTags(const QByteArray &data, const QString &text);

// Removes the subtitles from..to (valid indexes) as one undo action. When the whole document
// goes, the first subtitle is emptied in its place rather than removed, so that the document is
// never without a subtitle and one Undo gives back exactly the subtitles that were there. The
// current subtitle moves to the last one when it lay beyond the end (to 0 when all went).
void DeleteSubtitles(Core::TMemManager &document, int from, int to);

// Removes the subtitles of range (DeleteSubtitles) and returns their range text.
QString CutRange(Core::TMemManager &document, Range range, bool withTimeCodes);

} // namespace Mq::Editing::RangeText
