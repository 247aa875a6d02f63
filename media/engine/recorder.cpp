// SPDX-License-Identifier: GPL-3.0-or-later
#include "recorder.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Mq::Media {

namespace {

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Each packet costs a chunk header and padding in the file; each takes index entries at the
// end (16 bytes in the first index, 8 in the large-file ones), and the trailer rewrites headers.
constexpr int64_t ChunkOverhead = 8 + 1;
constexpr int64_t IndexBytesPerPacket = 32;
constexpr int64_t IndexMargin = 64 * 1024;
// The file grows in steps, so the disk is asked rarely.
constexpr int64_t RoomStep = 4 * 1024 * 1024;
constexpr int IoBufferSize = 64 * 1024;

bool isPcm(AVCodecID id)
{
    return id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

// The first encoder of the type whose name or long name contains the configured name.
const AVCodec *encoderByName(const QString &name, AVMediaType type)
{
    if (name.isEmpty())
        return nullptr;
    void *it = nullptr;
    while (const AVCodec *c = av_codec_iterate(&it)) {
        if (c->type != type || !av_codec_is_encoder(c))
            continue;
        if (QString::fromUtf8(c->name).contains(name, Qt::CaseInsensitive) ||
            (c->long_name && QString::fromUtf8(c->long_name).contains(name, Qt::CaseInsensitive)))
            return c;
    }
    return nullptr;
}

} // namespace

Recorder::Recorder() = default;

Recorder::~Recorder()
{
    if (m_open)
        close();
    sws_freeContext(m_sws);
    swr_free(&m_swr);
    if (m_fifo)
        av_audio_fifo_free(m_fifo);
    if (m_out) {
        if (m_out->pb) {
            av_freep(&m_out->pb->buffer);
            avio_context_free(&m_out->pb);
        }
        avformat_free_context(m_out);
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

int Recorder::writeFile(void *opaque, uint8_t *data, int size)
{
    auto *self = static_cast<Recorder *>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t n =
            ::pwrite(self->m_fd, data + done, size_t(size - done), off_t(self->m_position + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            self->m_position += done;
            self->m_end = std::max(self->m_end, self->m_position);
            return AVERROR(error);
        }
        done += int(n);
    }
    self->m_position += size;
    self->m_end = std::max(self->m_end, self->m_position);
    return size;
}

int64_t Recorder::seekFile(void *opaque, int64_t offset, int whence)
{
    auto *self = static_cast<Recorder *>(opaque);
    // The room kept ahead is no part of the file's length.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return self->m_end;
    case SEEK_SET:
        break;
    case SEEK_CUR:
        offset += self->m_position;
        break;
    case SEEK_END:
        offset += self->m_end;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (offset < 0)
        return AVERROR(EINVAL);
    self->m_position = offset;
    return offset;
}

Platform::Result<void> Recorder::openFile(const QString &file)
{
    m_fd =
        ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        const int code = errno;
        return Platform::Error{QString::fromLocal8Bit(std::strerror(code)), 0, 0, code};
    }
    auto *buffer = static_cast<unsigned char *>(av_malloc(IoBufferSize));
    m_out->pb =
        buffer ? avio_alloc_context(buffer, IoBufferSize, 1, this, nullptr, writeFile, seekFile)
               : nullptr;
    if (!m_out->pb) {
        av_free(buffer);
        return Platform::Error{errorText(AVERROR(ENOMEM)), 0, 0, ENOMEM};
    }
    m_out->flags |= AVFMT_FLAG_CUSTOM_IO;
    return {};
}

bool Recorder::makeRoom(int64_t bytes)
{
    const int64_t need = m_handed + bytes + IndexBytesPerPacket * (m_packets + 1) + IndexMargin;
    if (need <= m_allocated)
        return true;
    // A step ahead when the disk has it, else just what this packet needs.
    for (const int64_t target : {need + RoomStep, need}) {
        const int r = posix_fallocate(m_fd, m_allocated, target - m_allocated);
        if (r == 0) {
            m_allocated = target;
            return true;
        }
        if (target == need) {
            fail(QString::fromLocal8Bit(std::strerror(r)));
            return false;
        }
    }
    return false;
}

void Recorder::fail(const QString &why)
{
    if (m_writeError.isEmpty())
        m_writeError = why.isEmpty() ? QStringLiteral("write error") : why;
}

QString Recorder::writeError() const
{
    std::lock_guard lock(m_mux);
    return m_writeError;
}

bool Recorder::open(const RecorderSettings &settings, const CaptureReporter &report)
{
    const QString openError =
        QStringLiteral("Error opening file: ") + settings.file + QStringLiteral(" for output!");
    const QByteArray path = QFile::encodeName(settings.file);
    int r = avformat_alloc_output_context2(&m_out, nullptr, "avi", path.constData());
    if (r < 0 || !m_out) {
        report.message(openError);
        return false;
    }
    if (!openVideo(settings, report))
        return false;
    if (settings.withSound && !openAudio(settings, report))
        return false;
    // The file is touched only now, every encoder open: a clip is never emptied for nothing.
    if (auto opened = openFile(settings.file); !opened) {
        report.message(openError + QLatin1Char('\n') + opened.error());
        return false;
    }
    r = avformat_write_header(m_out, nullptr);
    if (r >= 0) {
        avio_flush(m_out->pb);
        r = m_out->pb->error;
    }
    if (r < 0) {
        report.message(openError + QLatin1Char('\n') + errorText(r));
        return false;
    }
    m_handed = m_end;
    m_allocated = m_end;
    m_headerWritten = true;
    m_open = true;
    return true;
}

bool Recorder::openVideo(const RecorderSettings &settings, const CaptureReporter &report)
{
    const AVCodec *codec = nullptr;
    if (settings.videoCodec != NoCompression) {
        codec = encoderByName(settings.videoCodec, AVMEDIA_TYPE_VIDEO);
        if (codec) {
            report.log(QStringLiteral("Compression filter: ") + QString::fromUtf8(codec->name));
        } else {
            // Uncompressed pictures fill a disk many times faster: the subtitler must know.
            report.log(QStringLiteral("No video compressor matches ") + settings.videoCodec +
                       QStringLiteral("; the pictures are recorded uncompressed."));
            report.message(QStringLiteral("No video compression available."));
        }
    }
    if (!codec)
        codec = avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
    m_video.reset(avcodec_alloc_context3(codec));
    AVCodecContext *c = m_video.get();
    if (!c) {
        report.message(QStringLiteral("Error adding compressor filter to pGraph!"));
        return false;
    }
    c->width = settings.width;
    c->height = settings.height;
    c->time_base = av_inv_q(settings.frameRate);
    c->framerate = settings.frameRate;
    c->pix_fmt = codec->id == AV_CODEC_ID_RAWVIDEO
                     ? AV_PIX_FMT_BGR24
                     : (codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P);
    if (codec->id == AV_CODEC_ID_MJPEG)
        c->color_range = AVCOL_RANGE_JPEG;
    if (codec->id != AV_CODEC_ID_RAWVIDEO) {
        // Quality 1 is the finest quantiser (2), quality 0 the coarsest (31).
        const double q = 2.0 + (1.0 - std::clamp(settings.quality, 0.0, 1.0)) * 29.0;
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = int(q * FF_QP2LAMBDA);
        c->thread_count = 0;
        // AVI keeps no presentation times: pictures must come out in their own order.
        c->max_b_frames = 0;
    }
    if (m_out->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(c, codec, nullptr);
    if (r < 0) {
        report.message(QStringLiteral("Error adding compressor filter to pGraph!") +
                       QLatin1Char('\n') + errorText(r));
        return false;
    }
    m_videoStream = avformat_new_stream(m_out, nullptr);
    m_picture = makeFrame();
    if (!m_videoStream || !m_picture ||
        avcodec_parameters_from_context(m_videoStream->codecpar, c) < 0) {
        report.message(QStringLiteral("Error adding compressor filter to pGraph!"));
        return false;
    }
    m_videoStream->time_base = c->time_base;
    m_videoStream->avg_frame_rate = settings.frameRate;
    m_frameRate = settings.frameRate;
    m_picture->format = c->pix_fmt;
    m_picture->width = c->width;
    m_picture->height = c->height;
    if ((r = av_frame_get_buffer(m_picture.get(), 0)) < 0) {
        report.message(QStringLiteral("Error adding compressor filter to pGraph!") +
                       QLatin1Char('\n') + errorText(r));
        return false;
    }
    return true;
}

bool Recorder::openAudio(const RecorderSettings &settings, const CaptureReporter &report)
{
    const CaptureAudioFormat &f = settings.audioFormat;
    const AVCodec *codec = encoderByName(settings.audioCodec, AVMEDIA_TYPE_AUDIO);
    if (!codec) {
        report.log(QStringLiteral("Could not find AudioEncoder: ") + settings.audioCodec);
        report.message(QStringLiteral("No audio compression available."));
    }
    if (!codec || isPcm(codec->id))
        codec = avcodec_find_encoder(f.bits == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE);
    m_audio.reset(avcodec_alloc_context3(codec));
    AVCodecContext *c = m_audio.get();
    if (!c) {
        report.message(QStringLiteral("Could not add Audio Encoder filter to graph!"));
        return false;
    }
    c->sample_rate = f.sampleRate;
    if (codec->supported_samplerates) {
        const int *rates = codec->supported_samplerates;
        bool offered = false;
        for (const int *p = rates; *p; ++p)
            offered = offered || *p == f.sampleRate;
        if (!offered)
            c->sample_rate = rates[0];
    }
    av_channel_layout_default(&c->ch_layout, f.channels);
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    c->time_base = AVRational{1, c->sample_rate};
    if (m_out->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(c, codec, nullptr);
    if (r < 0) {
        report.message(QStringLiteral("Could not add Audio Encoder filter to graph!") +
                       QLatin1Char('\n') + errorText(r));
        return false;
    }
    report.log(QStringLiteral("pWaveFormat.nChannels: %1").arg(f.channels));
    report.log(QStringLiteral("pWaveFormat.nSamplesPerSec: %1").arg(f.sampleRate));
    report.log(QStringLiteral("pWaveFormat.nAvgBytesPerSec: %1").arg(f.byteRate));
    report.log(QStringLiteral("pWaveFormat.wBitsPerSample: %1").arg(f.bits));
    report.log(QStringLiteral("pWaveFormat.nBlockAlign: %1").arg(f.blockAlign));
    const bool variable =
        (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || c->frame_size <= 0;
    m_audioFrameSize = variable ? 1024 : c->frame_size;
    m_fixedBlocks = !variable;
    m_wholeBlocksOnly = !variable && !(codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
    // The clip cannot say how much start padding to skip. An encoder that holds sound back
    // gives the padding first and a player plays it: as much captured sound is left out. One
    // that does not leaves it to the decoder, which drops as much at the start: as much
    // silence goes first. Either way what plays at a time was captured at that time.
    const int padding = std::max(c->initial_padding, 0);
    m_soundShift = (codec->capabilities & AV_CODEC_CAP_DELAY) ? padding : -padding;
    m_skipSamples = std::max(m_soundShift, int64_t(0));
    m_audioStream = avformat_new_stream(m_out, nullptr);
    if (!m_audioStream || avcodec_parameters_from_context(m_audioStream->codecpar, c) < 0) {
        report.message(QStringLiteral("Could not add Audio Encoder filter to graph!"));
        return false;
    }
    m_audioStream->time_base = c->time_base;
    m_fifo = av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, m_audioFrameSize * 4);
    if (!m_fifo || (m_soundShift < 0 && !queueSilence(int(-m_soundShift)))) {
        report.message(QStringLiteral("Could not add Audio Encoder filter to graph!"));
        return false;
    }
    return true;
}

bool Recorder::encode(AVCodecContext *codec, AVStream *stream, const AVFrame *frame)
{
    int r = avcodec_send_frame(codec, frame);
    if (r < 0 && r != AVERROR_EOF)
        return false;
    AvPacketPtr packet = makePacket();
    if (!packet)
        return false;
    const bool video = stream == m_videoStream;
    while ((r = avcodec_receive_packet(codec, packet.get())) >= 0) {
        // A sound encoder's start padding dates its first packets before zero; left so, the
        // muxer would move every stream later and open a hole after the first picture.
        if (!video && codec->initial_padding > 0) {
            if (packet->pts != AV_NOPTS_VALUE)
                packet->pts += codec->initial_padding;
            if (packet->dts != AV_NOPTS_VALUE)
                packet->dts += codec->initial_padding;
        }
        const int64_t frame = packet->pts;
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        std::lock_guard lock(m_mux);
        // After a failed write nothing more goes in: the clip ends where the disk did.
        if (!m_writeError.isEmpty() || !makeRoom(packet->size + ChunkOverhead))
            return false;
        m_handed += packet->size + ChunkOverhead;
        ++m_packets;
        if ((r = av_interleaved_write_frame(m_out, packet.get())) < 0) {
            fail(errorText(r));
            return false;
        }
        if (video && frame != AV_NOPTS_VALUE && frame + 1 > m_writtenFrames.load())
            m_writtenFrames = frame + 1;
    }
    return r == AVERROR(EAGAIN) || r == AVERROR_EOF;
}

bool Recorder::writeVideo(const AVFrame *frame, int64_t frameIndex)
{
    if (!m_open || !frame)
        return false;
    AVCodecContext *c = m_video.get();
    m_sws = sws_getCachedContext(m_sws, frame->width, frame->height, AVPixelFormat(frame->format),
                                 c->width, c->height, c->pix_fmt, SWS_BILINEAR, nullptr, nullptr,
                                 nullptr);
    if (!m_sws || av_frame_make_writable(m_picture.get()) < 0)
        return false;
    if (sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, m_picture->data,
                  m_picture->linesize) <= 0)
        return false;
    m_picture->pts = frameIndex;
    return encode(c, m_videoStream, m_picture.get());
}

bool Recorder::writeAudio(const AVFrame *frame)
{
    if (!m_open || !m_audio || !frame)
        return false;
    AVCodecContext *c = m_audio.get();
    if (!m_swr) {
        AVChannelLayout in{};
        if (frame->ch_layout.nb_channels > 0)
            av_channel_layout_copy(&in, &frame->ch_layout);
        else
            av_channel_layout_default(&in, 1);
        const int made =
            swr_alloc_set_opts2(&m_swr, &c->ch_layout, c->sample_fmt, c->sample_rate, &in,
                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (made < 0 || swr_init(m_swr) < 0)
            return false;
    }
    const int out = int(swr_get_out_samples(m_swr, frame->nb_samples));
    uint8_t **buffer = nullptr;
    if (av_samples_alloc_array_and_samples(&buffer, nullptr, c->ch_layout.nb_channels, out,
                                           c->sample_fmt, 0) < 0)
        return false;
    const int got = swr_convert(
        m_swr, buffer, out, const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
    const bool queued =
        got >= 0 &&
        (got == 0 || av_audio_fifo_write(m_fifo, reinterpret_cast<void **>(buffer), got) == got);
    av_freep(&buffer[0]);
    av_freep(&buffer);
    if (m_skipSamples > 0) {
        const int skip = int(std::min<int64_t>(m_skipSamples, av_audio_fifo_size(m_fifo)));
        av_audio_fifo_drain(m_fifo, skip);
        m_skipSamples -= skip;
    }
    return queued && drainAudio();
}

bool Recorder::drainAudio()
{
    // The sound goes into the file only as far as the pictures in it (less a block, for the
    // rounding at close): sound the device gives after the last picture can still be cut, and
    // a clip the disk ends holds as much sound as pictures.
    const AVCodecContext *c = m_audio.get();
    const int64_t pictures =
        av_rescale_q(m_writtenFrames.load(), av_inv_q(m_frameRate), AVRational{1, c->sample_rate});
    const int64_t room = pictures - m_audioFrameSize - m_soundShift - m_audioPts;
    const int64_t ready = std::min<int64_t>(av_audio_fifo_size(m_fifo), room);
    return ready < m_audioFrameSize || encodeQueued(ready / m_audioFrameSize * m_audioFrameSize);
}

bool Recorder::encodeQueued(int64_t samples)
{
    AVCodecContext *c = m_audio.get();
    while (samples > 0) {
        const int n = int(std::min<int64_t>(samples, m_audioFrameSize));
        AvFramePtr chunk = makeFrame();
        if (!chunk)
            return false;
        chunk->nb_samples = n;
        chunk->format = c->sample_fmt;
        chunk->sample_rate = c->sample_rate;
        if (av_channel_layout_copy(&chunk->ch_layout, &c->ch_layout) < 0 ||
            av_frame_get_buffer(chunk.get(), 0) < 0 ||
            av_audio_fifo_read(m_fifo, reinterpret_cast<void **>(chunk->data), n) != n)
            return false;
        chunk->pts = m_audioPts;
        m_audioPts += n;
        samples -= n;
        if (!encode(c, m_audioStream, chunk.get()))
            return false;
    }
    return true;
}

bool Recorder::queueSilence(int samples)
{
    const AVCodecContext *c = m_audio.get();
    uint8_t **silence = nullptr;
    if (av_samples_alloc_array_and_samples(&silence, nullptr, c->ch_layout.nb_channels, samples,
                                           c->sample_fmt, 0) < 0)
        return false;
    av_samples_set_silence(silence, 0, samples, c->ch_layout.nb_channels, c->sample_fmt);
    const bool written =
        av_audio_fifo_write(m_fifo, reinterpret_cast<void **>(silence), samples) == samples;
    av_freep(&silence[0]);
    av_freep(&silence);
    return written;
}

bool Recorder::finishAudio()
{
    AVCodecContext *c = m_audio.get();
    // A player plays the samples handed to the encoder moved by the start padding, in whole
    // blocks when the encoder has them. That is made as long as the pictures, to the nearest
    // block.
    const int64_t pictures =
        av_rescale_q(m_writtenFrames.load(), av_inv_q(m_frameRate), AVRational{1, c->sample_rate});
    const int64_t block = m_fixedBlocks ? m_audioFrameSize : 1;
    const int64_t played = (pictures + block / 2) / block * block;
    const int64_t wanted = std::max(played - m_soundShift, m_audioPts);
    int64_t samples = wanted - m_audioPts;
    // An encoder that takes whole blocks only gets its last one filled up.
    if (m_wholeBlocksOnly && samples % m_audioFrameSize != 0)
        samples += m_audioFrameSize - samples % m_audioFrameSize;
    // The sound device started a little after the first picture or stopped before the last:
    // silence fills up to the pictures' end, a block at a time. What it gave after the last
    // picture is left out.
    while (samples > 0) {
        const int n = int(std::min<int64_t>(samples, m_audioFrameSize));
        const int queued = av_audio_fifo_size(m_fifo);
        if ((queued < n && !queueSilence(n - queued)) || !encodeQueued(n))
            return false;
        samples -= n;
    }
    av_audio_fifo_reset(m_fifo);
    return encode(c, m_audioStream, nullptr);
}

bool Recorder::close()
{
    if (!m_open)
        return false;
    m_open = false;
    bool flushed = encode(m_video.get(), m_videoStream, nullptr);
    if (m_audio)
        flushed = finishAudio() && flushed;
    std::lock_guard lock(m_mux);
    if (!flushed)
        fail(QStringLiteral("the last pictures or sound could not be encoded"));
    // The trailer goes into the room kept for it, also after a failed write.
    int r = av_write_trailer(m_out);
    if (r >= 0) {
        avio_flush(m_out->pb);
        r = m_out->pb->error;
    }
    bool complete = r >= 0;
    if (r < 0)
        fail(errorText(r));
    // The room kept ahead is given back: the file ends where the clip does.
    const bool truncated = ::ftruncate(m_fd, off_t(m_end)) == 0;
    const int truncateError = errno;
    const bool closed = ::close(m_fd) == 0;
    if (!truncated || !closed) {
        fail(QString::fromLocal8Bit(std::strerror(truncated ? errno : truncateError)));
        complete = false;
    }
    m_fd = -1;
    return complete;
}

QString Recorder::videoEncoderName() const
{
    return m_video ? QString::fromUtf8(m_video->codec->name) : QString();
}

QString Recorder::audioEncoderName() const
{
    return m_audio ? QString::fromUtf8(m_audio->codec->name) : QString();
}

} // namespace Mq::Media
