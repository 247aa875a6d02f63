// SPDX-License-Identifier: GPL-3.0-or-later
#include <core/framerate.h>
#include <core/timecode.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace Mq::Core;

namespace {

// Tests conversion between milliseconds and time codes driven by the process-wide frame rate. It
// covers frame and millisecond conversion, the HH:MM:SS:FF text, the ISO clock text, the four-byte
// form, RoundToInt32's ties-to-even rounding with clamping, and the FrameRate owner that validates
// rates and announces changes. FrameRateScope sets a rate for one scope and restores the earlier
// rate when destroyed, so rates do not leak between tests; the innermost live scope decides every
// conversion. hms builds milliseconds from hours, minutes, seconds and milliseconds, and -1 is the
// unset time throughout.
class FrameRateScope
{
public:
    // The old rate is read in the initializer, before Set replaces it.
    explicit FrameRateScope(double rate) : m_old(GetFrameRate())
    {
        FrameRate::Instance().Set(rate, FrameRate::Source::Preferences);
    }
    ~FrameRateScope() { FrameRate::Instance().Set(m_old, FrameRate::Source::Preferences); }

private:
    double m_old;
};

constexpr int32_t hms(int h, int m, int s, int ms)
{
    // For example, hms(1, 2, 3, 960) = ((60 + 2) * 60 + 3) * 1000 + 960 = 3723960.
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

} // namespace

TEST(TimeCode, ConvertsAtTwentyFive)
{
    FrameRateScope rate(25);
    // At 25 fps a frame is 40 ms, so 8 frames are 320 ms. MsToFrames passes -1 through, while
    // FramesToMs(-1) is plainly -40.
    EXPECT_EQ(FramesToMs(8), 320);
    EXPECT_EQ(MsToFrames(320), 8);
    EXPECT_EQ(MsToFrames(-1), -1);
    EXPECT_EQ(FramesToMs(-1), -40);
    // 960 ms is frame 24 (960 / 40), and parsing maps it back to exactly 960.
    EXPECT_EQ(MilisecToString(hms(1, 2, 3, 960)), "01:02:03:24");
    EXPECT_EQ(StringToMilisec("01:02:03:24"), hms(1, 2, 3, 960));
    // 999 ms is 24.975 frames and is shown as 25, so the field is rounded, not truncated.
    EXPECT_EQ(MilisecToString(999), "00:00:00:25"); // the limit applies only above the rate
    EXPECT_EQ(MilisecToString(0), "00:00:00:00");
    EXPECT_EQ(MilisecToString(-1), "__:__:__:__");
    EXPECT_EQ(MilisecToString(-5), "__:__:__:__");
    // Hours past 99 are capped at 99 in time-code text, while the ISO text keeps all three digits.
    EXPECT_EQ(MilisecToString(hms(123, 4, 5, 0)), "99:04:05:00");
    EXPECT_EQ(ConvertMilisecToISOStr(hms(123, 4, 5, 0)), "123:04:05.000");
}

TEST(TimeCode, ClampsFrameFieldAtFractionalRate)
{
    FrameRateScope rate(29.97);
    // 999 ms is 29.94 frames, which would round to 30 and is clamped to 29; one frame is 1000 /
    // 29.97 ≈ 33.37 ms, which rounds to 33.
    EXPECT_EQ(MilisecToString(999), "00:00:00:29");
    EXPECT_EQ(FramesToMs(1), 33);
}

TEST(TimeCode, RoundsHalvesToEven)
{
    {
        FrameRateScope rate(80);
        // A frame at 80 fps is 12.5 ms, an exact tie that goes to even 12; three frames are 37.5
        // ms, which goes to 38.
        EXPECT_EQ(FramesToMs(1), 12);
        EXPECT_EQ(FramesToMs(3), 38);
    }
    FrameRateScope rate(25);
    // 20 ms is half a frame and snaps to the even frame 0, 21 ms snaps to frame 1 (40), 60 ms is
    // 1.5 frames and snaps to 2 (80), and -1 stays -1.
    EXPECT_EQ(SnapToFrame(20), 0);
    EXPECT_EQ(SnapToFrame(21), 40);
    EXPECT_EQ(SnapToFrame(60), 80);
    EXPECT_EQ(SnapToFrame(-1), -1);
}

TEST(TimeCode, RoundingTiesToEvenAndClampsToTheRange)
{
    constexpr int32_t Max = std::numeric_limits<int32_t>::max();
    constexpr int32_t Min = std::numeric_limits<int32_t>::min();
    const long double justUnderHalf = 0.5L - std::numeric_limits<long double>::epsilon();
    // 40 * 1000 / 1001 * 3 ≈ 119.88 gives 120. 2147483646.5 ties to even 2147483646, while .6
    // rounds up to the maximum. -2147483647.5 ties to even, which is the minimum. Out-of-range
    // values and infinities clamp, and NaN gives 0.
    const struct
    {
        long double value;
        int32_t rounded;
    } cases[] = {
        {0.5L, 0},
        {1.5L, 2},
        {2.5L, 2},
        {-0.5L, 0},
        {-1.5L, -2},
        {-2.5L, -2},
        {justUnderHalf, 0},
        {1 + justUnderHalf, 1},
        {-justUnderHalf, 0},
        {40.0L * 1000 / 1001 * 3, 120},
        {2147483646.5L, 2147483646},
        {2147483646.6L, Max},
        {-2147483647.5L, Min},
        {1e12L, Max},
        {-1e12L, Min},
        {std::numeric_limits<long double>::infinity(), Max},
        {-std::numeric_limits<long double>::infinity(), Min},
        {std::numeric_limits<long double>::quiet_NaN(), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RoundToInt32(c.value), c.rounded) << double(c.value);
}

TEST(TimeCode, ClockText)
{
    // -1 gives a zero clock, but -7 gives the unset time-code text, which parses back to -1.
    EXPECT_EQ(ConvertMilisecToISOStr(0), "00:00:00.000");
    EXPECT_EQ(ConvertMilisecToISOStr(-1), "00:00:00.000");
    EXPECT_EQ(ConvertMilisecToISOStr(-7), "__:__:__:__");
    EXPECT_EQ(ConvertMilisecToISOStr(hms(1, 2, 3, 4)), "01:02:03.004");
    EXPECT_EQ(ConvertISOStrToMilisec("01:02:03.004"), hms(1, 2, 3, 4));
    EXPECT_EQ(ConvertISOStrToMilisec("__:__:__:__"), -1);
    // Malformed clock text throws EConvertError, while StringToMilisec returns -1 for bad input
    // instead.
    for (const char *bad : {"", "01:02", "aa:02:03.004", "01:02:03.", "01:02:03.x12"})
        EXPECT_THROW(ConvertISOStrToMilisec(QString::fromLatin1(bad)), EConvertError) << bad;
}

TEST(TimeCode, MalformedTimeCodeTextGivesUnset)
{
    for (const char *bad :
         {"", "00:00", "0a:00:00:00", "00:00:00:xx", "__:__:__:__", "hello world"})
        EXPECT_EQ(StringToMilisec(QString::fromLatin1(bad)), -1) << bad;
}

TEST(TimeCode, ByteForm)
{
    FrameRateScope rate(25);
    // All four bytes at 255 mean unset; 255 in the first three with frame 0 is an ordinary
    // positive time.
    EXPECT_EQ(ByteToMilisec(255, 255, 255, 255), -1);
    EXPECT_GT(ByteToMilisec(255, 255, 255, 0), 0);
    uint8_t h = 1, m = 2, s = 3, f = 4;
    // A negative time other than -1 leaves the bytes as they were, and -1 writes 255 to all four.
    MilisecToByte(-3, h, m, s, f);
    EXPECT_EQ((std::array<int, 4>{h, m, s, f}), (std::array<int, 4>{1, 2, 3, 4}));
    MilisecToByte(-1, h, m, s, f);
    EXPECT_EQ((std::array<int, 4>{h, m, s, f}), (std::array<int, 4>{255, 255, 255, 255}));
    MilisecToByte(0, h, m, s, f);
    EXPECT_EQ((std::array<int, 4>{h, m, s, f}), (std::array<int, 4>{0, 0, 0, 0}));
    MilisecToByte(hms(1, 2, 3, 960), h, m, s, f);
    EXPECT_EQ((std::array<int, 4>{h, m, s, f}), (std::array<int, 4>{1, 2, 3, 24}));
}

TEST(TimeCode, RoundTripsFrameStartsAtIntegralRates)
{
    for (double fps : {24.0, 25.0, 30.0, 50.0, 60.0}) {
        FrameRateScope rate(fps);
        // Every seventh frame start below 200000 must survive the trip through text at each whole
        // rate.
        for (int32_t frame = 0; frame < 200000; frame += 7) {
            const int32_t t = FramesToMs(frame);
            ASSERT_EQ(StringToMilisec(MilisecToString(t)), t) << fps << " fps, frame " << frame;
        }
    }
}

TEST(FrameRate, RefusesInvalidRatesAndKeepsTheOld)
{
    FrameRateScope rate(25);
    for (double bad : {0.0, -25.0, std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(FrameRate::Instance().Set(bad, FrameRate::Source::Preferences));
        EXPECT_EQ(GetFrameRate(), 25.0);
    }
    EXPECT_TRUE(FrameRate::Instance().Set(23.976, FrameRate::Source::Preferences));
    EXPECT_EQ(GetFrameRate(), 23.976);
}

// The owner announces each change once, with who asked; a refused or unchanged rate says nothing.
TEST(FrameRate, OwnerAnnouncesEachChangeOnceWithItsSource)
{
    FrameRateScope rate(25);
    using Source = FrameRate::Source;
    std::vector<std::pair<double, Source>> heard;
    FrameRate &owner = FrameRate::Instance();
    const QMetaObject::Connection connection = QObject::connect(
        &owner, &FrameRate::Changed, [&heard](double r, Source s) { heard.emplace_back(r, s); });
    // Setting the same rate again returns true without an announcement, and refused rates return
    // false silently.
    EXPECT_TRUE(owner.Set(29.97, Source::Clip));
    EXPECT_TRUE(owner.Set(29.97, Source::Preferences)); // same rate: nothing to say
    EXPECT_FALSE(owner.Set(0.0, Source::Script));
    EXPECT_FALSE(owner.Set(std::nan(""), Source::Script));
    EXPECT_TRUE(owner.Set(30.0, Source::Script));
    QObject::disconnect(connection);
    EXPECT_EQ(GetFrameRate(), 30.0);
    const std::vector<std::pair<double, Source>> expected{{29.97, Source::Clip},
                                                          {30.0, Source::Script}};
    EXPECT_EQ(heard, expected);
}

// Text written at another rate converts at that rate and leaves the program's rate alone.
TEST(FrameRate, ReadsTimeCodesAtAGivenRate)
{
    FrameRateScope rate(25);
    // 15 frames are 500 ms at 30 fps and 600 ms at 25 fps, each added to one second.
    EXPECT_EQ(StringToMilisecAt(QStringLiteral("00:00:01:15"), 30.0), 1500);
    EXPECT_EQ(StringToMilisecAt(QStringLiteral("00:00:01:15"), 25.0), 1600);
    EXPECT_EQ(StringToMilisecAt(EmptyTimeCode, 30.0), -1);
    EXPECT_EQ(StringToMilisecAt(QStringLiteral("00:0x:01:15"), 30.0), -1);
    EXPECT_EQ(GetFrameRate(), 25.0);
}
