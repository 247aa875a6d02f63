// SPDX-License-Identifier: GPL-3.0-or-later
// One open clip: demuxer, decoders, the decoded-frame cache, sound output and clock, run by one
// pipeline thread. The main thread opens it, then sends commands (seek, play, pause), which the
// thread runs in order; seeks wait for their result, bounded. The thread presents frames to the
// frame sink, hands them to the observer and reports the position of the frame on screen.
// While paused, a helper thread decodes a few frames past the one on screen with the pipeline's
// own reader (taking turns with it, frame by frame), and a background decoder fills in the frames
// before it, so steps both ways find their frame cached without waiting for either.
// Positions are frame numbers here; media times are frame number x L.
#pragma once

#include "audiodecoder.h"
#include "audiosink.h"
#include "backgrounddecoder.h"
#include "clock.h"
#include "framereader.h"
#include "gopcache.h"
#include "keyframeindex.h"
#include "scaler.h"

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
    using WarningFunction = std::function<void(const QString &text)>;

    explicit Pipeline(size_t cacheBytes = 256u << 20);
    ~Pipeline();
    Pipeline(const Pipeline &) = delete;
    Pipeline &operator=(const Pipeline &) = delete;

    // Main thread, before start(). Opens the clip, decodes its first frame (the zero of media
    // time) and counts its frames. False with a reason on any failure; nothing is left running.
    Core::Result<void> open(const QString &path, int64_t defaultDuration);
    const ClipInfo &info() const { return m_reader.demuxer().info(); }
    // Main thread, before start(): the sound output (null: no sound; the clock runs on its own).
    void setAudioSink(std::unique_ptr<AudioSink> sink);
    // Called on the pipeline thread; must be set before start().
    void setEventFunction(EventFunction f) { m_onEvent = std::move(f); }
    // Told each distinct warning once, as it is raised, on the thread that raised it (the
    // pipeline's, the key-frame index builder's, or the main thread while opening); must be set
    // before open().
    void setWarningFunction(WarningFunction f) { m_onWarning = std::move(f); }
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
    // A frame the clip does not have (a variable frame rate) gives the frame shown at that time,
    // the last one before it, or with `next` (a step forward) the first one after it. False when
    // it timed out or failed (the state stays consistent either way).
    bool seekToFrame(int64_t index, int timeoutMs, bool next = false);
    void play();
    bool pause(int timeoutMs);

    bool isPlaying() const { return m_playing.load(); }
    // Frame number on screen; -1 before the first frame was shown.
    int64_t frameOnScreen() const { return m_onScreen.load(); }
    // Any thread. Where the transport stands: the frame the newest seek asked for while it is
    // under way (also after its wait ran out), else the frame on screen. A step counts from here,
    // so a step that outlasts its wait does not make every later one land a frame short.
    int64_t position();
    int64_t frameCount() const { return m_frameCount.load(); }
    // Media time of the playback clock: what should be on screen now while playing.
    int64_t clockTime() const { return m_clock.now(); }
    // Pictures the pipeline thread decoded while a seek or step waited for them (not those
    // decoded between commands or by the background decoder).
    int64_t decodedOnDemand() const { return m_decodedOnDemand.load(); }
    // Pictures the background decoder decoded.
    int64_t decodedInBackground() const { return m_background.pictures(); }
    // Whether the pipeline thread is paused with nothing left to decode ahead, and the
    // background decoder has no stretch under way.
    bool isIdle();
    // Warnings found while running (broken time stamps, sound device failure), taken once.
    QStringList takeWarnings();

