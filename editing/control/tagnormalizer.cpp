// SPDX-License-Identifier: GPL-3.0-or-later
#include "tagnormalizer.h"

#include <core/taggedtext.h>

namespace Mq::Editing::Control {

namespace {

using Core::IsStoredTagMarker;

const QChar Separator(Core::LineSeparator);

// The joined rows with the caret as an offset into them, so removals before it move it along.
struct JoinedText
{
    QString text;
    int caret = 0;

    void remove(qsizetype pos, qsizetype count)
    {
        if (pos < caret)
            caret -= int(std::min<qsizetype>(count, caret - pos));
        text.remove(pos, count);
    }
};

// Of two directly adjacent markers the first goes.
void dropAdjacentMarkers(QStringList &rows, int &caretX, int caretRow)
{
    for (int r = 0; r < rows.size(); ++r) {
        QString &row = rows[r];
        for (qsizetype i = 0; i + 1 < row.size();) {
            if (IsStoredTagMarker(row[i]) && IsStoredTagMarker(row[i + 1])) {
                row.remove(i, 1);
                if (r == caretRow && i < caretX)
                    --caretX;
            } else {
                ++i;
            }
        }
    }
}

// Two markers of one tag side by side, or with a blank between them, enclose nothing.
void dropEmptySpans(JoinedText &joined, int tagCount)
{
    for (int n = 0; n <= tagCount + 1 && n < Core::MaxTags; ++n) {
        const QString m = Core::TagMarker(n);
        for (qsizetype p; (p = joined.text.indexOf(m + m)) >= 0;)
            joined.remove(p, 2);
        for (qsizetype p; (p = joined.text.indexOf(m + QLatin1Char(' ') + m)) >= 0;) {
            joined.remove(p + 2, 1);
            joined.remove(p, 1);
        }
    }
}

// Where span i ends and a span of an equal tag j starts right after it (or one blank later), the
// markers between go and span i runs on; returns whether anything merged.
bool mergeSpans(JoinedText &joined, QChar mi, QChar mj)
{
    bool merged = false;
    QString &s = joined.text;
    for (qsizetype p = s.indexOf(mi); p >= 0; p = s.indexOf(mi, p + 1)) {
        qsizetype q = p + 1;
        while (q < s.size() && !IsStoredTagMarker(s[q]) && s[q] != Separator)
            ++q;
        if (q >= s.size() || s[q] == Separator)
            continue;
        if (s[q] == mj) {
            joined.remove(q, 1);
            merged = true;
        } else if (q + 1 < s.size() && s[q + 1] == mj) {
            joined.remove(q, 2);
            merged = true;
        } else if (q + 2 < s.size() && s[q + 1] == QLatin1Char(' ') && s[q + 2] == mj) {
            joined.remove(q + 2, 1);
            joined.remove(q, 1);
            merged = true;
        }
    }
    if (merged)
        s.replace(mj, mi);
    return merged;
}

} // namespace

bool NormalizeTags(QStringList &rows, const QStringList &tags, int &caretX, int caretRow)
{
    if (tags.isEmpty())
        return false;
    const QStringList before = rows;
    dropAdjacentMarkers(rows, caretX, caretRow);

    JoinedText joined;
    joined.text = rows.join(Separator);
    int rowStart = 0;
    for (int r = 0; r < caretRow && r < rows.size(); ++r)
        rowStart += int(rows[r].size()) + 1;
    joined.caret = rowStart + caretX;

    dropEmptySpans(joined, int(tags.size()));
    for (int i = 0; i < tags.size(); ++i) {
        for (int j = i + 1; j < tags.size() && j < Core::MaxTags; ++j) {
            if (tags[i] == tags[j])
                mergeSpans(joined, Core::TagMarker(i)[0], Core::TagMarker(j)[0]);
        }
    }
    rows = joined.text.split(Separator);
    rowStart = 0;
    for (int r = 0; r < caretRow && r < rows.size(); ++r)
        rowStart += int(rows[r].size()) + 1;
    if (caretRow < rows.size())
        caretX = std::max(0, joined.caret - rowStart);

    return rows != before;
}

bool CarrySpanOverBreak(QString &head, QString &tail)
{
    qsizetype last = head.size() - 1;
    while (last >= 0 && !IsStoredTagMarker(head[last]))
        --last;
    // No span, or one closed right at the break.
    if (last < 0 || last == head.size() - 1)
        return false;
    if (tail.isEmpty() || IsStoredTagMarker(tail[0]))
        return false;
    const QChar marker = head[last];
    if (!head.endsWith(QLatin1Char('|')))
        head.append(marker);
    tail.prepend(marker);
    return true;
}

} // namespace Mq::Editing::Control
