// SPDX-License-Identifier: GPL-3.0-or-later
#include "capturesession.h"

#include "avdevicelib.h"
#include "capturestamper.h"
#include "framesink.h"
#include "recorder.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFile>

#include <mutex>

namespace Mq::Media {

namespace {

const QString DeviceInUse =
    QStringLiteral("Could not render capture stream. The device may already be in use.");

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Installed as the libavformat interrupt callback. A nonzero return makes a blocking open or read
// give up once the stop flag is set.
int interrupted(void *flag)
{
    return static_cast<std::atomic<bool> *>(flag)->load() ? 1 : 0;
}

// Opens a libavdevice input and a decoder for its first stream of the type; false with the
// reason in why.
bool openInput(const QString &format, const QByteArray &url, AVDictionary *options,
               AVMediaType type, std::atomic<bool> *stop, AVFormatContext *&input,
               AvCodecContextPtr &decoder, int &stream, QString &why)
{
    // `options` belongs to this function and is freed on every path, whether the open succeeds or
    // not.
    const AVInputFormat *inputFormat = av_find_input_format(format.toUtf8().constData());
    if (!inputFormat) {
        av_dict_free(&options);
        why = QStringLiteral("no input ") + format;
        return false;
    }
    input = avformat_alloc_context();
    if (!input) {
        av_dict_free(&options);
        why = errorText(AVERROR(ENOMEM));
        return false;
    }
    // The callback is set before the open, so even an open that hangs can be ended through the
    // flag.
    input->interrupt_callback = {interrupted, stop};
    // On failure avformat_open_input frees the context and nulls `input`, so closeInput later
    // finds nothing to close.
    int r = avformat_open_input(&input, url.constData(), inputFormat, &options);
    av_dict_free(&options);
    if (r < 0) {
        why = errorText(r);
        return false;
    }
    // Capture devices describe their streams fully when opened; probing would only read (and
    // hold back) the first seconds of a live source.
    const AVCodec *codec = nullptr;
    stream = av_find_best_stream(input, type, -1, -1, &codec, 0);
    if (stream < 0 || !codec) {
        why = QStringLiteral("the device gives no stream of that kind");
        return false;
    }
    decoder.reset(avcodec_alloc_context3(codec));
    if (!decoder) {
        why = errorText(AVERROR(ENOMEM));
        return false;
    }
    // The stream's parameters must be in the decoder before it is opened. `r` holds the code of
    // whichever call failed.
    if ((r = avcodec_parameters_to_context(decoder.get(), input->streams[stream]->codecpar)) < 0 ||
        (r = avcodec_open2(decoder.get(), codec, nullptr)) < 0) {
        why = errorText(r);
        return false;
    }
    return true;
}

void closeInput(AVFormatContext *&input)
{
    if (input)
        avformat_close_input(&input);
}

} // namespace

CaptureSession::CaptureSession(FrameSink *sink, CaptureReporter report)
    : m_sink(sink), m_report(std::move(report))
{}

CaptureSession::~CaptureSession()
{
    stop();
}

bool CaptureSession::start(const CaptureSource &video, QSize size, AVRational rate)
{
    // Ending any running session first lets start be called again: its threads are joined before
    // the fields they read are replaced.
    stop();
    // Every capture starts here: the place that asks for FFmpeg before capture uses it (a sound
    // input opens only beside a running session).
    if (auto loaded = AvDevice::load(); !loaded) {
        m_report.log(QStringLiteral("Opening ") + video.name + QStringLiteral(": ") +
                     loaded.error());
        m_report.message(loaded.error());
        return false;
    }
    m_stop = false;
    m_size = size;
    m_device = video.name;
    m_rate = rate;
    // One frame's length in MediaTimeBase, the inverse of the rate rescaled; 25/1 gives 1/25 s.
    m_frameDuration = av_rescale_q(1, av_inv_q(rate), MediaTimeBase);
    // -1 means no preview origin yet. The first captured picture sets it.
    m_previewOrigin = -1;
    m_captured = 0;
    const QString rateText = QStringLiteral("%1/%2").arg(rate.num).arg(rate.den);
    QString url = video.url;
    AVDictionary *options = nullptr;
    // A lavfi graph takes size and rate in its text. For example, 720x576 at 25/1 gives
    // "testsrc2=size=720x576:rate=25/1,realtime". Other devices get them as input options, with
    // monotonic stamps made absolute.
    if (video.format == QLatin1String("lavfi")) {
        if (url.contains(QLatin1String("%3")))
            url = url.arg(size.width()).arg(size.height()).arg(rateText);
    } else {
        av_dict_set(&options, "video_size",
                    QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toUtf8(), 0);
        av_dict_set(&options, "framerate", rateText.toUtf8().constData(), 0);
        av_dict_set(&options, "timestamps", "mono2abs", 0);
    }
    QString why;
    // The lavfi graph goes as UTF-8 text, and a device path in the file-name encoding.
    const QByteArray target =
        video.format == QLatin1String("lavfi") ? url.toUtf8() : QFile::encodeName(url);
    if (!openInput(video.format, target, options, AVMEDIA_TYPE_VIDEO, &m_stop, m_input, m_decoder,
                   m_stream, why)) {
        m_report.log(QStringLiteral("Opening ") + video.name + QStringLiteral(": ") + why);
        // The library's own text alone ("Generic error in an external library") names no
        // device: the device's name goes before it.
        m_report.message(video.name + QStringLiteral(": ") + why + QLatin1Char('\n') + DeviceInUse);
        closeInput(m_input);
        m_decoder.reset();
        return false;
    }
    m_report.log(QStringLiteral("Capturing from ") + video.name +
                 QStringLiteral(" at %1x%2, %3 fps")
                     .arg(m_decoder->width)
                     .arg(m_decoder->height)
                     .arg(av_q2d(rate)));
    // Both threads start only after the input and decoder are open, since the capture thread reads
    // them at once and the encoder waits on the queue.
    m_capture = std::thread([this] { captureLoop(); });
    m_encoder = std::thread([this] { encodeLoop(); });
    return true;
}

bool CaptureSession::openSound(const CaptureSource &audio)
{
    // Sound may be opened only beside a running session and before recording, because
    // startRecording is what starts the sound thread.
    if (!running() || recording())
        return false;
    closeSound();
    QString why;
    m_soundStop = false;
    if (!openInput(audio.format,
                   audio.format == QLatin1String("lavfi") ? audio.url.toUtf8()
                                                          : QFile::encodeName(audio.url),
                   nullptr, AVMEDIA_TYPE_AUDIO, &m_soundStop, m_soundInput, m_soundDecoder,
                   m_soundStream, why)) {
        m_report.log(QStringLiteral("Opening ") + audio.name + QStringLiteral(": ") + why);
        m_report.message(audio.name + QStringLiteral(": ") + why + QLatin1Char('\n') + DeviceInUse);
        closeSound();
        return false;
    }
    return true;
}

void CaptureSession::closeSound()
{
    closeInput(m_soundInput);
    m_soundDecoder.reset();
}

bool CaptureSession::startRecording(std::unique_ptr<Recorder> recorder,
                                    std::unique_ptr<CaptureStamper> stamper)
{
    // Needs a running session that is not recording, and both a recorder and a stamper.
    if (!running() || recording() || !recorder || !stamper)
        return false;
    m_recorder = std::move(recorder);
    m_stamper = std::move(stamper);
    // These are reset before `m_recording` is turned on under the mutex. The capture thread checks
    // that flag under the same mutex, so it stamps and queues only with the new recorder and
    // stamper in place.
    m_dropped = 0;
    m_writeFailed = false;
    m_firstRecorded = false;
    {
        std::lock_guard lock(m_mutex);
        m_failure.clear();
        m_firstTime = -1;
        m_recording = true;
    }
    // The sound thread runs only when openSound succeeded beforehand.
    if (m_soundInput)
        m_sound = std::thread([this] { soundLoop(); });
    return true;
}

bool CaptureSession::stopRecording()
{
    if (!recording())
        return false;
    {
        std::lock_guard lock(m_mutex);
        // Turned off first, so the capture thread queues nothing more. Then the sound thread is
        // joined. Then the wait lasts until the encoder has emptied the queue and finished the
        // frame in hand, so the recorder is closed with no write under way.
        m_recording = false;
    }
    m_soundStop = true;
    if (m_sound.joinable())
        m_sound.join();
    closeSound();
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_queue.empty() && !m_encoding; });
    }
    // A failed write was told when it happened; here only whether the file is complete.
    const bool ok = m_recorder->close();
    // The written count is kept after the recorder is released.
    m_clipFrames = m_recorder->writtenFrames();
    m_recorder.reset();
    return ok;
}

