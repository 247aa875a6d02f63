// SPDX-License-Identifier: GPL-3.0-or-later
#include "rangetext.h"

#include "wordreadback.h"

#include <core/memmanager.h>
#include <core/timecode.h>

namespace Mq::Editing::RangeText {

using Core::MaxLines;
using Core::MQText;
using Core::MQTexts;

// A block separator is a line of 58 underscores. A cue line starts with four TABs.
const QString Separator = QString(58, QLatin1Char('_'));
const QString CueMark = QString(4, QLatin1Char('\t'));

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Left none, centred one TAB, right two, centred block three (the readers map three back to it),
// and an unset alignment none, so that both survive a round trip.
int tabsFor(uint8_t alignment)
{
    // Alignment is written as leading TABs, e.g. a right-aligned row gets two. ReadBlocks reads an
    // alignment of 1 plus the TAB count back.
    switch (alignment) {
    case Core::subCenter:
        return 1;
    case Core::subRight:
        return 2;
    case Core::subCenteredLeft:
        return 3;
    default:
        return 0;
    }
}

// Pending rows of a block while it is read.
struct BlockReader
{
    QStringList rows;
    QList<uint8_t> alignments;
    // -1 is kept when the block has no cue line.
    int32_t in = -1;
    int32_t out = -1;
    bool hasInCue = false;
    bool anyLine = false;

    // The rows fill the bottom of the subtitle, as in the paste splitter. take() also resets the
    // reader so the next block starts empty.
    Block take()
    {
        Block b;
        b.text = Core::InitMQText();
        const int n = int(rows.size());
        for (int r = 0; r < n; ++r) {
            b.text.Lines[size_t(MaxLines - n + r)] = rows[r];
            b.text.Alignment[size_t(MaxLines - n + r)] = alignments[r];
        }
        b.text.InCue = in;
        b.text.OutCue = out;
        b.hasInCue = hasInCue;
        *this = BlockReader();
        return b;
    }
};

// Above this many moved records a shifted insert or delete per record costs more than
// rebuilding the tail once.
constexpr qsizetype ShiftBudget = 20000;
constexpr qsizetype SmallBatch = 16;

} // namespace

QString Internal::BlockText(const MQText &t, bool withTimeCodes)
{
    // Empty rows above the first filled one are skipped. An all-empty subtitle still writes its
    // last row, so its block has at least one line.
    int first = MaxLines - 1;
    for (int r = 0; r < MaxLines; ++r) {
        if (!t.Lines[size_t(r)].isEmpty()) {
            first = r;
            break;
        }
    }
    QString s;
    // Rows from the first filled one down to the last are written, empty rows between them
    // included. The row positions therefore survive a round trip.
    for (int r = first; r < MaxLines; ++r) {
        s += QString(tabsFor(t.Alignment[size_t(r)]), QLatin1Char('\t'));
        s += t.Lines[size_t(r)];
        s += CrLf;
    }
    if (withTimeCodes) {
        // The in cue is always written before the out cue. ReadBlocks takes the first cue line of
        // a block as in and later ones as out.
        s += CueMark + Core::MilisecToString(t.InCue) + CrLf;
        s += CueMark + Core::MilisecToString(t.OutCue) + CrLf;
    }
    return s;
}

QString HentTekst(const Core::TMemManager &document, int index, bool withTimeCodes)
{
    return Internal::BlockText(document.At(index), withTimeCodes);
}

QString BuildRangeText(const Core::TMemManager &document, int from, int to, bool withTimeCodes)
{
    QString s;
    // The reserve is an estimate of 96 characters per subtitle and only sizes the buffer.
    s.reserve(qsizetype(to - from + 1) * 96);
    for (int i = from; i <= to; ++i) {
        // The separator goes between blocks, not after the last one. Two subtitles give block,
        // separator, block.
        if (i > from)
            s += Separator + CrLf;
        s += HentTekst(document, i, withTimeCodes);
    }
    return s;
}

QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        // CR, LF and CRLF each end one line. "a\r\nb\rc\n" gives "a", "b", "c", and "a\n\nb" keeps
        // the empty middle line.
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text after the last line end becomes a final line. A trailing line end adds no empty line.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QList<Block> ReadBlocks(const QString &text)
{
    QList<Block> blocks;
    BlockReader block;
    for (const QString &line : SplitLines(text)) {
        if (line.contains(CueMark)) {
            // The cue is read from after the first four characters, so the cue mark is expected at
            // the start of the line.
            const int32_t cue = Core::StringToMilisec(line.mid(4));
            if (!block.hasInCue) {
                block.in = cue;
                block.hasInCue = true;
            } else {
                block.out = cue;
            }
            block.anyLine = true;
            continue;
        }
        // A separator ends the current block, even an empty one. When MaxLines rows are already
        // pending, the incoming line ends the block and is not kept.
        if (line == Separator || block.rows.size() >= MaxLines) {
            // A thirteenth row ends the block and is dropped.
            blocks.append(block.take());
            continue;
        }
        qsizetype tabs = 0;
        while (tabs < line.size() && line[tabs] == QLatin1Char('\t'))
            ++tabs;
        block.rows.append(line.mid(tabs));
        // Each leading TAB adds one to the alignment. No TAB gives 1, and two give 3.
        block.alignments.append(uint8_t(1 + tabs));
        block.anyLine = true;
    }
    // The final block is kept only if it got a row or cue. Text that ends with a separator adds no
    // empty block after it.
    if (block.anyLine)
        blocks.append(block.take());
    return blocks;
}

void InsertRecords(Core::TMemManager &document, int index, const MQTexts &records)
{
    if (records.isEmpty())
        return;
    // index is expected in 0..Count. tail is the number of records that move up.
    const qsizetype tail = document.Count() - index;
    Core::IDocumentView *view = document.ListView();
    // The view is told to hold its updates around the change, so it refreshes once rather than per
    // record.
    if (view)
        view->beginUpdate();
    // Example: 10 records before 3000 others give 30,000 moves. That exceeds ShiftBudget, so the
    // tail is rebuilt instead of shifted.
    if (records.size() <= SmallBatch && tail * records.size() <= ShiftBudget) {
        for (qsizetype k = 0; k < records.size(); ++k)
            document.Insert(index + int(k), records[k]);
    } else {
        // One resize, then every moved or new record assigned once.
        const MQTexts after = document.Texts().mid(index);
        document.SetCount(int(index + records.size() + after.size()));
        int i = index;
        for (const MQText &t : records)
            document.Put(i++, t);
        for (const MQText &t : after)
            document.Put(i++, t);
    }
    if (view)
        view->endUpdate();
}

void RemoveRecords(Core::TMemManager &document, int from, int to)
{
    if (to < from)
        return;
    const int count = to - from + 1;
    const qsizetype tail = document.Count() - to - 1;
    Core::IDocumentView *view = document.ListView();
    if (view)
        view->beginUpdate();
    if (count <= SmallBatch && tail * count <= ShiftBudget) {
        // Records are deleted from the highest index down, so the indexes still to be deleted do
        // not move.
        for (int i = to; i >= from; --i)
            document.Delete(i);
    } else {
        // Each record after the range is copied down once, then SetCount cuts off the leftovers at
        // the end.
        for (qsizetype k = 0; k < tail; ++k)
            document.Put(from + int(k), MQText(document.At(to + 1 + int(k))));
        document.SetCount(int(from + tail));
    }
    if (view)
        view->endUpdate();
}

SaveResult SaveTextToWordFormat(Core::TMemManager &document, int firstIndex, const QString &text,
                                SaveMode mode)
{
    SaveResult result;
    const QList<Block> blocks = ReadBlocks(text);
    // The index is clamped before use, so result.first and result.last always name positions
    // inside the document after an insert.
    firstIndex = std::clamp(firstIndex, 0, document.Count());
    if (blocks.isEmpty())
        return result;
    result.first = firstIndex;
    result.last = firstIndex + int(blocks.size()) - 1;
    // Insert mode adds every block as a new subtitle with one range undo step. Any other mode
    // hands the blocks to the read-back.
    if (mode == SaveMode::Insert) {
        MQTexts records;
        records.reserve(blocks.size());
        for (const Block &b : blocks)
            records.append(b.text);
        InsertRecords(document, firstIndex, records);
        document.PushRangeUndo(result.first, result.last, Core::urInserted);
        return result;
    }
    return Internal::ReadBackWordText(document, firstIndex, blocks);
}

} // namespace Mq::Editing::RangeText
