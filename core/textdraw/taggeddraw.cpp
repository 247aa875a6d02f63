// SPDX-License-Identifier: GPL-3.0-or-later
#include "taggeddraw.h"

#include "textcanvas.h"

#include <core/taggedtext.h>

#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Mq::Core {

namespace {

// These are the display switches set by SetItalicSpacing and SetColorTagSpacing, both read through
// spacedText and colorTagSpacingFor.
bool g_italicSpacing = false;
bool g_colorTagSpacing = false;
// Every WideTextWidthN call with a canvas stores the line height here. GetTextHeight and
// DrawTaggedText read it back.
int g_lastLineHeight = 0;

// Every shown tag marker is drawn as this one character, whatever its tag.
const QString ShownMarker = QString(QChar(ShownTagMarker));

bool isItalicMarker(QChar ch)
{
    return ch == QLatin1Char('<') || ch == QLatin1Char('>');
}

// A null rect means there is no outer clip, so only the piece's own box is used.
QRect clipTo(const QRect &piece, const QRect &rect)
{
    return rect.isNull() ? piece : piece.intersected(rect);
}

// The display's colour-tag spacing, unless this drawing is a picture or a printout.
bool colorTagSpacingFor(uint8_t flags)
{
    return g_colorTagSpacing && !(flags & TextFlag::NoDisplaySpacing);
}

// With italic spacing on, "a<b>c" becomes "a <b> c". With colour-tag spacing on, a blank follows
// each stored tag marker.
QString spacedText(const QString &s, uint8_t flags)
{
    const bool italic = g_italicSpacing && !(flags & TextFlag::NoDisplaySpacing);
    const bool colorTag = colorTagSpacingFor(flags);
    if (!italic && !colorTag)
        return s;
    QString out;
    out.reserve(s.size() * 2);
    for (const QChar ch : s) {
        if (italic && ch == QLatin1Char('<'))
            out.append(QLatin1Char(' '));
        out.append(ch);
        if ((italic && ch == QLatin1Char('>')) || (colorTag && IsStoredTagMarker(ch)))
            out.append(QLatin1Char(' '));
    }
    return out;
}

// Draws one marker-free piece honouring "<" and ">"; returns nothing, leaves italics as they end.
void drawItalic(int x, int y, const QString &s, uint8_t flags, TextCanvas &canvas,
                const QRect &clip)
{
    if (s.isEmpty())
        return;
    // Spacing is applied before the tag markers are removed, so the blank after a marker stays in
    // the text as a blank.
    const QString text = StripTagMarkers(spacedText(s, flags));
    const bool rtl = flags & TextFlag::RightToLeft;
    int cx = x;
    QString collected;
    // Each run is drawn at cx, and cx then advances by the run's measured width, so successive
    // runs sit side by side even when italics change their widths.
    auto flush = [&](const QString &piece) {
        if (piece.isEmpty())
            return;
        canvas.drawText(cx, y, clip, piece, rtl);
        cx += canvas.width(piece);
    };
    for (const QChar ch : text) {
        // A "<" or ">" closes the current run and switches italics for the next one; the marker
        // itself is never drawn.
        if (ch == QLatin1Char('>') || ch == QLatin1Char('<')) {
            flush(collected);
            collected.clear();
            canvas.setItalic(ch == QLatin1Char('<'));
        } else if (ch == QLatin1Char(' ')) {
            flush(collected + ch);
            collected.clear();
        } else {
            collected.append(ch);
        }
    }
    // The last run is drawn, and italics are left as the text ended; DrawItalicText's callers rely
    // on that.
    flush(collected);
}

bool isZeroWidth(QChar ch)
{
    return ch.unicode() == 0x200B || ch.unicode() == 0x200D || ch.unicode() == 0x2060;
}

bool isRightToLeft(QChar ch)
{
    const QChar::Direction d = ch.direction();
    return d == QChar::DirR || d == QChar::DirAL;
}

// Returns the smallest x among the glyphs made for character index. A character that produced no
// glyphs keeps fallback, the caret position.
qreal leftEdgeOfGlyphs(const QTextLine &line, int index, qreal fallback)
{
    qreal left = 0;
    bool found = false;
    for (const QGlyphRun &run : line.glyphRuns(index, 1)) {
        for (const QPointF &p : run.positions()) {
            left = found ? std::min(left, p.x()) : p.x();
            found = true;
        }
    }
    return found ? left : fallback;
}

} // namespace