QString CaptureSession::failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

QString CaptureSession::writeFailure() const
{
    // The recorder's own error text is appended when it gives one.
    const QString error = m_recorder ? m_recorder->writeError() : QString();
    return QStringLiteral("The clip could not be written") +
           (error.isEmpty() ? QString() : QStringLiteral(": ") + error);
}

void CaptureSession::failRecording(const QString &why)
{
    m_report.log(why);
    {
        std::lock_guard lock(m_mutex);
        // Only the first failure while recording is kept and told. Later ones, and any outside
        // recording, are only logged. The failure handler runs outside the lock.
        if (!m_recording || !m_failure.isEmpty())
            return;
        m_failure = why;
    }
    m_writeFailed = true;
    if (m_onFailure)
        m_onFailure(why);
}

void CaptureSession::stop()
{
    if (recording())
        stopRecording();
    closeSound();
    // Recording has ended and the queue is drained by now. Setting the flag and waking all waiters
    // lets the encoder return from its wait, and ends the capture thread at its next check or
    // through the interrupt callback.
    m_stop = true;
    m_wake.notify_all();
    if (m_capture.joinable())
        m_capture.join();
    if (m_encoder.joinable())
        m_encoder.join();
    // The input is closed only after the capture thread is joined, because that thread reads from
    // it.
    closeInput(m_input);
    m_decoder.reset();
    if (m_sink)
        m_sink->clear();
}

