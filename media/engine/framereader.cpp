// SPDX-License-Identifier: GPL-3.0-or-later
#include "framereader.h"

#include <algorithm>

namespace Mq::Media {

namespace {

// Back-off steps when a seek lands after its target: 1 s, 2 s, 4 s, ... then the start.
constexpr int MaxSeekAttempts = 8;
// Decode errors in a row after which a decoder counts as finished.
constexpr int MaxDecodeErrors = 64;

} // namespace

FrameReader::FrameReader() = default;

Core::Result<void> FrameReader::open(const QString &path, int64_t defaultDuration)
{
    m_path = path;
    m_defaultDuration = defaultDuration;
    if (auto opened = m_demuxer.open(path, defaultDuration); !opened)
        return opened;
    // Made once FFmpeg is known to be loaded: the demuxer's open asks for it.
    if (!m_packet)
        m_packet = makePacket();
    m_L = m_demuxer.info().frameDuration;
    if (m_L <= 0)
        return Core::Error{QStringLiteral("average time per frame was zero")};
    if (auto opened = m_video.open(*m_demuxer.videoStream(), m_pool); !opened)
        return opened;

    // Media time counts from the first frame the decoder gives.
    AvFramePtr first;
    if (decodeNext(first) != 0)
        return Core::Error{QStringLiteral("no decodable video frame")};
    m_firstTs = VideoDecoder::timestampOf(*first);
    m_firstPts = m_firstTs != AV_NOPTS_VALUE ? m_firstTs : 0;
    return Core::Success();
}

FrameReader::Numbering FrameReader::numbering() const
{
    return {m_path,           m_defaultDuration, m_L,   m_firstPts, m_firstTs,
            m_firstPacketDts, m_packetsTimed,    m_pool};
}

Core::Result<void> FrameReader::openLike(const Numbering &other)
{
    m_path = other.path;
    m_defaultDuration = other.defaultDuration;
    if (auto opened = m_demuxer.open(m_path, m_defaultDuration); !opened)
        return opened;
    if (!m_packet)
        m_packet = makePacket();
    m_L = other.L;
    if (other.pool)
        m_pool = other.pool;
    if (auto opened = m_video.open(*m_demuxer.videoStream(), m_pool); !opened)
        return opened;
    m_firstPts = other.firstPts;
    m_firstTs = other.firstTs;
    m_packetsTimed = other.packetsTimed;
    m_firstPacketSeen = true;
    m_firstPacketDts = other.firstPacketDts;
    rewind();
    return Core::Success();
}

void FrameReader::setIndexFunctions(IndexFunction index, std::function<void()> inexact)
{
    m_index = std::move(index);
    m_inexact = std::move(inexact);
}

int64_t FrameReader::countFrames()
{
    // Nothing to reckon from: the pictures are counted.
    if (m_demuxer.isBareStream())
        return std::max<int64_t>(m_demuxer.countVideoPackets(), 1);
    const AVRational tb = m_demuxer.videoStream()->time_base;
    // The decoder's delay: how far the first frame's stamp lies after its packet's decode stamp.
    const int64_t lag = m_firstTs != AV_NOPTS_VALUE && m_firstPacketDts != AV_NOPTS_VALUE &&
                                m_firstTs > m_firstPacketDts
                            ? m_firstTs - m_firstPacketDts
                            : 0;
    int64_t count = 0;
    // Without packet stamps (AVI with B-frames) the decoder's stamps are the packets' stamps plus
    // its delay; where only some packets are stamped (program streams), the others present that
    // long after their decode stamps.
    int64_t lastPts = m_demuxer.lastVideoPts(m_packetsTimed ? lag : 0);
    if (lastPts != AV_NOPTS_VALUE && !m_packetsTimed)
        lastPts += lag;
    if (lastPts != AV_NOPTS_VALUE && lastPts >= m_firstPts) {
        const int64_t span = av_rescale_q(lastPts - m_firstPts, tb, MediaTimeBase);
        count = (span + m_L / 2) / m_L + 1;
    } else {
        const AVStream *vs = m_demuxer.videoStream();
        int64_t end =
            vs->duration != AV_NOPTS_VALUE ? av_rescale_q(vs->duration, tb, MediaTimeBase) : -1;
        if (end > 0)
            count = end / m_L;
    }
    return std::max<int64_t>(count, 1);
}

void FrameReader::rewind()
{
    m_demuxer.seekStart();
    m_video.flush();
    m_demuxEof = false;
    m_decoderEof = false;
    m_decoded = -1;
    m_runFrom = 0;
    m_runStart = -1;
    m_lastTs = AV_NOPTS_VALUE;
}

int FrameReader::decodeNext(AvFramePtr &out, const PacketFunction &others)
{
    if (m_decoderEof)
        return AVERROR_EOF;
    AvFramePtr frame = makeFrame();
    int errors = 0;
    for (;;) {
        int rc = m_video.receive(frame.get());
        if (rc == 0) {
            ++m_pictures;
            out = std::move(frame);
            return 0;
        }
        // A damaged picture is not the end: the decoder goes on with the next one (as ffmpeg's
        // own tool does), and frames still in its threads come out after it.
        const bool failed = rc != AVERROR(EAGAIN) && rc != AVERROR_EOF;
        if (rc == AVERROR_EOF || (failed && ++errors > MaxDecodeErrors)) {
            m_decoderEof = true;
            return AVERROR_EOF;
        }
        if (failed)
            continue;
        if (m_demuxEof) {
            // Draining already: a refused drain request is asked again.
            if (m_video.send(nullptr) < 0 && ++errors > MaxDecodeErrors) {
                m_decoderEof = true;
                return AVERROR_EOF;
            }
            continue;
        }
        rc = m_demuxer.read(m_packet.get());
        if (rc < 0) {
            m_demuxEof = true;
            m_video.send(nullptr);
            continue;
        }
        if (m_packet->stream_index == m_demuxer.videoIndex())
            sendVideo(*m_packet);
        else if (others)
            others(*m_packet);
    }
}

void FrameReader::sendVideo(const AVPacket &packet)
{
    if (!m_firstPacketSeen) {
        m_firstPacketSeen = true;
        m_packetsTimed = packet.pts != AV_NOPTS_VALUE;
        m_firstPacketDts = packet.dts;
    }
    // Far from a seek's target, pictures nothing refers to are skipped: only the stamped
    // packets of clips that stamp them, so frames keep their numbers.
    const bool far = m_skipBefore != AV_NOPTS_VALUE && m_packetsTimed &&
                     packet.pts != AV_NOPTS_VALUE && packet.pts < m_skipBefore;
    m_video.setSkipNonReference(far);
    // Broken packets are skipped by the decoder; its errors surface when receiving.
    m_video.send(&packet);
}

int64_t FrameReader::indexOf(int64_t mediaTime) const
{
    const int64_t half = mediaTime >= 0 ? m_L / 2 : -m_L / 2;
    return (mediaTime + half) / m_L;
}

int64_t FrameReader::frameTime(int64_t index) const
{
    return m_firstPts +
           av_rescale_q(index * m_L, MediaTimeBase, m_demuxer.videoStream()->time_base);
}

int64_t FrameReader::mediaTimeOf(const AVFrame &frame)
{
    const AVRational tb = m_demuxer.videoStream()->time_base;
    int64_t ts = VideoDecoder::timestampOf(frame);
    if (ts == AV_NOPTS_VALUE) {
        ts = m_lastTs == AV_NOPTS_VALUE ? m_firstPts
                                        : m_lastTs + av_rescale_q(m_L, MediaTimeBase, tb);
    }
    m_lastTs = ts;
    return av_rescale_q(ts - m_firstPts, tb, MediaTimeBase);
}

bool FrameReader::number(const AVFrame &frame, int64_t &index, int64_t &mediaTime)
{
    mediaTime = mediaTimeOf(frame);
    index = indexOf(mediaTime);
    if (m_decoded >= 0 && index <= m_decoded)
        return false; // a repeated stamp: the picture before keeps the number
    if (m_decoded < 0) {
        m_runFrom = std::max(index, m_keepFrom);
        m_runStart = index;
    }
    m_decoded = index;
    return index >= m_keepFrom;
}

void FrameReader::reposition(int64_t targetPts, int64_t backoff)
{
    const AVRational tb = m_demuxer.videoStream()->time_base;
    const int64_t seekPts = targetPts - av_rescale_q(backoff, MediaTimeBase, tb);
    bool placed = false;
    // Frames without stamps are numbered by counting from the start, where every decode begins.
    if (seekPts <= m_firstPts || m_demuxer.isBareStream()) {
        placed = m_demuxer.seekStart();
    } else if (auto index = m_index ? m_index() : nullptr) {
        if (const KeyFrameIndex::Entry *e = index->findAtOrBefore(seekPts)) {
            // The last group is entered from the one before it: H.264 drops at the end of the
            // stream the pictures it still holds when it has not yet given the key frame of an
            // open group it started at, so a short last group would lose its last frames.
            const std::vector<KeyFrameIndex::Entry> &all = index->entries();
            if (e == &all.back() && all.size() > 1)
                e = &all[all.size() - 2];
            placed = m_demuxer.seeksByByte() ? m_demuxer.seekKeyFrame(e->pos, e->pts)
                                             : m_demuxer.seekTimestamp(e->pts);
        } else {
            placed = m_demuxer.seekStart();
        }
    }
    if (!placed && !m_demuxer.seekTimestamp(seekPts))
        m_demuxer.seekStart();
    m_video.flush();
    m_demuxEof = false;
    m_decoderEof = false;
    m_decoded = -1;
    m_runStart = -1;
    m_lastTs = AV_NOPTS_VALUE;
}

void FrameReader::locate(int64_t index, int64_t keepFrom, const FrameFunction &keep)
{
    const AVRational tb = m_demuxer.videoStream()->time_base;
    const int64_t targetPts = frameTime(index);
    m_keepFrom = std::max<int64_t>(0, keepFrom);
    m_skipBefore = frameTime(m_keepFrom - 2);
    int64_t backoff = 0;
    for (int attempt = 0; attempt < MaxSeekAttempts; ++attempt) {
        reposition(targetPts, backoff);
        AvFramePtr first;
        const bool atStart = targetPts - av_rescale_q(backoff, MediaTimeBase, tb) <= m_firstPts ||
                             m_demuxer.isBareStream();
        if (decodeNext(first) != 0) {
            if (atStart)
                break;
        } else {
            const int64_t ts = VideoDecoder::timestampOf(*first);
            int64_t n = 0;
            int64_t mt = 0;
            if (number(*first, n, mt) && keep)
                keep(std::move(first), n, mt);
            // Compared as frame numbers: half a frame in a coarse time base (1/25 s) would
            // round up to a whole one and let the next frame pass for the target.
            if (atStart || ts == AV_NOPTS_VALUE || n <= index)
                break;
        }
        // Landed after the target: the container's seek is not exact here.
        if (attempt == 0 && m_inexact)
            m_inexact();
        backoff = backoff ? backoff * 2 : MediaTicksPerSecond;
    }
}

void FrameReader::decodeTo(int64_t index, const FrameFunction &keep,
                           const std::function<bool()> &stop, const PacketFunction &others)
{
    AvFramePtr frame;
    while (m_decoded < index && !(stop && stop()) && decodeNext(frame, others) == 0) {
        int64_t n = 0;
        int64_t mt = 0;
        if (number(*frame, n, mt) && keep)
            keep(std::move(frame), n, mt);
    }
}

void FrameReader::skipAhead(int64_t keepFrom)
{
    if (keepFrom <= m_decoded + 1)
        return;
    m_keepFrom = keepFrom;
    m_skipBefore = frameTime(keepFrom - 2);
    // The frames kept from here on do not join those kept before.
    m_runFrom = keepFrom;
}

int64_t FrameReader::keyFrameBefore(int64_t index)
{
    AVStream *vs = m_demuxer.videoStream();
    const int64_t pts = frameTime(index);
    int64_t keyPts = AV_NOPTS_VALUE;
    if (m_demuxer.isBareStream())
        return -1;
    if (auto built = m_index ? m_index() : nullptr) {
        if (const KeyFrameIndex::Entry *e = built->findAtOrBefore(pts))
            keyPts = e->pts;
    } else if (!m_demuxer.needsKeyFrameIndex()) {
        // Containers that list their key frames up front (an entry's stamp may be its decode
        // stamp, a little early, which only errs toward seeking).
        const int i = av_index_search_timestamp(vs, pts, AVSEEK_FLAG_BACKWARD);
        if (const AVIndexEntry *e = i >= 0 ? avformat_index_get_entry(vs, i) : nullptr)
            keyPts = e->timestamp;
    }
    if (keyPts == AV_NOPTS_VALUE)
        return -1;
    return std::max<int64_t>(
        0, indexOf(av_rescale_q(keyPts - m_firstPts, vs->time_base, MediaTimeBase)));
}

void FrameReader::endLocate()
{
    m_skipBefore = AV_NOPTS_VALUE;
    m_keepFrom = 0;
    m_video.setSkipNonReference(false);
}

} // namespace Mq::Media
