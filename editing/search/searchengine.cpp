// SPDX-License-Identifier: GPL-3.0-or-later
#include "searchengine.h"

#include <core/memmanager.h>
#include <core/undostep.h>

#include <algorithm>

namespace Mq::Editing::Search {

namespace {

// acceptable() refuses any hit that covers a character in this private-use range.
bool isTagMarker(QChar c)
{
    return c.unicode() >= 0xE000 && c.unicode() <= 0xE0FF;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

// A hit is refused when it is not at column 0 and starts on a '|' or right after one, or when it
// covers a tag marker. With whole word on, it is also refused when a letter or digit touches
// either end: "cat" in "cats" fails because of the 's'.
bool acceptable(const QString &row, int p, int length, const SearchOptions &options)
{
    if (p > 0 && (row.at(p - 1) == QLatin1Char('|') || row.at(p) == QLatin1Char('|')))
        return false;
    for (int i = p; i < p + length; ++i) {
        if (isTagMarker(row.at(i)))
            return false;
    }
    if (options.wholeWord) {
        if (p > 0 && isWordChar(row.at(p - 1)))
            return false;
        if (p + length < row.size() && isWordChar(row.at(p + length)))
            return false;
    }
    return true;
}

Qt::CaseSensitivity sensitivity(const SearchOptions &options)
{
    return options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

bool hasLetters(const QString &s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetter(); });
}

} // namespace

// Hits never overlap. After an accepted hit the scan resumes past it, while after a refused one it
// resumes one column on, so a later overlapping occurrence can still qualify. For "aa" in "aaa"
// only column 0 is found. Empty text gives no hits.
QList<int> FindInRow(const QString &row, const QString &text, const SearchOptions &options)
{
    QList<int> hits;
    if (text.isEmpty())
        return hits;
    const int length = int(text.size());
    int from = 0;
    while (true) {
        const int p = int(row.indexOf(text, from, sensitivity(options)));
        if (p < 0)
            break;
        if (acceptable(row, p, length, options)) {
            hits.append(p);
            from = p + length;
        } else {
            from = p + 1;
        }
    }
    return hits;
}

// When last lies in this subtitle, the scan starts in last.row, and in that row only hits strictly
// after last.column (forward) or before it (backward) count. Every other subtitle is scanned in
// full. When nothing is found, a default SearchPosition is returned.
SearchPosition SearchSubtitle(const Core::MQText &subtitle, int s, const QString &text,
                              const SearchOptions &options, bool forward,
                              const SearchPosition &last)
{
    const bool here = last.subtitle == s && last.row >= 0;
    if (forward) {
        for (int row = here ? last.row : 0; row < Core::MaxLines; ++row) {
            const QString &line = subtitle.Lines[size_t(row)];
            if (line.isEmpty())
                continue;
            for (int p : FindInRow(line, text, options)) {
                if (!here || row != last.row || p > last.column)
                    return {s, row, p};
            }
        }
    } else {
        for (int row = here ? last.row : Core::MaxLines - 1; row >= 0; --row) {
            const QString &line = subtitle.Lines[size_t(row)];
            if (line.isEmpty())
                continue;
            const QList<int> hits = FindInRow(line, text, options);
            // Backward, the row's hits are tried from the rightmost one.
            for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
                if (!here || row != last.row || *it < last.column)
                    return {s, row, *it};
            }
        }
    }
    return {};
}

SearchPosition SearchDocument(const Core::TMemManager &doc, int from, const QString &text,
                              const SearchOptions &options, bool fromReplace,
                              const SearchPosition &last)
{
    // With fromReplace, the rows within each subtitle are scanned forward even while the subtitles
    // themselves are walked upward.
    const bool forward = options.down || fromReplace;
    const int step = options.down ? 1 : -1;
    // The walk stops at either end of the document without wrapping. last is passed to every
    // subtitle but only changes the scan of the one whose index matches.
    for (int s = from; s >= 0 && s < doc.Count(); s += step) {
        const SearchPosition hit = SearchSubtitle(doc.At(s), s, text, options, forward, last);
        if (hit.valid())
            return hit;
    }
    return {};
}

// Examples: "THE" with "a" gives "A"; "the" gives "a"; "The" with "an" gives "An"; a mixed form
// such as "tHe" keeps the replacement as written. Matched text with no letters, such as "42", also
// keeps it as written. The all-caps test runs first, so a single "T" gives an all-caps
// replacement.
QString AdaptCase(const QString &matched, const QString &replacement)
{
    if (!hasLetters(matched))
        return replacement;
    if (matched == matched.toUpper())
        return replacement.toUpper();
    if (matched == matched.toLower())
        return replacement.toLower();
    if (matched.size() > 1 && matched.at(0).isUpper() &&
        matched.mid(1) == matched.mid(1).toLower() && !replacement.isEmpty())
        return replacement.left(1).toUpper() + replacement.mid(1);
    return replacement;
}

