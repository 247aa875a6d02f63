// SPDX-License-Identifier: GPL-3.0-or-later
// A simulated tape machine: the time source behind the simulated reader boards, for tests and for
// subtitlers without a board. Plain C++; one thread at a time (the main thread in the editor).
#pragma once

#include <cstdint>
#include <string>

namespace Mq::Media {

class IClock
{
public:
    virtual ~IClock() = default;
    virtual int64_t NowMs() const = 0;
};

class SteadyClock final : public IClock
{
public:
    int64_t NowMs() const override;
};

// Tests move time by hand.
class ManualClock final : public IClock
{
public:
    int64_t NowMs() const override { return m_now; }
    void Advance(int64_t ms) { m_now += ms; }

private:
    int64_t m_now = 0;
};

// Frame labels HH:MM:SS:FF at a nominal rate (24, 25, 30), with SMPTE drop-frame numbering at 30
// (labels 0 and 1 skipped each minute except every tenth).
struct TapeLabel
{
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
};
int64_t FramesPerDay(int nominalRate, bool dropFrame);
TapeLabel FramesToLabel(int64_t frames, int nominalRate, bool dropFrame);
int64_t LabelToFrames(const TapeLabel &label, int nominalRate, bool dropFrame);
// "HH:MM:SS:FF" (or with ";" before the frames); false when malformed or out of range.
bool ParseLabel(const std::string &text, TapeLabel &label);
std::string LabelText(const TapeLabel &label);
uint32_t LabelToBcd(const TapeLabel &label);

class SimulatedTapeMachine final
{
public:
    // The clock must outlive the machine.
    explicit SimulatedTapeMachine(const IClock &clock);

    void SetRate(int nominalRate, bool dropFrame);
    int NominalRate() const { return m_rate; }
    bool DropFrame() const { return m_dropFrame; }

    bool Locate(const std::string &label); // stops the tape there
    void LocateFrames(int64_t frames);
    void Play() { SetSpeed(1.0); }
    void Stop() { SetSpeed(0.0); }
    void Wind(double speed) { SetSpeed(speed); } // ±2..±50 spool, fractions jog
    void Jog(int64_t frames);
    void SetSpeed(double speed);
    double Speed() const { return m_speed; }

    // Without a signal the reader keeps the last code it saw.
    void SetSignalPresent(bool present);

    // The frame under the head now, wrapped at 24 hours.
    int64_t CurrentFrame();
    TapeLabel CurrentLabel();

private:
    int64_t frameNow() const;
    void reanchor();

    const IClock &m_clock;
    int m_rate = 25;
    bool m_dropFrame = false;
    double m_speed = 0.0;
    int64_t m_anchorFrames = 0;
    int64_t m_anchorMs = 0;
    bool m_signal = true;
    int64_t m_lastSeen = 0;
};

} // namespace Mq::Media
