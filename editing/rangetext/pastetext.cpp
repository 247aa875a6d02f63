// SPDX-License-Identifier: GPL-3.0-or-later
#include "pastetext.h"

#include <core/memmanager.h>
#include <core/taggedtext.h>

namespace Mq::Editing::RangeText {

using Core::MaxLines;
using Core::MQText;

namespace {

// Words that cannot fit an empty row are cut after this many characters, with Hyphen appended to
// the piece.
constexpr int HyphenCut = 33;
const QString Hyphen = QStringLiteral("- ");

// Splitter turns pasted lines into subtitle records. Rows collect in m_rows and m_alignments until
// store() packs them into one record in m_out. finish() flushes the last pending rows and hands
// the records over.
class Splitter
{
public:
    // The split limit is clamped to 1..11, so each subtitle gets at least one row and the paste
    // always advances. m_fits refers to rules.lineFits, so rules must outlive the splitter.
    Splitter(const PasteRules &rules)
        : m_fits(rules.lineFits), m_split(std::clamp(rules.splitLargeTextAtLine, 1, 11))
    {}

    void line(QString line)
    {
        // Only the first TAB pair is removed, before leading TABs are counted. A line starting
        // with three TABs therefore counts one.
        const qsizetype pair = line.indexOf(QStringLiteral("\t\t"));
        if (pair >= 0)
            line.remove(pair, 2);
        // An empty line ends the current subtitle. A separator line also ends it while at most 11
        // rows are pending; otherwise it falls through and is read as text.
        if ((line == Separator && m_rows.size() <= 11) || line.isEmpty()) {
            store();
            return;
        }
        qsizetype tabs = 0;
        while (tabs < line.size() && line[tabs] == QLatin1Char('\t'))
            ++tabs;
        line.remove(0, tabs);
        if (m_fits(line)) {
            // The alignment is 1 plus the leading TAB count, capped at subCenteredLeft. A limit of
            // 2 means lines that fit are grouped two per subtitle.
            push(line, uint8_t(std::min<qsizetype>(1 + tabs, Core::subCenteredLeft)), 2);
            return;
        }
        // For a line too long for one row, the word-filled rows are followed by store(). Text
        // after it therefore always starts a new subtitle.
        fill(line);
        store();
    }

    Core::MQTexts finish()
    {
        store();
        return std::move(m_out);
    }

private:
    // Works on positions in the line and one row buffer: a megabyte of free text is some 200,000
    // words, and a copy per word would dominate the paste.
    void fill(QStringView line)
    {
        // Example with 10 characters per row and "aaa bbb cccc dd". "aaa bbb" fits. Adding "cccc"
        // makes 12 characters, so "aaa bbb" is pushed and "cccc" is retried on an empty row. "cccc
        // dd" is then pushed at the end.
        const qsizetype n = line.size();
        QString row;          // without its trailing blanks
        qsizetype blanks = 0; // blanks after row's text
        qsizetype pos = 0;
        while (pos < n) {
            const qsizetype blank = line.indexOf(QLatin1Char(' '), pos);
            const qsizetype end = blank < 0 ? n : blank + 1;
            qsizetype coreEnd = end;
            while (coreEnd > pos && line[coreEnd - 1] == QLatin1Char(' '))
                --coreEnd;
            const QStringView core = line.sliced(pos, coreEnd - pos);
            const qsizetype kept = row.size();
            if (!core.isEmpty()) {
                row.append(QString(blanks, QLatin1Char(' ')));
                row.append(core);
            }
            if (core.isEmpty() || m_fits(row)) {
                // A run of several blanks is carried over whole, so "a  b" keeps both spaces
                // between the words. Blanks before the first word of a row are dropped because
                // push resets blanks to 0.
                blanks = core.isEmpty() ? blanks + (end - pos) : end - coreEnd;
                pos = end;
                continue;
            }
            row.truncate(kept);
            // The row is full, so it is pushed and the same word is tried again on an empty row.
            // pos is not advanced.
            if (!row.isEmpty()) {
                push(row, Core::subLeft, m_split);
                row.clear();
                blanks = 0;
                continue;
            }
            // The word does not fit an empty row. A long one is cut with a hyphen; a short one
            // (only with very small line limits) takes the row alone, so the paste always ends.
            if (core.size() > HyphenCut) {
                // For a 40-character word, the first 33 characters plus "- " form a row. The
                // remaining 7 are read as a new word from the next position.
                push(line.sliced(pos, HyphenCut).toString() + Hyphen, Core::subLeft, m_split);
                pos += HyphenCut;
            } else {
                push(core.toString(), Core::subLeft, m_split);
                pos = end;
            }
            blanks = 0;
        }
        if (!row.isEmpty())
            push(row, Core::subLeft, m_split);
    }

    void push(const QString &row, uint8_t alignment, int limit)
    {
        m_rows.append(row);
        m_alignments.append(alignment);
        // Once limit rows are pending, they become one subtitle immediately.
        if (m_rows.size() >= limit)
            store();
    }

