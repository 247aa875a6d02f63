// SPDX-License-Identifier: GPL-3.0-or-later
// The playback clock: the media time that should be on screen now, run by the system's steady
// clock. Sound follows it (the output drops or pads samples to stay within a frame or so), because
// sound devices may take a second or more to start a stream and must not hold the picture back.
// Started and stopped by the pipeline thread; any thread may read it.
#pragma once

#include <atomic>
#include <cstdint>

namespace Mq::Media {

class PlaybackClock final
{
public:
    // Starts at media time `start`.
    void start(int64_t start);
    void stop();
    bool isRunning() const { return m_running.load(); }
    // Media time now (100-ns units); where it stopped while stopped.
    int64_t now() const;

private:
    std::atomic<int64_t> m_start{0};
    std::atomic<int64_t> m_startedAt{0}; // steady clock, 100-ns units
    std::atomic<bool> m_running{false};
};

} // namespace Mq::Media
