// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline.h"

#include "frameobserver.h"
#include "framesink.h"
#include "graphlog.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Mq::Media {

namespace {

// A forward seek within this many frames decodes on instead of seeking.
constexpr int64_t ForwardDecodeLimit = 48;
// Back-off steps when a seek lands after its target: 1 s, 2 s, 4 s, ... then the start.
constexpr int MaxSeekAttempts = 8;
// Frames before a seek's target that are decoded fully and cached, for steps back.
constexpr int64_t SeekNeighbourhood = 12;
// Decode errors in a row after which a decoder counts as finished.
constexpr int MaxDecodeErrors = 64;

const QString UnreliableSeekWarning = QStringLiteral(
    "Frame-accurate positioning is not reliable in this file, please convert into another format "
    "(MP4 or MKV).");
const QString NoSoundWarning =
    QStringLiteral("The sound output could not be started, so the clip plays without sound.");

} // namespace

Pipeline::Pipeline(size_t cacheBytes) : m_cache(cacheBytes), m_packet(makePacket()) {}

Pipeline::~Pipeline()
{
    shutdown();
}

bool Pipeline::open(const QString &path, int64_t defaultDuration, QString *error)
{
    m_path = path;
    if (!m_demuxer.open(path, defaultDuration, error))
        return false;
    m_L = m_demuxer.info().frameDuration;
    if (m_L <= 0) {
        if (error)
            *error = QStringLiteral("average time per frame was zero");
        return false;
    }
    if (!m_video.open(*m_demuxer.videoStream(), error))
        return false;

    // Media time counts from the first frame the decoder gives.
    AvFramePtr first;
    if (decodeNext(first, false) != 0) {
        if (error)
            *error = QStringLiteral("no decodable video frame");
        return false;
    }
    const AVRational tb = m_demuxer.videoStream()->time_base;
    const int64_t firstTs = VideoDecoder::timestampOf(*first);
    m_firstPts = firstTs != AV_NOPTS_VALUE ? firstTs : 0;

    // Without packet stamps the decoder's stamps are the packets' decode stamps plus its delay;
    // the last packet's stamp needs the same delay added to be the last frame's.
    const int64_t lag = !m_packetsTimed && firstTs != AV_NOPTS_VALUE &&
                                m_firstPacketDts != AV_NOPTS_VALUE && firstTs > m_firstPacketDts
                            ? firstTs - m_firstPacketDts
                            : 0;
    int64_t count = 0;
    int64_t lastPts = m_demuxer.lastVideoPts();
    if (lastPts != AV_NOPTS_VALUE)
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
    m_frameCount = std::max<int64_t>(count, 1);
    m_demuxer.info().frameCount = m_frameCount;
    m_demuxer.info().clipEnd = m_frameCount * m_L;

    m_demuxer.seekStart();
    m_video.flush();
    m_demuxEof = false;
    m_decoderEof = false;
    m_decoded = -1;
    m_lastTs = AV_NOPTS_VALUE;
    if (m_demuxer.needsKeyFrameIndex())
        startIndexBuild();
    EngineLog(QStringLiteral("Clip opened: %1, %2 (%3), %4x%5, L %6, %7 frames")
                  .arg(path, m_demuxer.info().formatName, m_demuxer.info().videoCodec)
                  .arg(m_demuxer.info().width)
                  .arg(m_demuxer.info().height)
                  .arg(m_L)
                  .arg(m_frameCount.load()));
    return true;
}

void Pipeline::setAudioSink(std::unique_ptr<AudioSink> sink)
{
    m_audio = std::move(sink);
    const AVStream *as = m_demuxer.audioStream();
    if (m_audio && as && !m_audioDecoder.isOpen()) {
        QString why;
        if (!m_audioDecoder.open(*as, m_audio->format().sampleRate, &why))
            warn(why);
    }
}

void Pipeline::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void Pipeline::shutdown()
{
    if (m_thread.joinable()) {
        post({Kind::Quit});
        m_thread.join();
    }
    m_cancelIndex = true;
    if (m_indexThread.joinable())
        m_indexThread.join();
    stopSound();
}

void Pipeline::setFrameSink(FrameSink *sink)
{
    std::lock_guard lock(m_sinkMutex);
    m_sink = sink;
}

void Pipeline::setObserver(FrameObserver *observer)
{
    std::lock_guard lock(m_sinkMutex);
    m_observer = observer;
}

void Pipeline::setGains(int volume, int balance)
{
    m_volume = volume;
    m_balance = balance;
}

