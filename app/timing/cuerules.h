// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the cue boxes and their read-outs as pure functions: the defaults a box takes when
// entered empty, the fit values, the duration text, the character counter, the reading-speed bar
// and the text-indent track bars. Times are milliseconds, -1 unset; frame arithmetic is at the
// current frame rate. Thread: any (the frame rate is process-wide).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace Mq::App {

// Entering an empty in box: the previous out cue plus the minimum interval (a sum in ms, not
// frames), or 0 without a previous out cue.
int32_t InBoxDefault(int32_t previousOut, int32_t minimumIntervalMs);
// Entering an empty out box: the in cue plus four seconds' worth of whole frames.
int32_t OutBoxDefault(int32_t in);
// Entering an empty next-in box: the out cue plus the minimum interval, or 0.
int32_t NextInBoxDefault(int32_t out, int32_t minimumIntervalMs);
// Fit previous out to in and fit next in to out: the time code the minimum interval (itself a time
// code) before or after the cue, never before zero; nothing (nullopt) when the cue fitted to is
// unset. Capture out and in cue places the next in cue as FitNextIn does.
std::optional<int32_t> FitPreviousOut(int32_t in, int32_t minimumIntervalMs);
std::optional<int32_t> FitNextIn(int32_t out, int32_t minimumIntervalMs);

// The duration box: seconds within the minute and frames, "ss:ff". "00:00" without an in cue,
// without an end, and when the end lies before the in cue.
QString DurationText(int32_t in, int32_t end);

// "a/b": characters of the caret's row / of all rows, every marker counted.
QString CounterText(const QStringList &lines, int caretLine);

// The reading-speed bar (50 is the ideal exposure).
struct ReadingSpeedInput
{
    QStringList lines;
    int32_t readingSpeed = 100; // percent
    int32_t in = -1;            // the in box
    int32_t out = -1;           // the out box
    int32_t runningTime = -1;
    int32_t autoRecutMs = 0;
    bool overrideHeld = false;
};
// Characters other than spaces once tag markers are taken out, plus one per two markers.
int ReadingTextSize(const QStringList &lines);
// nullopt: leave the bar as it is (the expected exposure is not above zero).
std::optional<double> ReadingBarValue(const ReadingSpeedInput &input);

// Text indent track bars (0..50). Positions above 20 go back to 20; position 0 keeps the indent.
int ClampLeftIndentPosition(int position);
// Positions below 30 go up to 30.
int ClampRightIndentPosition(int position);
// Pixels for a (clamped) position; nullopt keeps the indent (left at 0, or no video width).
std::optional<int> LeftIndentPixels(int videoWidth, int position);
std::optional<int> RightIndentPixels(int videoWidth, int position);
// Bar positions for indents in pixels; nullopt while the video area has no width.
std::optional<int> LeftIndentPosition(int leftPixels, int videoWidth);
std::optional<int> RightIndentPosition(int rightPixels, int videoWidth);

} // namespace Mq::App
