// SPDX-License-Identifier: GPL-3.0-or-later
// Colour codes inside the lines of the broadcast formats and the colour tags of the document.
// PAC and RAC carry the codes 1..8 as the characters U+0001..U+0008 (a code followed by U+001D
// sets the background); Scantitling carries F1..F8, decoded as U+FFF1..U+FFF8.
#pragma once

#include <core/mqtext.h>

#include <QString>

namespace Mq::Formats::Broadcast {

// "#FF0000" .. "#000000" for codes 1..8; any other code gives "#FFFFFF".
QString ColourOfCode(int code);
// 1..8 for a colour of the list (case-insensitive), 0 for any other.
int CodeOfColour(const QString &colour);
// The tag text the colour commands write: font color="..." back-color="...".
QString ColourTag(const QString &colour, const QString &background);

// The index of an identical tag of text, or of tag appended to it; -1 when all 256 are in use.
int AddOrReuseTag(Core::MQText &text, const QString &tag);

// How one format writes codes into a line: the character of code n is base + n.
struct CodeStyle
{
    char16_t base = 0;
    int unknownCode = 6;       // code for a colour not in the list
    bool pacBackground = true; // reading: code + U+001D sets the background
};
inline constexpr CodeStyle PacCodes{0, 6, true};
inline constexpr CodeStyle ScantitlingCodes{0xFFF0, 0, false};

// Reading: each code character of line becomes the marker of a colour tag of text (runs last to
// the next code or the line's end). Returns false when a tag had to be dropped because text
// already holds 256 tags (the code is then removed without a marker).
bool CodesToTags(QString &line, Core::MQText &text, const CodeStyle &style);
// Writing: each tag marker becomes its tag's colour code when at least two characters follow it,
// otherwise it goes; a marker repeating the tag just before it gives code 7, unless a '|' follows.
QString TagsToCodes(const QString &line, const QStringList &tags, const CodeStyle &style);

} // namespace Mq::Formats::Broadcast
