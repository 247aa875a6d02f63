// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock.h"

#include <chrono>

namespace Mq::Media {

namespace {

// Steady clock in 100-ns units, the unit of media time.
int64_t steadyTicks()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
               .count() /
           100;
}

} // namespace

void PlaybackClock::start(int64_t start)
{
    m_running = false;
    m_start = start;
    m_startedAt = steadyTicks();
    // Set last, so now() reads only m_start while the two fields change.
    m_running = true;
}

void PlaybackClock::stop()
{
    // A second stop does nothing; the elapsed run is folded into m_start so now() holds there.
    if (m_running.exchange(false))
        m_start = m_start + (steadyTicks() - m_startedAt);
}

int64_t PlaybackClock::now() const
{
    if (!m_running)
        return m_start;
    return m_start + (steadyTicks() - m_startedAt);
}

} // namespace Mq::Media
