// SPDX-License-Identifier: GPL-3.0-or-later
#include "gopcache.h"

#include <algorithm>

namespace Mq::Media {

namespace {

size_t frameBytes(const AVFrame &frame)
{
    size_t total = 0;
    for (const AVBufferRef *buf : frame.buf) {
        if (buf)
            total += buf->size;
    }
    return total ? total : size_t(std::max(frame.width, 1)) * std::max(frame.height, 1) * 3;
}

} // namespace

void GopCache::clear()
{
    m_entries.clear();
    m_bytes = 0;
}

bool GopCache::push(AvFramePtr frame, int64_t index, int64_t mediaTime)
{
    if (!frame || (!m_entries.empty() && index <= m_entries.back().index))
        return false;
    const size_t bytes = frameBytes(*frame);
    m_entries.push_back({std::move(frame), index, mediaTime, bytes});
    m_bytes += bytes;
    while (m_bytes > m_capacity && m_entries.size() > 1) {
        m_bytes -= m_entries.front().bytes;
        m_entries.pop_front();
    }
    return true;
}

const GopCache::Entry *GopCache::findAtOrAfter(int64_t index) const
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), index,
                               [](const Entry &e, int64_t v) { return e.index < v; });
    return it == m_entries.end() ? nullptr : &*it;
}

const GopCache::Entry *GopCache::find(int64_t index) const
{
    const Entry *e = findAtOrAfter(index);
    return e && e->index == index ? e : nullptr;
}

} // namespace Mq::Media
