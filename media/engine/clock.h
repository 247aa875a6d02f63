// SPDX-License-Identifier: GPL-3.0-or-later
// The playback clock: the media time that should be on screen now. It follows the sound output
// when there is one (so pictures wait for the device), else the system's steady clock. Owned and
// read by the pipeline thread.
#pragma once

#include <cstdint>

namespace Mq::Media {

class AudioSink;

class PlaybackClock final
{
public:
    // Starts at media time `start`. audio may be null; it must outlive the run.
    void start(int64_t start, const AudioSink *audio);
    void stop() { m_running = false; }
    bool isRunning() const { return m_running; }
    // Media time now (100-ns units); the start time while stopped.
    int64_t now() const;

    // How far the sound may lag the system clock before the clock stops waiting for it: a
    // device that stalls must not freeze the picture.
    static constexpr int64_t MaxAudioLag = 10000000;

private:
    int64_t m_start = 0;
    int64_t m_startedAt = 0; // steady clock, 100-ns units
    const AudioSink *m_audio = nullptr;
    bool m_running = false;
};

} // namespace Mq::Media
