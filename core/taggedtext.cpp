// SPDX-License-Identifier: GPL-3.0-or-later
#include "taggedtext.h"

namespace Mq::Core {

QString TagMarker(int tagIndex)
{
    // Tag n maps to U+E000 + n, so tag 3 becomes U+E003.
    return QString(QChar(char16_t(FirstTagMarkerChar + tagIndex)));
}

int TagIndexOfMarker(QChar ch)
{
    return int(ch.unicode()) - FirstTagMarkerChar;
}

bool IsStoredTagMarker(QChar ch)
{
    return ch.unicode() >= FirstTagMarkerChar && ch.unicode() <= LastTagMarkerChar;
}

bool IsTagMarker(QChar ch)
{
    return IsStoredTagMarker(ch) || ch.unicode() == ShownTagMarker;
}

// Positions are 1-based, so s[p - 1] is read; the loop stops as soon as p leaves 1..length, and
// len is always 1 when a marker is found.
int FindTagMarker(const QString &s, int startPos, int step, int &len, int &pos)
{
    const int length = int(s.size());
    for (int p = startPos; p >= 1 && p <= length; p += step) {
        if (IsStoredTagMarker(s[p - 1])) {
            pos = p;
            len = 1;
            return TagIndexOfMarker(s[p - 1]);
        }
        // A step of 0 would revisit the same place forever, so only startPos is checked.
        if (step == 0)
            break;
    }
    pos = -1;
    return -1;
}

int LastTagMarker(const QString &s, int &pos)
{
    int len = 0;
    // Starts at the last character and steps back; for "ab" followed by U+E002 it returns 2 with
    // pos 3.
    return FindTagMarker(s, int(s.size()), -1, len, pos);
}

int HasTagMarkerFrom(const QString &s, int pos)
{
    int len = 0, found = 0;
    // Any pos below 1 is raised to 1; the result is 1 or 0, not a position.
    return FindTagMarker(s, std::max(pos, 1), 1, len, found) >= 0 ? 1 : 0;
}

// Traced on "ab", U+E000, "cd", U+2028, "e" for tag 0: the marker sits in column 3 of row 0, so
// start is (3,0); no later marker follows, so stop is (2,1), one column past the last character. A
// later marker of any tag, including a repeat of the wanted one, ends the range at that marker's
// own column.
bool FindTagRange(const QString &s, int tagIndex, QPoint &start, QPoint &stop)
{
    const QChar wanted(char16_t(FirstTagMarkerChar + tagIndex));
    int row = 0, column = 1;
    bool found = false;
    for (const QChar ch : s) {
        if (ch.unicode() == LineSeparator) {
            ++row;
            column = 1;
            continue;
        }
        if (found && IsStoredTagMarker(ch)) {
            stop = QPoint(column, row);
            return true;
        }
        if (!found && ch == wanted) {
            start = QPoint(column, row);
            found = true;
        }
        // A marker takes a column like any other character.
        ++column;
    }
    if (found)
        stop = QPoint(column, row);
    return found;
}

// count is added to, not reset, so the caller must set it first; StripTagMarkersCount works the
// same way.
QString ShowTagMarkers(const QString &s, int &count)
{
    QString out = s;
    for (QChar &ch : out) {
        if (IsStoredTagMarker(ch)) {
            ch = QChar(ShownTagMarker);
            ++count;
        }
    }
    return out;
}

QString StripTagMarkersCount(const QString &s, int &count)
{
    QString out;
    out.reserve(s.size());
    for (const QChar ch : s) {
        if (IsStoredTagMarker(ch))
            ++count;
        else
            out.append(ch);
    }
    return out;
}

QString StripTagMarkers(const QString &s)
{
    int count = 0;
    return StripTagMarkersCount(s, count);
}

bool TagInputAllowed(const QString &)
{
    return true;
}

QString GetTagName(const QString &tag)
{
    const qsizetype blank = tag.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : tag.left(blank);
}

QString GetTagColor(const QString &tag)
{
    // Only "font" tags hold a colour; a tag with no blank has an empty name.
    if (GetTagName(tag) != QLatin1String("font"))
        return {};
    const QStringList words = tag.mid(tag.indexOf(QLatin1Char(' ')) + 1).split(QLatin1Char(' '));
    for (const QString &word : words) {
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        // Only the word "color" matches exactly; with WhiteColorTag, the "back-color" word is
        // passed over and "#FFFFFF" is returned without its quotes.
        if (eq < 0 || word.left(eq) != QLatin1String("color"))
            continue;
        QString value = word.mid(eq + 1);
        value.remove(QLatin1Char('"'));
        return value;
    }
    return {};
}

bool ParseTagColor(const QString &value, uint32_t &rgb)
{
    QString digits = value;
    // "\"#FF8000\"" becomes "FF8000" here and parses to 0xFF8000.
    digits.remove(QLatin1Char('"')).remove(QLatin1Char('#')).remove(QLatin1Char(' '));
    if (digits.size() != 6)
        return false;
    bool ok = false;
    const uint v = digits.toUInt(&ok, 16);
    if (!ok)
        return false;
    // Beyond toUInt's check, every one of the six characters must be a digit or a to f in either
    // case.
    for (const QChar ch : digits)
        if (!ch.isDigit() &&
            !(ch.toLower() >= QLatin1Char('a') && ch.toLower() <= QLatin1Char('f')))
            return false;
    rgb = v;
    return true;
}

QPoint MinTextPos(const QPoint &a, const QPoint &b)
{
    // Row (y) decides first, then column; on equal points b is returned.
    if (a.y() != b.y())
        return a.y() < b.y() ? a : b;
    return a.x() < b.x() ? a : b;
}

QStringList TagsToList(const QStringList &tags)
{
    return tags;
}

QStringList ListToTags(const QStringList &list)
{
    return list;
}

} // namespace Mq::Core
