// SPDX-License-Identifier: GPL-3.0-or-later
// All that the program and its sound module share. The module plays sound on the system's output
// device through Qt Multimedia and knows nothing else of the program: the program loads it when a
// clip with sound first opens, so a run that plays no clip never maps Qt Multimedia and the sound
// server's libraries. The version in the entry point's name keeps a module of another build out.
#pragma once

#include <cstdint>

namespace Mq::Media::SoundModule {

// The program's side, asked from the device's thread for the next frames (interleaved signed
// 16-bit stereo). heldFrames is what the device holds still unplayed.
class Source
{
public:
    virtual void fill(int16_t *out, int frames, int64_t heldFrames) = 0;

protected:
    ~Source() = default;
};

// An output on the system's default device at one sample rate.
class Output
{
public:
    virtual ~Output() = default;
    virtual int sampleRate() const = 0;
    // Plays what source gives from a thread of its own until stop(). False when the device
    // cannot run.
    virtual bool start(Source *source) = 0;
    // Stops at once; source is not asked again.
    virtual void stop() = 0;
};

// The module's one function: an output on the default device at preferredRate, or at 48000 when
// the device cannot take that rate; null when there is no output device. Needs a running Qt
// application object.
using CreateOutput = Output *(*)(int preferredRate);
inline constexpr char CreateOutputName[] = "mq_sound_output_v1";

} // namespace Mq::Media::SoundModule
