// SPDX-License-Identifier: GPL-3.0-or-later
#include "timecode.h"

#include <cmath>
#include <limits>
#include <optional>

namespace Mq::Core {

namespace {

// Milliseconds per frame in extended precision; at 25 fps that is 40 ms.
long double frameLength(double rate)
{
    return 1000.0L / static_cast<long double>(rate);
}

// The process-wide rate is read on each call, so a rate change applies from the next conversion
// on.
long double frameLength()
{
    return frameLength(GetFrameRate());
}

// All four bytes at 255 stand for the unset time, -1. Otherwise, at 25 fps, 1 h 2 min 3 s frame 10
// gives 3600000 + 120000 + 3000 + 400 = 3723400, summed in 64 bits and then cast to 32.
int32_t bytesToMs(uint8_t hour, uint8_t min, uint8_t sec, uint8_t frame, long double frameMs)
{
    if (hour == 255 && min == 255 && sec == 255 && frame == 255)
        return -1;
    const int64_t total = int64_t(hour) * 3600000 + int64_t(min) * 60000 + int64_t(sec) * 1000 +
                          RoundToInt32(frameMs * frame);
    return static_cast<int32_t>(total);
}

// The leftover milliseconds are dropped: 3723400 gives 1 h, 2 min and 3 s.
void splitSeconds(int32_t ms, int32_t &h, int32_t &m, int32_t &s)
{
    const int32_t whole = ms / 1000;
    h = whole / 3600;
    m = (whole - h * 3600) / 60;
    s = whole - h * 3600 - m * 60;
}

// A two-digit field at a 1-based position; nothing when it is missing or not a number.
std::optional<int> field(const QString &s, int pos, int len)
{
    // mid counts from 0, hence pos - 1; a string shorter than pos gives an empty part, and
    // non-numeric text such as "__" fails toInt, so both give nothing.
    const QString part = s.mid(pos - 1, len);
    if (part.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int value = part.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString twoDigits(int32_t v)
{
    // The value is padded to at least two digits, and larger values keep all of theirs.
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

} // namespace

bool IsValidFrameRate(double rate)
{
    return std::isfinite(rate) && rate > 0.0;
}

int32_t RoundToInt32(long double value)
{
    // NaN has no nearest integer and maps to 0.
    if (std::isnan(value))
        return 0;
    constexpr long double lo = std::numeric_limits<int32_t>::min();
    constexpr long double hi = std::numeric_limits<int32_t>::max();
    // The value is clamped first because converting an out-of-range floating value to int32_t is
    // undefined behaviour, which the final cast would otherwise risk.
    if (value <= lo)
        return std::numeric_limits<int32_t>::min();
    if (value >= hi)
        return std::numeric_limits<int32_t>::max();
    // Rounded in the current mode (nearest, ties to even) as nearbyintl rounds, without its
    // saving and restoring of the floating-point state, which cost a tenth of reading a PAC
    // file: added to 1.5 x 2^(digits - 1) the value keeps no fraction bits in the significand.
    constexpr long double shift = [] {
        // Doubling 1.5 once for each significand bit after the first gives 1.5 × 2^(digits - 1).
        long double s = 1.5L;
        for (int i = 1; i < std::numeric_limits<long double>::digits; ++i)
            s *= 2;
        return s;
    }();
    // The addition rounds away every fraction bit in the current mode, and subtracting the shift
    // leaves the rounded integer exactly: 2.5 gives 2 and 3.5 gives 4.
    const long double sum = value + shift;
    return static_cast<int32_t>(sum - shift);
}

// At 25 fps, 3 frames give 120 ms; at 29.97 fps one frame is about 33.37 ms, so 1 frame gives 33.
int32_t FramesToMs(int32_t frames)
{
    return RoundToInt32(frameLength() * frames);
}

int32_t FramesToMilisec(int32_t frames)
{
    return FramesToMs(frames);
}

int32_t MsToFrames(int32_t ms)
{
    // -1 is the unset time and passes through as -1 rather than becoming a frame count.
    if (ms == -1)
        return -1;
    return RoundToInt32(static_cast<long double>(ms) / frameLength());
}

int32_t MilisecToFrames(int32_t ms)
{
    return MsToFrames(ms);
}

int32_t ByteToMilisec(uint8_t hour, uint8_t min, uint8_t sec, uint8_t frame)
{
    return bytesToMs(hour, min, sec, frame, frameLength());
}

void MilisecToByte(int32_t ms, uint8_t &hour, uint8_t &min, uint8_t &sec, uint8_t &frame)
{
    // Zero gives all-zero bytes directly, and -1 gives the all-255 pattern that bytesToMs reads
    // back as -1.
    if (ms == 0) {
        hour = min = sec = frame = 0;
        return;
    }
    if (ms == -1) {
        hour = min = sec = frame = 255;
        return;
    }
    if (ms < 0)
        return;
    int32_t h, m, s;
    splitSeconds(ms, h, m, s);
    hour = static_cast<uint8_t>(h); // wraps above 255 hours, as stored files expect
    min = static_cast<uint8_t>(m);
    sec = static_cast<uint8_t>(s);
    // The frame is the leftover milliseconds divided by the frame length: at 25 fps, 3723400
    // leaves 400, which is frame 10.
    frame = static_cast<uint8_t>(RoundToInt32((ms % 1000) / frameLength()));
}

bool MilisecToFields(int32_t ms, TimeCodeFields &fields)
{
    if (ms < 0)
        return false;
    if (ms == 0) {
        fields = {};
        return true;
    }
    int32_t h, m, s;
    splitSeconds(ms, h, m, s);
    // Hours above 99 are shown as 99, so the text keeps two digits.
    if (h > 99)
        h = 99;
    // The rate is read once and used for both the frame length and the cap, so one result never
    // mixes two rates.
    const double rate = GetFrameRate();
    int32_t f = RoundToInt32((ms % 1000) / frameLength(rate));
    // The cap is the rate's whole part: at 23.976 fps, 999 ms rounds to frame 24, which exceeds
    // the rate and becomes 23.
    if (f > rate)
        f = static_cast<int32_t>(std::trunc(rate));
    fields = {h, m, s, f};
    return true;
}

QString MilisecToString(int32_t ms)
{
    // Every negative time shows as the empty code, and zero shows as the zero code without
    // computing any fields.
    if (ms < 0)
        return EmptyTimeCode;
    if (ms == 0)
        return ZeroTimeCode;
    TimeCodeFields t;
    // The result is ignored because ms is positive here, and MilisecToFields returns true for
    // every positive time.
    MilisecToFields(ms, t);
    return twoDigits(t.Hours) + QLatin1Char(':') + twoDigits(t.Minutes) + QLatin1Char(':') +
           twoDigits(t.Seconds) + QLatin1Char(':') + twoDigits(t.Frames);
}

int32_t StringToMilisec(const QString &s)
{
    return StringToMilisecAt(s, GetFrameRate());
}

int32_t StringToMilisecAt(const QString &s, double rate)
{
    // The empty code reads back as -1, the reverse of what MilisecToString writes for negative
    // times.
    if (s == EmptyTimeCode)
        return -1;
    // The fields sit at 1-based positions 1, 4, 7 and 10 of "HH:MM:SS:FF"; the separators are not
    // checked.
    const auto h = field(s, 1, 2), m = field(s, 4, 2), sec = field(s, 7, 2), f = field(s, 10, 2);
    if (!h || !m || !sec || !f)
        return -1;
    // The frames are turned into time at the given rate, not at the program's rate.
    return bytesToMs(uint8_t(*h), uint8_t(*m), uint8_t(*sec), uint8_t(*f), frameLength(rate));
}

QString ConvertMilisecToISOStr(int32_t ms)
{
    // Both -1 and 0 show as the zero clock text; only other negative times give the empty time
    // code.
    if (ms == -1 || ms == 0)
        return ZeroClockText;
    if (ms < 0)
        return EmptyTimeCode;
    int32_t h, m, s;
    splitSeconds(ms, h, m, s);
    // Worked case: 3723400 gives "01:02:03.400".
    return twoDigits(h) + QLatin1Char(':') + twoDigits(m) + QLatin1Char(':') + twoDigits(s) +
           QLatin1Char('.') + QString::number(ms % 1000).rightJustified(3, QLatin1Char('0'));
}

int32_t ConvertISOStrToMilisec(const QString &s)
{
    if (s == EmptyTimeCode)
        return -1;
    // The milliseconds are the three digits at position 10, as in "HH:MM:SS.mmm".
    const auto h = field(s, 1, 2), m = field(s, 4, 2), sec = field(s, 7, 2), ms = field(s, 10, 3);
    if (!h || !m || !sec || !ms)
        throw EConvertError("'" + s.toStdString() + "' is not a valid clock time");
    // A frame of 0 adds no frame time, so the current rate does not affect this result.
    return *ms + ByteToMilisec(uint8_t(*h), uint8_t(*m), uint8_t(*sec), 0);
}

int32_t SnapToFrame(int32_t ms)
{
    if (ms == -1)
        return -1;
    // The time is rounded to the nearest whole frame and back: at 25 fps, 1019 ms is 25.475
    // frames, which rounds to 25 and gives 1000 ms.
    const double length = 1000.0 / GetFrameRate();
    const int32_t frames = RoundToInt32(static_cast<long double>(ms) / length);
    return RoundToInt32(static_cast<long double>(length) * frames);
}

} // namespace Mq::Core
