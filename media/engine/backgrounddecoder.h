// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes stretches of a clip on a thread of its own, with a reader of its own, so the frames
// before the one on screen are ready before a step back needs them (a step back across a key
// frame would otherwise decode the whole group before it). One stretch at a time: a new request
// or cancel() ends the one running (checked per frame). Decoded frames wait in an outbox until the
// pipeline thread takes them into its cache; the outbox holds at most one stretch. While the
// pipeline decodes for a seek or step that waits, the background decoder pauses (between frames),
// so the processor serves the wait first.
#pragma once

#include "framereader.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Mq::Media {

class BackgroundDecoder final
{
public:
    struct Frame
    {
        AvFramePtr frame;
        int64_t index = 0;
        int64_t mediaTime = 0;
    };

    BackgroundDecoder() = default;
    ~BackgroundDecoder();
    BackgroundDecoder(const BackgroundDecoder &) = delete;
    BackgroundDecoder &operator=(const BackgroundDecoder &) = delete;

    // Starts the thread, which opens the clip again like `reader`; when it cannot, every stretch
    // ends at once with nothing (the pipeline then does without). `index` must be callable from
    // any thread. While no stretch is asked, the thread fills the readers' shared picture pool up
    // to `warmFrames` pictures, so the first seeks and stretches find their memory ready.
    void start(const FrameReader &reader, FrameReader::IndexFunction index, int64_t warmFrames = 0);
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

    // Decodes frames from..to (inclusive) next, ending the stretch running. With `fromKey`, the
    // stretch starts at the key frame a seek to `to` finds, when that lies after `from`: frames
    // before it are left out rather than decoded from the group before (for a stretch whose
    // start is known only to lie near a key frame).
    void request(int64_t from, int64_t to, bool fromKey = false);
    void cancel();
    // Ends the stretch under way at frame `to` instead, when that is sooner.
    void shorten(int64_t to);
    // Any thread: pauses decoding (between frames) while on.
    void setPaused(bool on) { m_paused = on; }
    // Any thread: whether a stretch is under way.
    bool busy() const;
    // Whether the stretch asked last includes frame `index` and is not finished yet.
    bool working(int64_t index) const;
    // Any thread: pictures decoded so far (not all of them kept).
    int64_t pictures() const { return m_pictures.load(); }
    // Moves the decoded frames out, in frame order.
    void take(std::vector<Frame> &out);
    // Waits until frame `index` is in the outbox, the stretch has ended, or timeoutMs passed.
    void waitFor(int64_t index, int timeoutMs);

private:
    void run(const FrameReader::Numbering &numbering, const FrameReader::IndexFunction &index,
             int64_t warmFrames);
    bool stale(uint64_t serial) const;

    FrameReader m_reader;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_progress;
    int64_t m_from = 0;
    int64_t m_to = -1;
    bool m_fromKey = false;
    uint64_t m_serial = 0;   // of the stretch asked last
    uint64_t m_finished = 0; // of the stretch ended last
    bool m_quit = false;
    std::atomic<bool> m_paused{false};
    std::atomic<int64_t> m_pictures{0};
    bool m_failed = false; // the clip could not be opened again
    std::vector<Frame> m_out;
};

} // namespace Mq::Media
