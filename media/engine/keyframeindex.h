// SPDX-License-Identifier: GPL-3.0-or-later
// The key frames of a clip's video stream with their byte offsets, from one pass over the packets
// (no decoding). Exact seeks in transport and program streams use it: their own seeking lands on
// non-key packets, so the decoder starts at the next key frame, past the target.
// Built on any thread; a built index is read-only and may be shared between threads.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

namespace Mq::Media {

class KeyFrameIndex final
{
public:
    struct Entry
    {
        int64_t pts = 0; // video stream time base
        int64_t pos = 0; // byte offset of the packet
    };

    // Reads the clip's packets once. False when the clip cannot be read or holds no usable entry;
    // also false when cancel becomes true (checked per packet).
    bool build(const QString &path, const std::atomic<bool> &cancel);

    // The last key frame at or before pts, or null.
    const Entry *findAtOrBefore(int64_t pts) const;
    const std::vector<Entry> &entries() const { return m_entries; }
    // Time stamps that go backwards or repeat between key frames: seeking may stay approximate.
    bool hasBrokenTimestamps() const { return m_broken; }

    // Shared by build() and tests: adds one key packet in file order.
    void add(int64_t pts, int64_t pos);
    void finish();

private:
    std::vector<Entry> m_entries;
    bool m_broken = false;
};

} // namespace Mq::Media
