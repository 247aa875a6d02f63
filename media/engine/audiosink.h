// SPDX-License-Identifier: GPL-3.0-or-later
// Where decoded sound goes while a clip plays. The pipeline thread calls start/stop/write; a device
// output reads the buffer on its own thread and keeps the sound on the playback clock.
// Samples are interleaved signed 16-bit stereo at format().sampleRate.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Mq::Media {

class PlaybackClock;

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
    // For a null output standing in for a device output that could not be had: why, told to the
    // subtitler. Empty otherwise, and when there is simply no device.
    virtual QString unavailableReason() const { return {}; }

    // Starts from an empty buffer; media time `start` is what plays first, and the sound then
    // follows `clock` (may be null: no correction), which must outlive the run. False when the
    // output cannot run (the clip then plays without sound).
    virtual bool start(int64_t start, const PlaybackClock *clock) = 0;
    // Stops at once and drops what is buffered.
    virtual void stop() = 0;

    // Queues frames that begin at media time mt. A gap to what is already queued is filled with
    // silence, an overlap is cut, so the sound stays on the clock. False, with nothing queued, when
    // there is no room yet (try again shortly).
    bool write(int64_t mt, const int16_t *samples, int frames);

protected:
    // For device outputs: fills out with `frames` frames. heldFrames is what the device holds
    // still unplayed; samples due before the clock are dropped, and silence covers samples not yet
    // due or not yet decoded, so what is heard stays within a frame or two of the picture.
    void consume(int16_t *out, int frames, int64_t heldFrames);
    void resetBuffer(int64_t start, const PlaybackClock *clock);
    // Null outputs keep no samples.
    virtual bool keepsSamples() const { return true; }

private:
    const AudioFormat m_format;
    std::mutex m_mutex;
    std::vector<int16_t> m_ring; // capacity in frames x 2
    size_t m_read = 0;           // frames
    size_t m_fill = 0;           // frames
    int64_t m_start = 0;
    int64_t m_queuedFrames = 0;   // frames accepted since start, padding included
    int64_t m_consumedFrames = 0; // frames taken or skipped: the buffer's head is start + this
    const PlaybackClock *m_clock = nullptr;
};

// No device: nothing is heard, time runs on the system clock.
class NullAudioSink final : public AudioSink
{
public:
    explicit NullAudioSink(AudioFormat format, QString unavailableReason = {})
        : AudioSink(format), m_why(std::move(unavailableReason))
    {}
    bool isDevice() const override { return false; }
    QString unavailableReason() const override { return m_why; }
    bool start(int64_t start, const PlaybackClock *) override;
    void stop() override {}

protected:
    bool keepsSamples() const override { return false; }

private:
    const QString m_why;
};

// The system's default output when a device exists and a Qt application object runs; otherwise the
// null output, and *fellBackToNull is set. The device output is played by the sound module,
// loaded by the first call that needs it; when it cannot be loaded the null output says why.
std::unique_ptr<AudioSink> createDefaultAudioSink(int preferredRate, bool *fellBackToNull);

} // namespace Mq::Media