void SetItalicSpacing(bool on)
{
    g_italicSpacing = on;
}
bool ItalicSpacing()
{
    return g_italicSpacing;
}
void SetColorTagSpacing(bool on)
{
    g_colorTagSpacing = on;
}
bool ColorTagSpacing()
{
    return g_colorTagSpacing;
}

QString SpacedText(const QString &s)
{
    return spacedText(s, 0);
}

int WideTextWidth(const QString &s, uint8_t flags, TextCanvas *canvas)
{
    return WideTextWidthN(s, int(s.size()), flags, canvas);
}

int WideTextWidthN(const QString &s, int count, uint8_t flags, TextCanvas *canvas)
{
    if (!canvas)
        return 0;
    QString text = s;
    // A count of -3 becomes 0, and 99 on a 5-character row becomes 5.
    count = std::clamp(count, 0, int(text.size()));
    // Italic markers are removed and spacing applied only for the whole row. A partial count
    // indexes the unspaced row, so inserting blanks or removing markers would move where it ends.
    if ((flags & TextFlag::ItalicMarkers) && count == text.size()) {
        text = spacedText(text, flags);
        text.removeIf(isItalicMarker);
        count = int(text.size());
    }
    // Colour-tag spacing shows every marker as "»": then it takes room even under NoTagMarkers,
    // or the shown glyph lies over the letter after it.
    if ((flags & TextFlag::NoTagMarkers) && !colorTagSpacingFor(flags)) {
        // The markers inside the measured prefix are subtracted from count before all markers are
        // stripped. That way count still ends after the same character: 4 characters holding one
        // marker become 3.
        int markers = 0;
        StripTagMarkersCount(text.left(count), markers);
        count -= markers;
        text = StripTagMarkers(text);
    }
    int shown = 0;
    // Any markers still present are measured in their shown form.
    text = ShowTagMarkers(text, shown);
    // The line height is stored on every measurement. DrawTaggedText reads it immediately after
    // measuring a piece.
    g_lastLineHeight = canvas->lineSpacing();
    return canvas->width(text.left(count));
}

int GetTextHeight(TextCanvas *canvas)
{
    // Measuring any text stores the line height; the sample's letters do not matter.
    if (canvas)
        WideTextWidth(QStringLiteral("SET THE TEXTHEIGHT"), 0, canvas);
    return g_lastLineHeight;
}

