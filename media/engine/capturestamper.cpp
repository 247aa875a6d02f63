// SPDX-License-Identifier: GPL-3.0-or-later
#include "capturestamper.h"

#include <media/timecode/timecodesynclist.h>

#include <algorithm>

namespace Mq::Media {

CaptureStamper::CaptureStamper(TTimeCodeSyncList &list, int64_t frameDuration)
    : m_list(list), m_frameDuration(std::max<int64_t>(frameDuration, 1))
{}

void CaptureStamper::stamp(int64_t sampleTime)
{
    ++m_frames;
    if (m_first < 0) {
        m_first = sampleTime;
        m_clock.start();
    }
    const int64_t s = sampleTime - m_first;
    // Rounded, so a frame that arrives a little early or late keeps its own entry.
    const int64_t index = (s + m_frameDuration / 2) / m_frameDuration;
    m_used = std::max(m_used.load(), int32_t(index + 1));
    if (index >= m_list.Count())
        return;
    TimeCodeSync entry = m_list.Entry(int32_t(index));
    entry.timeCode = -1; // no tape time code is read while recording
    entry.mediaTime = s;
    entry.captureClock = m_clock.elapsed();
    m_list.SetEntry(int32_t(index), entry);
}

} // namespace Mq::Media
