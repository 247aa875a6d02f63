// SPDX-License-Identifier: GPL-3.0-or-later
// Layout rules of tagged-text measuring and drawing on the fixed-width canvas (10 px a character,
// 20 px a line).
#include <core/taggedtext.h>
#include <core/textdraw/fixedtextcanvas.h>
#include <core/textdraw/taggeddraw.h>

#include <gtest/gtest.h>

using namespace Mq::Core;

namespace {

// TagMarker(i) is one character that refers to entry i of the tag list passed to DrawTaggedText,
// so rows are built by concatenation and each marker counts as one character.
const QString M0 = TagMarker(0), M1 = TagMarker(1), M2 = TagMarker(2);
const QColor Red(255, 0, 0), Blue(0, 0, 255), Grey(128, 128, 128);
// Entry 0 draws red and entry 1 blue; the back-color attribute on the first tag leaves the piece
// colour red.
const QStringList RedBlue = {"font color=\"#FF0000\" back-color=\"#000000\"",
                             "font color=\"#0000FF\""};

// Resets the process-wide switches around every test.
class TaggedDraw : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetItalicSpacing(false);
        SetColorTagSpacing(false);
    }
    // Each test gets a fresh canvas, which starts with black text, upright and with no recorded
    // pieces.
    FixedTextCanvas canvas;
};

// One expected piece: x is its left edge in pixels, and italic defaults to upright, so most
// expectations leave it out.
struct Shown
{
    int x;
    QString text;
    QColor color;
    bool italic = false;
};

// The piece count is asserted first, so the loop never indexes past the recorded pieces; every
// message carries the piece index, and the colour and italic checks also print the text.
void expectPieces(const FixedTextCanvas &canvas, const std::vector<Shown> &expected)
{
    ASSERT_EQ(canvas.pieces().size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const DrawnPiece &p = canvas.pieces()[qsizetype(i)];
        EXPECT_EQ(p.x, expected[i].x) << i;
        EXPECT_EQ(p.text, expected[i].text) << i;
        EXPECT_EQ(p.color, expected[i].color) << i << " " << p.text.toStdString();
        EXPECT_EQ(p.italic, expected[i].italic) << i << " " << p.text.toStdString();
    }
}

} // namespace

TEST_F(TaggedDraw, MeasuresWithFlagsAndSpacing)
{
    struct Case
    {
        QString text;
        int count; // -1: the whole row
        uint8_t flags;
        bool italicSpacing, colorSpacing;
        int width;
    };
    // Worked case: "a<b>c" with ItalicMarkers and italic spacing measures 50, because the markers
    // drop out of "abc" (30 px) but each becomes a 10 px blank, as the drawing test below shows.
    const Case cases[] = {
        {"abc", -1, 0, false, false, 30},
        {"a" + M0 + "b", -1, 0, false, false, 30}, // the marker measures as "»"
        {"a" + M0 + "b", -1, TextFlag::NoTagMarkers, false, false, 20},
        {"a" + M0 + "b", 2, TextFlag::NoTagMarkers, false, false, 10},
        {"<ab>", -1, TextFlag::ItalicMarkers, false, false, 20},
        {"<ab>", -1, 0, false, false, 40},
        // Italic markers are removed only when the whole row is measured.
        {"<ab>", 2, TextFlag::ItalicMarkers, false, false, 20},
        {"a<b>c", -1, TextFlag::ItalicMarkers, true, false, 50},
        {"a<b>c", -1, 0, true, false, 50}, // spacing applies with italic markers only
        {"a" + M0 + "b", -1, TextFlag::ItalicMarkers, false, true, 40},
        // Shown as "»" by colour-tag spacing, a marker takes room even under NoTagMarkers.
        {"a" + M0 + "b", -1, TextFlag::ItalicMarkers | TextFlag::NoTagMarkers, false, true, 40},
        {"a" + M0 + "b", -1, TextFlag::ItalicMarkers | TextFlag::NoTagMarkers, false, false, 20},
        {"abc", 99, 0, false, false, 30},
        {"abc", -5, 0, false, false, 0},
    };
    for (const Case &c : cases) {
        // Both switches are set for every case, so no case inherits the spacing of the one before
        // it.
        SetItalicSpacing(c.italicSpacing);
        SetColorTagSpacing(c.colorSpacing);
        // Only -1 is turned into the row's length; 99 and -5 reach WideTextWidthN unchanged, which
        // measures 99 as the three characters and -5 as nothing.
        const int count = c.count == -1 ? int(c.text.size()) : c.count;
        EXPECT_EQ(WideTextWidthN(c.text, count, c.flags, &canvas), c.width)
            << c.text.toStdString() << " count " << c.count << " flags " << int(c.flags);
    }
    // A null canvas measures 0 for any text, yet GetTextHeight with a null canvas still gives the
    // fixed line height.
    EXPECT_EQ(WideTextWidth("abc", 0, nullptr), 0);
    // Under NoTagMarkers the markers add no width, so a row with markers measures the same as the
    // row without them.
    EXPECT_EQ(WideTextWidth("A" + M0 + "B" + M1, TextFlag::NoTagMarkers, &canvas),
              WideTextWidth("AB", TextFlag::NoTagMarkers, &canvas));
    EXPECT_EQ(GetTextHeight(&canvas), FixedTextCanvas::LineHeight);
    EXPECT_EQ(GetTextHeight(nullptr), FixedTextCanvas::LineHeight);
}

