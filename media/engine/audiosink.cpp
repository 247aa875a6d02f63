// SPDX-License-Identifier: GPL-3.0-or-later
#include "audiosink.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Mq::Media {

namespace {

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

AudioSink::AudioSink(AudioFormat format) : m_format(format) {}

AudioSink::~AudioSink() = default;

void AudioSink::resetBuffer(int64_t start)
{
    std::lock_guard lock(m_mutex);
    // Four seconds of sound: more than any interleaving of the containers we play needs.
    if (keepsSamples())
        m_ring.assign(size_t(m_format.sampleRate) * 4 * 2, 0);
    m_read = m_fill = 0;
    m_start = start;
    m_queuedFrames = 0;
}

bool AudioSink::write(int64_t mt, const int16_t *samples, int frames)
{
    std::lock_guard lock(m_mutex);
    const int64_t rate = m_format.sampleRate;
    const int64_t expected = m_queuedFrames;
    const int64_t at = (mt - m_start) * rate / 10000000;
    int64_t skip = 0;
    int64_t pad = 0;
    // Ten milliseconds of slack: container time stamps are not sample-exact.
    if (at < expected - rate / 100)
        skip = std::min<int64_t>(expected - at, frames);
    else if (at > expected + rate / 100)
        pad = std::min<int64_t>(at - expected, rate); // never more than a second of silence
    const int64_t take = frames - skip;
    if (!keepsSamples()) {
        m_queuedFrames += pad + take;
        return true;
    }
    const size_t capacity = m_ring.size() / 2;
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
    put(nullptr, size_t(pad));
    put(samples + skip * 2, size_t(take));
    m_queuedFrames += pad + take;
    return true;
}

void AudioSink::consume(int16_t *out, int frames)
{
    std::lock_guard lock(m_mutex);
    const size_t capacity = m_ring.size() / 2;
    int i = 0;
    for (; i < frames && m_fill > 0; ++i) {
        out[i * 2] = m_ring[m_read * 2];
        out[i * 2 + 1] = m_ring[m_read * 2 + 1];
        m_read = (m_read + 1) % capacity;
        --m_fill;
    }
    if (i < frames) {
        std::memset(out + i * 2, 0, size_t(frames - i) * 2 * sizeof(int16_t));
        m_queuedFrames += frames - i;
    }
}

NullAudioSink::NullAudioSink(AudioFormat format) : AudioSink(format) {}

bool NullAudioSink::start(int64_t start)
{
    resetBuffer(start);
    std::lock_guard lock(m_mutex);
    m_startedAt = steadyNs();
    return true;
}

void NullAudioSink::stop()
{
    std::lock_guard lock(m_mutex);
    m_startedAt = -1;
}

int64_t NullAudioSink::playedTime() const
{
    std::lock_guard lock(m_mutex);
    return m_startedAt < 0 ? 0 : (steadyNs() - m_startedAt) / 100;
}

} // namespace Mq::Media
