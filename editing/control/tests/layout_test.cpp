// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"

#include <editing/control/rowpainter.h>

#include <core/textdraw/taggeddraw.h>

#include <gtest/gtest.h>

namespace Mq::Editing::Control::Test {

namespace {

TEST(Layout, RowPlacementByJustification)
{
    // "abcd" is row 10 and "ab" row 11. The expected values imply 10 px per character, so the rows
    // are 40 px and 20 px wide.
    EditorFixture f(40); // 400 px wide
    f.Load(QStringLiteral("abcd\nab"));
    // Centred cases trace as (400 - width) / 2, giving 180 for "abcd" and 190 for "ab".
    // Right-aligned cases trace as 400 - width, giving 360 and 380, less the right margin when one
    // is set. Values 0 and 1 both put the box at 4 px.
    const struct
    {
        int alignment;
        int rightIndent;
        int x10;
        int x11;
    } cases[] = {
        {0, 0, 4, 4}, // a zero-filled record counts as left
        {1, 0, 4, 4},     {2, 0, 180, 190},
        {3, 0, 360, 380}, {3, 40, 320, 340}, // right margin Trunc(400 * (50 - 40) / 100)
        {4, 0, 180, 180},                    // every row starts where the widest would when centred
    };
    // The right indent and both alignments are set again on every pass, so no case depends on the
    // one before it.
    for (const auto &c : cases) {
        f.model.SetRightTextIndent(c.rightIndent);
        f.model.SetLineAlignment(10, c.alignment);
        f.model.SetLineAlignment(11, c.alignment);
        EXPECT_EQ(f.model.RowBoxX(10), c.x10) << c.alignment;
        EXPECT_EQ(f.model.RowBoxX(11), c.x11) << c.alignment;
    }
    // With a 5 px gutter, the expected box for "ab" is 30 px wide and centred at (400 - 30) / 2 =
    // 185. The text starts one gutter further in, at 190.
    f.model.SetGutterSize(5);
    f.model.SetLineAlignment(11, 2);
    EXPECT_EQ(f.model.RowBoxX(11), (400 - 30) / 2);
    EXPECT_EQ(f.model.RowTextX(11), (400 - 30) / 2 + 5);
}

TEST(Layout, RowPitchOffsetAndMargins)
{
    EditorFixture f(40);
    f.model.SetSize(400, 300);
    // The rows share the height; each share holds the spacing above and below the font. Where
    // the share is too small for its spacing, the font keeps a readable size (half a twelfth of
    // the height) and the rows rise above the top, the last two still inside.
    const struct
    {
        int offsetPercent;
        int lineSpacing;
        // Pitch is fractional when the height does not divide evenly. At 90 % the share is 300 ×
        // 0.9 / 12 = 22.5.
        double pitch;
        // Font height is the share less twice the spacing, truncated: 22.5 - 4 = 18.5 gives 18.
        // Where that would fall under 300 / 12 / 2 = 12.5, the font stays at 12 and the pitch
        // becomes 12 + 2 × spacing.
        int fontHeight;
        // When twelve pitches overrun the space, the rows are lifted. Spacing 20 gives 12 × 52 =
        // 624 px, so row 0 sits at 20 + 300 - 624 = -304.
        int row0;
        int row11;
    } rows[] = {
        {100, 2, 25.0, 21, 2, 275 + 2},
        {90, 2, 22.5, 18, 2, 247 + 2},  // the rows end higher up, smaller
        {101, 2, 25.0, 21, 2, 275 + 2}, // never below the bottom
        {100, 0, 25.0, 25, 0, 275},
        {100, 20, 52.0, 12, 20 + 300 - 624, 572 + 20 + 300 - 624},
        {30, 8, 28.0, 12, 8 + 90 - 336, 308 + 8 + 90 - 336},
        {50, 20, 52.0, 12, 20 + 150 - 624, 572 + 20 + 150 - 624},
        {1, 2, 16.0, 12, 2 + 32 - 192, 176 + 2 + 32 - 192}, // the last two rows stay inside
    };
    // For offset 1 the bottom is pushed down to 2 × 16 = 32. So row 10 starts at 2 and row 11 ends
    // at 18 + 12 = 30, both inside the control.
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message()
                     << "offset " << r.offsetPercent << " spacing " << r.lineSpacing);
        f.model.SetOffsetYPercentage(r.offsetPercent);
        f.model.SetLineSpacing(r.lineSpacing);
        EXPECT_DOUBLE_EQ(f.model.RowPitch(), r.pitch);
        EXPECT_EQ(f.model.FontHeight(), r.fontHeight);
        EXPECT_GE(f.model.FontHeight(), 300 / 12 / 2) << "readable";
        EXPECT_EQ(f.model.RowY(0), r.row0);
        EXPECT_EQ(f.model.RowY(11), r.row11);
        EXPECT_GE(f.model.RowY(10), 0);
        EXPECT_LE(f.model.RowY(11) + f.model.FontHeight(), 300);
        // A click finds the row drawn there.
        QPoint pos;
        // Two pixels into row 11 is inside its text even when the rows start above the top, so the
        // hit test is checked against the lifted positions.
        ASSERT_TRUE(f.model.TextPosAt(QPoint(5, f.model.RowY(11) + 2), pos));
        EXPECT_EQ(pos.y(), 11);
    }
    f.model.SetOffsetYPercentage(100);
    f.model.SetLineSpacing(2);

