// SPDX-License-Identifier: GPL-3.0-or-later
#include "tapemachine.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace Mq::Media {

namespace {

// Drop-frame numbering: 17982 frames per ten minutes, 1798 per dropped minute.
constexpr int64_t DfTenMinutes = 17982;
// A day at 30 drop-frame holds 24 × 6 × 17982 = 2,589,408 frames. A dropped minute holds 1800 − 2
// = 1798 frames.
constexpr int64_t DfMinute = 1798;

// Drop-frame label arithmetic applies only at nominal 30. realRate, by contrast, honours the flag
// at any rate.
bool dropping(int rate, bool dropFrame)
{
    return dropFrame && rate == 30;
}

double realRate(int rate, bool dropFrame)
{
    return dropFrame ? rate * 1000.0 / 1001.0 : static_cast<double>(rate);
}

// C++ % keeps the sign of the dividend, so -1 % day is -1. Adding day turns it into day − 1, the
// last frame before midnight.
int64_t wrap(int64_t frames, int64_t day)
{
    frames %= day;
    return frames < 0 ? frames + day : frames;
}

// Packs the last two decimal digits into one byte, e.g. 59 becomes 0x59. Any hundreds digit is
// dropped by the % 10.
uint32_t bcd(int v)
{
    return static_cast<uint32_t>(((v / 10) % 10) << 4 | (v % 10));
}

} // namespace

int64_t SteadyClock::NowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// 25 non-drop gives 24 × 3600 × 25 = 2,160,000 frames per day.
int64_t FramesPerDay(int nominalRate, bool dropFrame)
{
    return dropping(nominalRate, dropFrame) ? 24 * 6 * DfTenMinutes
                                            : int64_t{24} * 3600 * nominalRate;
}

// Under drop frame the frame count is first raised by the labels skipped so far, and then split as
// if no labels were dropped.
TapeLabel FramesToLabel(int64_t frames, int nominalRate, bool dropFrame)
{
    frames = wrap(frames, FramesPerDay(nominalRate, dropFrame));
    if (dropping(nominalRate, dropFrame)) {
        const int64_t tens = frames / DfTenMinutes;
        const int64_t rest = frames % DfTenMinutes;
        // Example at 30 drop: frame 1800 gives tens = 0 and rest = 1800, so it adds 2 × (1798 /
        // 1798) = 2. The result is 1802, i.e. 00:01:00:02. The first two frames of each ten-minute
        // block (rest < 2) add nothing.
        frames += 18 * tens + (rest < 2 ? 0 : 2 * ((rest - 2) / DfMinute));
    }
    TapeLabel l;
    l.frames = static_cast<int>(frames % nominalRate);
    const int64_t seconds = frames / nominalRate;
    l.seconds = static_cast<int>(seconds % 60);
    l.minutes = static_cast<int>(seconds / 60 % 60);
    l.hours = static_cast<int>(seconds / 3600 % 24);
    return l;
}

// Inverse of FramesToLabel: subtracts two labels for every elapsed minute that is not a multiple
// of ten. Example: 00:01:00:02 has minutes = 1, giving 1802 − 2 = 1800.
int64_t LabelToFrames(const TapeLabel &l, int nominalRate, bool dropFrame)
{
    const int64_t minutes = l.hours * 60 + l.minutes;
    int64_t frames = (minutes * 60 + l.seconds) * nominalRate + l.frames;
    if (dropping(nominalRate, dropFrame))
        frames -= 2 * (minutes - minutes / 10);
    return frames;
}

// Needs exactly 11 characters. Positions 2 and 5 must be ':' and position 8 may be ':' or ';'. The
// frames field is not range-checked here; Locate compares it with the rate.
bool ParseLabel(const std::string &text, TapeLabel &label)
{
    if (text.size() != 11)
        return false;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        const char a = text[static_cast<size_t>(i * 3)], b = text[static_cast<size_t>(i * 3 + 1)];
        if (a < '0' || a > '9' || b < '0' || b > '9')
            return false;
        if (i < 3 && text[static_cast<size_t>(i * 3 + 2)] != ':' && !(i == 2 && text[8] == ';'))
            return false;
        v[i] = (a - '0') * 10 + (b - '0');
    }
    if (v[0] > 23 || v[1] > 59 || v[2] > 59)
        return false;
    label = {v[0], v[1], v[2], v[3]};
    return true;
}