void Pipeline::setAudioSink(std::unique_ptr<AudioSink> sink, int timeoutMs)
{
    if (!m_thread.joinable()) {
        m_audio = std::move(sink);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_pendingAudio = std::move(sink);
    }
    waitDone(post({Kind::SwapAudio}), timeoutMs);
}

bool Pipeline::seekToFrame(int64_t index, int timeoutMs)
{
    return waitDone(post({Kind::Seek, index}), timeoutMs);
}

void Pipeline::play()
{
    post({Kind::Play});
}

bool Pipeline::pause(int timeoutMs)
{
    return waitDone(post({Kind::Pause}), timeoutMs);
}

QStringList Pipeline::takeWarnings()
{
    std::lock_guard lock(m_mutex);
    QStringList out;
    out.swap(m_warnings);
    return out;
}

void Pipeline::warn(const QString &text)
{
    EngineLog(text);
    std::lock_guard lock(m_mutex);
    if (!m_warnings.contains(text))
        m_warnings << text;
}

uint64_t Pipeline::post(Command c)
{
    std::lock_guard lock(m_mutex);
    c.serial = m_nextSerial++;
    m_commands.push_back(c);
    m_wake.notify_all();
    return c.serial;
}

bool Pipeline::waitDone(uint64_t serial, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_done.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return m_doneSerial >= serial; });
}

bool Pipeline::hasCommand()
{
    std::lock_guard lock(m_mutex);
    return !m_commands.empty();
}

void Pipeline::run()
{
    for (;;) {
        Command c{Kind::Quit};
        bool have = false;
        {
            std::unique_lock lock(m_mutex);
            if (!m_playing)
                m_wake.wait(lock, [&] { return !m_commands.empty(); });
            if (!m_commands.empty()) {
                c = m_commands.front();
                m_commands.pop_front();
                have = true;
            }
        }
        if (have) {
            if (c.kind != Kind::Quit)
                execute(c);
            {
                std::lock_guard lock(m_mutex);
                m_doneSerial = c.serial;
            }
            m_done.notify_all();
            if (c.kind == Kind::Quit)
                break;
            continue;
        }
        playStep();
    }
    stopSound();
    m_playing = false;
}

void Pipeline::execute(const Command &c)
{
    switch (c.kind) {
    case Kind::Seek:
        stopSound();
        m_playing = false;
        seekToIndex(std::clamp<int64_t>(c.index, 0, m_frameCount.load() - 1));
        break;
    case Kind::Play:
        if (!m_playing) {
            const int64_t shown = m_onScreen.load();
            // The decoder must sit right after the frame on screen for sound and pictures to
            // run on together; after a step back through the cache it does not.
            if (shown < 0 || m_decoded != shown)
                seekToIndex(std::max<int64_t>(shown, 0));
            m_endReported = false;
            m_lateInRow = 0;
            startSound();
            m_playing = true;
        }
        break;
    case Kind::Pause:
        stopSound();
        m_playing = false;
        m_cursor = m_onScreen.load();
        break;
    case Kind::SwapAudio: {
        const bool wasPlaying = m_playing.load();
        stopSound();
        {
            std::lock_guard lock(m_mutex);
            m_audio = std::move(m_pendingAudio);
        }
        if (wasPlaying)
            startSound();
        break;
    }
    case Kind::Quit:
        break;
    }
}

void Pipeline::startSound()
{
    const GopCache::Entry *e = m_cache.find(m_onScreen.load());
    const int64_t start = e ? e->mediaTime : std::max<int64_t>(m_onScreen.load(), 0) * m_L;
    m_audioDecoder.flush();
    m_clock.start(start);
    if (m_audio && !m_audio->start(start, &m_clock))
        warn(NoSoundWarning);
}

void Pipeline::stopSound()
{
    if (m_audio)
        m_audio->stop();
    m_clock.stop();
}

void Pipeline::playStep()
{
    // The next frame: from the cache when the decoder has passed it, else from the decoder.
    const GopCache::Entry *next =
        m_decoded > m_cursor ? m_cache.findAtOrAfter(m_cursor + 1) : nullptr;
    if (!next) {
        AvFramePtr frame;
        while (!next) {
            if (decodeNext(frame, true) != 0)
                break;
            m_cache.setFocus(m_cursor + 1);
            if (pushDecoded(std::move(frame)))
                next = m_cache.find(m_decoded);
        }
    }
    if (!next) {
        // End of the clip: the last frame stays on screen and the handler hears of it once.
        m_playing = false;
        stopSound();
        if (m_decoderEof && m_decoded >= 0)
            m_frameCount = std::min(m_frameCount.load(), m_decoded + 1);
        if (!m_endReported && m_onEvent) {
            m_endReported = true;
            m_onEvent(1);
        }
        return;
    }
    const int64_t index = next->index;
    const int64_t due = next->mediaTime;
    for (;;) {
        const int64_t wait = due - m_clock.now();
        if (wait <= 0)
            break;
        std::unique_lock lock(m_mutex);
        if (!m_commands.empty())
            return; // the frame stays cached; the command decides what comes next
        m_wake.wait_for(lock, std::chrono::microseconds(std::min<int64_t>(wait / 10, 20000)));
    }
    const GopCache::Entry *entry = m_cache.find(index);
    if (!entry)
        return;
    // A frame more than two periods late is skipped on screen (never more than four in a row),
    // so a slow machine keeps up; the observer still sees it.
    const bool late = m_clock.now() - due > 2 * m_L && m_lateInRow < 4;
    m_lateInRow = late ? m_lateInRow + 1 : 0;
    deliver(*entry, !late);
}

