// SPDX-License-Identifier: GPL-3.0-or-later
#include "demuxer.h"

#include <media/ffmpeg/ffmpegloader.h>

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/dict.h>
}

#include <QFileInfo>

#include <cmath>

namespace Mq::Media {

// A bare H.264 stream has no time stamps: its frames are counted from its start at the rate it
// states. The other bare video streams (hevc, mpegvideo, m4v) are left out.
const char *const ClipFormatWhitelist = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,asf,mpeg,"
                                        "mpegts,mxf,flv,ogg,dv,nut,yuv4mpegpipe,h264";

namespace {

const char *const BareStreamFormats = "h264,hevc,mpegvideo,m4v";
// Video packets dropped at most after a seek to a key frame's packet while its packet is awaited
// (a damaged file may not have it where the index says).
constexpr int MaxPacketsBeforeKey = 4;

// Why a file that no clip container would open was refused, from its own format's name (the
// probe only reads the file's first bytes).
QString refusalReason(const QByteArray &url, int rc)
{
    const AVInputFormat *format = nullptr;
    AVIOContext *io = nullptr;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    if (avio_open2(&io, url.constData(), AVIO_FLAG_READ, nullptr, &options) >= 0) {
        av_probe_input_buffer2(io, &format, url.constData(), nullptr, 0, 0);
        avio_closep(&io);
    }
    av_dict_free(&options);
    if (format && av_match_list(format->name, BareStreamFormats, ',') > 0) {
        return QStringLiteral("the file is a bare %1 video stream without time stamps, so its "
                              "frames cannot be found exactly; please put it into a container "
                              "such as MP4 or MKV first")
            .arg(QString::fromLatin1(format->name));
    }
    if (format && !av_match_list(format->name, ClipFormatWhitelist, ',')) {
        return QStringLiteral("the file's format (%1) is not a video clip format")
            .arg(QString::fromLatin1(format->name));
    }
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(rc, text, sizeof text);
    return QString::fromUtf8(text);
}

bool usableRate(AVRational r)
{
    return r.num > 0 && r.den > 0 && av_q2d(r) <= 1000.0 && av_q2d(r) >= 0.1;
}

QString fourCCOf(const AVCodecParameters *par)
{
    uint32_t tag = par->codec_tag;
    QString text;
    for (int i = 0; i < 4; ++i) {
        const char c = char((tag >> (8 * i)) & 0xFF);
        if (c < 32 || c > 126)
            return QString::fromLatin1(avcodec_get_name(par->codec_id));
        text += QLatin1Char(c);
    }
    return text;
}

} // namespace

bool variableFrameRate(AVRational average, AVRational real, bool progressive)
{
    if (!usableRate(average) || !usableRate(real))
        return false;
    const double ratio = av_q2d(real) / av_q2d(average);
    // Interlaced pictures may be stamped on the field grid, twice their own rate.
    if (!progressive && std::abs(ratio - 2.0) < 0.02)
        return false;
    // Far above the average, the "rate" is the time base's, not the frames' grid.
    return ratio > 1.01 && ratio <= 10.0;
}

int64_t frameDurationFromRates(AVRational average, AVRational real, AVRational codec,
                               int64_t defaultDuration, bool progressive)
{
    // Frames that come at a variable rate are timed on their time stamps' grid: the average
    // would run the clip's time at another speed than its pictures.
    if (variableFrameRate(average, real, progressive))
        return av_rescale(MediaTicksPerSecond, real.den, real.num);
    for (AVRational r : {average, real, codec}) {
        if (usableRate(r))
            return av_rescale(MediaTicksPerSecond, r.den, r.num);
    }
    return defaultDuration;
}

Core::Result<void> Demuxer::open(const QString &path, int64_t defaultDuration)
{
    auto fail = [&](const QString &why) {
        m_ctx.reset();
        return Core::Error{why};
    };
    const QFileInfo file(path);
    if (!file.exists() || !file.isFile())
        return fail(QStringLiteral("file not found"));
    // Every clip is read through here: the one place that asks for FFmpeg before a clip uses it.
    if (auto loaded = Ffmpeg::load(); !loaded)
        return fail(loaded.error());

    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", ClipFormatWhitelist, 0);
    // The "file:" prefix keeps a colon in a local name from being read as a protocol.
    const QByteArray url = "file:" + file.absoluteFilePath().toUtf8();
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return fail(QStringLiteral("out of memory"));
    raw->protocol_whitelist = av_strdup("file");
    raw->format_whitelist = av_strdup(ClipFormatWhitelist);
    int rc = avformat_open_input(&raw, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0)
        return fail(refusalReason(url, rc));
    m_ctx.reset(raw);
    if (avformat_find_stream_info(m_ctx.get(), nullptr) < 0)
        return fail(QStringLiteral("no stream information"));

    m_video = av_find_best_stream(m_ctx.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_video < 0)
        return fail(QStringLiteral("no video stream"));
    m_audio = av_find_best_stream(m_ctx.get(), AVMEDIA_TYPE_AUDIO, -1, m_video, nullptr, 0);
    if (m_audio < 0)
        m_audio = -1;
    // Only the streams we use are demuxed.
    for (unsigned i = 0; i < m_ctx->nb_streams; ++i) {
        if (int(i) != m_video && int(i) != m_audio)
            m_ctx->streams[i]->discard = AVDISCARD_ALL;
    }

    const AVStream *vs = m_ctx->streams[m_video];
    const AVCodecParameters *par = vs->codecpar;
    m_info = ClipInfo();
    m_info.formatName = QString::fromLatin1(m_ctx->iformat->name);
    m_info.videoCodec = QString::fromLatin1(avcodec_get_name(par->codec_id));
    m_info.fourCC = fourCCOf(par);
    m_info.width = par->width;
    m_info.height = par->height;
    if (par->width > 0 && par->height > 0) {
        const AVRational sar =
            av_guess_sample_aspect_ratio(m_ctx.get(), const_cast<AVStream *>(vs), nullptr);
        const double samples = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
        m_info.displayAspect = samples * par->width / par->height;
    }
    const bool progressive = par->field_order == AV_FIELD_PROGRESSIVE;
    m_info.variableFrameRate = variableFrameRate(vs->avg_frame_rate, vs->r_frame_rate, progressive);
    m_info.frameDuration = frameDurationFromRates(
        vs->avg_frame_rate, vs->r_frame_rate,
        av_guess_frame_rate(m_ctx.get(), const_cast<AVStream *>(vs), nullptr), defaultDuration,
        progressive);
    if (m_audio >= 0) {
        const AVCodecParameters *apar = m_ctx->streams[m_audio]->codecpar;
        m_info.hasAudio = apar->sample_rate > 0 && apar->ch_layout.nb_channels > 0;
        m_info.audioSampleRate = apar->sample_rate;
        m_info.audioChannels = apar->ch_layout.nb_channels;
        if (!m_info.hasAudio)
            m_audio = -1;
    }
    // An embedded time code: a tmcd data stream, or the "timecode" entry on a stream or the file.
    const AVDictionaryEntry *tc = av_dict_get(m_ctx->metadata, "timecode", nullptr, 0);
    for (unsigned i = 0; i < m_ctx->nb_streams; ++i) {
        const AVStream *s = m_ctx->streams[i];
        const AVDictionaryEntry *e = av_dict_get(s->metadata, "timecode", nullptr, 0);
        if (s->codecpar->codec_tag == MKTAG('t', 'm', 'c', 'd') ||
            (s->codecpar->codec_type == AVMEDIA_TYPE_DATA && e)) {
            m_info.timeCodeStream = int(i);
        }
        if (!tc && e)
            tc = e;
    }
    if (tc)
        m_info.timeCode = QString::fromUtf8(tc->value);
    return Core::Success();
}

AVStream *Demuxer::videoStream() const
{
    return m_ctx && m_video >= 0 ? m_ctx->streams[m_video] : nullptr;
}

AVStream *Demuxer::audioStream() const
{
    return m_ctx && m_audio >= 0 ? m_ctx->streams[m_audio] : nullptr;
}

int Demuxer::read(AVPacket *packet)
{
    if (!m_ctx)
        return AVERROR_EOF;
    for (;;) {
        av_packet_unref(packet);
        const int rc = av_read_frame(m_ctx.get(), packet);
        if (rc < 0 || m_keyFramePts == AV_NOPTS_VALUE || packet->stream_index != m_video)
            return rc;
        // Placed on a key frame's packet in a program stream, the parser first hands out the
        // tail of the picture before it (sharing the key frame's first pack) with the key
        // frame's stamp, then the key frame without one: a picture nothing can decode, and a
        // key frame that could not be numbered (the last one of a clip comes out alone).
        if (!(packet->flags & AV_PKT_FLAG_KEY) && ++m_packetsBeforeKey <= MaxPacketsBeforeKey)
            continue;
        if (packet->flags & AV_PKT_FLAG_KEY && packet->pts == AV_NOPTS_VALUE) {
            packet->pts = m_keyFramePts;
            packet->dts = AV_NOPTS_VALUE;
        }
        m_keyFramePts = AV_NOPTS_VALUE;
        return rc;
    }
}

bool Demuxer::seekTimestamp(int64_t pts)
{
    if (!m_ctx)
        return false;
    m_keyFramePts = AV_NOPTS_VALUE;
    if (avformat_seek_file(m_ctx.get(), m_video, INT64_MIN, pts, pts, 0) >= 0)
        return true;
    return av_seek_frame(m_ctx.get(), m_video, pts, AVSEEK_FLAG_BACKWARD) >= 0;
}

bool Demuxer::seekByte(int64_t pos)
{
    if (!m_ctx)
        return false;
    m_keyFramePts = AV_NOPTS_VALUE;
    return av_seek_frame(m_ctx.get(), -1, pos, AVSEEK_FLAG_BYTE) >= 0;
}

bool Demuxer::seekKeyFrame(int64_t pos, int64_t pts)
{
    if (!seekByte(pos))
        return false;
    m_keyFramePts = pts;
    m_packetsBeforeKey = 0;
    return true;
}

bool Demuxer::seekStart()
{
    if (!m_ctx)
        return false;
    m_keyFramePts = AV_NOPTS_VALUE;
    if (seeksByByte())
        return seekByte(0);
    const AVStream *vs = videoStream();
    const int64_t start = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : INT64_MIN;
    if (avformat_seek_file(m_ctx.get(), m_video, INT64_MIN, start, start, 0) >= 0)
        return true;
    return seekByte(0);
}

int64_t Demuxer::lastVideoPts(int64_t lag)
{
    if (!m_ctx)
        return AV_NOPTS_VALUE;
    const AVStream *vs = videoStream();
    const int64_t size = avio_size(m_ctx->pb);
    bool placed = false;
    if (seeksByByte() && size > 0) {
        placed = seekByte(std::max<int64_t>(0, size - 4 * 1024 * 1024));
    } else if (m_ctx->duration > 0) {
        const int64_t start = m_ctx->start_time != AV_NOPTS_VALUE ? m_ctx->start_time : 0;
        const int64_t end = start + m_ctx->duration - 3 * int64_t(AV_TIME_BASE);
        placed = end <= start ? seekStart()
                              : seekTimestamp(av_rescale_q(end, AV_TIME_BASE_Q, vs->time_base));
    }
    if (!placed)
        return AV_NOPTS_VALUE;
    int64_t last = AV_NOPTS_VALUE;
    AvPacketPtr packet = makePacket();
    while (read(packet.get()) >= 0) {
        if (packet->stream_index != m_video)
            continue;
        // Program streams stamp only some packets (several pictures can share one); the last
        // picture is often among the others, so its decode stamp plus the delay stands in.
        const int64_t ts = packet->pts != AV_NOPTS_VALUE   ? packet->pts
                           : packet->dts != AV_NOPTS_VALUE ? packet->dts + lag
                                                           : AV_NOPTS_VALUE;
        if (ts != AV_NOPTS_VALUE && (last == AV_NOPTS_VALUE || ts > last))
            last = ts;
    }
    return last;
}

bool Demuxer::isBareStream() const
{
    return m_ctx && av_match_list(m_ctx->iformat->name, BareStreamFormats, ',') > 0;
}

int64_t Demuxer::countVideoPackets()
{
    if (!seekStart())
        return 0;
    int64_t count = 0;
    AvPacketPtr packet = makePacket();
    while (read(packet.get()) >= 0) {
        if (packet->stream_index == m_video)
            ++count;
    }
    return count;
}

bool Demuxer::needsKeyFrameIndex() const
{
    if (!m_ctx)
        return false;
    return av_match_list(m_ctx->iformat->name, "mpegts,mpeg", ',') > 0;
}

bool Demuxer::seeksByByte() const
{
    return needsKeyFrameIndex();
}

} // namespace Mq::Media