TEST_F(TaggedDraw, PiecesTakeTheColourOfTheirTag)
{
    // Text before the first marker takes this colour, and the canvas colour is back to grey after
    // drawing.
    canvas.setColor(Grey);
    DrawTaggedText(5, 7, "Hi" + M0 + "red" + M1 + "blue", QRect(), TextFlag::NoTagMarkers, &canvas,
                   RedBlue);
    // At 10 px a character from x 5, "Hi" spans 5 to 25 and "red" spans 25 to 55, so "blue" starts
    // at 55.
    expectPieces(canvas, {{5, "Hi", Grey}, {25, "red", Red}, {55, "blue", Blue}});
    // With a null caller rectangle each piece is clipped to its own box: x 25, y 7, three
    // characters wide and one line high.
    EXPECT_EQ(canvas.pieces()[1].clip, QRect(25, 7, 30, 20));
    EXPECT_EQ(canvas.color(), Grey);

    // Markers that take room are drawn as "»" in their tag's colour.
    canvas.clear();
    DrawTaggedText(0, 0, "Hi" + M0 + "red", QRect(), 0, &canvas, RedBlue);
    // Without NoTagMarkers the marker becomes its own red piece at 20, which pushes "red" on to
    // 30.
    expectPieces(canvas, {{0, "Hi", Grey}, {20, "»", Red}, {30, "red", Red}});

    // A caller's rectangle clips every piece.
    canvas.clear();
    DrawTaggedText(0, 0, "Hi" + M0 + "red", QRect(0, 0, 35, 20), TextFlag::NoTagMarkers, &canvas,
                   RedBlue);
    // The piece box from 20 to 50 meets the caller's rectangle, which ends at 35, so the clip
    // keeps x 20 with width 15.
    EXPECT_EQ(canvas.pieces()[1].clip, QRect(20, 0, 15, 20));
}

TEST_F(TaggedDraw, TagsWithoutAUsableColourKeepTheColour)
{
    // Tag texts come from files and plug-ins: none of these may raise or change the colour.
    const QStringList tags = {"font color=\"#FF0000\"", "font color=\"#GG0000\"",
                              "font color=\"#FFF\"",    "font color=red",
                              "span color=\"#0000FF\"", "font"};
    QString row = "a";
    // Eight markers for six tags: markers 6 and 7 point past the end of the list, so out-of-range
    // indexes are covered too.
    for (int i = 0; i < tags.size() + 2; ++i)
        row += TagMarker(i) + QChar(u'b' + i);
    DrawTaggedText(0, 0, row, QRect(), TextFlag::NoTagMarkers, &canvas, tags);
    // One piece before the first marker plus one after each of the eight markers gives nine.
    ASSERT_EQ(canvas.pieces().size(), tags.size() + 3);
    EXPECT_EQ(canvas.pieces()[0].color, QColor(Qt::black));
    // Only tag 0 sets a colour; every later piece stays red, including the three-digit "#FFF" and
    // the named colour.
    for (qsizetype i = 1; i < canvas.pieces().size(); ++i)
        EXPECT_EQ(canvas.pieces()[i].color, Red) << canvas.pieces()[i].text.toStdString();
}