    void store()
    {
        // With no pending rows, no empty subtitle is stored. Repeated empty lines therefore add
        // nothing.
        if (m_rows.isEmpty())
            return;
        MQText t = Core::InitMQText();
        // Rows are placed at the bottom of the subtitle. Two rows go to indexes MaxLines - 2 and
        // MaxLines - 1, and the rows above stay empty. Rows beyond MaxLines are dropped.
        const int n = int(std::min<qsizetype>(m_rows.size(), MaxLines));
        for (int r = 0; r < n; ++r) {
            t.Lines[size_t(MaxLines - n + r)] = m_rows[r];
            t.Alignment[size_t(MaxLines - n + r)] = m_alignments[r];
        }
        m_out.append(t);
        m_rows.clear();
        m_alignments.clear();
    }

    const std::function<bool(const QString &)> &m_fits;
    const int m_split;
    QStringList m_rows;
    QList<uint8_t> m_alignments;
    Core::MQTexts m_out;
};

// This program's own range text with the tags of each block: the blocks become subtitles with their
// tags, markers of no tag dropped, as one "inserted" undo step. False when the blocks do not
// match the tags.
bool pasteWithTags(Core::TMemManager &document, int index, const QString &text,
                   const QList<QStringList> &blockTags)
{
    // The blocks are read from the unstripped text so their markers survive. Each block is paired
    // with blockTags at the same position.
    const QList<Block> blocks = ReadBlocks(text);
    // Without one tag list per block, the tags cannot be matched to blocks. False lets the caller
    // fall back to an untagged insert.
    if (blocks.isEmpty() || blocks.size() != blockTags.size())
        return false;
    Core::MQTexts records;
    records.reserve(blocks.size());
    for (qsizetype k = 0; k < blocks.size(); ++k) {
        MQText t = blocks[k].text;
        t.Tags = blockTags[k];
        for (QString &line : t.Lines)
            line.removeIf([&t](QChar c) {
                // A marker pointing past the block's tag list has no tag to refer to, so it is
                // removed from the line.
                return Core::IsStoredTagMarker(c) && Core::TagIndexOfMarker(c) >= t.Tags.size();
            });
        records.append(t);
    }
    // The index is clamped to 0..Count, so a paste past the end appends.
    index = std::clamp(index, 0, document.Count());
    InsertRecords(document, index, records);
    // The whole insert is undone as a single range step covering the new records.
    document.PushRangeUndo(index, index + int(records.size()) - 1, Core::urInserted);
    return true;
}

} // namespace

std::function<bool(const QString &)> TemporaryLineFitsByLength(int maxChars)
{
    return [maxChars](const QString &line) { return line.size() <= maxChars; };
}

SaveResult PastePlainText(Core::TMemManager &document, int index, const QString &text,
                          const PasteRules &rules)
{
    SaveResult result;
    // The index is clamped to 0..Count before splitting, so the records go at a valid position and
    // result reports where they went.
    index = std::clamp(index, 0, document.Count());
    Splitter splitter(rules);
    for (const QString &line : SplitLines(text))
        splitter.line(line);
    const Core::MQTexts records = splitter.finish();
    // When the text yields no rows, nothing is inserted and the default result is returned without
    // an undo step.
    if (records.isEmpty())
        return result;
    InsertRecords(document, index, records);
    result.first = index;
    result.last = index + int(records.size()) - 1;
    document.PushRangeUndo(result.first, result.last, Core::urInserted);
    return result;
}

int PasteText(Core::TMemManager &document, int index, int row, int column, const QString &text,
              const PasteRules &rules, const QList<QStringList> &blockTags)
{
    // Tag markers are stripped before the text is classified. An emptiness check on the stripped
    // text means a marker-only paste changes nothing.
    const QString clean = Core::StripTagMarkers(text);
    if (clean.isEmpty())
        return 0;
    // A separator or cue mark means range text. The tagged paste gets the unstripped text so
    // markers with a matching tag survive. Otherwise the stripped blocks are inserted.
    if (clean.contains(Separator) || clean.contains(CueMark)) {
        if (!blockTags.isEmpty() && pasteWithTags(document, index, text, blockTags))
            return -1;
        SaveTextToWordFormat(document, index, clean, SaveMode::Insert);
        return -1;
    }
    // A single word, or a line that fits a row, goes into the existing subtitle at the caret, with
    // no new subtitles.
    if (!clean.contains(QLatin1Char(' ')) || rules.lineFits(clean)) {
        // No subtitle exists at an index outside 0..Count - 1, so nothing is pasted and 0 is
        // returned.
        if (index < 0 || index >= document.Count())
            return 0;
        QString insert = clean;
        // Line ends are removed so the pasted text stays in one row.
        insert.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        MQText t = document.At(index);
        QString &line = t.Lines[size_t(std::clamp(row, 0, MaxLines - 1))];
        // The column is 1-based. Column 1 inserts at position 0, and columns below 1 or past the
        // row's end are clamped to its start or end.
        const qsizetype at = std::clamp<qsizetype>(column - 1, 0, line.size());
        line.insert(at, insert);
        // The undo step is pushed before the subtitle is replaced with the edited copy.
        document.PushUndo(t, index, Core::ukGeneral);
        document.Put(index, t);
        return int(insert.size());
    }
    // Free text too long for one row is split into new subtitles at index. Its result is not
    // returned; -1 signals that subtitles were inserted.
    PastePlainText(document, index, clean, rules);
    return -1;
}

} // namespace Mq::Editing::RangeText
