// SPDX-License-Identifier: GPL-3.0-or-later
// A reader of its own on a clip for scans: decodes a stretch of frames on the calling thread as
// fast as the decoder goes, turns the pictures into the scene detector's tiles (or 24-bit pixels)
// on helper threads, and hands them on in frame order to one consumer thread (with no helpers,
// all on the calling thread). No clock, no sound, no sink.
#pragma once

#include <media/engine/framereader.h>

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Mq::Media {

class KeyFrameIndex;

class ScanRunner final
{
public:
    // A frame's picture, valid during the call only.
    struct Picture
    {
        int64_t index = 0;
        int64_t mediaTime = 0;
        // Blue, green, red bytes, top row first; null when the tiles were made without them.
        const uint8_t *pixels = nullptr;
        int64_t size = 0;
        int stride = 0;
        int width = 0;
        int height = 0;
        // The scene detector's tile averages of this picture at its own size, made on a worker
        // thread; null when they could not be made.
        const std::vector<uint8_t> *tiles = nullptr;
    };
    // Called in frame order on one thread; false ends the run.
    using Consumer = std::function<bool(const Picture &)>;
    // Called in frame order on the decoding thread, without pixels; false ends the run.
    using Counter = std::function<bool(int64_t index, int64_t mediaTime)>;

    // workers: helper threads that make the pictures; 0: none on two cores or fewer, else half
    // the cores (2 to 8); below 0: none, the decoding thread makes them.
    explicit ScanRunner(int workers = 0);
    ~ScanRunner();
    ScanRunner(const ScanRunner &) = delete;
    ScanRunner &operator=(const ScanRunner &) = delete;

    // frameDuration > 0: number frames with it (round(media time / frameDuration)) instead of
    // the duration the clip's rates give.
    Core::Result<void> open(const QString &path, int64_t defaultDuration, int64_t frameDuration);
    int64_t frameDuration() const { return m_reader.frameDuration(); }
    int64_t countFrames();

    // Frames from..to (to < 0: to the end) in 24-bit pixels. False when stopped (the flag or the
    // consumer) before the stretch ended.
    bool run(int64_t from, int64_t to, const std::atomic<bool> &stop, const Consumer &consume);
    // The same stretch, numbered only (no pixels made).
    bool count(int64_t from, int64_t to, const std::atomic<bool> &stop, const Counter &counter);
    // Decoded frames of the stretch as they come, for callers that convert them themselves.
    bool frames(int64_t from, int64_t to, const std::atomic<bool> &stop,
                const std::function<bool(const AVFrame &, int64_t index)> &take);

private:
    void place(int64_t from, const FrameReader::FrameFunction &keep);
    // Decodes the stretch on this thread, handing each frame (null for one that was not
    // decoded) with its index and media time to take until it says false.
    bool walk(int64_t from, int64_t to, const std::atomic<bool> &stop,
              const std::function<bool(AvFramePtr &, int64_t, int64_t)> &take);
    std::shared_ptr<const KeyFrameIndex> keyFrameIndex();
    // run() with the pictures made and consumed on this thread, between decodes.
    bool runHere(int64_t from, int64_t to, const std::atomic<bool> &stop, const Consumer &consume);

    FrameReader m_reader;
    int m_workers;
    std::atomic<bool> m_noCancel{false};
    // The running operation's stop flag, which also ends a key-frame index build.
    const std::atomic<bool> *m_cancel = &m_noCancel;
    std::shared_ptr<const KeyFrameIndex> m_index;
    bool m_indexTried = false;
    QString m_path;
};

} // namespace Mq::Media
