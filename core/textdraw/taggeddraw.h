// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring and drawing one row of subtitle text with its tag markers (colours) and italic markers
// ("<" on, ">" off) on a TextCanvas. Used by the editor control, the overview list, the character
// map, printing and image export.
//
// Process-wide state, main (GUI) thread only: the two spacing switches of the editor's display
// (both off at start; drawing with NoDisplaySpacing ignores them) and the line height of the last
// measurement. Tests that change them must set them back.
#pragma once

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Mq::Core {

class TextCanvas;

// Bits of the Flags argument.
namespace TextFlag {
constexpr uint8_t NoTagMarkers = 0x01;  // tag markers take no room
constexpr uint8_t ItalicMarkers = 0x02; // "<" and ">" switch italics and are not drawn
// The spacing switches below are the editor's display aids: pictures and printouts draw the text
// as it is, without their blanks and "»" markers.
constexpr uint8_t NoDisplaySpacing = 0x04;
constexpr uint8_t WhitePaper = 0x10;  // white is drawn black; the default colour is black
constexpr uint8_t RightToLeft = 0x20; // right-to-left reading order
} // namespace TextFlag

void SetItalicSpacing(bool on);
bool ItalicSpacing();
void SetColorTagSpacing(bool on);
bool ColorTagSpacing();

// With italic spacing, a blank before each "<" and after each ">"; with colour-tag spacing, a blank
// after each tag marker.
QString SpacedText(const QString &s);

// Pixel width of the row; 0 without a canvas. Records the canvas line height (GetTextHeight).
int WideTextWidth(const QString &s, uint8_t flags, TextCanvas *canvas);
// Width of the first count characters (clamped to the row). Italic markers are removed, and the
// spacing switches applied, only when count is the whole row; tag markers are removed under
// NoTagMarkers unless colour-tag spacing shows them, and measured as "»" otherwise.
int WideTextWidthN(const QString &s, int count, uint8_t flags, TextCanvas *canvas);
// Measures a fixed sample and returns its line height (font height plus external leading); without
// a canvas, the line height of the last measurement.
int GetTextHeight(TextCanvas *canvas);

// Sets the canvas colour from tag tagIndex of tags when that tag exists, is a "font" tag and has a
// colour "#RRGGBB"; anything else (a missing tag, another tag, a malformed colour from a file)
// leaves the colour as it is. Under WhitePaper, white becomes black.
void ApplyTagColor(const QStringList &tags, int tagIndex, uint8_t flags, TextCanvas &canvas);

// Draws the row at (x, y) (top left) in pieces split at its tag markers, each piece in the colour
// of its marker's tag; x advances by each piece's measured width. A marker is drawn as "»" where
// it takes room (NoTagMarkers clear) or when colour-tag spacing is on. A non-null rect further
// clips everything drawn. The canvas colour and italic state are restored at the end.
void DrawTaggedText(int x, int y, const QString &s, const QRect &rect, uint8_t flags,
                    TextCanvas *canvas, const QStringList &tags);
// The same for the first count characters.
void DrawTaggedTextN(int x, int y, const QString &s, int count, const QRect &rect, uint8_t flags,
                     TextCanvas *canvas, const QStringList &tags);
// Draws one piece honouring "<" and ">" (markers removed, spacing switches applied). Italics start
// from the canvas's state and the canvas is left in the state the piece ends in, so that italics
// run on into the next piece of the row.
void DrawItalicText(int x, int y, const QString &s, uint8_t flags, TextCanvas *canvas);

// Pixel x of every character boundary of s in font (positions gets s.size() + 1 entries) from a
// shaped layout: zero-width U+200B, U+200D and U+2060 take no room, right-to-left characters put
// their boundary on their left edge, and positions inside a cluster repeat the one before. False
// when the layout failed or its width is not within 1 pixel of expected.
bool GetCharPositions(const QFont &font, const QString &s, QList<int> &positions, int expected);

} // namespace Mq::Core
