// SPDX-License-Identifier: GPL-3.0-or-later
// Where decoded sound goes while a clip plays, and the clock that paces the pictures.
// The pipeline thread calls start/stop/write; any thread may read playedTime.
// Samples are interleaved signed 16-bit stereo at format().sampleRate.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Mq::Media {

struct AudioFormat
{
    int sampleRate = 48000;
};

class AudioSink
{
public:
    explicit AudioSink(AudioFormat format);
    virtual ~AudioSink();
    AudioSink(const AudioSink &) = delete;
    AudioSink &operator=(const AudioSink &) = delete;

    AudioFormat format() const { return m_format; }
    // True for a real output device; false for the null output.
    virtual bool isDevice() const = 0;

    // Starts from an empty buffer; media time `start` is what plays first. False when the output
    // cannot run (the caller then plays on the system clock).
    virtual bool start(int64_t start) = 0;
    // Stops at once and drops what is buffered.
    virtual void stop() = 0;
    // Time played since start(), 100-ns units, what the listener has heard (not what is queued).
    virtual int64_t playedTime() const = 0;

    // Queues frames that begin at media time mt. A gap to what is already queued is filled with
    // silence, an overlap is cut, so the sound stays on the clock. False, with nothing queued, when
    // there is no room yet (try again shortly).
    bool write(int64_t mt, const int16_t *samples, int frames);

protected:
    // For device outputs: takes up to `frames` frames into out, padding with silence when the
    // buffer runs dry (the silence counts as played time, which keeps the clock running).
    void consume(int16_t *out, int frames);
    void resetBuffer(int64_t start);
    // Null outputs keep no samples.
    virtual bool keepsSamples() const { return true; }

private:
    const AudioFormat m_format;
    std::mutex m_mutex;
    std::vector<int16_t> m_ring; // capacity in frames x 2
    size_t m_read = 0;           // frames
    size_t m_fill = 0;           // frames
    int64_t m_start = 0;
    int64_t m_queuedFrames = 0; // frames accepted since start, padding included
};

// No device: nothing is heard, time runs on the system clock.
class NullAudioSink final : public AudioSink
{
public:
    explicit NullAudioSink(AudioFormat format);
    bool isDevice() const override { return false; }
    bool start(int64_t start) override;
    void stop() override;
    int64_t playedTime() const override;

protected:
    bool keepsSamples() const override { return false; }

private:
    int64_t m_startedAt = -1; // steady clock, ns; -1 when stopped
    mutable std::mutex m_mutex;
};

// The system's default output through QAudioSink when a device exists and a Qt application object
// runs; otherwise the null output, and *fellBackToNull is set.
std::unique_ptr<AudioSink> createDefaultAudioSink(int preferredRate, bool *fellBackToNull);

} // namespace Mq::Media
