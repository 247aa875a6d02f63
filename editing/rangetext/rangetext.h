// SPDX-License-Identifier: GPL-3.0-or-later
// The range text: subtitles as plain text, one block per subtitle, blocks joined by a line of 58
// underscores. Rows carry their alignment as leading TABs; with time codes a block ends with two
// cue lines of four TABs and the cue. It travels on the clipboard and through the word processor.
//
// The writer and the readers work on the document they are given and keep no state. Readers take
// outside text: they never index out of range, accept CR LF, LF or CR line ends and an
// unterminated last line, and insert in one linear pass. Main thread only (the document's rule).
#pragma once

#include <core/mqtext.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace Mq::Core {
class TMemManager;
}

namespace Mq::Editing::RangeText {

// "__________________________________________________________" (58 underscores).
extern const QString Separator;
// Four TABs: the start of a cue line.
extern const QString CueMark;

// The block of one subtitle, every line ending in CR LF. An empty subtitle gives one empty row, so
// that a range of empty subtitles reads back as as many subtitles.
QString HentTekst(const Core::TMemManager &document, int index, bool withTimeCodes);
// The blocks of from..to joined by separator lines. The indexes must be valid (from <= to).
QString BuildRangeText(const Core::TMemManager &document, int from, int to, bool withTimeCodes);

// One block read back: its rows bottom-aligned (rows above are empty, alignment 1); cues -1 when
// the block gave none. hasInCue tells whether a cue line was present.
struct Block
{
    Core::MQText text;
    bool hasInCue = false;
};
QList<Block> ReadBlocks(const QString &text);

// The lines of outside text: CR LF, LF and CR end a line; the last line counts also without an
// end. An empty text or one that ends with a line end gives no empty line after it.
QStringList SplitLines(const QString &text);

enum class SaveMode { FromWordProcessor = 0, Insert = 1 };

struct SaveResult
{
    int first = -1;       // first index written, -1 when the text held no block
    int last = -1;        // last index written
    int appended = 0;     // FromWordProcessor: blocks that came from no subtitle, added as new ones
    int removed = 0;      // FromWordProcessor: subtitles whose block is gone, deleted
    QStringList warnings; // FromWordProcessor: what could not be kept, for the subtitler
};

// SaveTextToWordFormat. Insert: each block becomes a new subtitle from firstIndex on, then one
// "inserted" range undo step covers them. FromWordProcessor: the blocks replace the subtitles from
// firstIndex on, in block order. Each block is matched back to the subtitle it was written from
// (equal text first, in order; then a block of equal text moved elsewhere; then the edited blocks
// left between two equal ones, in order, the likest first), which keeps its tags, notes, type
// and, when the block has no in cue, its cues. A subtitle without a block is deleted, a block
// without a subtitle added; a subtitle joined into another's block is named in the warnings.
// Tag markers of a row carried into another subtitle are pointed to that subtitle's tags. Only the
// changed stretch is written, as one undo action; a text without edits changes nothing. A text
// without blocks changes nothing either.
SaveResult SaveTextToWordFormat(Core::TMemManager &document, int firstIndex, const QString &text,
                                SaveMode mode);

// Inserts records at index (0..Count) in time linear in the document's size, not one shifted
// insert per record. The records after index move up.
void InsertRecords(Core::TMemManager &document, int index, const Core::MQTexts &records);
// Removes from..to (valid indexes) in linear time.
void RemoveRecords(Core::TMemManager &document, int from, int to);

} // namespace Mq::Editing::RangeText