    // The left indent is a percentage of the 400 px width (10 gives 40), capped at half, so 60 and
    // 50 both give 200. A right indent of 0 means no margin. Otherwise the right margin is 400 ×
    // (50 - right) / 100: 30 gives 80, 10 gives 160 and 50 gives 0.
    const struct
    {
        int left;
        int right;
        int leftPx;
        int rightPx;
    } margins[] = {{0, 0, 0, 0}, {10, 30, 40, 80}, {60, 50, 200, 0}, {50, 10, 200, 160}};
    for (const auto &m : margins) {
        f.model.SetLeftTextIndent(m.left);
        f.model.SetRightTextIndent(m.right);
        EXPECT_EQ(f.model.LeftMarginPixels(), m.leftPx) << m.left;
        EXPECT_EQ(f.model.RightMarginPixels(), m.rightPx) << m.right;
    }
}

TEST(Layout, CharactersOverTheSafeArea)
{
    EditorFixture f(20); // 200 px
    const QString row(25, QLatin1Char('x'));
    // At a safe width of 20 characters, 25 x's are 5 over and "fits" is none over.
    EXPECT_EQ(f.model.CharsOverSafeArea(row), 5);
    EXPECT_EQ(f.model.CharsOverSafeArea(QStringLiteral("fits")), 0);
    f.model.SetLeftTextIndent(10); // 20 px
    // The indent and the gutter both come off the usable width: 200 - 20 - 10 = 170 px holds 17
    // characters, so 25 are 8 over.
    f.model.SetGutterSize(10);
    EXPECT_EQ(f.model.CharsOverSafeArea(row), 8);
    // Half of 200 px, less indent and gutter, leaves 70 px, or 7 characters, so 18 are over.
    f.model.SetSafeAreaPercent(50);
    EXPECT_EQ(f.model.CharsOverSafeArea(row), 18);
    // Hidden tag markers and italic markers take no room.
    f.model.SetLeftTextIndent(0);
    f.model.SetGutterSize(0);
    f.model.SetSafeAreaPercent(100);
    // The tag marker and the two italic markers make 23 characters. Under the fixture's starting
    // options all three count, giving 3 over; after eoTags is cleared and eoItalic set, only the
    // 20 x's count.
    const QString tagged = Markers(QStringLiteral("@<xxxxxxxxxxxxxxxxxxxx>"));
    EXPECT_EQ(f.model.CharsOverSafeArea(tagged), 3);
    f.model.SetOptions((f.model.Options() & ~TSubtitleEditOptions(eoTags)) | eoItalic);
    EXPECT_EQ(f.model.CharsOverSafeArea(tagged), 0);
}

TEST(Layout, FakeCharactersMeasureOnTheReferencePicture)
{
    EditorFixture f(20);
    // Without a reference canvas the call throws EControlError instead of measuring. ADD_FAILURE
    // flags a call that returns normally.
    try {
        f.model.FakeCharactersTooLong(QStringLiteral("x"), 100);
        ADD_FAILURE();
    } catch (const EControlError &error) {
        EXPECT_STREQ(error.what(), "ReferenceCanvas not set in SubtitleControl - "
                                   "FakeCharactersTooLong() function failed.");
    }
    Core::FixedTextCanvas reference;
    f.model.SetReferenceCanvas(&reference, QRect(0, 0, 400, 480));
    const QString row(25, QLatin1Char('x'));
    // A right indent of 0 still takes half the reference width.
    EXPECT_EQ(f.model.FakeCharactersTooLong(row, 100), 5);
    f.model.SetRightTextIndent(40);
    f.model.SetLeftTextIndent(10);
    // Left 10 % (40 px) and right 40 (400 × 10 / 100 = 40 px) leave 320 px, or 32 characters. So
    // 25 fit and 40 are 8 over.
    EXPECT_EQ(f.model.FakeCharactersTooLong(row, 100), 0);
    EXPECT_EQ(f.model.FakeCharactersTooLong(QString(40, QLatin1Char('x')), 100), 8);
}

