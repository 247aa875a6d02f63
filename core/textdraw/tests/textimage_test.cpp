// SPDX-License-Identifier: GPL-3.0-or-later
// Tagged text drawn through a QPainter into offscreen images with the Debian test fonts: colours
// land where their tag applies, italics slant, white turns black on paper; character boundaries.
#include <tests/support/testfonts.h>

#include <core/taggedtext.h>
#include <core/textdraw/paintertextcanvas.h>
#include <core/textdraw/taggeddraw.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace Mq::Core;

namespace {

const QString M0 = TagMarker(0), M1 = TagMarker(1);

bool isRed(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90;
}
bool isDark(QRgb p)
{
    return qGray(p) < 100;
}

// Columns [left, right) of the pixels that pass test, or an empty range when none does.
std::pair<int, int> columnsWhere(const QImage &image, bool (*test)(QRgb))
{
    int left = image.width(), right = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
    return {left, right};
}

// Draws one row on white paper with the sans test font in black.
QImage drawRow(const QString &row, uint8_t flags, const QStringList &tags, int pixelSize = 24)
{
    QImage image(400, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(TestFonts::SansFont(pixelSize));
    painter.setPen(Qt::black);
    PainterTextCanvas canvas(painter);
    DrawTaggedText(10, 10, row, QRect(), flags, &canvas, tags);
    return image;
}

// Mean column of the dark pixels in rows [top, bottom).
double meanDarkColumn(const QImage &image, int top, int bottom)
{
    double sum = 0;
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isDark(image.pixel(x, y))) {
                sum += x;
                ++count;
            }
    return count ? sum / count : -1;
}

} // namespace

TEST(TextImage, RedTagColoursOnlyItsWord)
{
    const QStringList tags = {"font color=\"#FF0000\" back-color=\"#000000\"",
                              "font color=\"#000000\""};
    const QImage image =
        drawRow("Hello " + M0 + "red" + M1 + " again", TextFlag::NoTagMarkers, tags);

    QImage measure(1, 1, QImage::Format_RGB32);
    QPainter painter(&measure);
    painter.setFont(TestFonts::SansFont(24));
    PainterTextCanvas canvas(painter);
    const int wordLeft = 10 + canvas.width("Hello ");
    const int wordRight = wordLeft + canvas.width("red");

    const auto [left, right] = columnsWhere(image, isRed);
    ASSERT_LT(left, right) << "no red pixels";
    EXPECT_GE(left, wordLeft - 1);
    EXPECT_LE(right, wordRight + 1);
    // The words around it stay black.
    const auto [darkLeft, darkRight] = columnsWhere(image, isDark);
    EXPECT_LT(darkLeft, wordLeft);
    EXPECT_GT(darkRight, wordRight);
}

TEST(TextImage, MalformedColourDrawsInTheCurrentColour)
{
    const QImage image =
        drawRow("a" + M0 + "bad", TextFlag::NoTagMarkers, {"font color=\"#GG0000\""});
    const auto [left, right] = columnsWhere(image, isRed);
    EXPECT_GE(left, right) << "a malformed colour must not change the colour";
    EXPECT_GT(columnsWhere(image, isDark).second, 30);
}

TEST(TextImage, WhiteTagIsBlackOnPaper)
{
    const QString row = M0 + "white";
    const QImage screen = drawRow(row, TextFlag::NoTagMarkers, {WhiteColorTag});
    EXPECT_GE(columnsWhere(screen, isDark).first, screen.width()) << "white on white is invisible";
    const QImage paper =
        drawRow(row, TextFlag::NoTagMarkers | TextFlag::WhitePaper, {WhiteColorTag});
    EXPECT_LT(columnsWhere(paper, isDark).first, paper.width());
}

TEST(TextImage, ItalicMarkersSlantTheGlyphs)
{
    // A tall "l": its upper half lies right of its lower half only when slanted.
    const QImage upright = drawRow("l", TextFlag::ItalicMarkers, {}, 40);
    const QImage italic = drawRow("<l>", TextFlag::ItalicMarkers, {}, 40);
    const double uprightLean = meanDarkColumn(upright, 10, 30) - meanDarkColumn(upright, 30, 50);
    const double italicLean = meanDarkColumn(italic, 10, 30) - meanDarkColumn(italic, 30, 50);
    EXPECT_LT(std::abs(uprightLean), 1.0);
    EXPECT_GT(italicLean, 2.0);
    // The markers themselves are not drawn: one glyph only.
    const auto [left, right] = columnsWhere(italic, isDark);
    EXPECT_LT(right - left, 15);
}

TEST(TextImage, CharacterBoundaries)
{
    const QFont font = TestFonts::FallbackFont(20);
    const QFontMetrics metrics(font);
    QList<int> positions;

    const QString latin = QStringLiteral("Wave");
    const int width = metrics.horizontalAdvance(latin);
    EXPECT_TRUE(GetCharPositions(font, latin, positions, width));
    ASSERT_EQ(positions.size(), 5);
    EXPECT_EQ(positions[0], 0);
    for (int i = 1; i < 5; ++i)
        EXPECT_GT(positions[i], positions[i - 1]);
    EXPECT_NEAR(positions[4], width, 1);
    EXPECT_FALSE(GetCharPositions(font, latin, positions, width + 5));

    // No caret stands inside a cluster: that boundary repeats the one before it. A zero-width
    // joiner adds no room of its own.
    GetCharPositions(font, QStringLiteral("e\u0301x"), positions, 0);
    EXPECT_EQ(positions[1], positions[0]);
    EXPECT_GT(positions[2], positions[1]);
    GetCharPositions(font, QStringLiteral("a\u200Db"), positions, 0);
    EXPECT_EQ(positions[2], positions[1]);

    // Hebrew runs right to left: each letter's boundary is its left edge, so they fall, and the
    // first letter stands right of everything else.
    const QString hebrew = QStringLiteral("ab \u05E9\u05DC\u05D5\u05DD");
    const int hebrewWidth = metrics.horizontalAdvance(hebrew);
    EXPECT_TRUE(GetCharPositions(font, hebrew, positions, hebrewWidth));
    for (int i = 4; i < 7; ++i)
        EXPECT_LT(positions[i], positions[i - 1]) << i;
    EXPECT_NEAR(positions[6], positions[2] + metrics.horizontalAdvance(' '), 1);
    EXPECT_LT(positions[3], hebrewWidth);
    EXPECT_TRUE(GetCharPositions(font, QString(), positions, 0));
    EXPECT_EQ(positions, QList<int>{0});
}
