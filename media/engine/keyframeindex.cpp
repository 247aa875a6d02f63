// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyframeindex.h"

#include "demuxer.h"

#include <algorithm>

namespace Mq::Media {

bool KeyFrameIndex::build(const QString &path, const std::atomic<bool> &cancel)
{
    m_entries.clear();
    m_broken = false;
    Demuxer demuxer;
    // The previous entries and flag are cleared first.
    if (!demuxer.open(path, 400000))
        return false;
    AvPacketPtr packet = makePacket();
    while (!cancel.load(std::memory_order_relaxed) && demuxer.read(packet.get()) >= 0) {
        if (packet->stream_index != demuxer.videoIndex() || !(packet->flags & AV_PKT_FLAG_KEY))
            continue;
        // The presentation stamp is preferred over the decode stamp. Packets lacking both, or with
        // no byte position (pos −1), are skipped.
        const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (ts != AV_NOPTS_VALUE && packet->pos >= 0)
            add(ts, packet->pos);
    }
    // A cancelled build returns false and skips sorting. A read error or the end of the file just
    // ends the loop.
    if (cancel.load())
        return false;
    finish();
    return !m_entries.empty();
}

void KeyFrameIndex::add(int64_t pts, int64_t pos)
{
    // A stamp equal to the previous one also counts as broken (3000 then 3000).
    if (!m_entries.empty() && pts <= m_entries.back().pts)
        m_broken = true;
    m_entries.push_back({pts, pos});
}

void KeyFrameIndex::finish()
{
    // Lookups need time order; a clip with broken stamps keeps its warning.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry &a, const Entry &b) { return a.pts < b.pts; });
}

const KeyFrameIndex::Entry *KeyFrameIndex::findAtOrBefore(int64_t pts) const
{
    auto it = std::upper_bound(m_entries.begin(), m_entries.end(), pts,
                               [](int64_t v, const Entry &e) { return v < e.pts; });
    // A stamp before the first entry finds nothing.
    if (it == m_entries.begin())
        return nullptr;
    return &*std::prev(it);
}

} // namespace Mq::Media
