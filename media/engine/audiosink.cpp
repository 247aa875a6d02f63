// SPDX-License-Identifier: GPL-3.0-or-later
#include "audiosink.h"

#include "clock.h"

#include <algorithm>
#include <cstring>

namespace Mq::Media {

AudioSink::AudioSink(AudioFormat format) : m_format(format) {}

AudioSink::~AudioSink() = default;

void AudioSink::resetBuffer(int64_t start, const PlaybackClock *clock)
{
    std::lock_guard lock(m_mutex);
    // Four seconds of sound: more than any interleaving of the containers we play needs.
    if (keepsSamples())
        m_ring.assign(size_t(m_format.sampleRate) * 4 * 2, 0);
    // The counters restart at zero, so a first write stamped exactly `start` lands where it is
    // expected.
    m_read = m_fill = 0;
    m_start = start;
    m_queuedFrames = 0;
    m_consumedFrames = 0;
    m_clock = clock;
}

bool AudioSink::write(int64_t mt, const int16_t *samples, int frames)
{
    std::lock_guard lock(m_mutex);
    const int64_t rate = m_format.sampleRate;
    const int64_t expected = m_queuedFrames;
    // Media ticks are turned into a frame position: at 48000 Hz, 0.5 s past start (5,000,000
    // ticks) is frame 24000.
    const int64_t at = (mt - m_start) * rate / 10000000;
    // With 24000 expected at 48000 Hz, the slack is 480. A write at 23000 skips up to 1000 frames
    // of overlap; one at 25000 is led by 1000 frames of silence.
    int64_t skip = 0;
    int64_t pad = 0;
    // Ten milliseconds of slack: container time stamps are not sample-exact.
    if (at < expected - rate / 100)
        skip = std::min<int64_t>(expected - at, frames);
    else if (at > expected + rate / 100)
        pad = std::min<int64_t>(at - expected, rate); // never more than a second of silence
    // A write that overlaps completely takes nothing and still answers true.
    const int64_t take = frames - skip;
    // The null output only advances the count, so later positions are judged the same way.
    if (!keepsSamples()) {
        m_queuedFrames += pad + take;
        return true;
    }
    const size_t capacity = m_ring.size() / 2;
    // Nothing is queued unless padding and samples both fit; at 48000 Hz the capacity is 192000
    // frames.
    if (m_fill + size_t(pad + take) > capacity)
        return false;
    auto put = [&](const int16_t *src, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const size_t slot = (m_read + m_fill) % capacity;
            m_ring[slot * 2] = src ? src[i * 2] : 0;
            m_ring[slot * 2 + 1] = src ? src[i * 2 + 1] : 0;
            ++m_fill;
        }
    };
    // The silence goes ahead of the samples, and the samples start `skip` frames (two values each)
    // into the caller's buffer.
    put(nullptr, size_t(pad));
    put(samples + skip * 2, size_t(take));
    m_queuedFrames += pad + take;
    return true;
}

void AudioSink::consume(int16_t *out, int frames, int64_t heldFrames)
{
    std::lock_guard lock(m_mutex);
    const int64_t rate = m_format.sampleRate;
    const size_t capacity = m_ring.size() / 2;
    int i = 0;
    // Without a running clock the buffer simply drains.
    if (m_clock && m_clock->isRunning()) {
        // What the listener hears when these frames come out, against what the buffer holds.
        const int64_t due = (m_clock->now() - m_start) * rate / 10000000 + heldFrames;
        const int64_t ahead = m_consumedFrames - due;
        // At 48000 Hz this is 1920 frames.
        const int64_t slack = rate / 25; // 40 ms
        // Buffered frames are dropped up to what is held, but the count jumps by the whole
        // shortfall. Raising m_queuedFrames makes later writes stamped before that point count as
        // overlap and be cut.
        if (ahead < -slack) {
            const int64_t skip = -ahead;
            const int64_t dropped = std::min<int64_t>(skip, int64_t(m_fill));
            m_read = capacity ? (m_read + size_t(dropped)) % capacity : 0;
            m_fill -= size_t(dropped);
            m_consumedFrames += skip;
            m_queuedFrames = std::max(m_queuedFrames, m_consumedFrames);
        } else if (ahead > slack) {
            i = int(std::min<int64_t>(ahead, frames));
            std::memset(out, 0, size_t(i) * 2 * sizeof(int16_t));
        }
    }
    for (; i < frames && m_fill > 0; ++i) {
        out[i * 2] = m_ring[m_read * 2];
        out[i * 2 + 1] = m_ring[m_read * 2 + 1];
        m_read = (m_read + 1) % capacity;
        --m_fill;
        ++m_consumedFrames;
    }
    // An underrun is filled with silence and counted as consumed, so samples that arrive late are
    // cut rather than played behind the clock.
    if (i < frames) {
        std::memset(out + i * 2, 0, size_t(frames - i) * 2 * sizeof(int16_t));
        m_consumedFrames += frames - i;
        m_queuedFrames = std::max(m_queuedFrames, m_consumedFrames);
    }
}

// No ring is allocated here because keepsSamples is false, and start always answers true.
bool NullAudioSink::start(int64_t start, const PlaybackClock *clock)
{
    resetBuffer(start, clock);
    return true;
}

} // namespace Mq::Media
