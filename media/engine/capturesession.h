// SPDX-License-Identifier: GPL-3.0-or-later
// One capture device opened through libavdevice: its pictures go to the video area (preview) and,
// while a recording runs, to the Recorder and the CaptureStamper; the sound device is read only
// while recording. A full encoder queue drops the frame and counts it.
//
// Threads: start, startRecording, stopRecording and stop run on the main thread. The capture
// thread reads and decodes pictures, the encoder thread compresses them, the sound thread reads
// and writes the sound. The Recorder and the stamper are handed over and owned by the session
// until stopRecording returns.
#pragma once

#include "analogrouting.h"
#include "avptr.h"
#include "capturedevices.h"

#include <QSize>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Mq::Media {

class CaptureStamper;
class FrameSink;
class Recorder;

class CaptureSession final
{
public:
    // Called on the encoder thread before each picture is compressed (tests slow it down).
    using EncodeHook = std::function<void()>;
    // Called once, on a capture thread, when a recording cannot go on (a write failed, a device
    // stopped); nothing more is recorded, and the owner should end the recording.
    using FailureHandler = std::function<void(const QString &why)>;
    // Pictures waiting for the encoder; one more is a dropped frame.
    static constexpr size_t QueueLength = 16;

    CaptureSession(FrameSink *sink, CaptureReporter report);
    ~CaptureSession();
    CaptureSession(const CaptureSession &) = delete;
    CaptureSession &operator=(const CaptureSession &) = delete;

    // Opens the device at the size and rate and starts showing its pictures. False (and the
    // subtitler told) when the device cannot be opened.
    bool start(const CaptureSource &video, QSize size, AVRational rate);
    bool running() const { return m_capture.joinable(); }
    QSize size() const { return m_size; }
    // The name of the device it was started on.
    QString device() const { return m_device; }

    // Opens the sound device for the next recording. False (and the subtitler told) when it
    // cannot be opened. Opened before the recording's file, so a failure leaves the file alone.
    bool openSound(const CaptureSource &audio);
    // From the next picture on, pictures are recorded and stamped; sound is read from the device
    // openSound opened (none: a recording without sound).
    bool startRecording(std::unique_ptr<Recorder> recorder,
                        std::unique_ptr<CaptureStamper> stamper);
    // Ends the recording once every queued picture is written; the file is complete on return.
    // False when the file could not be completed.
    bool stopRecording();
    bool recording() const { return m_recording.load(); }
    const CaptureStamper *stamper() const { return m_stamper.get(); }
    // Frames in the clip of the last recording, known once stopRecording returned.
    int64_t clipFrames() const { return m_clipFrames; }
    int32_t droppedFrames() const { return m_dropped.load(); }
    // Pictures the capture thread read so far (tests wait on it).
    int64_t capturedFrames() const { return m_captured.load(); }
    void setEncodeHook(EncodeHook hook) { m_hook = std::move(hook); }
    void setFailureHandler(FailureHandler handler) { m_onFailure = std::move(handler); }
    // Why the recording could not go on; empty when it could.
    QString failure() const;

    // Ends any recording and closes the device.
    void stop();

private:
    struct Queued
    {
        AvFramePtr frame;
        int64_t index = 0;
    };

    void captureLoop();
    void encodeLoop();
    void soundLoop();
    void takePicture(const AVFrame *frame);
    void closeSound();
    // Records the first reason the recording cannot go on and tells the owner.
    void failRecording(const QString &why);
    QString writeFailure() const;

    FrameSink *m_sink;
    CaptureReporter m_report;
    QSize m_size;
    QString m_device;
    int64_t m_frameDuration = 400000;
    AVRational m_rate{25, 1};

    AVFormatContext *m_input = nullptr;
    AvCodecContextPtr m_decoder;
    int m_stream = -1;
    AVFormatContext *m_soundInput = nullptr;
    AvCodecContextPtr m_soundDecoder;
    int m_soundStream = -1;

    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<CaptureStamper> m_stamper;
    EncodeHook m_hook;
    FailureHandler m_onFailure;
    QString m_failure; // guarded by m_mutex

    std::thread m_capture;
    std::thread m_encoder;
    std::thread m_sound;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_soundStop{false};
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_firstRecorded{false};
    std::atomic<int32_t> m_dropped{0};
    std::atomic<int64_t> m_captured{0};
    std::atomic<bool> m_writeFailed{false};

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Queued> m_queue;
    bool m_encoding = false; // the encoder holds a picture
    int64_t m_firstTime = -1;
    int64_t m_previewOrigin = -1;
    int64_t m_clipFrames = 0;
};

} // namespace Mq::Media