void ApplyTagColor(const QStringList &tags, int tagIndex, uint8_t flags, TextCanvas &canvas)
{
    // A negative or too large index leaves the colour unchanged.
    if (tagIndex < 0 || tagIndex >= tags.size())
        return;
    uint32_t rgb = 0;
    // GetTagColor is empty for anything but a "font" tag, which ParseTagColor refuses.
    if (!ParseTagColor(GetTagColor(tags.at(tagIndex)), rgb))
        return;
    if ((flags & TextFlag::WhitePaper) && rgb == 0xFFFFFF)
        rgb = 0;
    // With rgb 0x336699 the colour is QColor(0x33, 0x66, 0x99).
    canvas.setColor(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

void DrawTaggedText(int x, int y, const QString &s, const QRect &rect, uint8_t flags,
                    TextCanvas *canvas, const QStringList &tags)
{
    if (!canvas || s.isEmpty())
        return;
    // The colour and italic state are saved so that the changes made by marker tags and by "<" and
    // ">" are undone at the end.
    const QColor savedColor = canvas->color();
    const bool savedItalic = canvas->italic();
    // Under WhitePaper the text starts black, and the pieces before the first marker are drawn in
    // black.
    if (flags & TextFlag::WhitePaper)
        canvas->setColor(Qt::black);
    const bool rtl = flags & TextFlag::RightToLeft;
    const bool markersShown = !(flags & TextFlag::NoTagMarkers) || colorTagSpacingFor(flags);

    int cx = x;
    qsizetype start = 0;
    while (start < s.size()) {
        // A piece runs from the row's start or from a marker to the next marker or the end.
        qsizetype end = start + (IsStoredTagMarker(s[start]) ? 1 : 0);
        // A row "ab", marker, "cd" splits into "ab", which keeps the starting colour, and marker +
        // "cd", which is drawn in the marker's tag colour.
        while (end < s.size() && !IsStoredTagMarker(s[end]))
            ++end;
        const QString piece = s.mid(start, end - start);
        // The piece is measured whole, and the line height is read straight away, before the
        // marker and body measurements store theirs.
        const int pieceWidth = WideTextWidth(piece, flags, canvas);
        const int lineHeight = g_lastLineHeight;
        int bodyX = cx;
        QString body = piece;
        if (IsStoredTagMarker(piece[0])) {
            ApplyTagColor(tags, TagIndexOfMarker(piece[0]), flags, *canvas);
            // The body starts after the marker's measured width even when the marker is not drawn.
            // Under NoTagMarkers without colour-tag spacing, that width is 0.
            const int markerWidth = WideTextWidth(piece.left(1), flags, canvas);
            if (markersShown)
                canvas->drawText(cx, y, rect, ShownMarker, rtl);
            bodyX += markerWidth;
            body = piece.mid(1);
        }
        // The italic path clips only to rect, not to a per-piece box, and it lets italics run on
        // from this piece into the next.
        if (flags & TextFlag::ItalicMarkers) {
            drawItalic(bodyX, y, body, flags, *canvas, rect);
        } else if (!body.isEmpty()) {
            const int bodyWidth = WideTextWidth(body, flags, canvas);
            // A plain body is clipped to its own measured box, intersected with rect when rect is
            // not null.
            canvas->drawText(bodyX, y, clipTo(QRect(bodyX, y, bodyWidth, lineHeight), rect), body,
                             rtl);
        }
        // cx advances by the width of the whole piece, not by the sum of its marker and body
        // widths.
        cx += pieceWidth;
        start = end;
    }
    canvas->setColor(savedColor);
    canvas->setItalic(savedItalic);
}

void DrawTaggedTextN(int x, int y, const QString &s, int count, const QRect &rect, uint8_t flags,
                     TextCanvas *canvas, const QStringList &tags)
{
    // A negative count draws nothing, because left(0) is empty and DrawTaggedText returns early on
    // empty text.
    DrawTaggedText(x, y, s.left(std::max(count, 0)), rect, flags, canvas, tags);
}

void DrawItalicText(int x, int y, const QString &s, uint8_t flags, TextCanvas *canvas)
{
    if (canvas)
        drawItalic(x, y, s, flags, *canvas, QRect());
}

bool GetCharPositions(const QFont &font, const QString &s, QList<int> &positions, int expected)
{
    const int length = int(s.size());
    // The list is zero-filled to length + 1 entries first, so every index exists even when the
    // function returns false.
    positions.fill(0, length + 1);
    QTextLayout layout(s, font);
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        // Without a line, the result is true only for empty text whose expected width is within 1
        // of 0.
        return length == 0 && std::abs(expected) <= 1;
    }
    // A line width of 2^24 pixels keeps the text on one line.
    line.setLineWidth(qreal(1 << 24));
    layout.endLayout();

    for (int i = 0; i <= length; ++i) {
        // A position inside a cluster, or right after a zero-width character, repeats the previous
        // boundary. This keeps the list non-decreasing across such characters.
        if (i > 0 && (!layout.isValidCursorPosition(i) || isZeroWidth(s[i - 1]))) {
            positions[i] = positions[i - 1];
            continue;
        }
        int cursor = i;
        qreal cx = line.cursorToX(&cursor, QTextLine::Leading);
        // The caret query answers for the run before a direction change; the glyphs of a
        // right-to-left character tell its left edge directly.
        if (i < length && isRightToLeft(s[i]))
            cx = leftEdgeOfGlyphs(line, i, cx);
        positions[i] = int(std::lround(cx));
    }
    const int width = int(std::lround(line.naturalTextWidth()));
    // A natural width of 100.4 rounds to 100, so an expected width of 101 passes and 102 fails.
    return std::abs(width - expected) <= 1;
}

} // namespace Mq::Core
