// SPDX-License-Identifier: GPL-3.0-or-later
// A frame sink for tests: reads the frame number out of every presented frame and keeps the
// checksum of its picture. Any thread.
#pragma once

#include <media/engine/framesink.h>
#include <media/engine/scaler.h>

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <vector>

namespace Mq::Media::Fixture {

class ReadingSink final : public FrameSink
{
public:
    void present(const VideoFrame &frame) override;
    bool setRenderMode(RenderMode mode) override
    {
        m_mode = mode;
        return true;
    }
    void setBufferDrawing(bool on) override { m_bufferDrawing = on; }
    void clear() override { m_shown = -2; }

    // The number read from the last presented frame; -2 before any (or after clear).
    int shown() const { return m_shown.load(); }
    int64_t presentedIndex() const { return m_index.load(); }
    int presentCount() const { return m_count.load(); }
    // Checksum of the last presented picture (Fixture::pictureMd5).
    QByteArray shownMd5() const;
    std::atomic<RenderMode> m_mode{RenderMode::Software};
    std::atomic<bool> m_bufferDrawing{true};

private:
    mutable std::mutex m_mutex;
    Scaler m_scaler;
    std::vector<uint8_t> m_pixels;
    QByteArray m_md5;
    std::atomic<int> m_shown{-2};
    std::atomic<int64_t> m_index{-1};
    std::atomic<int> m_count{0};
};

// A Qt application object for queued signals; made once.
void ensureApplication();

} // namespace Mq::Media::Fixture
