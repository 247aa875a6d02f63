// SPDX-License-Identifier: GPL-3.0-or-later
// The frames decoded since the last seek, in presentation order, so that stepping back within a
// group of pictures and stepping forward again cost no decoding. Bounded by bytes: the oldest
// frames go first. Owned and used by the pipeline thread only.
#pragma once

#include "avptr.h"

#include <cstddef>
#include <deque>

namespace Mq::Media {

class GopCache final
{
public:
    struct Entry
    {
        AvFramePtr frame;
        int64_t index = 0;     // frame number
        int64_t mediaTime = 0; // 100-ns units, not snapped
        size_t bytes = 0;
    };

    explicit GopCache(size_t capacityBytes) : m_capacity(capacityBytes) {}

    void clear();
    // Appends the next frame; its index must be above the last one's (false and dropped
    // otherwise). The oldest frames are dropped while over capacity (never the new one).
    bool push(AvFramePtr frame, int64_t index, int64_t mediaTime);
    const Entry *find(int64_t index) const;
    // The first frame with an index at or above `index`, or null.
    const Entry *findAtOrAfter(int64_t index) const;
    bool empty() const { return m_entries.empty(); }
    const Entry &front() const { return m_entries.front(); }
    const Entry &back() const { return m_entries.back(); }
    size_t bytes() const { return m_bytes; }
    size_t size() const { return m_entries.size(); }

private:
    std::deque<Entry> m_entries;
    size_t m_capacity;
    size_t m_bytes = 0;
};

} // namespace Mq::Media