int Pipeline::decodeNext(AvFramePtr &out, bool withSound)
{
    if (m_decoderEof)
        return AVERROR_EOF;
    AvFramePtr frame = makeFrame();
    int errors = 0;
    for (;;) {
        int rc = m_video.receive(frame.get());
        if (rc == 0) {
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
        else if (withSound && m_packet->stream_index == m_demuxer.audioIndex())
            feedAudio(*m_packet);
    }
}

void Pipeline::sendVideo(const AVPacket &packet)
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

void Pipeline::feedAudio(const AVPacket &packet)
{
    if (!m_audio || !m_audioDecoder.isOpen())
        return;
    std::vector<AudioDecoder::Chunk> chunks;
    m_audioDecoder.decode(packet, gainsFor(m_volume, m_balance), chunks);
    const AVRational tb = m_demuxer.audioStream()->time_base;
    const int64_t firstMt =
        av_rescale_q(m_firstPts, m_demuxer.videoStream()->time_base, MediaTimeBase);
    for (const auto &chunk : chunks) {
        if (chunk.pts == AV_NOPTS_VALUE)
            continue;
        const int64_t mt = av_rescale_q(chunk.pts, tb, MediaTimeBase) - firstMt;
        const int frames = int(chunk.samples.size() / 2);
        // A full buffer drains in real time; give up on this chunk when a command is waiting.
        while (!m_audio->write(mt, chunk.samples.data(), frames)) {
            if (hasCommand())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

int64_t Pipeline::indexOf(int64_t mediaTime) const
{
    const int64_t half = mediaTime >= 0 ? m_L / 2 : -m_L / 2;
    return (mediaTime + half) / m_L;
}

int64_t Pipeline::mediaTimeOf(const AVFrame &frame)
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

bool Pipeline::pushDecoded(AvFramePtr frame)
{
    const int64_t mt = mediaTimeOf(*frame);
    const int64_t index = indexOf(mt);
    if (m_decoded >= 0 && index <= m_decoded)
        return false; // a repeated stamp: the picture before keeps the number
    if (m_decoded < 0)
        m_runFrom = std::max(index, m_keepFrom);
    m_decoded = index;
    if (index < m_keepFrom)
        return false;
    return m_cache.push(std::move(frame), index, mt);
}

int64_t Pipeline::windowFrames() const
{
    // Half the cache's frames, counted at the clip's picture size.
    const AVCodecParameters *par = m_demuxer.videoStream()->codecpar;
    const size_t frame =
        size_t(std::max(par->width, 16)) * size_t(std::max(par->height, 16)) * 3 / 2;
    return std::max<int64_t>(SeekNeighbourhood, int64_t(m_cache.capacity() / frame / 2));
}

void Pipeline::reposition(int64_t targetPts, int64_t backoff)
{
    const AVRational tb = m_demuxer.videoStream()->time_base;
    const int64_t seekPts = targetPts - av_rescale_q(backoff, MediaTimeBase, tb);
    bool placed = false;
    if (seekPts <= m_firstPts) {
        placed = m_demuxer.seekStart();
    } else if (auto index = keyFrameIndex()) {
        if (const KeyFrameIndex::Entry *e = index->findAtOrBefore(seekPts)) {
            placed = m_demuxer.seeksByByte() ? m_demuxer.seekByte(e->pos)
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
    m_lastTs = AV_NOPTS_VALUE;
}

bool Pipeline::seekToIndex(int64_t index)
{
    m_cache.setFocus(index);
    if (const GopCache::Entry *hit = m_cache.find(index)) {
        deliver(*hit, true);
        return true;
    }
    // Steps forward decode on, also once the demuxer is through and the decoder drains.
    const bool decodeOn = m_decoded >= 0 && index > m_decoded &&
                          index - m_decoded <= ForwardDecodeLimit && !m_decoderEof;
    const bool pastTheEnd =
        m_decoderEof && m_decoded >= 0 && index > m_decoded && m_cache.find(m_decoded);
    if (!decodeOn && !pastTheEnd) {
        const AVRational tb = m_demuxer.videoStream()->time_base;
        const int64_t targetPts = m_firstPts + av_rescale_q(index * m_L, MediaTimeBase, tb);
        // A step back just before the cached frames keeps a longer stretch, so the steps that
        // follow are cache hits; a seek keeps its neighbourhood.
        const GopCache::Entry *after = m_cache.findAtOrAfter(index);
        const bool stepBack = after && after->index - index <= 2;
        const int64_t keep = stepBack ? windowFrames() : SeekNeighbourhood;
        m_keepFrom = std::max<int64_t>(0, index - keep);
        m_skipBefore = m_firstPts + av_rescale_q((m_keepFrom - 2) * m_L, MediaTimeBase, tb);
        int64_t backoff = 0;
        for (int attempt = 0; attempt < MaxSeekAttempts; ++attempt) {
            reposition(targetPts, backoff);
            AvFramePtr first;
            const bool atStart = targetPts - av_rescale_q(backoff, MediaTimeBase, tb) <= m_firstPts;
            if (decodeNext(first, false) != 0) {
                if (atStart)
                    break;
            } else {
                const int64_t ts = VideoDecoder::timestampOf(*first);
                pushDecoded(std::move(first));
                // Compared as frame numbers: half a frame in a coarse time base (1/25 s) would
                // round up to a whole one and let the next frame pass for the target.
                if (atStart || ts == AV_NOPTS_VALUE ||
                    indexOf(av_rescale_q(ts - m_firstPts, tb, MediaTimeBase)) <= index)
                    break;
            }
            // Landed after the target: the container's seek is not exact here.
            if (attempt == 0 && !m_demuxer.needsKeyFrameIndex())
                startIndexBuild();
            backoff = backoff ? backoff * 2 : MediaTicksPerSecond;
        }
    }
    AvFramePtr frame;
    while (m_decoded < index && decodeNext(frame, false) == 0)
        pushDecoded(std::move(frame));
    m_skipBefore = AV_NOPTS_VALUE;
    m_keepFrom = 0;
    m_video.setSkipNonReference(false);

    if (const GopCache::Entry *hit = m_cache.find(index)) {
        deliver(*hit, true);
        return true;
    }
    const GopCache::Entry *before = m_cache.findAtOrBefore(index);
    if (m_decoded < index) {
        // The clip ends before the frame count said: the last frame is the end.
        if (!before)
            return false;
        m_frameCount = std::min(m_frameCount.load(), before->index + 1);
        deliver(*before, true);
        return true;
    }
    // A tick without a picture of its own (a dropped frame): the picture before it stays on
    // screen, as it would while playing.
    if (before && before->index >= m_runFrom) {
        deliver(*before, true, index);
        return true;
    }
    const GopCache::Entry *after = m_cache.findAtOrAfter(index);
    if (!after)
        return false;
    deliver(*after, true);
    return true;
}

void Pipeline::deliver(const GopCache::Entry &entry, bool show, int64_t index)
{
    m_cursor = index;
    std::lock_guard lock(m_sinkMutex);
    if (m_observer) {
        const AVFrame &f = *entry.frame;
        const int stride = (f.width * 3 + 3) & ~3;
        m_observerPixels.resize(size_t(stride) * f.height);
        if (m_observerScaler.convert(f, PixelLayout::Bgr24, f.width, f.height, ScaleQuality::Fast,
                                     m_observerPixels.data(), stride)) {
            VideoFrameView view{m_observerPixels.data(), stride, f.width,         f.height,
                                entry.mediaTime,         index,  f.key_frame != 0};
            m_observer->onVideoFrame(view);
        }
    }
    if (!show)
        return;
    if (m_sink)
        m_sink->present({entry.frame.get(), entry.mediaTime, index});
    m_onScreen = index;
}

void Pipeline::startIndexBuild()
{
    if (m_indexStarted)
        return;
    m_indexStarted = true;
    m_indexThread = std::thread([this, path = m_path] {
        auto index = std::make_shared<KeyFrameIndex>();
        if (!index->build(path, m_cancelIndex))
            return;
        if (index->hasBrokenTimestamps())
            warn(UnreliableSeekWarning);
        std::lock_guard lock(m_mutex);
        m_index = std::move(index);
    });
}

std::shared_ptr<const KeyFrameIndex> Pipeline::keyFrameIndex()
{
    std::lock_guard lock(m_mutex);
    return m_index;
}

} // namespace Mq::Media
