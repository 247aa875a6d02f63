// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes.h"

#include <app/timing/cuerules.h>

#include <gtest/gtest.h>

using namespace Mq::App;
using Mq::App::Testing::FrameRateScope;

TEST(CueRules, BoxDefaultsAddMillisecondsAndTheOutBoxFourSecondsOfFrames)
{
    EXPECT_EQ(InBoxDefault(5000, 80), 5080) << "80 ms is not a whole frame and stays so";
    // A missing out cue (-1) is expected to give 0, not the interval.
    EXPECT_EQ(InBoxDefault(-1, 80), 0);
    EXPECT_EQ(InBoxDefault(5000, -1), 5000) << "an empty minimum interval adds nothing";
    EXPECT_EQ(NextInBoxDefault(5000, 80), 5080);
    EXPECT_EQ(NextInBoxDefault(-1, 80), 0);
    EXPECT_EQ(OutBoxDefault(10000), 14000);
    FrameRateScope rate(29.97);
    // Four seconds in whole frames at 29.97 fps come to 120 frames, which is 4004 ms.
    EXPECT_EQ(OutBoxDefault(10000), 14004);
}

// The fitted cue is the time code the interval away; an interval that is not one (80 ms at 29.97 or
// 60 fps) lands on the nearest frame of that second.
TEST(CueRules, FitValuesAreTimeCodes)
{
    struct Row
    {
        double fps;
        int32_t previousOut, nextIn;
    };
    // At 25 fps, 80 ms is exactly two frames. At 29.97 it is 2.4 frames, and the expected cues lie
    // two frames (about 67 ms) away. At 60 fps it is 4.8 frames, and they lie five frames (about
    // 83 ms) away.
    for (const Row &r : {Row{25, 9920, 10080}, Row{29.97, 9934, 10067}, Row{60, 9917, 10083}}) {
        SCOPED_TRACE(r.fps);
        FrameRateScope rate(r.fps);
        EXPECT_EQ(FitPreviousOut(10000, 80), r.previousOut);
        EXPECT_EQ(FitNextIn(10000, 80), r.nextIn);
    }
    EXPECT_EQ(FitPreviousOut(-1, 80), std::nullopt) << "nothing to fit to";
    EXPECT_EQ(FitNextIn(-1, 80), std::nullopt);
    // 40 - 80 would be -40, and the expected result is clamped to 0.
    EXPECT_EQ(FitPreviousOut(40, 80), 0) << "never before zero";
}

TEST(CueRules, DurationText)
{
    struct Row
    {
        int32_t in, end;
        const char *text;
    };
    // From 1000 to 2480 is 1480 ms, which is 1 s and 12 frames at 25 fps, hence 01:12. A missing
    // cue, or an end not after the in cue, gives 00:00.
    const Row rows[] = {
        {10000, 75200, "05:05"}, {0, 65000, "05:00"},   {-1, 5000, "00:00"},   {1000, -1, "00:00"},
        {5000, 4000, "00:00"},   {1000, 1000, "00:00"}, {1000, 2480, "01:12"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(DurationText(r.in, r.end), QString::fromLatin1(r.text)) << r.in << " " << r.end;
}

TEST(CueRules, CounterCountsEveryCharacterAndMarker)
{
    // QStringList(12) starts with twelve empty rows, and only rows 10 and 11 get text.
    QStringList lines(12);
    lines[10] = QStringLiteral("ab");
    lines[11] = QString::fromUtf16(u"a\uE000b c\uE001");
    // Row 11 has six UTF-16 units, counting the two markers and the space. The total over all rows
    // is 2 + 6 = 8, which is the figure after the slash.
    EXPECT_EQ(CounterText(lines, 11), QStringLiteral("6/8"));
    EXPECT_EQ(CounterText(lines, 3), QStringLiteral("0/8"));
}

TEST(CueRules, ReadingSpeedBar)
{
    ReadingSpeedInput in;
    in.lines = QStringList(11) << QStringLiteral("Hello world");
    // Hello world has eleven characters and is expected to count as 10.
    EXPECT_EQ(ReadingTextSize(in.lines), 10);
    in.in = 1000;  // frame 25
    in.out = 2800; // 45 frames later: E = 2.5 × 10 + 20 = 45
    // 45 shown frames against E = 45 are expected to give 50. The checks below scale as shown
    // frames / E × 50.
    EXPECT_DOUBLE_EQ(*ReadingBarValue(in), 50.0);

    in.out = -1;
    in.runningTime = 2000;
    EXPECT_NEAR(*ReadingBarValue(in), 25.0 / 45.0 * 50.0, 1e-9) << "grows with the time";
    in.overrideHeld = true;
    in.out = 9000;
    EXPECT_NEAR(*ReadingBarValue(in), 25.0 / 45.0 * 50.0, 1e-9) << "override reads the time";
    in.overrideHeld = false;
    in.in = -1;
    in.out = -1;
    EXPECT_EQ(*ReadingBarValue(in), 0.0);

    in.lines = QStringList(11) << QString::fromUtf16(u"\uE000Hello\uE001 \uE002world\uE003");
    EXPECT_EQ(ReadingTextSize(in.lines), 12) << "two markers count as one character";

    in.readingSpeed = 10; // E = 30 − 0.75 n, not above zero from 40 characters on
    in.lines = QStringList(11) << QString(40, QLatin1Char('x'));
    in.in = 1000;
    in.out = 2000;
    EXPECT_EQ(ReadingBarValue(in), std::nullopt) << "the bar is left alone, never NaN";
}

TEST(CueRules, IndentBars)
{
    // The left position is expected to stop at 20 from above, and the right one at 30 from below.
    EXPECT_EQ(ClampLeftIndentPosition(25), 20);
    EXPECT_EQ(ClampLeftIndentPosition(0), 0);
    EXPECT_EQ(ClampRightIndentPosition(10), 30);
    EXPECT_EQ(ClampRightIndentPosition(45), 45);
    EXPECT_EQ(LeftIndentPixels(640, 0), std::nullopt) << "0 keeps the indent";
    // A left position of 25 gives the same 128 px as 20 does. At 641 px wide, position 1 gives 6
    // px.
    EXPECT_EQ(LeftIndentPixels(640, 25), 128);
    EXPECT_EQ(LeftIndentPixels(641, 1), 6);
    EXPECT_EQ(RightIndentPixels(640, 10), 128);
    EXPECT_EQ(RightIndentPixels(640, 50), 0);
    EXPECT_EQ(LeftIndentPixels(0, 10), std::nullopt) << "a minimised video area";
    EXPECT_EQ(RightIndentPixels(0, 40), std::nullopt);
    // 128 px of 640 reads back as 20 on the left and 30 on the right. Those are the clamped values
    // that the pixel checks above turn into 128.
    EXPECT_EQ(LeftIndentPosition(128, 640), 20);
    EXPECT_EQ(RightIndentPosition(128, 640), 30);
    EXPECT_EQ(LeftIndentPosition(128, 0), std::nullopt);
}
