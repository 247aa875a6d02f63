// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock.h"

#include "audiosink.h"

#include <algorithm>
#include <chrono>

namespace Mq::Media {

namespace {

int64_t steadyTicks()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
               .count() /
           100;
}

} // namespace

void PlaybackClock::start(int64_t start, const AudioSink *audio)
{
    m_start = start;
    m_startedAt = steadyTicks();
    m_audio = audio;
    m_running = true;
}

int64_t PlaybackClock::now() const
{
    if (!m_running)
        return m_start;
    const int64_t steady = steadyTicks() - m_startedAt;
    if (!m_audio)
        return m_start + steady;
    return m_start + std::max(m_audio->playedTime(), steady - MaxAudioLag);
}

} // namespace Mq::Media
