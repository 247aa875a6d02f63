// SPDX-License-Identifier: GPL-3.0-or-later
// Time values (signed milliseconds, -1 = unset) and their time-code, clock and byte forms.
#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace Mq::Core {

inline const QString EmptyTimeCode = QStringLiteral("__:__:__:__");
inline const QString ZeroTimeCode = QStringLiteral("00:00:00:00");
inline const QString ZeroClockText = QStringLiteral("00:00:00.000");

// Raised when a clock text field is not a number (the caller decides what to do with it).
class EConvertError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The process-wide frame rate behind every conversion. Starts at 25; any thread may read it.
// Core::FrameRate (framerate.h) is its only writer, and announces each change.
double GetFrameRate();
// False for zero, negative, NaN and infinite rates.
bool IsValidFrameRate(double rate);

// Rounds to the nearest integer, halves to even, in extended precision, saturated to 32 bits.
int32_t RoundToInt32(long double value);

int32_t FramesToMs(int32_t frames);
int32_t FramesToMilisec(int32_t frames);
int32_t MsToFrames(int32_t ms);
int32_t MilisecToFrames(int32_t ms);
int32_t ByteToMilisec(uint8_t hour, uint8_t min, uint8_t sec, uint8_t frame);
// Negative values other than 0 and -1 leave the outputs untouched.
void MilisecToByte(int32_t ms, uint8_t &hour, uint8_t &min, uint8_t &sec, uint8_t &frame);
QString MilisecToString(int32_t ms);
// The four numbers MilisecToString shows (hours at most 99); false for an unset (negative) time.
// Equal fields give equal texts, so a caller can compare time codes without making them.
struct TimeCodeFields
{
    int32_t Hours = 0, Minutes = 0, Seconds = 0, Frames = 0;
};
bool MilisecToFields(int32_t ms, TimeCodeFields &fields);
// Malformed text gives -1, never an exception.
int32_t StringToMilisec(const QString &s);
// The same at a given frame rate, for text written at a rate other than the program's.
int32_t StringToMilisecAt(const QString &s, double rate);
QString ConvertMilisecToISOStr(int32_t ms);
// Throws EConvertError when a field is not a number.
int32_t ConvertISOStrToMilisec(const QString &s);
int32_t SnapToFrame(int32_t ms);

} // namespace Mq::Core
