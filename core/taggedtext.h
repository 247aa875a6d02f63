// SPDX-License-Identifier: GPL-3.0-or-later
// Tag markers and tag texts. A tag marker is U+E000 + n and anchors tag n of the same subtitle in
// its rows; it applies from its place to the next marker or the end of the row. Only U+E000..U+E0FF
// are markers in stored text; "»" is the visible stand-in used where markers are shown.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Mq::Core {

constexpr char16_t FirstTagMarkerChar = 0xE000;
constexpr char16_t LastTagMarkerChar = 0xE0FF;
constexpr char16_t ShownTagMarker = 0x00BB; // »
constexpr int MaxTags = 256;
// The separator of rows in the one-text form of a subtitle that FindTagRange reads.
constexpr char16_t LineSeparator = 0x2028;
// The tag text the colour commands write, with the colour in place of FFFFFF.
inline const QString WhiteColorTag =
    QStringLiteral("font color=\"#FFFFFF\" back-color=\"#000000\"");

QString TagMarker(int tagIndex);
int TagIndexOfMarker(QChar ch);
// True for stored markers and for the shown marker "»": use only on text in its shown form.
bool IsTagMarker(QChar ch);
// True only for stored markers U+E000..U+E0FF: the test for stored subtitle text.
bool IsStoredTagMarker(QChar ch);
// Steps from startPos (1-based) by step to the first stored marker; returns its tag index and sets
// pos and len, or returns -1 with pos -1.
int FindTagMarker(const QString &s, int startPos, int step, int &len, int &pos);
int LastTagMarker(const QString &s, int &pos);
int HasTagMarkerFrom(const QString &s, int pos);
// s is a whole subtitle with rows separated by U+2028. Points are (1-based column, row).
bool FindTagRange(const QString &s, int tagIndex, QPoint &start, QPoint &stop);
QString ShowTagMarkers(const QString &s, int &count);
QString StripTagMarkers(const QString &s);
QString StripTagMarkersCount(const QString &s, int &count);
bool TagInputAllowed(const QString &s);
QString GetTagName(const QString &tag);
QString GetTagColor(const QString &tag);
// Parses "#RRGGBB" (quotes and blanks already removed or not); false for anything else.
bool ParseTagColor(const QString &value, uint32_t &rgb);
QPoint MinTextPos(const QPoint &a, const QPoint &b);
QStringList TagsToList(const QStringList &tags);
QStringList ListToTags(const QStringList &list);

} // namespace Mq::Core
