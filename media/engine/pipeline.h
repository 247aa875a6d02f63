// SPDX-License-Identifier: GPL-3.0-or-later
// One open clip: demuxer, decoders, the decoded-frame cache, sound output and clock, run by one
// pipeline thread. The main thread opens it, then sends commands (seek, play, pause), which the
// thread runs in order; seeks wait for their result, bounded. The thread presents frames to the
// frame sink, hands them to the observer and reports the position of the frame on screen.
// Positions are frame numbers here; media times are frame number x L.
#pragma once

#include "audiodecoder.h"
#include "audiosink.h"
#include "clock.h"
#include "demuxer.h"
#include "gopcache.h"
#include "keyframeindex.h"
#include "scaler.h"
#include "videodecoder.h"

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Mq::Media {

class FrameObserver;
class FrameSink;

class Pipeline final
{
public:
    // Engine event codes (the handler's codes): 1 end of stream.
    using EventFunction = std::function<void(int code)>;

    explicit Pipeline(size_t cacheBytes = 256u << 20);
    ~Pipeline();
    Pipeline(const Pipeline &) = delete;
    Pipeline &operator=(const Pipeline &) = delete;

    // Main thread, before start(). Opens the clip, decodes its first frame (the zero of media
    // time) and counts its frames. False with a reason on any failure; nothing is left running.
    bool open(const QString &path, int64_t defaultDuration, QString *error);
    const ClipInfo &info() const { return m_demuxer.info(); }
    // Main thread, before start(): the sound output (null: no sound; the clock runs on its own).
    void setAudioSink(std::unique_ptr<AudioSink> sink);
    // Called on the pipeline thread; must be set before start().
    void setEventFunction(EventFunction f) { m_onEvent = std::move(f); }
    void start();
    // Stops and joins the thread (and the index builder). Safe to call twice.
    void shutdown();

    // Any thread. Sinks must outlive the pipeline or be replaced (null) first.
    void setFrameSink(FrameSink *sink);
    void setObserver(FrameObserver *observer);
    void setGains(int volume, int balance);
    // Swaps the sound output between the device and the null output (main thread).
    void setAudioSink(std::unique_ptr<AudioSink> sink, int timeoutMs);

    // Main thread. Pauses on frame `index` exactly (clamped to the clip); waits up to timeoutMs.
    // False when it timed out or failed (the state stays consistent either way).
    bool seekToFrame(int64_t index, int timeoutMs);
    void play();
    bool pause(int timeoutMs);

    bool isPlaying() const { return m_playing.load(); }
    // Frame number on screen; -1 before the first frame was shown.
    int64_t frameOnScreen() const { return m_onScreen.load(); }
    int64_t frameCount() const { return m_frameCount.load(); }
    // Warnings found while running (broken time stamps, sound device failure), taken once.
    QStringList takeWarnings();

private:
    enum class Kind { Seek, Play, Pause, SwapAudio, Quit };
    struct Command
    {
        Kind kind;
        int64_t index = 0;
        uint64_t serial = 0;
    };

    uint64_t post(Command c);
    bool waitDone(uint64_t serial, int timeoutMs);
    void run();
    void execute(const Command &c);
    void playStep();
    bool hasCommand();

    int decodeNext(AvFramePtr &out, bool feedAudio);
    void sendVideo(const AVPacket &packet);
    int64_t indexOf(int64_t mediaTime) const;
    int64_t mediaTimeOf(const AVFrame &frame);
    bool pushDecoded(AvFramePtr frame);
    bool seekToIndex(int64_t index);
    void reposition(int64_t targetPts, int64_t backoff);
    // Shows entry as frame `index` (a tick without a picture of its own shows the one before).
    void deliver(const GopCache::Entry &entry, bool show, int64_t index);
    void deliver(const GopCache::Entry &entry, bool show) { deliver(entry, show, entry.index); }
    int64_t windowFrames() const;
    void feedAudio(const AVPacket &packet);
    void startSound();
    void stopSound();
    void startIndexBuild();
    std::shared_ptr<const KeyFrameIndex> keyFrameIndex();
    void warn(const QString &text);

    // Pipeline-thread state.
    Demuxer m_demuxer;
    VideoDecoder m_video;
    AudioDecoder m_audioDecoder;
    GopCache m_cache;
    Scaler m_observerScaler;
    std::vector<uint8_t> m_observerPixels;
    PlaybackClock m_clock;
    std::unique_ptr<AudioSink> m_audio;
    std::unique_ptr<AudioSink> m_pendingAudio;
    AvPacketPtr m_packet;
    int64_t m_firstPts = 0;
    int64_t m_lastTs = AV_NOPTS_VALUE;
    int64_t m_L = 400000;
    int64_t m_cursor = -1; // last frame delivered
    // The decoder's run since the last reposition: the last frame it gave (-1: none yet), the
    // first frame cached from it, and whether it has given all it has.
    int64_t m_decoded = -1;
    int64_t m_runFrom = 0;
    bool m_decoderEof = false;
    // Frames below m_keepFrom are not cached (so the cache has no gaps); packets stamped before
    // m_skipBefore (stream time base) that nothing refers to are not decoded at all.
    int64_t m_keepFrom = 0;
    int64_t m_skipBefore = AV_NOPTS_VALUE;
    // Whether video packets carry presentation stamps; when they do not (AVI with B-frames), the
    // decoder's stamps run ahead of the packets' by its delay, which the frame count allows for.
    bool m_packetsTimed = true;
    bool m_firstPacketSeen = false;
    int64_t m_firstPacketDts = AV_NOPTS_VALUE;
    bool m_demuxEof = false;
    bool m_endReported = false;
    int m_lateInRow = 0;
    QString m_path;

    std::atomic<int64_t> m_onScreen{-1};
    std::atomic<int64_t> m_frameCount{0};
    std::atomic<bool> m_playing{false};
    std::atomic<int> m_volume{100};
    std::atomic<int> m_balance{0};

    std::mutex m_sinkMutex;
    FrameSink *m_sink = nullptr;
    FrameObserver *m_observer = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Command> m_commands;
    uint64_t m_nextSerial = 1;
    uint64_t m_doneSerial = 0;
    QStringList m_warnings;
    std::shared_ptr<const KeyFrameIndex> m_index;

    std::thread m_thread;
    std::thread m_indexThread;
    std::atomic<bool> m_cancelIndex{false};
    bool m_indexStarted = false;
    EventFunction m_onEvent;
};

} // namespace Mq::Media
