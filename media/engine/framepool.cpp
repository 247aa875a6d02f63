// SPDX-License-Identifier: GPL-3.0-or-later
#include "framepool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef __linux__
#include <sys/mman.h>
#endif

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace Mq::Media {

namespace {

// Room past each plane for the decoders' wide reads and the largest stride alignment FFmpeg
// uses (64 bytes with AVX-512).
constexpr size_t PlanePadding = 16 + 64 - 1;
constexpr size_t BlockAlign = 4096;
constexpr size_t HugePage = size_t(2) << 20;
// A slab holds about this many blocks, and at most MaxSlab bytes (unless one block is larger).
constexpr size_t SlabBlocks = 8;
constexpr size_t MaxSlab = size_t(32) << 20;
// Picture shapes a pool keeps buffers for.
constexpr size_t KeptShapes = 3;
// Threads that fill the pool in warm().
constexpr int WarmThreads = 3;

bool pooledFormat(int format)
{
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(format));
    return desc && !(desc->flags &
                     (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM));
}

} // namespace

FramePool::Store::~Store()
{
    for (void *slab : slabs)
        std::free(slab);
}

uint8_t *FramePool::Store::cut()
{
    uint8_t *block = nullptr;
    {
        std::lock_guard lock(mutex);
        if (left < size) {
            // Room for several pictures, in whole huge pages.
            const size_t wanted = std::max(std::clamp(size * SlabBlocks, HugePage, MaxSlab), size);
            const size_t bytes = (wanted + HugePage - 1) / HugePage * HugePage;
            void *slab = std::aligned_alloc(HugePage, bytes);
            if (!slab)
                return nullptr;
#ifdef __linux__
            madvise(slab, bytes, MADV_HUGEPAGE);
#endif
            slabs.push_back(slab);
            cursor = static_cast<uint8_t *>(slab);
            left = bytes;
        }
        block = cursor;
        cursor += size;
        left -= size;
    }
    // Outside the lock: touching fresh memory is the slow part. Zeroed as FFmpeg's own buffers.
    std::memset(block, 0, size);
    return block;
}

FramePool::~FramePool()
{
    for (Shape &shape : m_shapes)
        retire(shape);
}

void FramePool::retire(Shape &shape)
{
    // Buffers still in frames stay valid: their store lives until the last comes back.
    for (std::shared_ptr<Store> &store : shape.stores) {
        if (!store)
            continue;
        {
            std::lock_guard lock(store->mutex);
            store->retired = true;
            store->free.clear();
        }
        store.reset();
    }
}

void FramePool::attach(AVCodecContext *ctx)
{
    if (!ctx->codec || !(ctx->codec->capabilities & AV_CODEC_CAP_DR1))
        return;
    ctx->opaque = this;
    ctx->get_buffer2 = &FramePool::getBuffer;
#if LIBAVCODEC_VERSION_MAJOR < 60
    // Called straight from the decoder's threads (it is thread-safe), not passed to the thread
    // that feeds the decoder, which would stall them; always so from FFmpeg 6 on.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ctx->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
}