std::string LabelText(const TapeLabel &l)
{
    char text[16];
    // % 100 keeps every field to two digits, so the text always fits the 16-byte buffer.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", l.hours % 100, l.minutes % 100,
                  l.seconds % 100, l.frames % 100);
    return text;
}

uint32_t LabelToBcd(const TapeLabel &l)
{
    return bcd(l.hours) << 24 | bcd(l.minutes) << 16 | bcd(l.seconds) << 8 | bcd(l.frames);
}

SimulatedTapeMachine::SimulatedTapeMachine(const IClock &clock)
    : m_clock(clock), m_anchorMs(clock.NowMs())
{}

// Position is the anchor frame plus floor(speed × elapsed seconds × real rate). The 1e-6 stops a
// product such as 29.9999999 from losing a frame. Example: 1001 ms at 30000/1001 fps is 30 frames.
int64_t SimulatedTapeMachine::frameNow() const
{
    const double elapsed = static_cast<double>(m_clock.NowMs() - m_anchorMs) / 1000.0;
    const double moved = std::floor(m_speed * elapsed * realRate(m_rate, m_dropFrame) + 1e-6);
    return wrap(m_anchorFrames + static_cast<int64_t>(moved), FramesPerDay(m_rate, m_dropFrame));
}

// Folds the motion since the last anchor into m_anchorFrames before the clock is re-read. frameNow
// must run first, while m_anchorMs still holds the old time.
void SimulatedTapeMachine::reanchor()
{
    m_anchorFrames = frameNow();
    m_anchorMs = m_clock.NowMs();
}

// Rates other than 24, 25 and 30 are ignored. The label under the head is kept across the change
// and re-expressed as a frame count at the new rate.
void SimulatedTapeMachine::SetRate(int nominalRate, bool dropFrame)
{
    if (nominalRate != 24 && nominalRate != 25 && nominalRate != 30)
        return;
    const TapeLabel here = FramesToLabel(frameNow(), m_rate, m_dropFrame);
    m_rate = nominalRate;
    m_dropFrame = dropFrame && nominalRate == 30;
    m_anchorFrames = LabelToFrames(here, m_rate, m_dropFrame);
    m_anchorMs = m_clock.NowMs();
}

// Rejects a frames field at or above the current rate, e.g. "10:00:00:25" at 25. It stops the tape
// before moving.
bool SimulatedTapeMachine::Locate(const std::string &label)
{
    TapeLabel l;
    if (!ParseLabel(label, l) || l.frames >= m_rate)
        return false;
    m_speed = 0.0;
    LocateFrames(LabelToFrames(l, m_rate, m_dropFrame));
    return true;
}

void SimulatedTapeMachine::LocateFrames(int64_t frames)
{
    m_anchorFrames = wrap(frames, FramesPerDay(m_rate, m_dropFrame));
    m_anchorMs = m_clock.NowMs();
}

// reanchor first keeps a running tape's motion up to now. The tape keeps its speed after the jog.
void SimulatedTapeMachine::Jog(int64_t frames)
{
    reanchor();
    LocateFrames(m_anchorFrames + frames);
}

// A non-finite speed is treated as a stop.
void SimulatedTapeMachine::SetSpeed(double speed)
{
    reanchor();
    m_speed = std::isfinite(speed) ? speed : 0.0;
}

// Captures the position while the signal is still present. From then on CurrentFrame returns that
// frozen value, even though the tape keeps moving.
void SimulatedTapeMachine::SetSignalPresent(bool present)
{
    if (!present)
        m_lastSeen = CurrentFrame();
    m_signal = present;
}

// Not const, because a live reading is also stored as the last seen frame.
int64_t SimulatedTapeMachine::CurrentFrame()
{
    if (m_signal)
        m_lastSeen = frameNow();
    return m_lastSeen;
}

TapeLabel SimulatedTapeMachine::CurrentLabel()
{
    return FramesToLabel(CurrentFrame(), m_rate, m_dropFrame);
}

} // namespace Mq::Media
