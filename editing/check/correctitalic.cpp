// SPDX-License-Identifier: GPL-3.0-or-later
#include "correctitalic.h"

namespace Mq::Editing::Check {

namespace {

constexpr QChar Open = QLatin1Char('<');
constexpr QChar Close = QLatin1Char('>');
constexpr QChar Blank = QLatin1Char(' ');

bool isMarker(QChar c)
{
    return c == Open || c == Close;
}

// Makes a single pass that tracks whether an italic is open and where the last '>' stands. For "<a
// <b", the second '<' gets a '>' before its blank, giving "<a> <b", and the open italic at the end
// is closed, giving "<a> <b>".
void balance(QString &row)
{
    bool open = false;
    qsizetype lastClose = -1;
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QChar c = row[i];
        if (c == Open) {
            if (open) {
                const qsizetype at = i > 0 && row[i - 1] == Blank ? i - 1 : i;
                row.insert(at, Close);
                lastClose = at;
                ++i; // the '<' moved one place right and now opens the next italic
            }
            open = true;
        } else if (c == Close) {
            if (!open) {
                // A stray '>' gets its '<' after the previous '>' and its blank, or at the row
                // start; "a>" becomes "<a>".
                qsizetype at = 0;
                if (lastClose >= 0)
                    at = lastClose + 1 < row.size() && row[lastClose + 1] == Blank ? lastClose + 2
                                                                                   : lastClose + 1;
                row.insert(at, Open);
                // Steps past the inserted '<' so the same '>' is read again and closes the italic.
                ++i;
            }
            open = false;
            lastClose = i;
        }
    }
    if (open)
        row.append(Close);
}

void mergeAdjacent(QString &row)
{
    // Continues the example: "<a> <b>" has '>', a blank and '<' at 2..4, which become one blank,
    // giving "<a b>". Each replacement leaves a blank at i, which the loop then moves past.
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QChar c = row[i];
        if (!isMarker(c))
            continue;
        if (i + 1 < row.size() && isMarker(row[i + 1])) {
            row.replace(i, 2, Blank);
            continue;
        }
        // Only a blank between is merged away: "<one>-<two>" keeps its hyphen.
        if (i + 2 < row.size() && row[i + 1] == Blank &&
            ((c == Open && row[i + 2] == Open) || (c == Close && isMarker(row[i + 2]))))
            row.replace(i, 3, Blank);
    }
}

} // namespace

QString CorrectItalicRow(const QString &row)
{
    // Works on a copy, so the caller's row stays as it was.
    QString out = row;
    balance(out);
    mergeAdjacent(out);
    return out;
}

void CorrectItalic(Core::MQText &text)
{
    for (QString &row : text.Lines) {
        // Rows without markers are left untouched.
        if (row.contains(Open) || row.contains(Close))
            row = CorrectItalicRow(row);
    }
}

} // namespace Mq::Editing::Check
