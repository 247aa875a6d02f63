// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/check/linelength.h>

#include "checkfixture.h"

#include <gtest/gtest.h>

namespace Mq::Editing::Check {
namespace {

QString repeat(char c, int n)
{
    return QString(n, QLatin1Char(c));
}

CheckSettings pu2000()
{
    CheckSettings s;
    s.Method = LineBreakMethod::As2020;
    return s;
}

TEST(LineFits, CharacterCountForTeletextAndTheMaxValueBox)
{
    CheckSettings s = pu2000();
    const QString i37 = repeat('i', 37), i38 = repeat('i', 38); // narrow: the width never bites
    EXPECT_TRUE(LineFits(i37, true, false, s));
    EXPECT_FALSE(LineFits(i38, true, false, s));
    EXPECT_TRUE(LineFits(i38, false, false, s));
    s.BreakLineAtMaxValueButton = true;
    EXPECT_FALSE(LineFits(i38, false, false, s));
    s.BreakLineAtMaxValueButton = false;
    s.Method = LineBreakMethod::AtMaxValue; // the radio checks the box
    EXPECT_FALSE(LineFits(i38, false, false, s));
    EXPECT_TRUE(LineFits(QString(), true, true, s));
}

TEST(LineFits, ItalicMarkersCountOnlyWhenTheSettingSaysSo)
{
    CheckSettings s = pu2000();
    const QString marked = QLatin1Char('<') + repeat('i', 37) + QLatin1Char('>');
    s.CountItalicCharsInLinebreak = true;
    EXPECT_FALSE(LineFits(marked, true, false, s));
    s.CountItalicCharsInLinebreak = false;
    EXPECT_TRUE(LineFits(marked, true, false, s));
    // The width sum leaves them out as well: 21 W and two markers (130 each) pass 7490 only so.
    const QString wide = QLatin1Char('<') + repeat('W', 21) + QLatin1Char('>');
    EXPECT_TRUE(LineFits(wide, false, false, s));
    s.CountItalicCharsInLinebreak = true;
    EXPECT_FALSE(LineFits(wide, false, false, s));
}

TEST(LineFits, WidthSumEqualToTheLimitFails)
{
    const CheckSettings s = pu2000();
    // 2 x 235 + 54 x 130 = 7490 exactly; one 'i' less is 7360.
    const QString atLimit = QStringLiteral("aa") + repeat('i', 54);
    EXPECT_FALSE(LineFits(atLimit, false, false, s));
    EXPECT_TRUE(LineFits(atLimit.chopped(1), false, false, s));
    EXPECT_EQ(CharactersOverLimit(atLimit, false, s), 0);
    EXPECT_EQ(CharactersOverLimit(atLimit + QLatin1Char('i'), false, s), 1);
    CheckSettings narrow = s;
    narrow.LineBreakFineTuneEdit = 50; // 3745 units
    EXPECT_FALSE(LineFits(repeat('i', 29), false, false, narrow));
    EXPECT_TRUE(LineFits(repeat('i', 28), false, false, narrow));
}

TEST(LineWidth, CodesOutsideTheTableWeighDifferentlyInTheTwoRoutines)
{
    const CheckSettings s = pu2000();
    const QString base = repeat('W', 20) + QStringLiteral("ii"); // 7300: 130 more fits
    struct Case
    {
        const char *name;
        QString extra;
        bool fits;
        int over;
    } cases[] = {
        // A tab is byte 9: 200 for the fit, nothing for the count.
        {"tab", QStringLiteral("\t"), false, 0},
        // ß is OEM byte 225 (200 for the fit) and U+00DF after the round trip (nothing).
        {"sharp s", QString(QChar(0x00DF)), false, 0},
        // é is OEM byte 130 (235); back as U+00E9 it is outside the table.
        {"e acute", QString(QChar(0x00E9)), false, 0},
        // The euro sign has no OEM byte and becomes '?' (196) in both.
        {"euro", QString(QChar(0x20AC)), false, 1},
        {"comma", QStringLiteral(","), true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LineFits(base + c.extra, false, false, s), c.fits);
        EXPECT_EQ(CharactersOverLimit(base + c.extra, false, s), c.over);
    }
    EXPECT_EQ(CharacterWidth(31), 0);
    EXPECT_EQ(CharacterWidth(165), 306);
    EXPECT_EQ(CharacterWidth(166), 0);
}

TEST(LineFits, SafeAreaWarningSkipsTheWidthTableUnlessForced)
{
    CheckSettings s = pu2000();
    s.cbSafeArea = true;
    const QString w22 = repeat('W', 22);
    EXPECT_TRUE(LineFits(w22, false, false, s));
    EXPECT_FALSE(LineFits(w22, false, true, s));
    // The over-count is not part of the skip.
    EXPECT_EQ(CharactersOverLimit(w22, false, s), 1);
}

TEST(LineLength, BestFitAsksTheReference)
{
    CheckSettings s;
    s.Method = LineBreakMethod::AtBestFit;
    s.LineBreakFineTuneBestFitEdit = 90;
    s.CountItalicCharsInLinebreak = false;
    QString seen;
    int percent = 0, answer = 0;
    const ReferenceMeasure reference = [&](const QString &line, int p) {
        seen = line;
        percent = p;
        return answer;
    };
    const QString wide = QStringLiteral("<") + repeat('W', 30) + QStringLiteral(">");
    EXPECT_TRUE(LineFits(wide, false, false, s, reference)); // no width table in best fit
    EXPECT_EQ(seen, repeat('W', 30));
    EXPECT_EQ(percent, 90);
    answer = 3;
    EXPECT_FALSE(LineFits(wide, false, false, s, reference));
    s.cbSafeArea = true;
    LineFits(wide, false, false, s, reference);
    EXPECT_EQ(percent, 105);
    // The over-count measures the markers too, at the best-fit percentage.
    EXPECT_EQ(CharactersOverLimit(wide, false, s, reference), 3);
    EXPECT_EQ(seen, wide);
    EXPECT_EQ(percent, 90);
    // Without a reference the row fits and the width table counts.
    EXPECT_TRUE(LineFits(wide, false, false, s));
    EXPECT_GT(CharactersOverLimit(wide, false, s), 0);
}

TEST(CharactersOverLimit, ZeroForTeletextTheBoxAndEmptyRows)
{
    CheckSettings s = pu2000();
    const QString w30 = repeat('W', 30); // 21 fit, 9 over
    EXPECT_EQ(CharactersOverLimit(w30, false, s), 9);
    EXPECT_EQ(CharactersOverLimit(w30, true, s), 0);
    EXPECT_EQ(CharactersOverLimit(QString(), false, s), 0);
    s.BreakLineAtMaxValueButton = true;
    EXPECT_EQ(CharactersOverLimit(w30, false, s), 0);
}

} // namespace
} // namespace Mq::Editing::Check
