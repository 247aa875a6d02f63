// SPDX-License-Identifier: GPL-3.0-or-later
#include "colourtags.h"

#include <core/taggedtext.h>

#include <array>

namespace Mq::Formats::Broadcast {

using Core::MQText;

namespace {

// Code n is Colours[n - 1], so code 7 is white and 8 black; CodeOfColour relies on this order.
const std::array<const char *, 8> Colours = {"#FF0000", "#00FF00", "#FFFF00", "#0000FF",
                                             "#FF99FF", "#00FFFF", "#FFFFFF", "#000000"};
constexpr int White = 7, Black = 8; // codes
// A code followed by this character sets the background rather than the text colour.
constexpr char16_t BackgroundMark = 0x1D;

// Example: with PacCodes (base 0) U+0003 gives 3; with ScantitlingCodes (base 0xFFF0) U+FFF3 gives
// 3; the base itself or anything past base + 8 gives 0, meaning no code.
int codeAt(QChar ch, const CodeStyle &style)
{
    const int code = int(ch.unicode()) - int(style.base);
    return code >= 1 && code <= 8 ? code : 0;
}

// The tags reading makes, each made once: subtitles with the same colours share the strings,
// so a long file holds one copy of each, not one a subtitle.
const QString &readTag(int code, int backgroundCode)
{
    // All 64 pairs are built on the first call; both codes must be 1..8.
    static const auto tags = [] {
        std::array<std::array<QString, 8>, 8> all;
        for (int c = 1; c <= 8; ++c)
            for (int b = 1; b <= 8; ++b)
                all[size_t(c - 1)][size_t(b - 1)] = ColourTag(ColourOfCode(c), ColourOfCode(b));
        return all;
    }();
    return tags[size_t(code - 1)][size_t(backgroundCode - 1)];
}

const QString &readBackgroundTag(int backgroundCode)
{
    static const auto tags = [] {
        std::array<QString, 8> all;
        for (int b = 1; b <= 8; ++b)
            all[size_t(b - 1)] = QStringLiteral("font back-color=\"%1\"").arg(ColourOfCode(b));
        return all;
    }();
    return tags[size_t(backgroundCode - 1)];
}

} // namespace

QString ColourOfCode(int code)
{
    return QString::fromLatin1(code >= 1 && code <= 8 ? Colours[size_t(code - 1)] : "#FFFFFF");
}

// Compared without case, so "#ff0000" gives 1.
int CodeOfColour(const QString &colour)
{
    for (size_t i = 0; i < Colours.size(); ++i)
        if (colour.compare(QLatin1String(Colours[i]), Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    return 0;
}

QString ColourTag(const QString &colour, const QString &background)
{
    return QStringLiteral("font color=\"%1\" back-color=\"%2\"").arg(colour, background);
}

int AddOrReuseTag(MQText &text, const QString &tag)
{
    // A duplicate reuses its index, so the same colours in one subtitle take one tag; a full list
    // gives -1 without appending.
    const qsizetype found = text.Tags.indexOf(tag);
    if (found >= 0)
        return int(found);
    if (text.Tags.size() >= Core::MaxTags)
        return -1;
    text.Tags.append(tag);
    return int(text.Tags.size()) - 1;
}

bool CodesToTags(QString &line, MQText &text, const CodeStyle &style)
{
    bool allKept = true;
    // Replaces the character at i by the marker of tag (or removes it when no tag fits).
    auto mark = [&](qsizetype i, const QString &tag, bool replace) -> qsizetype {
        const int index = AddOrReuseTag(text, tag);
        if (index < 0) {
            allKept = false;
            if (replace)
                line.remove(i, 1);
            return i;
        }
        if (replace)
            line[i] = QChar(char16_t(Core::FirstTagMarkerChar + index));
        else
            line.insert(i, QChar(char16_t(Core::FirstTagMarkerChar + index)));
        return i + 1;
    };
    // The place of the next code from i on, the line's size when none.
    auto nextCode = [&](qsizetype i) {
        const QChar *chars = line.constData();
        const qsizetype size = line.size();
        while (i < size && !codeAt(chars[i], style))
            ++i;
        return i;
    };
    qsizetype i = 0;
    while ((i = nextCode(i)) < line.size()) {
        int code = codeAt(line.at(i), style);
        // PAC background pair: the code and U+001D are removed together, then what follows decides
        // the tag.
        if (style.pacBackground && i + 1 < line.size() && line.at(i + 1) == QChar(BackgroundMark)) {
            const int background = code;
            const bool wholeLine = line.size() == 2;
            line.remove(i, 2);
            // A line that is nothing but the pair becomes a single background-only marker.
            if (wholeLine) {
                mark(0, readBackgroundTag(background), false);
                break;
            }
            if (i >= line.size())
                break; // a background for nothing: dropped
            code = codeAt(line.at(i), style);
            if (!code) {
                // Text right after the pair: it keeps its letters and gets white on the background.
                i = mark(i, readTag(White, background), false);
                continue;
            }
            i = mark(i, readTag(code, background), true);
            continue;
        }
        // Plain codes get a black background, except black itself without PAC backgrounds, which
        // gets white. Example: PAC U+0002 gives green on black.
        const bool blackOnWhite = !style.pacBackground && code == Black;
        i = mark(i, readTag(code, blackOnWhite ? White : Black), true);
    }
    return allKept;
}

QString TagsToCodes(const QString &line, const QStringList &tags, const CodeStyle &style)
{
    QString out;
    out.reserve(line.size());
    int previous = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (!Core::IsStoredTagMarker(ch)) {
            out.append(ch);
            continue;
        }
        const int tag = Core::TagIndexOfMarker(ch);
        // Example: a marker followed by "ab" gets a code, one followed by "a" is dropped; previous
        // still moves to its tag either way.
        const bool roomForText = line.size() - i - 1 >= 2;
        // A repeat of the tag just written emits code 7 (white) unless a '|' follows.
        if (tag == previous) {
            if (roomForText && line[i + 1] != u'|')
                out.append(QChar(char16_t(style.base + 7)));
        } else if (roomForText) {
            // A colour outside the list takes the style's unknownCode: 6 for PAC, 0 (the base
            // character itself) for Scantitling.
            const int code = CodeOfColour(Core::GetTagColor(tags.value(tag)));
            out.append(QChar(char16_t(style.base + (code ? code : style.unknownCode))));
        }
        previous = tag;
    }
    return out;
}

} // namespace Mq::Formats::Broadcast
