// SPDX-License-Identifier: GPL-3.0-or-later
// Decoded frames kept for cheap seeks and steps both ways: the frames around the one on screen,
// which may come from more than one group of pictures, sorted by frame number. Bounded by bytes:
// over the bound, the frames farthest from the focus (the frame on screen) go first. Owned and
// used by the pipeline thread only; entry pointers stay valid until the next insert or clear.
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
    // Adds a frame in its place; false (and dropped) when its number is cached already. While
    // over capacity the frames farthest from the focus are dropped, never the new one.
    bool push(AvFramePtr frame, int64_t index, int64_t mediaTime);
    // Makes room for `bytes` more by dropping frames after `index`, the last first (frames the
    // steps have gone back from give way to those before them).
    void makeRoom(size_t bytes, int64_t index);
    // What a frame counts for against the bound.
    static size_t bytesOf(const AVFrame &frame);
    // The frame number eviction keeps close.
    void setFocus(int64_t index) { m_focus = index; }
    const Entry *find(int64_t index) const;
    // The first frame with an index at or above `index`, or null.
    const Entry *findAtOrAfter(int64_t index) const;
    // The last frame with an index at or below `index`, or null.
    const Entry *findAtOrBefore(int64_t index) const;
    bool empty() const { return m_entries.empty(); }
    const Entry &front() const { return m_entries.front(); }
    const Entry &back() const { return m_entries.back(); }
    size_t bytes() const { return m_bytes; }
    size_t size() const { return m_entries.size(); }
    size_t capacity() const { return m_capacity; }

private:
    std::deque<Entry> m_entries;
    size_t m_capacity;
    size_t m_bytes = 0;
    int64_t m_focus = 0;
};

} // namespace Mq::Media