private:
    enum class Kind { Seek, Play, Pause, SwapAudio, Quit };
    struct Command
    {
        Kind kind;
        int64_t index = 0;
        bool next = false; // seeks: a missing frame gives the one after it
        uint64_t serial = 0;
    };

    uint64_t post(Command c);
    bool waitDone(uint64_t serial, int timeoutMs);
    void run();
    void execute(const Command &c);
    void playStep();
    bool hasCommand();

    int decodeNext(AvFramePtr &out, bool withSound);
    // Numbers a decoded frame and caches it; false when it has no number of its own.
    bool pushDecoded(AvFramePtr frame);
    bool seekToIndex(int64_t index, bool next = false);
    // Places the reader so that it decodes on from frame `index` (which is on screen already).
    void placeReader(int64_t index);
    bool showFrame(int64_t index, bool next);
    // After the decoder ran out before frame `index`: decodes to it again entered from the group
    // before the one its run began at; false when the run began at the clip's start.
    bool decodeEndAgain(int64_t index);
    // The picture shown at frame `index`, which the clip lacks, once the decoder's run has passed
    // it: the one before it, or with `next` the one after it; null when the run does not tell.
    const GopCache::Entry *betweenPictures(int64_t index, bool next) const;
    // Shows entry as frame `index` (the end of a clip that was counted longer shows its last).
    void deliver(const GopCache::Entry &entry, bool show, int64_t index);
    void deliver(const GopCache::Entry &entry, bool show) { deliver(entry, show, entry.index); }
    // Puts entry on screen as frame `index`.
    void present(const GopCache::Entry &entry, int64_t index);
    int64_t windowFrames() const;
    // Pictures the shared picture pool is filled to before the first seeks need them.
    int64_t warmFrames() const;
    // Paused work after a command: takes in what the helpers decoded and gives them more.
    void idleStep();
    // The helper thread decoding ahead of the frame on screen, and its controls.
    void aheadLoop();
    void requestAhead();
    void cancelAhead();
    void absorbAhead();
    // Asks the background decoder for the frames before the cached stretch behind the cursor.
    void planBackground();
    // A decode about to keep frames from `keepFrom` on toward frame `index`: when they seem to
    // reach back to the group's key frame, asks the background decoder for the end of the group
    // before (true when asked). Once the decoder has started, settleGroupBefore() asks or cancels
    // as where its frames start shows.
    bool askGroupBefore(int64_t index, int64_t keepFrom);
    void settleGroupBefore(int64_t keepFrom, bool asked);
    // Asks the background decoder for a window's worth of frames before `start`, on to `last`.
    void askBackground(int64_t start, int64_t last);
    // Takes what the background decoder has decoded into the cache.
    void absorbBackground();
    void cancelBackground();
    void holdSound(const AVPacket &packet);
    void feedAudio(const AVPacket &packet);
    void startSound();
    void stopSound();
    void startIndexBuild();
    std::shared_ptr<const KeyFrameIndex> keyFrameIndex();
    void warn(const QString &text);

    // Pipeline-thread state.
    FrameReader m_reader;
    BackgroundDecoder m_background;
    int64_t m_backAsked = -1; // the last frame of the stretch asked from the background decoder
    // Guards m_reader and m_heldSound between the pipeline thread and the decode-ahead thread.
    std::mutex m_readerMutex;
    std::mutex m_aheadMutex;
    std::condition_variable m_aheadWake;
    int64_t m_aheadFrom = -1; // the frame on screen when asked; -1: nothing asked
    bool m_aheadQuit = false;
    std::vector<BackgroundDecoder::Frame> m_aheadOut;
    std::thread m_aheadThread;
    // Sound packets read while decoding without sound since the last reposition; playing on
    // from the frame on screen hands them to the sound output first (it drops what is past).
    std::deque<AvPacketPtr> m_heldSound;
    FrameReader::FrameFunction m_keep;
    AudioDecoder m_audioDecoder;
    GopCache m_cache;
    Scaler m_observerScaler;
    std::vector<uint8_t> m_observerPixels;
    PlaybackClock m_clock;
    std::unique_ptr<AudioSink> m_audio;
    std::unique_ptr<AudioSink> m_pendingAudio;
    // The output took the last start: sound is fed to it only then, since an output that did not
    // start never drains and a full buffer would hold the pictures back.
    bool m_soundStarted = false;
    int64_t m_L = 400000;
    int64_t m_cursor = -1; // last frame delivered
    bool m_endReported = false;
    int m_lateInRow = 0;
    QString m_path;

    std::atomic<int64_t> m_onScreen{-1};
    std::atomic<int64_t> m_frameCount{0};
    std::atomic<int64_t> m_decodedOnDemand{0};
    std::atomic<bool> m_idle{false};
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
    uint64_t m_seekSerial = 0; // the newest seek posted, and its target (clamped)
    int64_t m_seekTarget = 0;
    QStringList m_warnings;
    QStringList m_raised; // every warning raised, also those taken: each is told once
    std::shared_ptr<const KeyFrameIndex> m_index;

    std::thread m_thread;
    std::thread m_indexThread;
    std::atomic<bool> m_cancelIndex{false};
    bool m_indexStarted = false;
    EventFunction m_onEvent;
    WarningFunction m_onWarning;
};

} // namespace Mq::Media
