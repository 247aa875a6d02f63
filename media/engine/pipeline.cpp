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
// Frames before a seek's target that are decoded fully and cached, for steps back.
constexpr int64_t SeekNeighbourhood = 12;
// Frames decoded past the one on screen while paused, so steps forward find them cached.
constexpr int64_t AheadFrames = 8;
// Sound packets held for playing on from a paused frame (a few seconds of sound).
constexpr size_t MaxHeldSound = 256;
// Most frames one background stretch decodes.
constexpr int64_t BackgroundFrames = 300;
// Pictures the two decoders hold besides the cached ones (references and pictures in flight).
constexpr int64_t WorkingPictures = 48;
// Cached frames the prefetch of the end of the group before a key frame leaves free (pictures
// of other sizes, and what the pool's reckoning of a picture leaves out).
constexpr int64_t ReservedFrames = 4;
// How long a step waits for the background decoder to bring the frame it is decoding.
constexpr int BackgroundWaitMs = 5000;

const QString UnreliableSeekWarning = QStringLiteral(
    "Frame-accurate positioning is not reliable in this file, please convert into another format "
    "(MP4 or MKV).");
const QString NoSoundWarning =
    QStringLiteral("The sound output could not be started, so the clip plays without sound.");

} // namespace

Pipeline::Pipeline(size_t cacheBytes) : m_cache(cacheBytes)
{
    m_keep = [this](AvFramePtr frame, int64_t index, int64_t mediaTime) {
        m_cache.push(std::move(frame), index, mediaTime);
    };
}

Pipeline::~Pipeline()
{
    shutdown();
}

Core::Result<void> Pipeline::open(const QString &path, int64_t defaultDuration)
{
    m_path = path;
    if (auto opened = m_reader.open(path, defaultDuration); !opened)
        return opened;
    m_L = m_reader.frameDuration();
    m_reader.setIndexFunctions([this] { return keyFrameIndex(); },
                               [this] {
                                   if (!m_reader.demuxer().needsKeyFrameIndex())
                                       startIndexBuild();
                               });
    m_frameCount = m_reader.countFrames();
    ClipInfo &info = m_reader.demuxer().info();
    info.frameCount = m_frameCount;
    info.clipEnd = m_frameCount * m_L;
    m_reader.rewind();
    if (m_reader.demuxer().needsKeyFrameIndex())
        startIndexBuild();
    EngineLog(QStringLiteral("Clip opened: %1, %2 (%3), %4x%5, L %6, %7 frames")
                  .arg(path, info.formatName, info.videoCodec)
                  .arg(info.width)
                  .arg(info.height)
                  .arg(m_L)
                  .arg(m_frameCount.load()));
    return Core::Success();
}

void Pipeline::setAudioSink(std::unique_ptr<AudioSink> sink)
{
    m_audio = std::move(sink);
    const AVStream *as = m_reader.demuxer().audioStream();
    if (m_audio && as && !m_audioDecoder.isOpen()) {
        if (auto opened = m_audioDecoder.open(*as, m_audio->format().sampleRate); !opened)
            warn(opened.error());
    }
}

void Pipeline::start()
{
    if (!m_thread.joinable()) {
        // The background decoder opens the clip for itself now, not when the first step back
        // would wait for it. Frames without stamps are numbered by counting, which only a
        // sequential decode does.
        if (m_reader.packetsTimed())
            m_background.start(
                m_reader, [this] { return keyFrameIndex(); }, warmFrames());
        m_thread = std::thread([this] { run(); });
        m_aheadThread = std::thread([this] { aheadLoop(); });
    }
}

