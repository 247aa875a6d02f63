// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordreadback.h"

#include <core/memmanager.h>
#include <core/taggedtext.h>

#include <QHash>
#include <QPair>

#include <algorithm>
#include <vector>

namespace Mq::Editing::RangeText::Internal {

using Core::MaxLines;
using Core::MQText;
using Core::MQTexts;

namespace {

using Pairs = QList<QPair<int, int>>; // (subtitle, block), rising in both

// Cells of a comparison table: above this a stretch is matched by its unique texts first.
constexpr qint64 TableBudget = 4'000'000;
// Joined subtitles named one by one in the warning; the rest are counted.
constexpr int NamedJoins = 10;

// The longest run of equal keys in order, by table: for stretches small enough.
void tableMatch(const QList<int> &a, int a0, int a1, const QList<int> &b, int b0, int b1,
                Pairs &out)
{
    const int n = a1 - a0, m = b1 - b0;
    std::vector<int> len(size_t(n + 1) * size_t(m + 1), 0);
    const auto at = [&](int i, int j) -> int & {
        return len[size_t(i) * size_t(m + 1) + size_t(j)];
    };
    for (int i = n - 1; i >= 0; --i)
        for (int j = m - 1; j >= 0; --j)
            at(i, j) = a[a0 + i] == b[b0 + j] ? at(i + 1, j + 1) + 1
                                              : std::max(at(i + 1, j), at(i, j + 1));
    int i = 0, j = 0;
    while (i < n && j < m) {
        if (a[a0 + i] == b[b0 + j]) {
            out.append({a0 + i, b0 + j});
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
}

void matchEqual(const QList<int> &a, int a0, int a1, const QList<int> &b, int b0, int b1,
                Pairs &out);

// A stretch too long for a table: the keys found once on each side, taken in the longest order
// both sides agree on, anchor it; the stretches between them are matched in turn.
void uniqueMatch(const QList<int> &a, int a0, int a1, const QList<int> &b, int b0, int b1,
                 Pairs &out)
{
    QHash<int, int> inA, inB; // key -> its place, -1 when repeated
    for (int i = a0; i < a1; ++i) {
        const auto it = inA.find(a[i]);
        if (it == inA.end())
            inA.insert(a[i], i);
        else
            *it = -1;
    }
    for (int j = b0; j < b1; ++j) {
        const auto it = inB.find(b[j]);
        if (it == inB.end())
            inB.insert(b[j], j);
        else
            *it = -1;
    }
    Pairs candidates;
    for (int i = a0; i < a1; ++i)
        if (inA.value(a[i]) == i)
            if (const int j = inB.value(a[i], -1); j >= 0)
                candidates.append({i, j});
    // Longest rising run of block places (patience sorting).
    std::vector<int> tails, previous(size_t(candidates.size()), -1);
    for (int k = 0; k < int(candidates.size()); ++k) {
        const auto pos =
            std::lower_bound(tails.begin(), tails.end(), candidates[k].second,
                             [&](int t, int value) { return candidates[t].second < value; });
        if (pos != tails.begin())
            previous[size_t(k)] = *(pos - 1);
        if (pos == tails.end())
            tails.push_back(k);
        else
            *pos = k;
    }
    if (tails.empty())
        return; // nothing equal to hold on to: the stretch is paired by place
    Pairs anchors;
    for (int k = tails.back(); k >= 0; k = previous[size_t(k)])
        anchors.prepend(candidates[k]);
    int pa = a0, pb = b0;
    for (const auto &[i, j] : anchors) {
        matchEqual(a, pa, i, b, pb, j, out);
        out.append({i, j});
        pa = i + 1;
        pb = j + 1;
    }
    matchEqual(a, pa, a1, b, pb, b1, out);
}

// Subtitles and blocks of equal text, in the order of both.
void matchEqual(const QList<int> &a, int a0, int a1, const QList<int> &b, int b0, int b1,
                Pairs &out)
{
    Pairs tail;
    while (a0 < a1 && b0 < b1 && a[a0] == b[b0])
        out.append({a0++, b0++});
    while (a0 < a1 && b0 < b1 && a[a1 - 1] == b[b1 - 1])
        tail.prepend({--a1, --b1});
    if (a0 < a1 && b0 < b1) {
        if (qint64(a1 - a0) * (b1 - b0) <= TableBudget)
            tableMatch(a, a0, a1, b, b0, b1, out);
        else
            uniqueMatch(a, a0, a1, b, b0, b1, out);
    }
    out += tail;
}

QStringList textRows(const MQText &t)
{
    QStringList rows;
    for (const QString &row : t.Lines)
        if (!row.isEmpty())
            rows.append(row);
    return rows;
}

// How much of an edited block still looks like a subtitle: a whole row in common weighs most (a
// joined block holds rows of each subtitle it joins, which then weigh the same, and the first one
// is taken), else the common start and end of the text.
int likeness(const MQText &subtitle, const MQText &block)
{
    const QStringList had = textRows(subtitle);
    const QStringList has = textRows(block);
    if (std::any_of(has.begin(), has.end(), [&](const QString &row) { return had.contains(row); }))
        return 1000;
    const QString x = Core::StripTagMarkers(had.join(QLatin1Char('\n')));
    const QString y = Core::StripTagMarkers(has.join(QLatin1Char('\n')));
    qsizetype start = 0;
    while (start < x.size() && start < y.size() && x[start] == y[start])
        ++start;
    qsizetype end = 0;
    while (end < x.size() - start && end < y.size() - start &&
           x[x.size() - 1 - end] == y[y.size() - 1 - end])
        ++end;
    return int(std::min<qsizetype>(999, start + end));
}

// Pairs the subtitles a0..a1 still without a block, between two equal ones, with the blocks b0..b1
// still without a subtitle there (edited blocks): as many pairs as the smaller side allows, in
// order, the likest ones chosen.
void pairStretch(const MQTexts &subtitles, int a0, int a1, const QList<Block> &blocks, int b0,
                 int b1, QList<int> &blockOf, QList<int> &subtitleOf)
{
    QList<int> left, free;
    for (int i = a0; i < a1; ++i)
        if (blockOf[i] < 0)
            left.append(i);
    for (int j = b0; j < b1; ++j)
        if (subtitleOf[j] < 0)
            free.append(j);
    const int n = int(left.size()), m = int(free.size());
    if (n == 0 || m == 0)
        return;
    const auto pair = [&](int i, int j) {
        blockOf[left[i]] = free[j];
        subtitleOf[free[j]] = left[i];
    };
    if (n == m || qint64(n) * m > TableBudget / 4) {
        for (int k = 0; k < std::min(n, m); ++k)
            pair(k, k);
        return;
    }
    // Each pair counts far above any likeness, so the most pairs always win.
    constexpr qint64 PairWeight = 1'000'000;
    std::vector<qint64> best(size_t(n + 1) * size_t(m + 1), 0);
    const auto at = [&](int i, int j) -> qint64 & {
        return best[size_t(i) * size_t(m + 1) + size_t(j)];
    };
    std::vector<int> score(size_t(n) * size_t(m));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            score[size_t(i) * size_t(m) + size_t(j)] =
                likeness(subtitles[left[i]], blocks[free[j]].text);
    for (int i = n - 1; i >= 0; --i)
        for (int j = m - 1; j >= 0; --j)
            at(i, j) = std::max(
                {at(i + 1, j), at(i, j + 1),
                 PairWeight + score[size_t(i) * size_t(m) + size_t(j)] + at(i + 1, j + 1)});
    int i = 0, j = 0;
    // Of equal choices the earliest pair is taken.
    while (i < n && j < m) {
        if (at(i, j) == PairWeight + score[size_t(i) * size_t(m) + size_t(j)] + at(i + 1, j + 1)) {
            pair(i, j);
            ++i;
            ++j;
        } else if (at(i, j) == at(i + 1, j)) {
            ++i;
        } else {
            ++j;
        }
    }
}

// The row's tag markers pointed from the tags of from to those of into (a tag into lacks is added
// while there is room); markers of no tag are dropped.
QString moveMarkers(const QString &row, const QStringList &from, QStringList &into)
{
    QString out;
    out.reserve(row.size());
    for (const QChar ch : row) {
        if (!Core::IsStoredTagMarker(ch)) {
            out.append(ch);
            continue;
        }
        const int tag = Core::TagIndexOfMarker(ch);
        if (tag < 0 || tag >= from.size())
            continue;
        qsizetype k = into.indexOf(from[tag]);
        if (k < 0 && into.size() < Core::MaxTags) {
            into.append(from[tag]);
            k = into.size() - 1;
        }
        if (k >= 0)
            out.append(Core::TagMarker(int(k)));
    }
    return out;
}

bool hasMarker(const QString &row)
{
    return std::any_of(row.begin(), row.end(), [](QChar c) { return Core::IsStoredTagMarker(c); });
}

} // namespace

SaveResult ReadBackWordText(Core::TMemManager &document, int firstIndex, const QList<Block> &blocks)
{
    SaveResult result;
    const MQTexts old = document.Texts().mid(firstIndex);
    const int n = int(old.size()), m = int(blocks.size());

    // Texts as keys: equal blocks and subtitles get the same number.
    QHash<QString, int> keyOf;
    const auto key = [&](const MQText &t) {
        const QString text = BlockText(t, false);
        auto it = keyOf.find(text);
        if (it == keyOf.end())
            it = keyOf.insert(text, int(keyOf.size()));
        return it.value();
    };
    QList<int> a, b;
    for (const MQText &t : old)
        a.append(key(t));
    for (const Block &block : blocks)
        b.append(key(block.text));

    Pairs equal;
    matchEqual(a, 0, n, b, 0, m, equal);
    QList<int> blockOf(n, -1), subtitleOf(m, -1);
    QList<bool> same(m, false);
    for (const auto &[i, j] : equal) {
        blockOf[i] = j;
        subtitleOf[j] = i;
        same[j] = true;
    }
    // A block moved elsewhere still finds the subtitle it was.
    QHash<int, QList<int>> unpaired;
    for (int i = 0; i < n; ++i)
        if (blockOf[i] < 0)
            unpaired[a[i]].append(i);
    for (int j = 0; j < m; ++j) {
        if (subtitleOf[j] >= 0)
            continue;
        const auto it = unpaired.find(b[j]);
        if (it == unpaired.end() || it->isEmpty())
            continue;
        const int i = it->takeFirst();
        blockOf[i] = j;
        subtitleOf[j] = i;
        same[j] = true;
    }
    // Between two equal ones in order, what is left was edited there.
    int pa = 0, pb = 0;
    for (int k = 0; k <= int(equal.size()); ++k) {
        const int ea = k < equal.size() ? equal[k].first : n;
        const int eb = k < equal.size() ? equal[k].second : m;
        pairStretch(old, pa, ea, blocks, pb, eb, blockOf, subtitleOf);
        pa = ea + 1;
        pb = eb + 1;
    }

    // Rows with tag markers, by the first subtitle that had them: a row carried into another
    // block keeps its colours.
    QHash<QString, int> rowOwner;
    for (int i = n - 1; i >= 0; --i)
        for (const QString &row : old[i].Lines)
            if (!row.isEmpty() && hasMarker(row))
                rowOwner.insert(row, i);

    MQTexts out;
    out.reserve(m);
    for (int j = 0; j < m; ++j) {
        const Block &block = blocks[j];
        const int i = subtitleOf[j];
        MQText t = i >= 0 ? old[i] : block.text;
        if (i < 0)
            ++result.appended;
        if (i >= 0 && !same[j]) {
            t.Lines = block.text.Lines;
            t.Alignment = block.text.Alignment;
        }
        if (block.hasInCue) {
            t.InCue = block.text.InCue;
            t.OutCue = block.text.OutCue;
        }
        if (!same[j]) {
            for (QString &row : t.Lines) {
                if (row.isEmpty() || !hasMarker(row))
                    continue;
                if (i >= 0 &&
                    std::find(old[i].Lines.begin(), old[i].Lines.end(), row) != old[i].Lines.end())
                    continue;
                const int owner = rowOwner.value(row, -1);
                if (owner >= 0)
                    row = moveMarkers(row, old[owner].Tags, t.Tags);
                else if (i < 0)
                    row = moveMarkers(row, {}, t.Tags); // a new block: no tags to point to
                else
                    row = moveMarkers(row, t.Tags, t.Tags); // only markers of no tag go
            }
        }
        out.append(t);
    }

    // Subtitles whose every row went into another block were joined there: the joined subtitle
    // keeps one subtitle's cues and notes, and the subtitler hears which ones went.
    QStringList joins;
    int moreJoins = 0;
    QList<QStringList> blockRows;
    blockRows.reserve(m);
    for (const Block &block : blocks)
        blockRows.append(textRows(block.text));
    for (int i = 0; i < n; ++i) {
        if (blockOf[i] >= 0)
            continue;
        ++result.removed;
        const QStringList rows = textRows(old[i]);
        if (rows.isEmpty() || (old[i].InCue < 0 && old[i].OutCue < 0 && old[i].Notes.isEmpty()))
            continue;
        for (int j = 0; j < m; ++j) {
            const QStringList &into = blockRows[j];
            if (subtitleOf[j] < 0 || !std::all_of(rows.begin(), rows.end(), [&](const QString &r) {
                    return into.contains(r);
                }))
                continue;
            const int keeper = firstIndex + subtitleOf[j];
            if (joins.size() < NamedJoins)
                joins.append(QStringLiteral("Subtitles %1 and %2 were joined into one in the word "
                                            "processor: it keeps the cues and notes of subtitle "
                                            "%1; those of subtitle %2 are gone.")
                                 .arg(keeper)
                                 .arg(firstIndex + i));
            else
                ++moreJoins;
            break;
        }
    }
    if (moreJoins > 0)
        joins.append(QStringLiteral("%1 more subtitles were joined the same way.").arg(moreJoins));
    result.warnings = joins;

    // Only what changed is written, as one undo action.
    int p = 0;
    while (p < n && p < m && old[p] == out[p])
        ++p;
    int s = 0;
    while (s < n - p && s < m - p && old[n - 1 - s] == out[m - 1 - s])
        ++s;
    const int changedOld = n - p - s, changedNew = m - p - s;
    const int overlap = std::min(changedOld, changedNew);
    const int at = firstIndex + p;
    int steps = 0;
    if (overlap > 0) {
        document.PushRangeUndo(at, at + overlap - 1, Core::urModified);
        ++steps;
        for (int k = 0; k < overlap; ++k)
            document.Put(at + k, out[p + k]);
    }
    if (changedNew > overlap) {
        InsertRecords(document, at + overlap, out.mid(p + overlap, changedNew - overlap));
        document.PushRangeUndo(at + overlap, at + changedNew - 1, Core::urInserted);
        if (++steps > 1)
            document.JoinLastUndoSteps();
    } else if (changedOld > overlap) {
        document.PushRangeUndo(at + overlap, at + changedOld - 1, Core::urDeleted);
        if (++steps > 1)
            document.JoinLastUndoSteps();
        RemoveRecords(document, at + overlap, at + changedOld - 1);
        if (document.GetCurrent() > document.Count() - 1)
            document.SetCurrent(document.Count() - 1);
    }
    result.first = firstIndex;
    result.last = firstIndex + m - 1;
    return result;
}

} // namespace Mq::Editing::RangeText::Internal
