// SPDX-License-Identifier: GPL-3.0-or-later
// Unicode string helpers and shared string constants. Positions are 1-based; comparisons are
// case-sensitive.
#pragma once

#include <QString>

#include <cstdint>

namespace Mq::Core {

inline const QString CRLF = QStringLiteral("\r\n");
inline const QString CRLF2 = QStringLiteral("\r\n");
inline const QString WordDelimiters = QStringLiteral(" ,.-?!:;<>\"");
inline const QString SentenceEnds = QStringLiteral(".?!:;");

QString FormatByteSize(int64_t size);
// Non-overlapping occurrences; 0 for an empty Sub.
int CountOccurrences(const QString &sub, const QString &s);
int CountOccurrencesBefore(const QString &sub, const QString &s, int index);
// Inserted text is never searched again; an empty pattern returns the source unchanged.
QString WideReplaceAll(const QString &oldPattern, const QString &source, const QString &newText);
QString WideStripBlanks(const QString &s);
QString FixItalicSpacing(const QString &s, bool setSpacing);
bool IsTrueText(const QString &s);
bool CharInSetAt(const QString &chars, const QString &s, int index);
int FirstCharNotEqual(const QString &s, QChar ch);
int LastPos(const QString &subStr, const QString &s);
// First and last occurrence (1-based), 0 when none.
int WideStrPos(const QString &s, const QString &sub);
int WideStrRPos(const QString &s, const QString &sub);

} // namespace Mq::Core