void CaptureSession::captureLoop()
{
    AvPacketPtr packet = makePacket();
    AvFramePtr frame = makeFrame();
    while (!m_stop) {
        const int r = av_read_frame(m_input, packet.get());
        // A device with nothing ready yet is simply read again.
        if (r == AVERROR(EAGAIN))
            continue;
        if (r < 0) {
            // A read that fails after stop was asked is the interrupted one and is not reported.
            if (!m_stop) {
                failRecording(QStringLiteral("The capture device stopped: ") + errorText(r));
            }
            break;
        }
        // Packets of other streams, and any the decoder refuses, are dropped. Every picture a
        // packet yields is handled before the next read.
        if (packet->stream_index == m_stream &&
            avcodec_send_packet(m_decoder.get(), packet.get()) >= 0) {
            while (avcodec_receive_frame(m_decoder.get(), frame.get()) >= 0) {
                takePicture(frame.get());
                av_frame_unref(frame.get());
            }
        }
        av_packet_unref(packet.get());
    }
}

void CaptureSession::takePicture(const AVFrame *frame)
{
    ++m_captured;
    const AVRational base = m_input->streams[m_stream]->time_base;
    int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE)
        pts = frame->pts;
    // The picture's stamp rescaled to MediaTimeBase. Without any stamp, the running count times
    // one frame's length.
    const int64_t t = pts == AV_NOPTS_VALUE ? m_captured.load() * m_frameDuration
                                            : av_rescale_q(pts, base, MediaTimeBase);
    if (m_sink) {
        if (m_previewOrigin < 0)
            m_previewOrigin = t;
        // The preview time counts from the first captured picture, and its frame number is rounded
        // to the nearest frame. For example, 59 ms at 40 ms a frame gives (59+20)/40 = 1.
        const int64_t shown = t - m_previewOrigin;
        m_sink->present(VideoFrame{frame, shown, (shown + m_frameDuration / 2) / m_frameDuration});
    }
    std::lock_guard lock(m_mutex);
    // After a failure nothing more is stamped: the time codes end with the clip.
    if (!m_recording || !m_failure.isEmpty())
        return;
    // The first recorded picture sets the origin of frame indices. The flag it raises lets the
    // sound thread begin writing.
    if (m_firstTime < 0) {
        m_firstTime = t;
        m_firstRecorded = true;
    }
    // A full queue drops the picture and counts it. The picture is not stamped either, so the time
    // codes follow only the queued frames.
    if (m_queue.size() >= QueueLength) {
        ++m_dropped;
        return;
    }
    m_stamper->stamp(t);
    // Rounded to the nearest frame, so jitter under half a frame keeps the index. For example, 80
    // ms past the first picture at 40 ms a frame gives (80+20)/40 = 2.
    const int64_t index = (t - m_firstTime + m_frameDuration / 2) / m_frameDuration;
    // A new reference is taken, so the capture loop can unref its own frame right after.
    m_queue.push_back({refFrame(frame), index});
    m_wake.notify_all();
}

void CaptureSession::encodeLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop.load() || !m_queue.empty(); });
        // Woken with the queue empty only when stop is asked. Queued frames are still written
        // first, since the predicate lets any queued frame through.
        if (m_queue.empty())
            return;
        Queued next = std::move(m_queue.front());
        m_queue.pop_front();
        m_encoding = true;
        // Writing happens without the lock, so capture can queue meanwhile. `m_encoding` tells
        // stopRecording that a write is in progress.
        lock.unlock();
        if (m_hook)
            m_hook();
        // After a failure, frames are still taken off the queue but no longer written.
        if (!m_writeFailed && m_recorder && !m_recorder->writeVideo(next.frame.get(), next.index))
            failRecording(writeFailure());
        next.frame.reset();
        lock.lock();
        m_encoding = false;
        m_wake.notify_all();
    }
}

void CaptureSession::soundLoop()
{
    AvPacketPtr packet = makePacket();
    AvFramePtr frame = makeFrame();
    while (!m_soundStop) {
        const int r = av_read_frame(m_soundInput, packet.get());
        if (r == AVERROR(EAGAIN))
            continue;
        // As with pictures, a read failing after stop was asked is the interrupted one and goes
        // unreported.
        if (r < 0) {
            if (!m_soundStop)
                failRecording(QStringLiteral("The sound capture device stopped: ") + errorText(r));
            break;
        }
        // Every sound frame a packet yields is drained. Frames are written only once a picture has
        // been recorded and no write has failed.
        if (packet->stream_index == m_soundStream &&
            avcodec_send_packet(m_soundDecoder.get(), packet.get()) >= 0) {
            while (avcodec_receive_frame(m_soundDecoder.get(), frame.get()) >= 0) {
                // Sound before the first recorded picture would run ahead of the pictures.
                if (m_firstRecorded && !m_writeFailed && !m_recorder->writeAudio(frame.get()))
                    failRecording(writeFailure());
                av_frame_unref(frame.get());
            }
        }
        av_packet_unref(packet.get());
    }
}

} // namespace Mq::Media
