// SPDX-License-Identifier: GPL-3.0-or-later
#include "comparelines.h"

#include "hashunit.h"

#include <core/memmanager.h>
#include <core/taggedtext.h>
#include <core/timecode.h>
#include <core/widestrutils.h>

#include <algorithm>

namespace Mq::Editing::Compare {

// Empty rows are skipped, so the line does not record which row a text sits on. The same text
// alone on row 10 or alone on row 11 gives the same line.
QString SubtitleToCompareLine(const Core::MQText &text, bool noTimecodes)
{
    QString line;
    if (!noTimecodes) {
        line += Core::MilisecToString(text.InCue) + QStringLiteral("  -  ") +
                Core::MilisecToString(text.OutCue) + Core::CRLF;
    }
    for (const QString &row : text.Lines) {
        if (!row.isEmpty())
            line += row + Core::CRLF;
    }
    return line;
}

QString CompareLineAt(const Core::TMemManager &document, int index, bool noTimecodes)
{
    if (index < 0 || index >= document.Count())
        return {};
    return Core::StripTagMarkers(SubtitleToCompareLine(document.At(index), noTimecodes));
}

int32_t CompareHash(const QString &line, const CompareOptions &options)
{
    // With neither option the line is hashed as given, without making a copy.
    if (!options.IgnoreCase && !options.IgnoreWhiteSpace)
        return HashLine(line);
    QString input = options.IgnoreWhiteSpace ? Core::WideStripBlanks(line) : line;
    if (options.IgnoreCase)
        input = input.toCaseFolded();
    return HashLine(input);
}

namespace {

// A cue as its time code shows it: cues with the same time code text give the same word.
uint64_t cueWord(int32_t ms)
{
    // Hours take bits 48 to 63, minutes 40 to 47, seconds 32 to 39 and frames the low 32 bits. For
    // example, 01:02:03:04 becomes 0x0001020300000004.
    Core::TimeCodeFields t;
    if (!Core::MilisecToFields(ms, t))
        return ~uint64_t(0); // unset; no set time code reaches the top bits
    return uint64_t(t.Hours) << 48 | uint64_t(t.Minutes) << 40 | uint64_t(t.Seconds) << 32 |
           uint32_t(t.Frames);
}

// The hash of the subtitle's comparison line, from its fields: the line is never made. Equal
// lines (as the options see them) give equal hashes; the cue part has a fixed form, so words in
// place of its text tell the same lines apart.
int32_t subtitleHash(const Core::MQText &text, const CompareOptions &options)
{
    // Added after each row, so the hashed sequence follows the CR LF row endings of the comparison
    // line.
    static constexpr char16_t crlf[] = u"\r\n";
    TextHash hash;
    if (!options.NoTimecodes) {
        hash.addWord(cueWord(text.InCue));
        hash.addWord(cueWord(text.OutCue));
    }
    const bool plain = !options.IgnoreCase && !options.IgnoreWhiteSpace;
    for (const QString &row : text.Lines) {
        if (row.isEmpty())
            continue;
        if (plain) {
            hash.add(row);
        } else {
            // Each row is stripped and folded on its own. The CR LF added after it is never
            // stripped.
            QString shown = options.IgnoreWhiteSpace ? Core::WideStripBlanks(row) : row;
            if (options.IgnoreCase)
                shown = std::move(shown).toCaseFolded();
            hash.add(shown);
        }
        hash.add(crlf, 2);
    }
    return hash.result();
}

} // namespace

std::vector<int32_t> HashDocument(const Core::TMemManager &document, const CompareOptions &options)
{
    // One hash per subtitle, in document order: index i of the result belongs to subtitle i, and
    // the diff aligns on that.
    std::vector<int32_t> hashes;
    hashes.reserve(size_t(document.Count()));
    for (const Core::MQText &text : document.Texts())
        hashes.push_back(subtitleHash(text, options));
    return hashes;
}

QStringList StatusTexts(const TDiffStats &stats)
{
    return {QStringLiteral(" Matches: ") + QString::number(stats.Matches),
            QStringLiteral(" Modifies: ") + QString::number(stats.Modifies),
            QStringLiteral(" Adds: ") + QString::number(stats.Adds),
            QStringLiteral(" Deletes: ") + QString::number(stats.Deletes)};
}

// With no selection (-1) the search starts at row 0. For kinds match, add, match, match, selected
// 1 gives 3, the last row, because no changed row follows it.
int NextDifference(const std::vector<CompareRecord> &changes, int selected)
{
    const int count = int(changes.size());
    if (count == 0 || selected >= count - 1)
        return selected;
    for (int row = qMax(selected + 1, 0); row < count; ++row) {
        if (changes[size_t(row)].Kind != dkMatch)
            return row;
    }
    return count - 1;
}

int PreviousDifference(const std::vector<CompareRecord> &changes, int selected)
{
    const int count = int(changes.size());
    if (count == 0 || selected <= 0)
        return selected;
    // A selection past the end is clamped: selected 9 with 4 rows searches down from row 3.
    for (int row = qMin(selected, count) - 1; row >= 0; --row) {
        if (changes[size_t(row)].Kind != dkMatch)
            return row;
    }
    return 0;
}

// A row above top leaves top as it is. With top 0, 10 visible and row 15, 30 rows give top 15,
// putting the row first. With 20 rows the top is capped at 10, so the last page stays full.
int TopRowForNext(int row, int top, int visibleRows, int rowCount)
{
    if (row < top + visibleRows)
        return top;
    return qMax(0, qMin(row, rowCount - visibleRows));
}

// The row ends up last on the new page: row 8 with top 10 and 5 visible gives top 4, showing rows
// 4 to 8. Row 3 gives 0.
int TopRowForPrevious(int row, int top, int visibleRows)
{
    if (row >= top)
        return top;
    return qMax(0, row - visibleRows + 1);
}

uint32_t NextMark(uint32_t mark)
{
    switch (mark) {
    case 0:
        return MarkGreen;
    case MarkGreen:
        return MarkYellow;
    case MarkYellow:
        return MarkRed;
    // Any colour outside the cycle also goes back to none.
    default:
        return 0;
    }
}

int ClearMarks(TDiff &diff, uint32_t color)
{
    int cleared = 0;
    for (int row = 0; row < diff.ChangeCount(); ++row) {
        CompareRecord &c = diff.ChangeRecord(row);
        if (c.MarkColor == color) {
            c.MarkColor = 0;
            ++cleared;
        }
    }
    return cleared;
}

QString OpenDialogFilter(const QList<ImportFormat> &imports)
{
    // With One/one and Two/two this gives "All subtitle files|*.one;*.two;|One (*.one)|*.one|Two
    // (*.two)|*.two|". Every pattern and every pair ends with its separator, which leaves an empty
    // last part.
    QString filter = QStringLiteral("All subtitle files|");
    for (const ImportFormat &f : imports)
        filter += QStringLiteral("*.") + f.Extension + QLatin1Char(';');
    filter += QLatin1Char('|');
    for (const ImportFormat &f : imports) {
        filter += f.Caption + QStringLiteral(" (*.") + f.Extension + QStringLiteral(")|*.") +
                  f.Extension + QLatin1Char('|');
    }
    return filter;
}

QString QtFileDialogFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are read as description and pattern pairs, and a pair needs both, so the empty part
    // after the final '|' is dropped. The example filter becomes "All subtitle files (*.one
    // *.two);;One (*.one);;Two (*.two)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        if (description.isEmpty())
            continue;
        // A description that already has a parenthesis is kept as written, and its pattern part is
        // not used. The others get their patterns, joined by blanks, added in parentheses.
        if (!description.contains(QLatin1Char('('))) {
            QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
            description +=
                QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        }
        entries << description;
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace Mq::Editing::Compare