int ReplaceAt(Core::TMemManager &doc, const SearchPosition &hit, const QString &text,
              const QString &replacement, const SearchOptions &options)
{
    if (!hit.valid() || hit.subtitle >= doc.Count() || hit.row < 0 || hit.row >= Core::MaxLines ||
        text.isEmpty())
        return -1;
    Core::MQText subtitle = doc.At(hit.subtitle);
    QString &line = subtitle.Lines[size_t(hit.row)];
    const QString matched = line.mid(hit.column, text.size());
    // A stale hit, one whose text no longer matches under the same case rule, returns -1 and
    // changes nothing.
    if (hit.column < 0 || matched.compare(text, sensitivity(options)) != 0)
        return -1;
    const QString with = options.matchCase ? replacement : AdaptCase(matched, replacement);
    line.replace(hit.column, text.size(), with);
    // Records the stored record when the new one differs from it.
    doc.PushUndo(subtitle, hit.subtitle, Core::ukGeneral);
    doc.Put(hit.subtitle, subtitle);
    // The return value is the column just past the inserted text: a hit at column 4 replaced by
    // "a" returns 5.
    return hit.column + int(with.size());
}

namespace {

// The row with every hit from column `from` on replaced; the count of hits; the column past the
// last replacement.
QString replaceInRow(const QString &line, int from, const QString &text, const QString &replacement,
                     const SearchOptions &options, int &count, int &past)
{
    QString out;
    int copied = 0;
    for (int p : FindInRow(line, text, options)) {
        // Only the start subtitle's start row has a from above 0; hits before it are left
        // untouched.
        if (p < from)
            continue;
        out += QStringView(line).mid(copied, p - copied);
        out += options.matchCase ? replacement : AdaptCase(line.mid(p, text.size()), replacement);
        copied = p + int(text.size());
        // past is measured in the rebuilt row, so earlier length changes count. For "the the"
        // replaced by "a", past ends at 3.
        past = int(out.size());
        ++count;
    }
    // copied stays 0 only when nothing was replaced, and then the original row is returned.
    if (copied == 0)
        return line;
    out += QStringView(line).mid(copied);
    return out;
}

} // namespace

// The work runs in two passes. The first finds the span low..high of subtitles holding a hit at or
// after start, so a single PushRangeUndo covers every change. The second pass rewrites those
// subtitles, walking toward the document's end when down is set and toward subtitle 0 otherwise.
ReplaceAllResult ReplaceAll(Core::TMemManager &doc, const SearchPosition &start,
                            const QString &text, const QString &replacement,
                            const SearchOptions &options)
{
    ReplaceAllResult result;
    if (text.isEmpty() || !start.valid() || start.subtitle >= doc.Count())
        return result;
    const int step = options.down ? 1 : -1;
    // Where the first hit lies in row r of subtitle s (-1: the row is passed over).
    auto rowStart = [&start](int s, int row) {
        // For a start of {5, 2, 7}: in subtitle 5, row 1 gives -1, row 2 gives 7 and row 3 gives
        // 0. Every other subtitle gives 0.
        if (s != start.subtitle || row > start.row)
            return 0;
        return row == start.row ? start.column : -1;
    };
    auto hasHit = [&](int s) {
        const Core::MQText &t = doc.At(s);
        for (int row = 0; row < Core::MaxLines; ++row) {
            const QString &line = t.Lines[size_t(row)];
            const int from = rowStart(s, row);
            if (line.isEmpty() || from < 0)
                continue;
            const QList<int> hits = FindInRow(line, text, options);
            // Hits come in rising order, so checking only the last one against from is enough.
            if (!hits.isEmpty() && hits.back() >= from)
                return true;
        }
        return false;
    };
    // First the span of subtitles that change, for the one undo step that holds them.
    int low = -1, high = -1;
    for (int s = start.subtitle; s >= 0 && s < doc.Count(); s += step) {
        if (hasHit(s)) {
            low = low < 0 ? s : std::min(low, s);
            high = std::max(high, s);
        }
    }
    if (low < 0)
        return result;
    // The undo range is pushed before any Put, so it holds the records as they were before the
    // replacement.
    doc.PushRangeUndo(low, high, Core::urModified);
    // When there is a list view, it is told before the first Put and after the last one.
    Core::IDocumentView *view = doc.ListView();
    if (view)
        view->beginUpdate();
    // The start's subtitle may hold no hit any more: begin at the first one that does.
    for (int s = options.down ? low : high; s >= low && s <= high; s += step) {
        Core::MQText subtitle = doc.At(s);
        const int before = result.count;
        for (int row = 0; row < Core::MaxLines; ++row) {
            QString &line = subtitle.Lines[size_t(row)];
            const int from = rowStart(s, row);
            if (line.isEmpty() || from < 0)
                continue;
            int past = 0;
            const int rowBefore = result.count;
            line = replaceInRow(line, from, text, replacement, options, result.count, past);
            // lastHit ends on the last changed row in walk order, with the column just past its
            // last replacement.
            if (result.count > rowBefore)
                result.lastHit = {s, row, past};
        }
        // Only subtitles that actually changed are written back.
        if (result.count > before)
            doc.Put(s, subtitle);
    }
    if (view)
        view->endUpdate();
    return result;
}

// The search starts at the neighbour of from, never at from itself, and returns -1 when no
// subtitle with notes lies in that direction.
int NextNote(const Core::TMemManager &doc, int from, bool forward)
{
    const int step = forward ? 1 : -1;
    for (int s = from + step; s >= 0 && s < doc.Count(); s += step) {
        if (!doc.At(s).Notes.isEmpty())
            return s;
    }
    return -1;
}

} // namespace Mq::Editing::Search
