// SPDX-License-Identifier: GPL-3.0-or-later
#include "gopcache.h"

#include <algorithm>

namespace Mq::Media {

size_t GopCache::bytesOf(const AVFrame &frame)
{
    size_t total = 0;
    for (const AVBufferRef *buf : frame.buf) {
        if (buf)
            total += buf->size;
    }
    // With no buffers attached, a frame counts as width × height × 3, taking each side as at least
    // 1.
    return total ? total : size_t(std::max(frame.width, 1)) * std::max(frame.height, 1) * 3;
}

void GopCache::clear()
{
    m_entries.clear();
    m_bytes = 0;
}

bool GopCache::push(AvFramePtr frame, int64_t index, int64_t mediaTime)
{
    if (!frame)
        return false;
    // The entries stay sorted by index. A duplicate index returns false, and the frame is dropped
    // with its pointer.
    auto at = std::lower_bound(m_entries.begin(), m_entries.end(), index,
                               [](const Entry &e, int64_t v) { return e.index < v; });
    if (at != m_entries.end() && at->index == index)
        return false;
    const size_t bytes = bytesOf(*frame);
    at = m_entries.insert(at, {std::move(frame), index, mediaTime, bytes});
    m_bytes += bytes;
    // The entries are sorted, so the farthest from the focus is always at one end.
    while (m_bytes > m_capacity && m_entries.size() > 1) {
        // For example, with focus 10 and entries 2..14, 10−2 = 8 exceeds 14−10 = 4, so the front
        // goes. The new frame is never evicted, and the loop stops at one entry.
        const bool dropFront =
            m_entries.front().index != index &&
            (m_entries.back().index == index ||
             m_focus - m_entries.front().index > m_entries.back().index - m_focus);
        if (dropFront) {
            m_bytes -= m_entries.front().bytes;
            m_entries.pop_front();
        } else {
            m_bytes -= m_entries.back().bytes;
            m_entries.pop_back();
        }
    }
    return true;
}

void GopCache::makeRoom(size_t bytes, int64_t index)
{
    // Only frames past `index` are dropped, last first. The cache may still be over capacity
    // afterwards; push then evicts by focus.
    while (!m_entries.empty() && m_entries.back().index > index && m_bytes + bytes > m_capacity) {
        m_bytes -= m_entries.back().bytes;
        m_entries.pop_back();
    }
}

const GopCache::Entry *GopCache::findAtOrAfter(int64_t index) const
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), index,
                               [](const Entry &e, int64_t v) { return e.index < v; });
    return it == m_entries.end() ? nullptr : &*it;
}

const GopCache::Entry *GopCache::findAtOrBefore(int64_t index) const
{
    // The entry before the first one above `index` is the last at or below it.
    auto it = std::upper_bound(m_entries.begin(), m_entries.end(), index,
                               [](int64_t v, const Entry &e) { return v < e.index; });
    return it == m_entries.begin() ? nullptr : &*std::prev(it);
}

const GopCache::Entry *GopCache::find(int64_t index) const
{
    const Entry *e = findAtOrAfter(index);
    return e && e->index == index ? e : nullptr;
}

} // namespace Mq::Media