TEST(Layout, IndexErrorsCarryTheirTexts)
{
    EditorFixture f(20);
    // The lambda returns the thrown text, or an empty string when nothing is thrown, so a missing
    // throw also fails the comparison.
    auto message = [](const auto &call) {
        try {
            call();
        } catch (const EControlError &error) {
            return QString::fromStdString(error.what());
        }
        return QString();
    };
    // The rows run from 0 to 11, so 12 is one past the end. CaretXPix takes the column first, and
    // column 2 is past the end of the empty row 0.
    EXPECT_EQ(message([&] { f.model.TextWidth(12); }),
              QStringLiteral("Line count out of bounds! Line=12"));
    EXPECT_EQ(message([&] { f.model.CaretXPix(0, -1); }),
              QStringLiteral("CaretY count out of bounds! CaretY=-1"));
    EXPECT_EQ(
        message([&] { f.model.CaretXPix(2, 0); }),
        QStringLiteral("Error subtitle control CaretXPix Column value is too long, Column: 2"));
}

TEST(Layout, SetLinesCutsPadsAndMarksModified)
{
    EditorFixture f(20);
    // CR LF and LF both end a row. Rows are padded to 12, and GetText joins them with no
    // separator, giving "abc".
    f.model.SetLines(QStringLiteral("a\r\nb\nc"));
    EXPECT_EQ(f.model.LineCount(), 12);
    EXPECT_EQ(f.model.Lines().mid(0, 3), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(f.model.Modified());
    EXPECT_EQ(f.model.GetText(), QStringLiteral("abc"));
    // Fifteen "x" rows are cut to the 12 the control holds.
    f.model.SetLines(
        QString(15, QLatin1Char('\n')).replace(QLatin1String("\n"), QLatin1String("x\n")));
    EXPECT_EQ(f.model.LineCount(), 12);
    f.model.SetLines(QString());
    EXPECT_TRUE(f.model.GetText().isEmpty());
}

TEST(Layout, RegionOfReadOnlyEmptyControlIsEmpty)
{
    EditorFixture f(20);
    f.model.SetOptions(f.model.Options() | eoReadOnly | eoUseRegions);
    EXPECT_TRUE(f.model.RegionRects(true).isEmpty());
    // Only row 11 has text, so there is exactly one rectangle: 20 px wide for "ab", starting at
    // the same 4 px as a left-aligned row.
    f.model.SetLines(QStringLiteral("\n\n\n\n\n\n\n\n\n\n\nab"));
    const QList<QRect> rects = f.model.RegionRects(false);
    ASSERT_EQ(rects.size(), 1);
    EXPECT_EQ(rects[0], QRect(4, f.model.RowY(11), 20, 21));
}

TEST(RowPainting, RedPartAndTagColours)
{
    Core::FixedTextCanvas canvas;
    canvas.setColor(Qt::white);
    const QStringList tags = {QStringLiteral("font color=\"#00FF00\"")};
    const QString row = Markers(QStringLiteral("ab@cdef"));
    EXPECT_EQ(SafeZoneStart(row, 2), 5); // markers are not counted
    // A count of 0 gives -1, meaning no red part.
    EXPECT_EQ(SafeZoneStart(row, 0), -1);
    RowMarks marks;
    marks.redFrom = SafeZoneStart(row, 2);
    // The row is split where the colour changes: "ab" plain, the tag span with its marker shown as
    // "»" in the tag's green, and from the fifth glyph on the safe-zone colour at 5 × 10 = 50 px.
    DrawMarkedRow(canvas, 0, 0, row, 0, tags, marks);
    const QList<Core::DrawnPiece> &pieces = canvas.pieces();
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].text, QStringLiteral("ab"));
    EXPECT_EQ(pieces[0].color, QColor(Qt::white));
    EXPECT_EQ(pieces[1].text, QStringLiteral("»cd"));
    EXPECT_EQ(pieces[1].color, QColor(0, 255, 0));
    EXPECT_EQ(pieces[2].text, QStringLiteral("ef"));
    EXPECT_EQ(pieces[2].x, 50);
    EXPECT_EQ(pieces[2].color, SafeZoneColor);
    // The canvas colour is put back after drawing, so later drawing starts in white again.
    EXPECT_EQ(canvas.color(), QColor(Qt::white));
}

TEST(RowPainting, SelectionAndHiddenMarkers)
{
    Core::FixedTextCanvas canvas;
    canvas.setColor(Qt::white);
    const QString row = Markers(QStringLiteral("a@b»c"));
    RowMarks marks;
    // selFrom and selTo index the string including its marker, so 3 and 4 are the real "»" and
    // "c".
    marks.selFrom = 3;
    marks.selTo = 5;
    marks.selColor = Qt::yellow;
    DrawMarkedRow(canvas, 0, 0, row, Core::TextFlag::NoTagMarkers, {}, marks);
    const QList<Core::DrawnPiece> &pieces = canvas.pieces();
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[1].text, QStringLiteral("b"));  // the marker is hidden
    EXPECT_EQ(pieces[2].text, QStringLiteral("»c")); // a real "»" stays
    EXPECT_EQ(pieces[2].color, QColor(Qt::yellow));
    // x is 20 because "a" and "b" take 10 px each and the hidden marker takes none.
    EXPECT_EQ(pieces[2].x, 20);
}

} // namespace

} // namespace Mq::Editing::Control::Test
