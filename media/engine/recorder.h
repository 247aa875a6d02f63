// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a recording: the captured pictures through the video compressor chosen by name and the
// captured sound through the audio compressor chosen by name, into one AVI file. Opened and
// closed on the main thread; writeVideo runs on the capture's encoder thread and writeAudio on
// its sound thread, both at once (the muxer is locked). close() must follow the last write.
//
// The sound plays as long as the pictures, each sample where it was captured, also with a lossy
// sound encoder.
//
// The file keeps room allocated ahead of what was written, enough for its index: when the disk
// (or the file size limit) refuses more, the packet is refused before it reaches the muxer, every
// later write fails, and close() still completes an indexed clip of what was written.
#pragma once

#include "analogrouting.h"
#include "avptr.h"
#include "capturetables.h"

#include <platform/result/result.h>

#include <QString>

#include <atomic>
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
    // Flushes the encoders and completes the file (with what was written before a failed write);
    // false when the file could not be completed.
    bool close();
    // The first write that failed ("No space left on device" ...); empty while all went well.
    QString writeError() const;
    // Frames the clip holds so far: the last picture handed to the file, plus one.
    int64_t writtenFrames() const { return m_writtenFrames.load(); }
    // The encoder names in use ("mjpeg", "rawvideo", "pcm_s16le" ...).
    QString videoEncoderName() const;
    QString audioEncoderName() const;

private:
    bool openVideo(const RecorderSettings &settings, const CaptureReporter &report);
    bool openAudio(const RecorderSettings &settings, const CaptureReporter &report);
    bool encode(AVCodecContext *codec, AVStream *stream, const AVFrame *frame);
    // Encodes the queued sound in whole blocks as far as the pictures written.
    bool drainAudio();
    // Encodes that many queued samples, in the encoder's blocks.
    bool encodeQueued(int64_t samples);
    // Makes the sound as long as the pictures (silence added, sound past them cut), encodes it
    // to its last sample and flushes the encoder.
    bool finishAudio();
    bool queueSilence(int samples);
    Platform::Result<void> openFile(const QString &file);
    // Room for a packet of the size and the index entries that follow it; false when the file
    // cannot grow (the muxer lock is held).
    bool makeRoom(int64_t bytes);
    void fail(const QString &why);
    static int writeFile(void *opaque, uint8_t *data, int size);
    static int64_t seekFile(void *opaque, int64_t offset, int whence);

    AVFormatContext *m_out = nullptr; // freed in close() or the destructor
    AvCodecContextPtr m_video;
    AvCodecContextPtr m_audio;
    AVStream *m_videoStream = nullptr;
    AVStream *m_audioStream = nullptr;
    SwsContext *m_sws = nullptr;
    SwrContext *m_swr = nullptr;
    AVAudioFifo *m_fifo = nullptr;
    AvFramePtr m_picture;
    int64_t m_audioPts = 0; // samples handed to the sound encoder
    int m_audioFrameSize = 1024;
    bool m_fixedBlocks = false;     // every block the encoder gives holds m_audioFrameSize
    bool m_wholeBlocksOnly = false; // the encoder takes no shorter last block
    int64_t m_soundShift = 0;       // where a player plays a sample handed to the encoder
    int64_t m_skipSamples = 0;      // captured samples still to leave out for the start padding
    AVRational m_frameRate{25, 1};
    std::atomic<int64_t> m_writtenFrames{0};
    int m_fd = -1;
    int64_t m_position = 0;  // where the next write goes
    int64_t m_end = 0;       // the file's length as written
    int64_t m_allocated = 0; // room the file holds (its length until close)
    int64_t m_handed = 0;    // bytes handed to the muxer, its chunk headers counted
    int64_t m_packets = 0;
    mutable std::mutex m_mux;
    QString m_writeError;
    bool m_open = false;
    bool m_headerWritten = false;
};

} // namespace Mq::Media
