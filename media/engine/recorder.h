// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a recording: the captured pictures through the video compressor chosen by name and the
// captured sound through the audio compressor chosen by name, into one AVI file. Opened and
// closed on the main thread; writeVideo runs on the capture's encoder thread and writeAudio on
// its sound thread, both at once (the muxer is locked). close() must follow the last write.
#pragma once

#include "analogrouting.h"
#include "avptr.h"
#include "capturetables.h"

#include <QString>

#include <memory>
#include <mutex>

struct SwsContext;
struct SwrContext;
struct AVAudioFifo;

namespace Mq::Media {

struct RecorderSettings
{
    QString file;
    int width = 320;
    int height = 240;
    AVRational frameRate{25, 1};
    QString videoCodec = QStringLiteral("MJPEG"); // "No compression": uncompressed pictures
    double quality = 0.8;                         // 0..1
    bool withSound = true;
    CaptureAudioFormat audioFormat;
    QString audioCodec = QStringLiteral("PCM");
};

inline const QString NoCompression = QStringLiteral("No compression");

class Recorder final
{
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    // False when the file or an encoder cannot be opened (the subtitler is told why).
    bool open(const RecorderSettings &settings, const CaptureReporter &report);
    // One picture at its place in frames from the first (gaps are frames the capture dropped).
    bool writeVideo(const AVFrame *frame, int64_t frameIndex);
    // Captured sound in any format; it is converted to the recording's format.
    bool writeAudio(const AVFrame *frame);
    // Flushes the encoders and completes the file; false when that failed.
    bool close();
    // The encoder names in use ("mjpeg", "rawvideo", "pcm_s16le" ...).
    QString videoEncoderName() const;
    QString audioEncoderName() const;

private:
    bool openVideo(const RecorderSettings &settings, const CaptureReporter &report);
    bool openAudio(const RecorderSettings &settings, const CaptureReporter &report);
    bool encode(AVCodecContext *codec, AVStream *stream, const AVFrame *frame);
    bool drainAudio(bool flush);

    AVFormatContext *m_out = nullptr; // freed in close() or the destructor
    AvCodecContextPtr m_video;
    AvCodecContextPtr m_audio;
    AVStream *m_videoStream = nullptr;
    AVStream *m_audioStream = nullptr;
    SwsContext *m_sws = nullptr;
    SwrContext *m_swr = nullptr;
    AVAudioFifo *m_fifo = nullptr;
    AvFramePtr m_picture;
    int64_t m_audioPts = 0;
    int m_audioFrameSize = 1024;
    std::mutex m_mux;
    bool m_open = false;
    bool m_headerWritten = false;
};

} // namespace Mq::Media
