// SPDX-License-Identifier: GPL-3.0-or-later
// Picture buffers shared by the video decoders of one clip (the pipeline's and the background
// decoder's, with all their threads). Memory a process touches for the first time is slow to
// come by (on some machines several milliseconds per megabyte), and without sharing every decoder
// thread grows its own pool while the first seeks wait for it. With one pool, a buffer the cache
// lets go serves the next picture of any decoder, and warm() touches the buffers the clip will
// need before the first seeks do.
#pragma once

#include "avptr.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Mq::Media {

class FramePool final
{
public:
    FramePool() = default;
    ~FramePool();
    FramePool(const FramePool &) = delete;
    FramePool &operator=(const FramePool &) = delete;

    // Makes the pool the picture source of `ctx` (before it is opened). Codecs that allocate
    // their own pictures, hardware and palette formats keep FFmpeg's own buffers.
    void attach(AVCodecContext *ctx);
    // Allocates and touches buffers until the pool holds `frames` pictures of the size and format
    // seen last, in use or free, with a few threads (buffers of other sizes do not count). Stops
    // early when `stop` says so (asked per picture, from those threads at once). False when no
    // picture was seen yet.
    bool warm(int64_t frames, const std::function<bool()> &stop);
    // Bytes of one picture of the size seen last (0: none yet).
    size_t frameBytes() const;
    // Plane buffers the pool has allocated so far, in use or not.
    int64_t allocated() const { return m_allocated.load(); }

private:
    // The blocks of one plane size, cut from large slabs the system may back with huge pages
    // (far fewer page faults). A block's buffer keeps its store alive; a store the pool no
    // longer keeps frees its slabs when its last block comes back.
    struct Store
    {
        std::mutex mutex;
        size_t size = 0;
        bool retired = false;
        std::vector<uint8_t *> free;
        std::vector<void *> slabs;
        uint8_t *cursor = nullptr;
        size_t left = 0;
        // Blocks cut so far (or promised to a warming thread about to cut them).
        std::atomic<int64_t> blocks{0};
        ~Store();
        // A new zeroed block; null when out of memory.
        uint8_t *cut();
    };

    // The planes of one picture size and format (for one codec, whose alignment they follow).
    struct Shape
    {
        int codec = 0;
        int format = -1;
        int width = 0;
        int height = 0;
        int linesize[4] = {};
        std::shared_ptr<Store> stores[4];
    };

    static int getBuffer(AVCodecContext *ctx, AVFrame *frame, int flags);
    static void giveBack(void *opaque, uint8_t *data);
    AVBufferRef *take(const std::shared_ptr<Store> &store);
    // The shape for a picture, made when new (and made the latest); null when FFmpeg cannot lay
    // the picture out.
    const Shape *shapeFor(AVCodecContext *ctx, int format, int width, int height);
    static void retire(Shape &shape);

    mutable std::mutex m_mutex;
    // The latest first; a few are kept, so readers at places of different picture sizes do not
    // take each other's buffers away.
    std::vector<Shape> m_shapes;
    std::atomic<int64_t> m_allocated{0};
};

} // namespace Mq::Media
