// SPDX-License-Identifier: GPL-3.0-or-later
#include "backgrounddecoder.h"

#include "graphlog.h"

#include <algorithm>
#include <chrono>

namespace Mq::Media {

BackgroundDecoder::~BackgroundDecoder()
{
    stop();
}

void BackgroundDecoder::start(const FrameReader &reader, FrameReader::IndexFunction index,
                              int64_t warmFrames)
{
    if (m_thread.joinable())
        return;
    m_quit = false;
    m_failed = false;
    m_thread = std::thread([this, numbering = reader.numbering(), index = std::move(index),
                            warmFrames] { run(numbering, index, warmFrames); });
}

void BackgroundDecoder::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        ++m_serial;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    m_out.clear();
}

void BackgroundDecoder::request(int64_t from, int64_t to, bool fromKey)
{
    {
        std::lock_guard lock(m_mutex);
        m_from = from;
        m_to = to;
        m_fromKey = fromKey;
        ++m_serial;
    }
    m_wake.notify_all();
}

void BackgroundDecoder::cancel()
{
    std::lock_guard lock(m_mutex);
    if (m_finished != m_serial) {
        ++m_serial;
        m_finished = m_serial;
    }
    m_to = -1;
}

void BackgroundDecoder::shorten(int64_t to)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_finished == m_serial || to >= m_to)
            return;
        m_to = to;
    }
    m_progress.notify_all();
}

bool BackgroundDecoder::busy() const
{
    std::lock_guard lock(m_mutex);
    return !m_failed && m_finished != m_serial && !m_quit;
}

bool BackgroundDecoder::working(int64_t index) const
{
    std::lock_guard lock(m_mutex);
    return !m_failed && m_finished != m_serial && index >= m_from && index <= m_to;
}

void BackgroundDecoder::take(std::vector<Frame> &out)
{
    std::lock_guard lock(m_mutex);
    for (Frame &f : m_out)
        out.push_back(std::move(f));
    m_out.clear();
}

void BackgroundDecoder::waitFor(int64_t index, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    m_progress.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return m_failed || m_finished == m_serial || index < m_from || index > m_to ||
               std::any_of(m_out.begin(), m_out.end(),
                           [&](const Frame &f) { return f.index == index; });
    });
}

bool BackgroundDecoder::stale(uint64_t serial) const
{
    std::lock_guard lock(m_mutex);
    return m_quit || m_serial != serial;
}

void BackgroundDecoder::run(const FrameReader::Numbering &numbering,
                            const FrameReader::IndexFunction &index, int64_t warmFrames)
{
    uint64_t done = 0;
    // A stretch asked (or the end) interrupts the warming, which goes on after the stretch.
    const auto asked = [&] {
        std::lock_guard lock(m_mutex);
        return m_quit || (m_serial != done && m_finished != m_serial);
    };
    // The pool first, as the pipeline's own seeks draw on it too; the clip opens meanwhile, so
    // a stretch asked by the first seek (which ends the warming) starts without waiting for it.
    Core::Result<void> opened;
    std::thread opener([&] { opened = m_reader.openLike(numbering); });
    if (warmFrames > 0 && numbering.pool)
        numbering.pool->warm(warmFrames, asked);
    opener.join();
    if (!opened) {
        EngineLog(QStringLiteral("No background decoding: %1").arg(opened.error()));
        {
            std::lock_guard lock(m_mutex);
            m_failed = true;
        }
        m_progress.notify_all();
        return;
    }
    m_reader.setIndexFunctions(index, {});
    for (;;) {
        if (warmFrames > 0 && m_reader.framePool())
            m_reader.framePool()->warm(warmFrames, asked);
        int64_t from = 0;
        int64_t to = -1;
        bool fromKey = false;
        uint64_t serial = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock,
                        [&] { return m_quit || (m_serial != done && m_finished != m_serial); });
            if (m_quit)
                break;
            from = m_from;
            to = m_to;
            fromKey = m_fromKey;
            serial = m_serial;
        }
        // Frames without a stamp of their own would be numbered by guess, which only the
        // pipeline's own sequential decode may do: the stretch ends at the first of them.
        bool unstamped = false;
        // Started at a key frame: the pictures an open group shows before it refer to the group
        // before, which was not decoded, so nothing is kept until the key frame itself.
        bool keySeen = !fromKey;
        auto keep = [&](AvFramePtr frame, int64_t index, int64_t mediaTime) {
            if (VideoDecoder::timestampOf(*frame) == AV_NOPTS_VALUE)
                unstamped = true;
            keySeen = keySeen || frame->key_frame;
            if (unstamped || !keySeen || index < from || index > to)
                return;
            {
                std::lock_guard lock(m_mutex);
                if (m_serial != serial || index > m_to)
                    return;
                m_out.push_back({std::move(frame), index, mediaTime});
            }
            m_progress.notify_all();
        };
        // A seek to the stretch's end finds the key frame before it (a seek to its start could
        // land in the group before, where the container lists the key frame early).
        m_reader.locate(fromKey ? to : from, from, keep);
        m_reader.decodeTo(to, keep, [&] {
            m_pictures = m_reader.pictures();
            while (m_paused && !stale(serial))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            {
                std::lock_guard lock(m_mutex);
                if (m_serial == serial)
                    to = std::min(to, m_to);
            }
            return unstamped || stale(serial) || m_reader.decoded() >= to;
        });
        m_reader.endLocate();
        m_pictures = m_reader.pictures();
        done = serial;
        {
            std::lock_guard lock(m_mutex);
            if (m_serial == serial)
                m_finished = serial;
        }
        m_progress.notify_all();
    }
}

} // namespace Mq::Media