void Pipeline::shutdown()
{
    if (m_thread.joinable()) {
        post({Kind::Quit});
        m_thread.join();
    }
    if (m_aheadThread.joinable()) {
        {
            std::lock_guard lock(m_aheadMutex);
            m_aheadQuit = true;
        }
        m_aheadWake.notify_all();
        m_aheadThread.join();
    }
    m_background.stop();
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

bool Pipeline::seekToFrame(int64_t index, int timeoutMs, bool next)
{
    return waitDone(post({Kind::Seek, index, next}), timeoutMs);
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
    {
        std::lock_guard lock(m_mutex);
        if (m_raised.contains(text))
            return;
        m_raised << text;
        m_warnings << text;
    }
    if (m_onWarning)
        m_onWarning(text);
}

uint64_t Pipeline::post(Command c)
{
    std::lock_guard lock(m_mutex);
    c.serial = m_nextSerial++;
    if (c.kind == Kind::Seek) {
        m_seekSerial = c.serial;
        m_seekTarget = std::clamp<int64_t>(c.index, 0, std::max<int64_t>(m_frameCount - 1, 0));
    }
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

int64_t Pipeline::position()
{
    std::lock_guard lock(m_mutex);
    return m_doneSerial < m_seekSerial ? m_seekTarget : m_onScreen.load();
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
            if (!m_playing) {
                m_idle = true;
                m_wake.wait(lock, [&] { return !m_commands.empty(); });
            }
            if (!m_commands.empty()) {
                m_idle = false;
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
            // Paused: the frames around the new position are decoded while nothing else waits.
            if (!m_playing)
                idleStep();
            continue;
        }
        std::lock_guard reader(m_readerMutex);
        playStep();
    }
    cancelAhead();
    cancelBackground();
    stopSound();
    m_playing = false;
}

void Pipeline::execute(const Command &c)
{
    switch (c.kind) {
    case Kind::Seek: {
        stopSound();
        m_playing = false;
        const int64_t index = std::clamp<int64_t>(c.index, 0, m_frameCount.load() - 1);
        // A cached frame needs nothing of the reader, which may be decoding ahead meanwhile.
        m_cache.setFocus(index);
        absorbAhead();
        absorbBackground();
        if (const GopCache::Entry *hit = m_cache.find(index)) {
            deliver(*hit, true);
            break;
        }
        cancelAhead();
        std::lock_guard reader(m_readerMutex);
        absorbAhead();
        seekToIndex(index, c.next);
        break;
    }
    case Kind::Play:
        if (!m_playing) {
            cancelAhead();
            cancelBackground();
            std::lock_guard reader(m_readerMutex);
            absorbAhead();
            const int64_t shown = m_onScreen.load();
            // Sound and pictures run on together only from where the decoder is: a frame on
            // screen outside its run (found cached after the decoder moved on) places the decoder
            // on it again.
            if (shown < 0)
                seekToIndex(0);
            else if (shown < m_reader.runFrom() || shown > m_reader.decoded())
                placeReader(shown);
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
        std::lock_guard reader(m_readerMutex);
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
    m_soundStarted = m_audio && m_audio->start(start, &m_clock);
    if (m_audio && !m_soundStarted)
        warn(NoSoundWarning);
    // The sound read ahead with the pictures decoded while paused; what lies before the start
    // is dropped by the output.
    std::deque<AvPacketPtr> held;
    held.swap(m_heldSound);
    for (const AvPacketPtr &packet : held)
        feedAudio(*packet);
}

void Pipeline::stopSound()
{
    if (m_audio)
        m_audio->stop();
    m_soundStarted = false;
    m_clock.stop();
}

void Pipeline::playStep()
{
    // The next frame: from the cache when the decoder has passed it, else from the decoder.
    const GopCache::Entry *next =
        m_reader.decoded() > m_cursor ? m_cache.findAtOrAfter(m_cursor + 1) : nullptr;
    if (!next) {
        AvFramePtr frame;
        while (!next) {
            if (decodeNext(frame, true) != 0)
                break;
            m_cache.setFocus(m_cursor + 1);
            if (pushDecoded(std::move(frame)))
                next = m_cache.find(m_reader.decoded());
        }
    }
    if (!next) {
        // End of the clip: the last frame stays on screen and the handler hears of it once.
        m_playing = false;
        stopSound();
        // Only a run decoded from the clip's start proves its end; after a seek the decoder
        // may have ended short, which a seek to the frames past it finds out.
        if (m_reader.decoderEof() && m_reader.decoded() >= 0 && m_reader.runStart() == 0)
            m_frameCount = std::min(m_frameCount.load(), m_reader.decoded() + 1);
        // A last frame that came too late to be shown is shown now: the clip ends on it.
        if (m_cursor != m_onScreen.load()) {
            if (const GopCache::Entry *last = m_cache.find(m_cursor))
                present(*last, m_cursor);
        }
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
    const int audio = m_reader.demuxer().audioIndex();
    return m_reader.decodeNext(out, [&](const AVPacket &packet) {
        if (packet.stream_index != audio)
            return;
        if (withSound)
            feedAudio(packet);
        else
            holdSound(packet);
    });
}

void Pipeline::holdSound(const AVPacket &packet)
{
    if (!m_audioDecoder.isOpen())
        return;
    AvPacketPtr copy = makePacket();
    if (!copy || av_packet_ref(copy.get(), &packet) < 0)
        return;
    if (m_heldSound.size() >= MaxHeldSound)
        m_heldSound.pop_front();
    m_heldSound.push_back(std::move(copy));
}

void Pipeline::feedAudio(const AVPacket &packet)
{
    if (!m_soundStarted || !m_audioDecoder.isOpen())
        return;
    std::vector<AudioDecoder::Chunk> chunks;
    m_audioDecoder.decode(packet, gainsFor(m_volume, m_balance), chunks);
    const Demuxer &demuxer = m_reader.demuxer();
    const AVRational tb = demuxer.audioStream()->time_base;
    const int64_t firstMt =
        av_rescale_q(m_reader.firstPts(), demuxer.videoStream()->time_base, MediaTimeBase);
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

bool Pipeline::pushDecoded(AvFramePtr frame)
{
    int64_t index = 0;
    int64_t mediaTime = 0;
    if (!m_reader.number(*frame, index, mediaTime))
        return false;
    // A frame cached already (from the helpers or an earlier run) is the same picture.
    m_cache.push(std::move(frame), index, mediaTime);
    return true;
}

int64_t Pipeline::warmFrames() const
{
    // What the first seeks and background stretches fill the cache with (two stretches, never
    // more than it holds), and what both decoders hold besides: the pictures they refer to and
    // those in their threads.
    const size_t frame = m_reader.framePool() ? m_reader.framePool()->frameBytes() : 0;
    if (!frame)
        return 0;
    const int64_t stretches = 2 * std::min(windowFrames(), BackgroundFrames);
    return std::min(int64_t(m_cache.capacity() / frame), stretches) + WorkingPictures;
}

int64_t Pipeline::windowFrames() const
{
    // Half the cache's frames, counted at the size the pool gives the clip's pictures (their
    // planes are padded), or at the bare picture size before the first.
    const AVCodecParameters *par = m_reader.demuxer().videoStream()->codecpar;
    const size_t pooled = m_reader.framePool() ? m_reader.framePool()->frameBytes() : 0;
    const size_t frame =
        pooled ? pooled
               : size_t(std::max(par->width, 16)) * size_t(std::max(par->height, 16)) * 3 / 2;
    return std::max<int64_t>(SeekNeighbourhood, int64_t(m_cache.capacity() / frame / 2));
}

void Pipeline::idleStep()
{
    if (m_cursor < 0)
        return;
    absorbAhead();
    absorbBackground();
    planBackground();
    requestAhead();
}

void Pipeline::requestAhead()
{
    {
        std::lock_guard lock(m_aheadMutex);
        m_aheadFrom = m_cursor;
    }
    m_aheadWake.notify_all();
}

void Pipeline::cancelAhead()
{
    std::lock_guard lock(m_aheadMutex);
    m_aheadFrom = -1;
}

void Pipeline::absorbAhead()
{
    std::vector<BackgroundDecoder::Frame> frames;
    {
        std::lock_guard lock(m_aheadMutex);
        frames.swap(m_aheadOut);
    }
    for (auto &f : frames)
        m_cache.push(std::move(f.frame), f.index, f.mediaTime);
}

void Pipeline::aheadLoop()
{
    for (;;) {
        int64_t from = -1;
        {
            std::unique_lock lock(m_aheadMutex);
            m_aheadWake.wait(lock, [&] { return m_aheadQuit || m_aheadFrom >= 0; });
            if (m_aheadQuit)
                return;
            from = m_aheadFrom;
        }
        // One frame per turn, so a seek that needs the reader waits for one frame at most.
        bool more = false;
        {
            std::lock_guard reader(m_readerMutex);
            std::unique_lock lock(m_aheadMutex);
            // Decoding on past the frame on screen, while the decoder's run holds it.
            const int64_t decoded = m_reader.decoded();
            if (m_aheadFrom == from && !m_reader.decoderEof() && decoded >= from &&
                m_reader.runFrom() <= from && decoded - from < AheadFrames) {
                lock.unlock();
                AvFramePtr frame;
                int64_t index = 0;
                int64_t mediaTime = 0;
                if (decodeNext(frame, false) == 0) {
                    more = true;
                    if (m_reader.number(*frame, index, mediaTime)) {
                        lock.lock();
                        m_aheadOut.push_back({std::move(frame), index, mediaTime});
                    }
                }
            }
        }
        if (!more) {
            std::lock_guard lock(m_aheadMutex);
            if (m_aheadFrom == from)
                m_aheadFrom = -1;
        }
    }
}

void Pipeline::planBackground()
{
    if (m_cursor <= 0 || m_playing || !m_background.isRunning())
        return;
    // The cached stretch that ends at the cursor. When it is short, the frames before it are
    // asked for, a window's worth (half a cache; small pictures: a long group's worth).
    const int64_t window = std::min(windowFrames(), BackgroundFrames);
    const int64_t margin = window * 2 / 3;
    int64_t low = m_cursor;
    while (low > 0 && m_cache.find(low - 1))
        --low;
    if (low == 0 || low - 1 == m_backAsked || m_background.working(low - 1))
        return;
    const GopCache::Entry *first = m_cache.find(low);
    const bool atKey = first && first->frame->key_frame;
    int64_t from = low - window;
    if (atKey && m_cursor - low >= margin) {
        // Before a key frame lies the end of the group before, which decodes from that group's
        // own key frame, the slowest stretch there is: it is asked for as soon as the cache has
        // room for its end beside the frames from the key frame to a few past the cursor, long
        // before the steps get there.
        const int64_t room =
            2 * windowFrames() - (m_cursor - low + 1) - AheadFrames - ReservedFrames;
        if (room < margin)
            return;
        from = low - std::min(window, room);
    } else if (m_cursor - low >= margin) {
        return;
    }
    from = std::max<int64_t>(0, from);
    bool fromKey = false;
    if (!atKey) {
        // A stretch that would reach into the group before starts at the key frame: the frames
        // nearest the cursor come at once, and the group before is a stretch of its own. The
        // container may list the key frame by its decode stamp, a few frames early, so the
        // stretch starts where a seek finds the key frame.
        std::lock_guard reader(m_readerMutex);
        const int64_t key = m_reader.keyFrameBefore(low - 1);
        fromKey = key > from;
        from = std::max(from, key);
    }
    m_backAsked = low - 1;
    m_background.request(from, low - 1, fromKey);
}

bool Pipeline::askGroupBefore(int64_t index, int64_t keepFrom)
{
    if (m_playing || !m_background.isRunning())
        return false;
    // The container may list a key frame by its decode stamp, before the picture by up to the
    // decoder's reordering delay, and twice that where it shifts every decode stamp by it too.
    const int delay = std::max(m_reader.demuxer().videoStream()->codecpar->video_delay, 0);
    const int64_t key = m_reader.keyFrameBefore(index);
    if (key <= 0 || keepFrom > key + 2 * delay || m_cache.find(key - 1))
        return false;
    // The frames this decode keeps reach back to the key frame, so the steps back from here
    // cross it soon, and the end of the group before decodes from that group's own key frame, a
    // whole group's decode: the background decoder starts on it now, beside this decode, rather
    // than once it is over. The key frame's number is a guess here, so the stretch runs on to
    // the target until this decode's frames show where they start.
    askBackground(key, index);
    return true;
}

void Pipeline::settleGroupBefore(int64_t keepFrom, bool asked)
{
    // The decoder has started: its first frame kept is its group's first when it lies after the
    // first frame asked for, or is the key frame itself.
    const int64_t start = m_reader.runFrom();
    const GopCache::Entry *first = m_cache.find(start);
    const bool reached = start > keepFrom || (first && first->frame->key_frame);
    if (asked && !reached) {
        // Frames of this group lie before those kept, cheap to decode and needed first.
        cancelBackground();
    } else if (asked && start > 0) {
        // This decode brings the frames from its start on.
        m_backAsked = start - 1;
        m_background.shorten(start - 1);
    } else if (!asked && reached && start > 0 && !m_playing && m_background.isRunning() &&
               !m_cache.find(start - 1)) {
        askBackground(start, start - 1);
    }
}

void Pipeline::askBackground(int64_t start, int64_t last)
{
    const int64_t window = std::min(windowFrames(), BackgroundFrames);
    m_backAsked = last;
    m_background.request(std::max<int64_t>(0, start - window), last);
    m_background.setPaused(false);
}

void Pipeline::absorbBackground()
{
    if (!m_background.isRunning())
        return;
    std::vector<BackgroundDecoder::Frame> frames;
    m_background.take(frames);
    // The stretch lies before the cursor, where the steps go: frames past those decoded ahead
    // of the cursor give way to it first.
    size_t bytes = 0;
    for (const auto &f : frames)
        bytes += GopCache::bytesOf(*f.frame);
    m_cache.makeRoom(bytes, m_cursor + AheadFrames);
    // Nearest to the cursor first: over the bound the cache drops the farthest.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        m_cache.push(std::move(it->frame), it->index, it->mediaTime);
}

void Pipeline::cancelBackground()
{
    m_background.cancel();
    m_backAsked = -1;
}

void Pipeline::placeReader(int64_t index)
{
    m_heldSound.clear();
    m_reader.locate(index, index, m_keep);
    m_reader.decodeTo(index, m_keep, {}, [this](const AVPacket &packet) { holdSound(packet); });
    m_reader.endLocate();
}

bool Pipeline::seekToIndex(int64_t index, bool next)
{
    const int64_t pictures = m_reader.pictures();
    m_background.setPaused(true);
    const bool shown = showFrame(index, next);
    m_background.setPaused(false);
    m_decodedOnDemand += m_reader.pictures() - pictures;
    return shown;
}

bool Pipeline::showFrame(int64_t index, bool next)
{
    m_cache.setFocus(index);
    absorbBackground();
    if (!m_cache.find(index) && m_background.working(index)) {
        // The background decoder is on its way to this frame: decoding it again here would
        // only share the processor with it.
        m_background.setPaused(false);
        m_background.waitFor(index, BackgroundWaitMs);
        m_background.setPaused(true);
        absorbBackground();
    }
    if (const GopCache::Entry *hit = m_cache.find(index)) {
        deliver(*hit, true);
        return true;
    }
    // Steps forward decode on, also once the demuxer is through and the decoder drains; so do
    // seeks forward in the group of pictures the decoder is in (from its key frame, a seek
    // would decode again what the decoder has passed).
    const int64_t decoded = m_reader.decoded();
    const bool ahead = decoded >= 0 && index > decoded && !m_reader.decoderEof();
    const bool near = index - decoded <= ForwardDecodeLimit;
    const int64_t key = ahead && !near ? m_reader.keyFrameBefore(index) : -1;
    const bool decodeOn = ahead && (near || (key >= 0 && key <= decoded));
    const bool pastTheEnd =
        m_reader.decoderEof() && decoded >= 0 && index > decoded && m_cache.find(decoded);
    if (!decodeOn && !pastTheEnd) {
        cancelBackground();
        m_heldSound.clear();
        // A step back just before the cached frames keeps a longer stretch, so the steps that
        // follow are cache hits; a seek keeps its neighbourhood.
        const GopCache::Entry *after = m_cache.findAtOrAfter(index);
        const bool stepBack = after && after->index - index <= 2;
        const int64_t keep = stepBack ? windowFrames() : SeekNeighbourhood;
        const bool asked = askGroupBefore(index, index - keep);
        m_reader.locate(index, index - keep, m_keep);
        settleGroupBefore(index - keep, asked);
    } else if (decodeOn && !near) {
        m_reader.skipAhead(index - SeekNeighbourhood);
    }
    m_reader.decodeTo(index, m_keep, {}, [this](const AVPacket &packet) { holdSound(packet); });
    m_reader.endLocate();

    if (const GopCache::Entry *hit = m_cache.find(index)) {
        deliver(*hit, true);
        return true;
    }
    if (m_reader.decoded() < index && decodeEndAgain(index)) {
        if (const GopCache::Entry *hit = m_cache.find(index)) {
            deliver(*hit, true);
            return true;
        }
    }
    const GopCache::Entry *earlier = m_cache.findAtOrBefore(index);
    if (m_reader.decoded() < index) {
        // The clip ends before the frame count said, also decoded from the group before: the
        // last frame is the end.
        if (!earlier)
            return false;
        m_frameCount = std::min(m_frameCount.load(), earlier->index + 1);
        deliver(*earlier, true);
        return true;
    }
    // A tick without a picture of its own (a variable frame rate) shows the picture before it,
    // as playing does; a step forward moves on to the next picture.
    if (const GopCache::Entry *shown = betweenPictures(index, next)) {
        deliver(*shown, true);
        return true;
    }
    if (!next && m_reader.runFrom() > 0 && m_reader.runFrom() <= index) {
        // The picture before lies before the frames kept (a long gap): it is at or after the
        // group's key frame, so the group is decoded again keeping all of it.
        const int64_t key = m_reader.keyFrameBefore(index);
        const int64_t keepFrom = key >= 0
                                     ? std::min(key, m_reader.runFrom() - 1)
                                     : std::max<int64_t>(0, m_reader.runFrom() - windowFrames());
        cancelBackground();
        m_heldSound.clear();
        m_reader.locate(index, keepFrom, m_keep);
        m_reader.decodeTo(index, m_keep, {}, [this](const AVPacket &packet) { holdSound(packet); });
        m_reader.endLocate();
        if (const GopCache::Entry *shown = betweenPictures(index, false)) {
            deliver(*shown, true);
            return true;
        }
    }
    const GopCache::Entry *after = m_cache.findAtOrAfter(index);
    if (after) {
        deliver(*after, true);
        return true;
    }
    const GopCache::Entry *last = m_cache.findAtOrBefore(index);
    if (!last || last->index < m_reader.runFrom())
        return false;
    deliver(*last, true);
    return true;
}

bool Pipeline::decodeEndAgain(int64_t index)
{
    // A run that began at a key frame past the clip's start may have ended short: at the end of
    // the stream, H.264 drops the pictures it still holds when it has not yet given the key frame
    // of the open group it started at, and the container's own seek enters the last group at its
    // key frame (a transport stream's, until its key-frame index is built). Decoded again from
    // the group before, the end is the clip's own.
    const int64_t start = m_reader.runStart();
    if (start <= 0)
        return false;
    cancelBackground();
    m_heldSound.clear();
    m_reader.locate(start - 1, index - SeekNeighbourhood, m_keep);
    m_reader.decodeTo(index, m_keep, {}, [this](const AVPacket &packet) { holdSound(packet); });
    m_reader.endLocate();
    return true;
}

const GopCache::Entry *Pipeline::betweenPictures(int64_t index, bool next) const
{
    // Right after a decode to `index`: the pictures around it come from the decoder's present
    // run, whose every picture from its start on was just cached, so nothing lies between them.
    const GopCache::Entry *earlier = m_cache.findAtOrBefore(index);
    const GopCache::Entry *after = m_cache.findAtOrAfter(index);
    if (!earlier || earlier->index < m_reader.runFrom() || m_reader.decoded() < index)
        return nullptr;
    if (next)
        return after && after->index <= m_reader.decoded() ? after : nullptr;
    return earlier;
}

void Pipeline::deliver(const GopCache::Entry &entry, bool show, int64_t index)
{
    m_cursor = index;
    {
        std::lock_guard lock(m_sinkMutex);
        if (m_observer) {
            const AVFrame &f = *entry.frame;
            const int stride = (f.width * 3 + 3) & ~3;
            m_observerPixels.resize(size_t(stride) * f.height);
            if (m_observerScaler.convert(f, PixelLayout::Bgr24, f.width, f.height,
                                         ScaleQuality::Fast, m_observerPixels.data(), stride)) {
                VideoFrameView view{m_observerPixels.data(), stride, f.width,         f.height,
                                    entry.mediaTime,         index,  f.key_frame != 0};
                m_observer->onVideoFrame(view);
            }
        }
    }
    if (show)
        present(entry, index);
}

void Pipeline::present(const GopCache::Entry &entry, int64_t index)
{
    std::lock_guard lock(m_sinkMutex);
    if (m_sink)
        m_sink->present({entry.frame.get(), entry.mediaTime, index});
    m_onScreen = index;
}

bool Pipeline::isIdle()
{
    {
        std::lock_guard lock(m_aheadMutex);
        if (!m_idle.load() || m_aheadFrom >= 0)
            return false;
    }
    return !m_background.busy();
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
