// SPDX-License-Identifier: GPL-3.0-or-later
#include "formattext.h"

#include <core/memmanager.h>
#include <core/taggedtext.h>

#include <cmath>

namespace Mq::App::FormatText {

using Core::MaxLines;
using Core::MQText;

namespace {

// Only U+0020 counts as a blank in these rules; tabs and other spaces are treated like any other
// character.
const QChar Blank(QLatin1Char(' '));

// '<' and '>' are the only italic markers here; ToggleItalic counts them to know how far the caret
// must move.
bool isItalicMarker(QChar ch)
{
    return ch == QLatin1Char('<') || ch == QLatin1Char('>');
}

// 1-based position of the first dash, 0 when there is none.
int dashPosition(const QString &row, QChar dash)
{
    // indexOf gives -1 when the dash is absent, so the result is 0 then; a dash at index 0 gives
    // 1.
    return int(row.indexOf(dash)) + 1;
}

// A row counts as dashed only when its first dash is among its first five characters, so a dash
// deeper in the text is ignored; a dash at index 2 gives position 3, which is dashed.
bool dashed(const QString &row, QChar dash)
{
    const int p = dashPosition(row, dash);
    return p >= 1 && p <= 5;
}

// Returns -1 when every row is empty; Merge uses the result to skip the empty rows at the top of a
// bottom-aligned subtitle.
int firstNonEmpty(const Rows &rows)
{
    for (int i = 0; i < MaxLines; ++i)
        if (!rows[size_t(i)].isEmpty())
            return i;
    return -1;
}

// Adds the missing marker only at the opposite end of a row that already starts with '<' or ends
// with '>': "<Hi there" becomes "<Hi there>". Any other imbalance is left as it is.
void balanceItalics(QString &row)
{
    int opens = 0, closes = 0;
    ExtractItalic(row, opens, closes);
    if (opens > closes && row.startsWith(QLatin1Char('<')))
        row += QLatin1Char('>');
    else if (closes > opens && row.endsWith(QLatin1Char('>')))
        row.prepend(QLatin1Char('<'));
}

// Raises every stored tag marker by offset. Merge passes the number of current's tags, which
// matches next's tags being appended after current's in the joined tag list.
QString renumberMarkers(const QString &row, int offset)
{
    QString out = row;
    for (QChar &ch : out)
        if (Core::IsStoredTagMarker(ch))
            ch = QChar(char16_t(ch.unicode() + offset));
    return out;
}

} // namespace

bool IsWordChar(QChar ch)
{
    return ch.isLetter() || ch.isDigit() || ch == QLatin1Char('|');
}

int NextJustification(int value)
{
    return value == 1 ? 2 : value == 2 ? 3 : 1;
}

// Counts the whole string without pairing, so "><" gives one opener and one closer.
void ExtractItalic(const QString &text, int &opens, int &closes)
{
    opens = int(text.count(QLatin1Char('<')));
    closes = int(text.count(QLatin1Char('>')));
}

void ToggleItalic(Rows &rows, QPoint &caret)
{
    bool any = false;
    for (const QString &row : rows)
        any = any || row.contains(QLatin1Char('<')) || row.contains(QLatin1Char('>'));
    // The caret row is clamped so that a caret outside the 12 rows still reads a real row.
    const int r = std::clamp(caret.y(), 0, MaxLines - 1);
    if (any) {
        // Only markers left of the caret move it, so it stays beside the same character.
        const QString &row = rows[size_t(r)];
        int shift = 0;
        // For example, "<ab>" with the caret at 3 (after 'b') has one marker before the caret, so
        // after removal the caret is at 2, still after 'b'.
        for (int i = 0; i < std::min(int(row.size()), caret.x()); ++i)
            shift += isItalicMarker(row[i]) ? 1 : 0;
        for (QString &line : rows) {
            line.remove(QLatin1Char('<'));
            line.remove(QLatin1Char('>'));
        }
        caret.setX(std::max(0, caret.x() - shift));
        return;
    }
    // The caret gains one for the new '<'; at the row end it also passes the new '>', so "Hi" with
    // the caret at 2 becomes "<Hi>" with the caret at 4. The caret in an empty row stays put,
    // because that row is not wrapped.
    const bool atEnd = caret.x() >= rows[size_t(r)].size();
    const bool rowEmpty = rows[size_t(r)].isEmpty();
    for (QString &line : rows)
        if (!line.isEmpty())
            line = QLatin1Char('<') + line + QLatin1Char('>');
    if (!rowEmpty)
        caret.setX(caret.x() + (atEnd ? 2 : 1));
}

bool ToggleDash(Rows &rows, QChar dash, const QString &spacing)
{
    int longRows = 0, dashedRows = 0;
    for (const QString &row : rows) {
        // Rows of zero or one character are never counted or changed.
        if (row.size() <= 1)
            continue;
        ++longRows;
        dashedRows += dashed(row, dash) ? 1 : 0;
    }
    // With a single long row, or exactly one dashed row, there is no clear choice between adding
    // and removing, so nothing changes.
    if (longRows <= 1 || dashedRows == 1)
        return false;
    bool changed = false;
    for (QString &row : rows) {
        if (row.size() <= 1)
            continue;
        // Removal mode takes out the first dash and at most one blank after it; rows without a
        // dash stay as they are.
        if (dashedRows >= 2) {
            if (!dashed(row, dash))
                continue;
            const int at = dashPosition(row, dash) - 1;
            row.remove(at, 1);
            if (at < row.size() && row[at] == Blank)
                row.remove(at, 1);
            changed = true;
        } else if (row.startsWith(QLatin1Char('<'))) {
            row.prepend(dash);
            changed = true;
        } else if (row.startsWith(QLatin1Char('|'))) {
            // A row starting with '|' gets the dash after its first character, but only when
            // Core::HasTagMarkerFrom(row, 1) returns 1; otherwise that row is skipped and may
            // leave changed false.
            if (Core::HasTagMarkerFrom(row, 1) == 1) {
                row.insert(1, dash + spacing);
                changed = true;
            }
        } else {
            row.prepend(dash + spacing);
            changed = true;
        }
    }
    return changed;
}

void MoveLineUp(Rows &rows, int caretRow)
{
    // For example, with caret row 2, row 0 takes row 1, row 1 takes row 2 and row 2 is cleared;
    // the old row 0 is lost and rows below 2 stay.
    const int r = std::clamp(caretRow, 0, MaxLines - 1);
    for (int i = 0; i < r; ++i)
        rows[size_t(i)] = rows[size_t(i) + 1];
    rows[size_t(r)].clear();
}

bool MoveLineDown(Rows &rows, QPoint &caret)
{
    int found = -1;
    // The search starts at the clamped caret row and goes downwards, so empty rows above the caret
    // are never chosen.
    for (int i = std::clamp(caret.y(), 0, MaxLines - 1); i < MaxLines && found < 0; ++i)
        if (rows[size_t(i)].isEmpty())
            found = i;
    if (found < 0)
        return false;
    // Rows above the found row shift down one, which overwrites that empty row; for example, with
    // row 5 empty, rows 0 to 4 move to 1 to 5 and row 0 is cleared.
    for (int i = found; i > 0; --i)
        rows[size_t(i)] = rows[size_t(i) - 1];
    rows[0].clear();
    // The caret lands on the found row, which now holds the row that was above it, clamped to that
    // row's length.
    caret = QPoint(std::min(caret.x(), int(rows[size_t(found)].size())), found);
    return true;
}

bool MoveFirstWordUp(Rows &rows, Justs &justs, int row, QPoint &caret)
{
    if (row <= 0 || row >= MaxLines || rows[size_t(row)].isEmpty())
        return false;
    QString above = rows[size_t(row) - 1];
    QString here = rows[size_t(row)];
    const int oldLength = int(here.size());
    // An empty row above takes this row's justification, so the moved word keeps the alignment it
    // had.
    if (above.isEmpty())
        justs[size_t(row) - 1] = justs[size_t(row)];
    bool italic = false;
    // When italics run across the seam, the '>' above and the '<' here are removed first and put
    // back after the move, so the moved word stays inside the italics.
    if (above.endsWith(QLatin1Char('>')) && here.startsWith(QLatin1Char('<'))) {
        above.chop(1);
        here.remove(0, 1);
        italic = true;
    }
    // The word ends at the first blank, and that blank is removed with it. A leading blank makes
    // the word empty, so only the blank goes.
    const qsizetype blank = here.indexOf(Blank);
    if (blank >= 0) {
        const QString word = here.left(blank);
        if (above.isEmpty())
            above = word;
        else if (above.endsWith(Blank) || here.startsWith(Blank))
            above += word;
        else
            above += Blank + word;
        here.remove(0, blank + 1);
    } else {
        above = above.isEmpty() ? here : above + Blank + here;
        here.clear();
    }
    if (italic) {
        if (!above.endsWith(QLatin1Char('>')))
            above += QLatin1Char('>');
        if (!here.isEmpty() && !here.startsWith(QLatin1Char('<')))
            here.prepend(QLatin1Char('<'));
    }
    balanceItalics(above);
    balanceItalics(here);
    rows[size_t(row) - 1] = above;
    rows[size_t(row)] = here;
    // The caret in this row moves left by the number of characters this row lost: "one two" with
    // the caret at 5 becomes "two" with the caret at 1.
    const int lost = oldLength - int(here.size());
    if (caret.y() == row)
        caret.setX(std::clamp(caret.x() - lost, 0, int(here.size())));
    return true;
}

void DeletePreviousWord(QString &row, int &column)
{
    if (column <= 0 || column > row.size())
        return;
    // The character just before the caret is always removed, even when it is not a word character;
    // the start then extends back over word characters.
    int start = column - 1;
    while (start > 0 && IsWordChar(row[start - 1]))
        --start;
    // For example, "hello world" with column 5 removes "hello", then the leading blank, leaving
    // "world" with the column at 0.
    row.remove(start, column - start);
    // Blanks after the deletion point go, except one that ends the row.
    while (start < row.size() && row[start] == Blank && start != row.size() - 1)
        row.remove(start, 1);
    column = start;
}

void DeleteNextWord(QString &row, int column)
{
    if (column < 0 || column >= row.size())
        return;
    // With blanks on both sides of the caret, only the run of blanks from the caret onwards is
    // removed.
    const bool betweenBlanks = column > 0 && row[column - 1] == Blank && row[column] == Blank;
    if (betweenBlanks) {
        int end = column;
        while (end < row.size() && row[end] == Blank)
            ++end;
        row.remove(column, end - column);
        return;
    }
    const bool insideWord = column > 0 && IsWordChar(row[column - 1]) && IsWordChar(row[column]);
    const bool blankFollowed = row[column] == Blank;
    int end = column;
    // First any non-word characters are skipped, then the word itself: in "ab cd ef" with the
    // column at 3, "cd" is removed, leaving "ab  ef".
    while (end < row.size() && !IsWordChar(row[end]))
        ++end;
    while (end < row.size() && IsWordChar(row[end]))
        ++end;
    row.remove(column, end - column);
    // When the caret was neither inside a word nor on a blank, the blanks that follow also go, so
    // the example above ends as "ab ef".
    if (!insideWord && !blankFollowed)
        while (column < row.size() && row[column] == Blank)
            row.remove(column, 1);
    if (column == 0 && row.startsWith(Blank))
        row.remove(0, 1);
}

SplitParts Split(const MQText &editor, int row, int column, const QString &dash,
                 const QString &spacing)
{
    SplitParts parts;
    MQText &first = parts.first;
    MQText &second = parts.second;
    first = editor;
    // The new part starts from a fresh record but shares the alignment, tag list and text type, so
    // the tag markers copied into its rows keep the tags they had.
    second = Core::InitMQText();
    second.Alignment = editor.Alignment;
    second.Tags = editor.Tags;
    second.TextType = editor.TextType;

    int r = std::clamp(row, 0, MaxLines - 1);
    int c = std::clamp(column, 0, int(editor.Lines[size_t(r)].size()));
    // A caret at column 0 below the top row splits at the end of the row above: (0, 5) becomes row
    // 4 at that row's length, so row 4 stays whole in the first part.
    if (c == 0 && r > 0) {
        --r;
        c = int(editor.Lines[size_t(r)].size());
    }
    const QString line = editor.Lines[size_t(r)];
    const bool inside = c < line.size();
    QString kept = line.left(c);
    QString rest = inside ? line.mid(c) : QString();
    while (rest.startsWith(Blank))
        rest.remove(0, 1);

    Rows keptRows{};
    int lastKept = -1;
    // The split cuts into the row only when the caret is past column 0 and the row has more than
    // one character; otherwise whole rows from r onwards go to the second part.
    if (c > 0 && line.size() > 1) {
        for (int i = 0; i < r; ++i)
            keptRows[size_t(i)] = editor.Lines[size_t(i)];
        for (int i = r + 1; i < MaxLines; ++i)
            second.Lines[size_t(i)] = editor.Lines[size_t(i)];
        if (inside)
            second.Lines[size_t(r)] = rest;
        // The continuation row is the row holding the rest of the text, or the next row when the
        // caret was at the row end.
        const int contRow = inside ? r : r + 1;
        int back = int(kept.size()) - 1;
        while (back >= 0 && kept[back] == Blank)
            --back;
        // A kept part ending in one of ".-?!:", after trailing blanks, ends a sentence; only an
        // unfinished sentence gets the continuation dashes, the italic carry-over and the carried
        // tag marker.
        const bool sentenceEnds = back >= 0 && QStringLiteral(".-?!:").contains(kept[back]);
        while (kept.endsWith(Blank))
            kept.chop(1);
        if (!sentenceEnds && contRow < MaxLines && !second.Lines[size_t(contRow)].isEmpty()) {
            QString &cont = second.Lines[size_t(contRow)];
            int opens = 0, closes = 0;
            ExtractItalic(cont, opens, closes);
            // The '<' goes in first, so the dash ends up before it ("- <text"); on the kept side
            // the dash comes before the closing '>' ("text ->").
            if (closes > opens)
                cont.prepend(QLatin1Char('<'));
            if (!dash.isEmpty())
                cont.prepend(dash + spacing);
            ExtractItalic(kept, opens, closes);
            if (!dash.isEmpty())
                kept += spacing + dash;
            if (opens > closes)
                kept += QLatin1Char('>');
            int pos = 0;
            // When Core::LastTagMarker returns a value that is not negative, the matching
            // Core::TagMarker is put at the very front of the continuation, before the dash.
            const int open = Core::LastTagMarker(kept, pos);
            if (open >= 0)
                cont.prepend(Core::TagMarker(open));
        }
        keptRows[size_t(r)] = kept;
        lastKept = r;
    } else {
        for (int i = 0; i < r; ++i)
            keptRows[size_t(i)] = editor.Lines[size_t(i)];
        for (int i = r; i < MaxLines; ++i)
            second.Lines[size_t(i)] = editor.Lines[size_t(i)];
        // When r is 0 and the caret is at column 0, lastKept is -1, so the shift below is MaxLines
        // and every row of the first part is empty.
        lastKept = r - 1;
    }

    // The part that stays moves down so that its last row is the bottom row.
    const int shift = MaxLines - 1 - lastKept;
    // For example, with lastKept 4 the shift is 7: row 11 takes kept row 4, and rows 0 to 6 are
    // empty with the alignment of row 0.
    for (int i = MaxLines - 1; i >= 0; --i) {
        const int from = i - shift;
        first.Lines[size_t(i)] = from >= 0 ? keptRows[size_t(from)] : QString();
        first.Alignment[size_t(i)] =
            from >= 0 ? editor.Alignment[size_t(from)] : editor.Alignment[0];
    }
    return parts;
}

void ShareCues(int32_t in, int32_t out, int charsFirst, int charsSecond, int32_t minimumInterval,
               int32_t &firstOut, int32_t &secondIn, int32_t &secondOut)
{
    // A cue that is not positive means no timing to share, so both parts keep the whole in to out
    // span.
    if (in <= 0 || out <= 0) {
        firstOut = out;
        secondIn = in;
        secondOut = out;
        return;
    }
    // A total of zero becomes 1 to avoid dividing by zero; the share is then 0.
    const int total = charsFirst + charsSecond == 0 ? 1 : charsFirst + charsSecond;
    // For example, with in 1000, out 3000, a minimum interval of 80 and 30 and 10 characters:
    // perChar is (2000 - 40) / 40 = 49, share is 1470, firstOut is 2470, secondIn is 2550 and
    // secondOut is 3000.
    const double perChar = double(out - in - minimumInterval / 2) / total;
    const auto share = int32_t(std::floor(charsFirst * perChar));
    firstOut = in + share;
    secondIn = in + share + minimumInterval;
    secondOut = out;
}

bool Merge(const MQText &current, const MQText &next, QChar dash, const QString &spacing,
           MQText &merged)
{
    merged = current;
    // The merged record keeps current's cues except the out cue, and next's tags follow current's,
    // so next's markers are raised by this offset.
    const int offset = int(current.Tags.size());
    merged.Tags = current.Tags + next.Tags;
    merged.OutCue = next.OutCue;

    // Rows are gathered in a list of up to 24 rows: current's 12, then next's rows from its first
    // non-empty one. The list is trimmed back to 12 below.
    QStringList rows;
    QList<uint8_t> justs;
    for (int i = 0; i < MaxLines; ++i) {
        rows << current.Lines[size_t(i)];
        justs << current.Alignment[size_t(i)];
    }
    const int from = firstNonEmpty(next.Lines);
    if (from >= 0) {
        for (int i = from; i < MaxLines; ++i) {
            rows << renumberMarkers(next.Lines[size_t(i)], offset);
            justs << next.Alignment[size_t(i)];
        }
        // j is current's bottom row and j + 1 is next's first non-empty row; the dialogue seam
        // between them may be joined into one row.
        const int j = MaxLines - 1;
        QString &low = rows[j + 1];
        // A stored tag marker in front of the lower row's dash, directly or after '<', is dropped.
        if (low.size() > 3 && Core::IsStoredTagMarker(low[0]) &&
            (low[1] == dash || (low[1] == QLatin1Char('<') && low[2] == dash)))
            low.remove(0, 1);
        const QString &up = rows[j];
        const QString trimmedUp = up.trimmed();
        // Rule A handles an italic dialogue with a literal '-' written next to the markers; rule B
        // handles the configured dash with its spacing.
        const bool ruleA = trimmedUp.startsWith(QLatin1Char('<')) &&
                           up.contains(spacing + QStringLiteral("->")) &&
                           low.contains(QStringLiteral("<-") + spacing);
        const bool ruleB = up.contains(spacing + dash) && low.contains(dash + spacing);
        if (ruleA || ruleB) {
            // The dialogue dashes on both sides of the seam go, then the italic seam "><".
            const QChar pairDash = ruleA ? QLatin1Char('-') : dash;
            QString top = up;
            QString bottom = low;
            const qsizetype a =
                ruleA ? top.lastIndexOf(spacing + QStringLiteral("->")) + spacing.size()
                      : top.lastIndexOf(spacing + dash) + spacing.size();
            top.remove(a, 1);
            const qsizetype b = ruleA ? bottom.indexOf(QStringLiteral("<-") + spacing) + 1
                                      : bottom.indexOf(dash + spacing);
            Q_UNUSED(pairDash);
            bottom.remove(b, 1);
            QString joined = top + bottom;
            qsizetype seam = top.size();
            // Only the first "><" in the joined row is removed, and the seam moves left when it
            // lay before the seam.
            const qsizetype italicSeam = joined.indexOf(QStringLiteral("><"));
            if (italicSeam >= 0) {
                joined.remove(italicSeam, 2);
                if (italicSeam < seam)
                    seam -= std::min<qsizetype>(2, seam - italicSeam);
            }
            // The seam ends with exactly one blank: "Hello -" and "- world" with spacing " "
            // become "Hello " and " world", then "Hello world".
            if (seam > 0 && seam < joined.size() && joined[seam - 1] == Blank &&
                joined[seam] == Blank)
                joined.remove(seam, 1);
            else if ((seam == 0 || joined[seam - 1] != Blank) &&
                     (seam >= joined.size() || joined[seam] != Blank))
                joined.insert(seam, Blank);
            rows[j] = joined;
            rows.removeAt(j + 1);
            justs.removeAt(j + 1);
        }
    }
    // Only empty rows at the top may be dropped. A non-empty one returns false before any row is
    // written, though merged already holds the new tags and out cue.
    while (rows.size() > MaxLines) {
        if (!rows.first().isEmpty())
            return false;
        rows.removeFirst();
        justs.removeFirst();
    }
    for (int i = 0; i < MaxLines; ++i) {
        merged.Lines[size_t(i)] = rows[i];
        merged.Alignment[size_t(i)] = justs[i];
    }
    return true;
}

void ColorWholeSubtitle(MQText &text, const QString &tag)
{
    // All tags and markers are cleared first, so the subtitle ends up with only the new colour.
    text.Tags.clear();
    for (int row = 0; row < MaxLines; ++row) {
        QString &line = text.Lines[size_t(row)];
        line = Core::StripTagMarkers(line);
        if (!line.isEmpty())
            Core::TMemManager::AddTagToLines(text, QPoint(1, row),
                                             QPoint(int(line.size()) + 1, row), tag);
    }
}

void ColorSelection(MQText &text, QPoint begin, QPoint end, const QString &tag)
{
    // Markers inside the selection go (a row's last character is never looked at); the end moves
    // left by those removed before it in its row.
    for (int row = begin.y(); row <= end.y(); ++row) {
        // Rows are not clamped, so begin.y() and end.y() must lie in 0..MaxLines - 1 with begin
        // not after end.
        QString &line = text.Lines[size_t(row)];
        int from = row == begin.y() ? begin.x() : 0;
        for (int i = from; i < line.size() - 1;) {
            if (Core::IsStoredTagMarker(line[i])) {
                line.remove(i, 1);
                if (row == end.y() && i < end.x())
                    end.rx()--;
            } else {
                ++i;
            }
        }
    }
    QString whole;
    // Rows are joined with Core::LineSeparator so that Core::FindTagRange can search the subtitle
    // as one string.
    for (int row = 0; row < MaxLines; ++row) {
        if (row > 0)
            whole += QChar(Core::LineSeparator);
        whole += text.Lines[size_t(row)];
    }
    const QPoint start(begin.x() + 1, begin.y());
    QString openTag;
    // openTag ends as the last tag, in list order, whose range starts at or before the selection
    // start, which is the colour in force there.
    for (int t = 0; t < text.Tags.size(); ++t) {
        QPoint tagStart, tagStop;
        if (Core::FindTagRange(whole, t, tagStart, tagStop) &&
            Core::MinTextPos(tagStart, start) == tagStart)
            openTag = text.Tags[t];
    }
    const QString &endRow = text.Lines[size_t(end.y())];
    // A selection that ends before its row's end gets a pair: the new colour, then openTag, or
    // white when there is none, to restore what follows. At the row end only the new tag is added.
    if (end.x() < endRow.size()) {
        Core::TMemManager::AddTagPair(text, start, QPoint(end.x() + 1, end.y()),
                                      openTag.isEmpty() ? Core::WhiteColorTag : openTag, tag);
    } else {
        Core::TMemManager::AddTagToLines(text, start, QPoint(end.x() + 1, end.y()), tag);
    }
}

void ColorAtCaret(MQText &text, QPoint caret, const QString &tag)
{
    QString &line = text.Lines[size_t(caret.y())];
    const int x = std::clamp(caret.x(), 0, int(line.size()));
    // A marker directly at the caret is replaced rather than stacked, but only in a row longer
    // than one character.
    if (line.size() > 1 && x < line.size() && Core::IsStoredTagMarker(line[x]))
        line.remove(x, 1);
    Core::TMemManager::AddTagToLines(text, QPoint(x + 1, caret.y()), QPoint(x + 1, caret.y()), tag);
}

bool RemoveFontTags(MQText &text)
{
    bool removed = false;
    for (;;) {
        int found = -1;
        // The search starts again from the first tag after every removal, so no index read before
        // a removal is reused. The match on "font" is case-sensitive.
        for (int t = 0; t < text.Tags.size() && found < 0; ++t)
            if (text.Tags[t].contains(QStringLiteral("font")))
                found = t;
        if (found < 0)
            return removed;
        Core::TMemManager::RemoveTagFromText(text, found);
        removed = true;
    }
}

namespace {

QString mapCase(const QString &s, bool upper)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (ch.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(ch, s[i + 1]);
            const char32_t mapped = upper ? QChar::toUpper(cp) : QChar::toLower(cp);
            // Only a mapping that keeps the pair keeps the length.
            if (QChar::requiresSurrogates(mapped)) {
                out += QChar(QChar::highSurrogate(mapped));
                out += QChar(QChar::lowSurrogate(mapped));
            } else {
                out += ch;
                out += s[i + 1];
            }
            ++i;
            continue;
        }
        // Outside surrogate pairs, QChar's one-to-one mapping always returns one QChar, so one
        // character in gives one character out.
        out += upper ? ch.toUpper() : ch.toLower();
    }
    return out;
}

} // namespace

QString ToUpperKeepingLength(const QString &s)
{
    return mapCase(s, true);
}

QString ToLowerKeepingLength(const QString &s)
{
    return mapCase(s, false);
}

} // namespace Mq::App::FormatText