const FramePool::Shape *FramePool::shapeFor(AVCodecContext *ctx, int format, int width, int height)
{
    const int codec = int(ctx->codec_id);
    for (auto it = m_shapes.begin(); it != m_shapes.end(); ++it) {
        if (it->codec == codec && it->format == format && it->width == width &&
            it->height == height) {
            std::rotate(m_shapes.begin(), it, it + 1);
            return &m_shapes.front();
        }
    }
    int w = width;
    int h = height;
    int align[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(ctx, &w, &h, align);
    // Widen until every line length is a multiple of its alignment (never aligned one by one:
    // some decoders rely on the planes' lengths keeping their ratios).
    Shape shape;
    for (;;) {
        if (av_image_fill_linesizes(shape.linesize, AVPixelFormat(format), w) < 0)
            return nullptr;
        bool aligned = true;
        for (int i = 0; i < 4; ++i)
            aligned = aligned && (align[i] <= 0 || shape.linesize[i] % align[i] == 0);
        if (aligned)
            break;
        w += w & ~(w - 1);
    }
    const ptrdiff_t linesizes[4] = {shape.linesize[0], shape.linesize[1], shape.linesize[2],
                                    shape.linesize[3]};
    size_t sizes[4] = {};
    if (av_image_fill_plane_sizes(sizes, AVPixelFormat(format), h, linesizes) < 0)
        return nullptr;
    for (int i = 0; i < 4; ++i) {
        if (sizes[i]) {
            shape.stores[i] = std::make_shared<Store>();
            shape.stores[i]->size =
                (sizes[i] + PlanePadding + BlockAlign - 1) / BlockAlign * BlockAlign;
        }
    }
    shape.codec = codec;
    shape.format = format;
    shape.width = width;
    shape.height = height;
    if (m_shapes.size() >= KeptShapes) {
        retire(m_shapes.back());
        m_shapes.pop_back();
    }
    m_shapes.insert(m_shapes.begin(), std::move(shape));
    return &m_shapes.front();
}

namespace {

// What a pooled buffer needs to find its way back.
struct Ticket
{
    std::shared_ptr<void> store;
};

} // namespace

AVBufferRef *FramePool::take(const std::shared_ptr<Store> &store)
{
    uint8_t *block = nullptr;
    {
        std::lock_guard lock(store->mutex);
        if (!store->free.empty()) {
            block = store->free.back();
            store->free.pop_back();
        }
    }
    if (!block) {
        block = store->cut();
        if (!block)
            return nullptr;
        ++store->blocks;
        ++m_allocated;
    }
    auto *ticket = new Ticket{store};
    AVBufferRef *buf = av_buffer_create(block, store->size, &FramePool::giveBack, ticket, 0);
    if (!buf) {
        delete ticket;
        std::lock_guard lock(store->mutex);
        store->free.push_back(block);
    }
    return buf;
}

void FramePool::giveBack(void *opaque, uint8_t *data)
{
    auto *ticket = static_cast<Ticket *>(opaque);
    auto *store = static_cast<Store *>(ticket->store.get());
    {
        std::lock_guard lock(store->mutex);
        if (!store->retired)
            store->free.push_back(data);
    }
    delete ticket; // may end a retired store and its slabs
}

int FramePool::getBuffer(AVCodecContext *ctx, AVFrame *frame, int flags)
{
    auto *self = static_cast<FramePool *>(ctx->opaque);
    if (!self || ctx->hw_frames_ctx || !pooledFormat(frame->format))
        return avcodec_default_get_buffer2(ctx, frame, flags);
    std::shared_ptr<Store> stores[4];
    int linesize[4] = {};
    {
        std::lock_guard lock(self->m_mutex);
        const Shape *shape = self->shapeFor(ctx, frame->format, frame->width, frame->height);
        if (!shape)
            return avcodec_default_get_buffer2(ctx, frame, flags);
        for (int i = 0; i < 4; ++i) {
            stores[i] = shape->stores[i];
            linesize[i] = shape->linesize[i];
        }
    }
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
        frame->data[i] = nullptr;
        frame->linesize[i] = 0;
    }
    frame->extended_data = frame->data;
    for (int i = 0; i < 4 && stores[i]; ++i) {
        frame->buf[i] = self->take(stores[i]);
        if (!frame->buf[i]) {
            av_frame_unref(frame);
            return AVERROR(ENOMEM);
        }
        frame->data[i] = frame->buf[i]->data;
        frame->linesize[i] = linesize[i];
    }
    return 0;
}

bool FramePool::warm(int64_t frames, const std::function<bool()> &stop)
{
    std::shared_ptr<Store> stores[4];
    {
        std::lock_guard lock(m_mutex);
        if (m_shapes.empty())
            return false;
        for (int i = 0; i < 4; ++i)
            stores[i] = m_shapes.front().stores[i];
    }
    // Every picture has a first plane: its store counts the pictures of this size.
    if (!stores[0])
        return false;
    Store &pictures = *stores[0];
    if (pictures.blocks.load() >= frames)
        return true;
    auto fill = [&] {
        while (!(stop && stop())) {
            // A picture is counted before its blocks are cut, so the threads never overshoot.
            int64_t n = pictures.blocks.load();
            if (n >= frames)
                return;
            if (!pictures.blocks.compare_exchange_weak(n, n + 1))
                continue;
            for (const std::shared_ptr<Store> &store : stores) {
                uint8_t *block = store ? store->cut() : nullptr;
                if (!store)
                    continue;
                if (!block)
                    return;
                if (store.get() != &pictures)
                    ++store->blocks;
                ++m_allocated;
                std::lock_guard lock(store->mutex);
                if (store->retired)
                    return; // the picture size changed meanwhile
                store->free.push_back(block);
            }
        }
    };
    // Fresh memory comes faster to several threads than to one.
    std::vector<std::thread> helpers;
    for (int i = 1; i < WarmThreads; ++i)
        helpers.emplace_back(fill);
    fill();
    for (std::thread &t : helpers)
        t.join();
    return true;
}

size_t FramePool::frameBytes() const
{
    std::lock_guard lock(m_mutex);
    size_t bytes = 0;
    if (!m_shapes.empty()) {
        for (const std::shared_ptr<Store> &store : m_shapes.front().stores)
            bytes += store ? store->size : 0;
    }
    return bytes;
}

} // namespace Mq::Media
