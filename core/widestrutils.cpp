// SPDX-License-Identifier: GPL-3.0-or-later
#include "widestrutils.h"

#include <cmath>

namespace Mq::Core {

namespace {

// The "#.##" picture: at most two decimals, no trailing zeros, no leading zero, nothing for 0.
QString hashPicture(double value)
{
    // Rounds to two decimals first, then strips trailing zeros, the point and a leading zero: 1.5
    // gives "1.50" then "1.5"; 0.25 gives ".25"; 0 ends as an empty string.
    QString s = QString::number(std::round(value * 100.0) / 100.0, 'f', 2);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    if (s.startsWith(QLatin1String("0")))
        s.remove(0, 1);
    return s;
}

} // namespace

QString FormatByteSize(int64_t size)
{
    constexpr double kb = 1024.0, mb = kb * 1024.0, gb = mb * 1024.0;
    // Thresholds are strict: exactly 1024 gives "1024 bytes", 1536 gives "1.5 KB", and exactly
    // 1048576 is not above mb, so it gives "1024 KB".
    if (double(size) > gb)
        return hashPicture(double(size) / gb) + QStringLiteral(" GB");
    if (double(size) > mb)
        return hashPicture(double(size) / mb) + QStringLiteral(" MB");
    if (size <= 1024)
        return hashPicture(double(size)) + QStringLiteral(" bytes");
    return hashPicture(double(size) / kb) + QStringLiteral(" KB");
}

int CountOccurrences(const QString &sub, const QString &s)
{
    if (sub.isEmpty())
        return 0;
    // Non-overlapping: the search goes on after each occurrence (QString::count overlaps).
    int count = 0;
    // Example: "aa" in "aaa" counts 1, since the next search starts after the first match.
    for (qsizetype at = s.indexOf(sub); at >= 0; at = s.indexOf(sub, at + sub.size()))
        ++count;
    return count;
}

int CountOccurrencesBefore(const QString &sub, const QString &s, int index)
{
    // Counts only matches that lie wholly in the first index - 1 characters, that is before
    // 1-based position index; index 1 or less gives 0. Example: "a" in "aab" with index 3 looks at
    // "aa" and gives 2.
    return CountOccurrences(sub, s.left(std::max(index - 1, 0)));
}

QString WideReplaceAll(const QString &oldPattern, const QString &source, const QString &newText)
{
    // An equal pattern and replacement would change nothing, so the source is returned as it is.
    if (oldPattern.isEmpty() || oldPattern == newText)
        return source;
    QString out = source;
    return out.replace(oldPattern, newText, Qt::CaseSensitive);
}

QString WideStripBlanks(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar ch : s)
        if (ch != QLatin1Char(' ') && ch != QChar(0x00A0) && ch != QLatin1Char('\t'))
            out.append(ch);
    return out;
}

// With setSpacing a blank is added before every "<" except at the start and after every ">" except
// at the end, whether or not one is already there. Without it one blank just before a "<" is
// removed, and one blank right after a ">" is skipped when at least one character follows that
// blank. Unbalanced brackets gain one ">" at the end or one "<" at the front, however far depth is
// off.
QString FixItalicSpacing(const QString &s, bool setSpacing)
{
    QString out;
    int depth = 0;
    const int n = int(s.size());
    for (int i = 0; i < n; ++i) {
        const QChar ch = s[i];
        if (ch == QLatin1Char('<')) {
            ++depth;
            if (setSpacing && i > 0)
                out.append(QLatin1Char(' '));
            // From position 3 on, a blank just before "<" goes.
            else if (!setSpacing && i >= 2 && out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            out.append(ch);
        } else if (ch == QLatin1Char('>')) {
            --depth;
            out.append(ch);
            if (setSpacing && i < n - 1)
                out.append(QLatin1Char(' '));
            else if (!setSpacing && i + 2 < n && s[i + 1] == QLatin1Char(' '))
                ++i;
        } else {
            out.append(ch);
        }
    }
    if (depth > 0)
        out.append(QLatin1Char('>'));
    else if (depth < 0)
        out.prepend(QLatin1Char('<'));
    return out;
}

bool IsTrueText(const QString &s)
{
    // Case-insensitive: "TRUE" and "True" count; blanks around the word do not.
    return s.toLower() == QLatin1String("true");
}

bool CharInSetAt(const QString &chars, const QString &s, int index)
{
    // index is 1-based; 0, negative values and positions past the end give false.
    if (index < 1 || index > s.size())
        return false;
    return chars.contains(s[index - 1]);
}

int FirstCharNotEqual(const QString &s, QChar ch)
{
    // Returns the 1-based position; 1 also when the text is empty or every character equals ch.
    for (int i = 0; i < s.size(); ++i)
        if (s[i] != ch)
            return i + 1;
    return 1;
}

int WideStrPos(const QString &s, const QString &sub)
{
    if (sub.isEmpty())
        return 0;
    // indexOf gives -1 when there is no match, which becomes 0.
    return int(s.indexOf(sub, 0, Qt::CaseSensitive)) + 1;
}

int WideStrRPos(const QString &s, const QString &sub)
{
    if (sub.isEmpty())
        return 0;
    return int(s.lastIndexOf(sub, -1, Qt::CaseSensitive)) + 1;
}

int LastPos(const QString &subStr, const QString &s)
{
    // Same search as WideStrRPos with the arguments in the opposite order.
    return WideStrRPos(s, subStr);
}

} // namespace Mq::Core