TEST_F(TaggedDraw, WhitePaperDrawsWhiteAndDefaultBlack)
{
    canvas.setColor(Grey);
    // With WhitePaper the white tag draws black, and so does the text before any tag instead of
    // the grey canvas colour; the near-white #FFFFFE is kept as it is.
    DrawTaggedText(0, 0, "a" + M0 + "b" + M1 + "c", QRect(),
                   TextFlag::NoTagMarkers | TextFlag::WhitePaper | TextFlag::RightToLeft, &canvas,
                   {WhiteColorTag, "font color=\"#FFFFFE\""});
    expectPieces(canvas, {{0, "a", Qt::black}, {10, "b", Qt::black}, {20, "c", {255, 255, 254}}});
    // RightToLeft sets the rtl flag of each piece, while the x positions still run 0, 10, 20.
    for (const DrawnPiece &p : canvas.pieces())
        EXPECT_TRUE(p.rtl);
    EXPECT_EQ(canvas.color(), Grey);
}

TEST_F(TaggedDraw, ItalicMarkersSwitchItalicsAcrossPieces)
{
    // The markers take no room, so "b" starts at 20 straight after "a "; the italic run comes out
    // as "b " and "c", and the text after it as " " and "d".
    DrawTaggedText(0, 0, "a <b c> d", QRect(), TextFlag::ItalicMarkers, &canvas, {});
    expectPieces(canvas, {{0, "a ", Qt::black},
                          {20, "b ", Qt::black, true},
                          {40, "c", Qt::black, true},
                          {50, " ", Qt::black},
                          {60, "d", Qt::black}});

    // Italics opened before a colour marker run on into the coloured piece.
    canvas.clear();
    // Italics stay on across the colour change, so "b" is red and italic; the closing marker ends
    // the italics while red carries on to "c", and the canvas is left upright.
    DrawTaggedText(0, 0, "<a" + M0 + "b>c", QRect(),
                   TextFlag::ItalicMarkers | TextFlag::NoTagMarkers, &canvas, RedBlue);
    expectPieces(canvas, {{0, "a", Qt::black, true}, {10, "b", Red, true}, {20, "c", Red}});
    EXPECT_FALSE(canvas.italic());

    canvas.clear();
    // With italic spacing the opening marker becomes a blank after "a" and the closing one a
    // separate blank piece, so "c" moves from 20 to 40.
    SetItalicSpacing(true);
    DrawTaggedText(0, 0, "a<b>c", QRect(), TextFlag::ItalicMarkers, &canvas, {});
    expectPieces(canvas, {{0, "a ", Qt::black},
                          {20, "b", Qt::black, true},
                          {30, " ", Qt::black},
                          {40, "c", Qt::black}});
}

TEST_F(TaggedDraw, ColourTagSpacingShowsMarkersInTheirRoom)
{
    SetColorTagSpacing(true);
    const uint8_t flags = TextFlag::ItalicMarkers | TextFlag::NoTagMarkers;
    DrawTaggedText(0, 0, "a" + M0 + "b", QRect(), flags, &canvas, RedBlue);
    // The marker's room is its glyph and the blank after it, so it never lies over the next
    // letter; the row is as wide as measured.
    expectPieces(canvas, {{0, "a", Qt::black}, {10, "»", Red}, {30, "b", Red}});
    // The same flags measure 40: 10 for "a", 20 for the marker's room and 10 for "b", which
    // matches the drawn "b" ending at 40.
    EXPECT_EQ(WideTextWidth("a" + M0 + "b", flags, &canvas), 40);
}

TEST_F(TaggedDraw, DrawsOnlyTheFirstCountCharacters)
{
    // A count of 4 covers "ab", the marker and "c": the marker takes no room but still turns "c"
    // red, and "d" is not drawn.
    DrawTaggedTextN(0, 0, "ab" + M0 + "cd", 4, QRect(), TextFlag::NoTagMarkers, &canvas, RedBlue);
    expectPieces(canvas, {{0, "ab", Qt::black}, {20, "c", Red}});
    canvas.clear();
    // Empty rows and a null canvas draw nothing, and the null-canvas call leaves this canvas
    // without pieces, which the last check relies on.
    DrawTaggedText(0, 0, "", QRect(), 0, &canvas, {});
    DrawItalicText(0, 0, "", 0, &canvas);
    DrawTaggedText(0, 0, "x", QRect(), 0, nullptr, {});
    EXPECT_TRUE(canvas.pieces().isEmpty());
}
