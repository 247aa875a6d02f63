// SPDX-License-Identifier: GPL-3.0-or-later
// Stamps every recorded frame into the clip's pre-created time-code list: the entry at the
// frame's place by the capture's own frame duration gets the frame's media time and the capture
// clock. Built on the main thread with the list (which must outlive it); stamp() runs on the
// capture thread, the counts are read from any thread.
#pragma once

#include <QElapsedTimer>

#include <atomic>
#include <cstdint>

namespace Mq::Media {

class TTimeCodeSyncList;

class CaptureStamper final
{
public:
    // frameDuration: the capture's L in 100-ns units (> 0).
    CaptureStamper(TTimeCodeSyncList &list, int64_t frameDuration);

    // One recorded frame at sampleTime (100-ns units, any origin: the first frame is 0).
    void stamp(int64_t sampleTime);
    // Frames stamped so far (the recorded frames).
    int32_t frameCount() const { return m_frames.load(); }
    // One past the place of the last frame (the clip's length in frames, also past the list's
    // end); 0 before the first frame.
    int32_t usedEntries() const { return m_used.load(); }

private:
    TTimeCodeSyncList &m_list;
    const int64_t m_frameDuration;
    int64_t m_first = -1;
    QElapsedTimer m_clock;
    std::atomic<int32_t> m_frames{0};
    std::atomic<int32_t> m_used{0};
};

} // namespace Mq::Media
