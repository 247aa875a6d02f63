// SPDX-License-Identifier: GPL-3.0-or-later
#include "cuerules.h"

#include <core/taggedtext.h>
#include <core/timecode.h>

#include <algorithm>
#include <cmath>

namespace Mq::App {

using Core::FramesToMs;
using Core::MsToFrames;

namespace {

int32_t orZero(int32_t ms)
{
    return ms < 0 ? 0 : ms;
}

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

// The time code a time shows, as a time. A cue is seconds and the frames within them; whole
// frames counted from zero drift from that grid at rates that are not a whole number a second
// (at 29.97 fps, 00:00:17:00 plus two frames came out as 00:00:17:01).
int32_t asShown(int32_t ms)
{
    Core::TimeCodeFields t;
    if (!Core::MilisecToFields(ms, t))
        return -1;
    return Core::ByteToMilisec(uint8_t(t.Hours), uint8_t(t.Minutes), uint8_t(t.Seconds),
                               uint8_t(t.Frames));
}

} // namespace

int32_t InBoxDefault(int32_t previousOut, int32_t minimumIntervalMs)
{
    // Only -1 means there is no previous out; a negative interval counts as 0, so previousOut 5000
    // with interval -40 gives 5000.
    return previousOut == -1 ? 0 : previousOut + orZero(minimumIntervalMs);
}

int32_t OutBoxDefault(int32_t in)
{
    // The frame rate is rounded first, so at 29.97 fps the default lies 4 × 30 = 120 whole frames
    // after the in cue.
    return in + FramesToMs(4 * Core::RoundToInt32(Core::GetFrameRate()));
}

int32_t NextInBoxDefault(int32_t out, int32_t minimumIntervalMs)
{
    return out == -1 ? 0 : out + orZero(minimumIntervalMs);
}

std::optional<int32_t> FitPreviousOut(int32_t in, int32_t minimumIntervalMs)
{
    if (in < 0)
        return std::nullopt;
    // The interval is subtracted in ms and clamped at zero before snapping to the time-code grid;
    // if asShown cannot split the time into fields, its -1 is returned inside the optional.
    return asShown(std::max(0, in - orZero(minimumIntervalMs)));
}

std::optional<int32_t> FitNextIn(int32_t out, int32_t minimumIntervalMs)
{
    if (out < 0)
        return std::nullopt;
    return asShown(out + orZero(minimumIntervalMs));
}

QString DurationText(int32_t in, int32_t end)
{
    if (in < 0 || end < 0 || end < in)
        return QStringLiteral("00:00");
    uint8_t h = 0, m = 0, s = 0, f = 0;
    // Hours and minutes are split off here and then dropped, so a 65-second duration shows only
    // its 5 seconds.
    Core::MilisecToByte(end - in, h, m, s, f);
    return twoDigits(s) + QLatin1Char(':') + twoDigits(f);
}

QString CounterText(const QStringList &lines, int caretLine)
{
    qsizetype all = 0;
    for (const QString &line : lines)
        all += line.size();
    // A caret row outside the list counts as 0 for the left part, while the total still counts
    // every row.
    const qsizetype here = caretLine >= 0 && caretLine < lines.size() ? lines[caretLine].size() : 0;
    return QString::number(here) + QLatin1Char('/') + QString::number(all);
}

int ReadingTextSize(const QStringList &lines)
{
    int markers = 0;
    int characters = 0;
    for (const QString &line : lines) {
        for (QChar c : line) {
            if (Core::IsStoredTagMarker(c))
                ++markers;
            else if (c != QLatin1Char(' '))
                ++characters;
        }
    }
    // Markers count half, rounded down, so three markers add 1.
    return characters + markers / 2;
}

std::optional<double> ReadingBarValue(const ReadingSpeedInput &in)
{
    const int n = ReadingTextSize(in.lines);
    // The expected exposure in frames: at speed 100 with 20 counted characters it is 2.5 × 20 + 10
    // = 60, so 60 frames on screen give 50; with more than 30 characters and a low speed it can
    // fall to zero or below.
    const double expected = (in.readingSpeed / 100.0 * 2.5) * n + (30 - n);
    if (!(expected > 0))
        return std::nullopt;
    const int32_t start = in.in < 0 ? -1 : MsToFrames(in.in);
    int32_t end = -1;
    // While the override is held, the out box is ignored and the running time serves as the end,
    // but only once there is an in cue.
    if (!in.overrideHeld && in.out >= 0)
        end = MsToFrames(in.out);
    else if (in.overrideHeld && start != -1 && in.runningTime >= 0)
        end = MsToFrames(in.runningTime);
    if (start == -1 && end == -1)
        return 0.0;
    if (end == -1) {
        // Still on screen: the bar grows with the running time.
        if (in.runningTime < 0)
            return 0.0;
        // The reaction time is taken off the running time in whole frames, as the grab does.
        const int32_t live = MsToFrames(in.runningTime) - MsToFrames(orZero(in.autoRecutMs));
        return (live - start) / expected * 50.0;
    }
    if (start == -1)
        return 0.0;
    return (end - start) / expected * 50.0;
}

int ClampLeftIndentPosition(int position)
{
    return position > 20 ? 20 : position;
}

int ClampRightIndentPosition(int position)
{
    return position < 30 ? 30 : position;
}

std::optional<int> LeftIndentPixels(int videoWidth, int position)
{
    position = ClampLeftIndentPosition(position);
    if (position == 0 || videoWidth <= 0)
        return std::nullopt;
    // The fraction is truncated: width 720 at position 10 gives 72 pixels.
    return int(std::trunc(double(videoWidth) * position / 100.0));
}

std::optional<int> RightIndentPixels(int videoWidth, int position)
{
    position = ClampRightIndentPosition(position);
    if (videoWidth <= 0)
        return std::nullopt;
    // The indent grows as the position falls from 50: width 720 at position 40 gives 72 pixels,
    // and position 50 gives 0.
    return int(std::trunc(double(videoWidth) * (50 - position) / 100.0));
}

std::optional<int> LeftIndentPosition(int leftPixels, int videoWidth)
{
    if (videoWidth <= 0)
        return std::nullopt;
    // This inverts LeftIndentPixels, rounded and not clamped: 72 pixels of 720 give 10.
    return int(std::lround(double(leftPixels) / videoWidth * 100.0));
}

std::optional<int> RightIndentPosition(int rightPixels, int videoWidth)
{
    if (videoWidth <= 0)
        return std::nullopt;
    // 72 pixels of 720 give 50 - 10 = 40, the inverse of RightIndentPixels.
    return int(std::lround(50.0 - double(rightPixels) / videoWidth * 100.0));
}

} // namespace Mq::App
