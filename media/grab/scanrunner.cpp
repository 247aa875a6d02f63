// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanrunner.h"

#include <media/engine/keyframeindex.h>
#include <media/engine/scaler.h>
#include <media/scene/scenedetection.h>

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif
#ifdef __SSE2__
#include <emmintrin.h>
#endif

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace Mq::Media {

namespace {

// Pictures larger than this are not made (a damaged header must not ask for gigabytes).
constexpr int MaxSide = 16384;

// With two cores or fewer the decoder's threads keep them busy: pictures are made on the
// decoding thread between frames, while the picture is still in the cache (helper threads only
// took turns with the decoder, and their hand-offs cost more than they gave).
// The cores this process may run on, as the decoder counts them for its own threads.
int usableCores()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return CPU_COUNT(&set);
#endif
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int defaultWorkers()
{
    const int cores = usableCores();
    if (cores <= 2)
        return 0;
    return std::clamp(cores / 2, 2, 8);
}

struct Job
{
    uint64_t seq = 0;
    AvFramePtr frame;
    int64_t index = 0;
    int64_t mediaTime = 0;
};

struct Made
{
    int64_t index = 0;
    int64_t mediaTime = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> tiles;
    int stride = 0;
    int width = 0;
    int height = 0;
    bool ok = false;
    bool tilesOk = false;
};

// A conversion context and what it was asked for. swscale adds flags of its own to a context it
// sets up (full chroma for 4:4:4 input or an odd width), so its own cache never matched them and
// made the context anew for every frame.
struct BgrContext
{
    SwsContext *ctx = nullptr;
    std::array<int, 7> asked{};

    BgrContext() = default;
    BgrContext(const BgrContext &) = delete;
    BgrContext &operator=(const BgrContext &) = delete;
    ~BgrContext()
    {
        if (ctx)
            sws_freeContext(ctx);
    }
};

// A conversion to BGR of the given size that reads the source in its own range (the plain
// formats lose the full-range mark, so it is set on the context).
bool prepareBgr(BgrContext &context, int width, int height, AVPixelFormat format, int outWidth,
                int outHeight, int flags, bool fullRange)
{
    const std::array<int, 7> asked = {width,     height, int(format),   outWidth,
                                      outHeight, flags,  int(fullRange)};
    if (context.ctx && context.asked == asked)
        return true;
    if (context.ctx)
        sws_freeContext(context.ctx);
    SwsContext *ctx = sws_getCachedContext(nullptr, width, height, format, outWidth, outHeight,
                                           AV_PIX_FMT_BGR24, flags, nullptr, nullptr, nullptr);
    context.ctx = ctx;
    if (!ctx)
        return false;
    int *inv = nullptr, *table = nullptr, srcRange = 0, dstRange = 0, b = 0, c = 0, s = 0;
    if (sws_getColorspaceDetails(ctx, &inv, &srcRange, &table, &dstRange, &b, &c, &s) >= 0 &&
        srcRange != int(fullRange))
        sws_setColorspaceDetails(ctx, inv, fullRange, table, dstRange, b, c, s);
    context.asked = asked;
    return true;
}

// Frame to 24-bit pixels of the same size. Plain rounding lets swscale take its vector path; the
// detector averages tiles, so the last bit of a pixel does not matter to it.
class BgrConverter
{
public:
    bool convert(const AVFrame &f, uint8_t *dst, int stride)
    {
        bool fullRange = f.color_range == AVCOL_RANGE_JPEG;
        const AVPixelFormat format = AVPixelFormat(PlainPixelFormat(f.format, fullRange));
        if (format < 0)
            return false;
        if (!prepareBgr(m_bgr, f.width, f.height, format, f.width, f.height, SWS_POINT, fullRange))
            return false;
        uint8_t *planes[4] = {dst, nullptr, nullptr, nullptr};
        int strides[4] = {stride, 0, 0, 0};
        return sws_scale(m_bgr.ctx, f.data, f.linesize, 0, f.height, planes, strides) == f.height;
    }

private:
    BgrContext m_bgr;
};

// Samples of a band summed at a time: a block on the stack, of a fixed size, that the compiler
// knows apart from the picture and the output, so both passes below run on vectors (summed into
// one shared column buffer, a row at a time, the pass across the tiles stayed scalar).
constexpr size_t BandBlock = 256;

// Column sums of n samples down the rows K..., in one sweep (the sums stay in registers instead
// of being added into memory row by row), written out term by term so that the compiler
// vectorises across the columns, not down the rows. weights null: every row counts once.
template <typename Sample, typename Sum, size_t... K>
[[gnu::always_inline]] inline void sumColumns(const Sample *const *rows, const int *weights,
                                              size_t n, Sum *columns, std::index_sequence<K...>)
{
    const Sample *const r[] = {rows[K]...};
    if (!weights) {
        for (size_t i = 0; i < n; ++i)
            columns[i] = static_cast<Sum>((0 + ... + r[K][i]));
        return;
    }
    const int w[] = {weights[K]...};
    for (size_t i = 0; i < n; ++i) {
        Sum sum = 0;
        ((sum = static_cast<Sum>(sum + w[K] * r[K][i])), ...);
        columns[i] = sum;
    }
}

// One block of a band: n samples (a multiple of BlockW) down each of the band's count rows (1 to
// 5, or 8), summed down and then across each tile of BlockW samples, and the sums rounded down
// by shift bits to 8-bit means.
template <typename Sample, typename Sum, int BlockW>
[[gnu::always_inline]] inline void averageBlock(const Sample *const *rows, const int *weights,
                                                int count, size_t n, int shift, uint8_t *out)
{
    Sum columns[BandBlock];
    switch (count) {
    case 1:
        sumColumns(rows, weights, n, columns, std::make_index_sequence<1>());
        break;
    case 2:
        sumColumns(rows, weights, n, columns, std::make_index_sequence<2>());
        break;
    case 3:
        sumColumns(rows, weights, n, columns, std::make_index_sequence<3>());
        break;
    case 4:
        sumColumns(rows, weights, n, columns, std::make_index_sequence<4>());
        break;
    case 5:
        sumColumns(rows, weights, n, columns, std::make_index_sequence<5>());
        break;
    default:
        sumColumns(rows, weights, n, columns, std::make_index_sequence<8>());
        break;
    }
    // A tile is 64 samples at most, so its sum and the rounding half fit Sum.
    const Sum half = static_cast<Sum>(shift > 0 ? 1u << (shift - 1) : 0u);
    for (size_t t = 0; t < n / BlockW; ++t) {
        Sum sum = half;
        for (int x = 0; x < BlockW; ++x)
            sum = static_cast<Sum>(sum + columns[t * BlockW + x]);
        // 8-bit means never exceed 255 (and without the bound the sums stay in 16-bit lanes).
        if constexpr (sizeof(Sample) == 1)
            out[t] = static_cast<uint8_t>(sum >> shift);
        else
            out[t] = static_cast<uint8_t>(std::min<Sum>(static_cast<Sum>(sum >> shift), 255));
    }
}

#ifdef __SSE2__
// averageBlock for a block of BandBlock 8-bit samples down Count rows of weight 1, tiles of
// BlockW = 8 or 4 samples: the sums of eight bytes that the SAD instruction makes against zero
// are the tiles' row sums (a 4-sample tile takes the halves), so nothing is widened first.
template <int BlockW, int Count>
[[gnu::always_inline]] inline void averageBlockSad(const uint8_t *const *rows, int shift,
                                                   uint8_t *out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(shift > 0 ? 1 << (shift - 1) : 0);
    const __m128i by = _mm_cvtsi32_si128(shift);
    const __m128i low = _mm_set1_epi64x(0xFFFFFFFF);
    // Four tiles a step: their sums in four 32-bit lanes, in order.
    for (size_t x = 0; x < BandBlock; x += 4 * BlockW, out += 4) {
        __m128i a = zero, b = zero;
        for (int k = 0; k < Count; ++k) {
            const uint8_t *r = rows[k] + x;
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(r));
            if constexpr (BlockW == 8) {
                const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(r + 16));
                a = _mm_add_epi64(a, _mm_sad_epu8(v, zero)); // tiles 0 and 1
                b = _mm_add_epi64(b, _mm_sad_epu8(w, zero)); // tiles 2 and 3
            } else {
                a = _mm_add_epi64(a, _mm_sad_epu8(_mm_and_si128(v, low), zero)); // 0 and 2
                b = _mm_add_epi64(b, _mm_sad_epu8(_mm_srli_epi64(v, 32), zero)); // 1 and 3
            }
        }
        __m128i t = _mm_or_si128(a, _mm_slli_epi64(b, 32));
        if constexpr (BlockW == 8)
            t = _mm_shuffle_epi32(t, _MM_SHUFFLE(3, 1, 2, 0));
        t = _mm_srl_epi32(_mm_add_epi32(t, half), by);
        t = _mm_packs_epi32(t, t);
        t = _mm_packus_epi16(t, t);
        const int32_t four = _mm_cvtsi128_si32(t);
        std::memcpy(out, &four, 4);
    }
}
#endif

// One block of BandBlock samples: by averageBlockSad where it applies.
template <typename Sample, typename Sum, int BlockW>
[[gnu::always_inline]] inline void averageBandBlock(const Sample *const *rows, const int *weights,
                                                    int count, int shift, uint8_t *out)
{
#ifdef __SSE2__
    if constexpr (sizeof(Sample) == 1 && (BlockW == 8 || BlockW == 4)) {
        if (!weights && count == 8)
            return averageBlockSad<BlockW, 8>(rows, shift, out);
        if (!weights && count == 4)
            return averageBlockSad<BlockW, 4>(rows, shift, out);
    }
#endif
    averageBlock<Sample, Sum, BlockW>(rows, weights, count, BandBlock, shift, out);
}

// The mean colour plane of each 8 x 8 tile, tilesX x tilesY tiles from the frame's row `first`
// (top-down), rounded to 8 bits, into out (tilesX bytes a row), as if the plane were first
// stretched to the frame's size by repeating samples (as a point conversion does). A sample spans
// BlockW = 8 >> log2W columns and 1 << log2H rows, so a tile row may start inside a sample row.
// Sample is uint8_t or, for deeper samples, uint16_t in the machine's order; Sum holds a tile.
template <typename Sample, typename Sum, int BlockW>
void averageTiles(const uint8_t *plane, int stride, int depth, int log2H, int first, int tilesX,
                  int tilesY, uint8_t *out)
{
    const size_t width = static_cast<size_t>(tilesX) * BlockW;
    // 8 x BlockW samples of depth bits make one 8-bit mean: a power of two to divide by.
    const int shift = 3 + std::countr_zero(unsigned(BlockW)) + (depth - 8);
    // Tile rows that start on a sample row span whole sample rows, each 1 << log2H times: those
    // are summed once each and the weight taken off the shift (no multiplies, which would need
    // lanes twice as wide).
    const bool aligned = first % (1 << log2H) == 0;
    const ptrdiff_t ahead = ptrdiff_t(8 >> log2H) * stride;
    for (int ty = 0; ty < tilesY; ++ty) {
        const int top = first + 8 * ty;
        const Sample *rows[8] = {};
        int weights[8] = {};
        int count = 0;
        for (int y = top >> log2H; y <= (top + 7) >> log2H; ++y, ++count) {
            rows[count] = reinterpret_cast<const Sample *>(plane + ptrdiff_t(y) * stride);
            weights[count] = std::min(top + 8, (y + 1) << log2H) - std::max(top, y << log2H);
        }
        const int *weighted = aligned ? nullptr : weights;
        const int down = aligned ? shift - log2H : shift;
        uint8_t *o = out + static_cast<ptrdiff_t>(ty) * tilesX;
        if (width < BandBlock) {
            averageBlock<Sample, Sum, BlockW>(rows, weighted, count, width, down, o);
            continue;
        }
        // Whole blocks only: the last one ends at the band's end and may redo a few tiles.
        for (size_t x = 0; x < width; x += BandBlock) {
            const size_t at = std::min(x, width - BandBlock);
            const Sample *block[8] = {};
            for (int k = 0; k < count; ++k) {
                block[k] = rows[k] + at;
                // The decoded picture is mostly out of the cache, and the hardware prefetcher
                // stops at page ends: the next band's block is fetched while this one is summed.
                if (ty + 1 < tilesY)
                    for (size_t b = 0; b < BandBlock * sizeof(Sample); b += 64)
                        __builtin_prefetch(reinterpret_cast<const uint8_t *>(block[k]) + ahead + b);
            }
            averageBandBlock<Sample, Sum, BlockW>(block, weighted, count, down, o + at / BlockW);
        }
    }
}

template <typename Sample, typename Sum>
void averageTiles(const uint8_t *plane, int stride, int depth, int log2W, int log2H, int first,
                  int tilesX, int tilesY, uint8_t *out)
{
    switch (log2W) {
    case 0:
        return averageTiles<Sample, Sum, 8>(plane, stride, depth, log2H, first, tilesX, tilesY,
                                            out);
    case 1:
        return averageTiles<Sample, Sum, 4>(plane, stride, depth, log2H, first, tilesX, tilesY,
                                            out);
    case 2:
        return averageTiles<Sample, Sum, 2>(plane, stride, depth, log2H, first, tilesX, tilesY,
                                            out);
    default:
        return averageTiles<Sample, Sum, 1>(plane, stride, depth, log2H, first, tilesX, tilesY,
                                            out);
    }
}

// swscale's own integer steps from 8-bit 4:4:4 samples to BGR bytes, for the tile means: with
// chroma at full size it makes each pixel from its own three samples by these sums (the tile
// picture is small, but swscale's set-up per line made it cost as much as a tenth of the tile
// work). Only used after swscale itself gave the same bytes for probe colours and for a frame.
constexpr size_t ConvertBlock = 32;

struct BgrSteps
{
    uint32_t yOffset = 0;
    uint32_t yCoeff = 0;
    uint32_t v2r = 0;
    uint32_t v2g = 0;
    uint32_t u2g = 0;
    uint32_t u2b = 0;
    bool operator==(const BgrSteps &) const = default;

    // The steps swscale derives from the context's colour details.
    static std::optional<BgrSteps> of(SwsContext *ctx)
    {
        int *inv = nullptr, *table = nullptr, srcRange = 0, dstRange = 0, brightness = 0,
            contrast = 0, saturation = 0;
        if (sws_getColorspaceDetails(ctx, &inv, &srcRange, &table, &dstRange, &brightness,
                                     &contrast, &saturation) < 0 ||
            !inv)
            return std::nullopt;
        int64_t crv = inv[0], cbu = inv[1], cgu = -inv[2], cgv = -inv[3];
        int64_t cy = 1 << 16, oy = 0;
        if (!srcRange) {
            cy = cy * 255 / 219;
            oy = 16 << 16;
        } else {
            crv = crv * 224 / 255;
            cbu = cbu * 224 / 255;
            cgu = cgu * 224 / 255;
            cgv = cgv * 224 / 255;
        }
        cy = (cy * contrast) >> 16;
        crv = (crv * contrast * saturation) >> 32;
        cbu = (cbu * contrast * saturation) >> 32;
        cgu = (cgu * contrast * saturation) >> 32;
        cgv = (cgv * contrast * saturation) >> 32;
        oy -= 256LL * brightness;
        // Rounded to 16 bits and read back signed, as swscale keeps them.
        auto round16 = [](int64_t f) {
            const int r = static_cast<int>((f + (1 << 15)) >> 16);
            return static_cast<uint32_t>(
                static_cast<int32_t>(static_cast<int16_t>(std::clamp(r, -0x8000, 0x7FFF))));
        };
        BgrSteps k;
        k.yCoeff = round16(cy * (1 << 13));
        k.yOffset = round16(oy * (1 << 9));
        k.v2r = round16(crv * (1 << 13));
        k.v2g = round16(cgv * (1 << 13));
        k.u2g = round16(cgu * (1 << 13));
        k.u2b = round16(cbu * (1 << 13));
        return k;
    }

    // Pixels from planes y, u and v to bgr, n rounded up to a multiple of ConvertBlock (the
    // planes must hold that many samples). The sums wrap as swscale's do, in 32 bits; products
    // of a sample and a step fit 32 bits, so they are made first and shifted after (the same
    // bits), which lets the compiler use 16-bit multiplies on vectors.
    void convert(const uint8_t *y, const uint8_t *u, const uint8_t *v, size_t n, uint8_t *bgr) const
    {
        const int32_t yc = int16_t(yCoeff), ub = int16_t(u2b), ug = int16_t(u2g), vg = int16_t(v2g),
                      vr = int16_t(v2r);
        const uint32_t base = (1u << 21) - yOffset * yCoeff;
        auto channel = [](uint32_t sum) {
            const int32_t c = std::clamp(static_cast<int32_t>(sum), 0, (1 << 30) - 1);
            return static_cast<uint8_t>(c >> 22);
        };
        for (size_t at = 0; at < n; at += ConvertBlock) {
            uint8_t b[ConvertBlock], g[ConvertBlock], r[ConvertBlock];
            for (size_t i = 0; i < ConvertBlock; ++i) {
                const int32_t cb = int32_t(u[at + i]) - 128;
                const int32_t cr = int32_t(v[at + i]) - 128;
                const uint32_t luma = (uint32_t(int32_t(y[at + i]) * yc) << 9) + base;
                b[i] = channel(luma + (uint32_t(cb * ub) << 9));
                g[i] = channel(luma + (uint32_t(cr * vg + cb * ug) << 9));
                r[i] = channel(luma + (uint32_t(cr * vr) << 9));
            }
            const size_t m = std::min(ConvertBlock, n - at);
            for (size_t i = 0; i < m; ++i) {
                bgr[3 * (at + i)] = b[i];
                bgr[3 * (at + i) + 1] = g[i];
                bgr[3 * (at + i) + 2] = r[i];
            }
        }
    }
};

// Whether swscale's conversion of 4:4:4 to BGR in the context's colour details gives what
// steps give: every luma against a grid of chroma pairs across the whole range (steps that are
// off by one anywhere give other bytes for many of them). Known answers are kept for the process.
bool sameAsSwscale(const BgrSteps &steps, bool fullRange)
{
    static std::mutex mutex;
    static std::vector<std::pair<BgrSteps, bool>> known[2];
    std::lock_guard lock(mutex);
    for (const auto &[k, same] : known[fullRange])
        if (k == steps)
            return same;
    constexpr int Grid = 18; // 0, 15, ... 255
    constexpr int Width = 256;
    constexpr int Rows = Grid * Grid;
    std::vector<uint8_t> planes(size_t(Width) * Rows * 3);
    uint8_t *y = planes.data();
    uint8_t *u = y + size_t(Width) * Rows;
    uint8_t *v = u + size_t(Width) * Rows;
    for (int row = 0; row < Rows; ++row) {
        for (int x = 0; x < Width; ++x) {
            const size_t at = size_t(row) * Width + size_t(x);
            y[at] = uint8_t(x);
            u[at] = uint8_t(row % Grid * 15);
            v[at] = uint8_t(row / Grid * 15);
        }
    }
    std::vector<uint8_t> theirs(size_t(Width) * 3 * Rows), ours(theirs.size());
    BgrContext ctx;
    const uint8_t *src[4] = {y, u, v, nullptr};
    const int srcStrides[4] = {Width, Width, Width, 0};
    uint8_t *dst[4] = {theirs.data(), nullptr, nullptr, nullptr};
    const int dstStrides[4] = {Width * 3, 0, 0, 0};
    bool same =
        prepareBgr(ctx, Width, Rows, AV_PIX_FMT_YUV444P, Width, Rows, SWS_POINT, fullRange) &&
        BgrSteps::of(ctx.ctx) == steps &&
        sws_scale(ctx.ctx, src, srcStrides, 0, Rows, dst, dstStrides) == Rows;
    if (same) {
        steps.convert(y, u, v, size_t(Width) * Rows, ours.data());
        same = ours == theirs;
    }
    known[fullRange].emplace_back(steps, same);
    return same;
}

// Frame straight to the detector's tiles: the full-size picture is never made (converting and
// tiling it cost as much as decoding). Planar YUV is averaged per tile on its own planes and only
// the tile-sized picture is converted to colour (swscale's area scaling spent a tenth of the scan
// in its horizontal pass, and turned deeper samples into wrong colours); other formats have
// swscale average each 8 x 8 block as it converts. The blocks are those the detector tiles from
// the bottom row: a top remainder is left out.
class TileConverter
{
public:
    // False when the frame cannot be cut so (a remainder that splits the chroma rows of a
    // format swscale averages): the caller converts the whole picture then.
    bool convert(const AVFrame &f, std::vector<uint8_t> &tiles)
    {
        bool fullRange = f.color_range == AVCOL_RANGE_JPEG;
        const AVPixelFormat format = AVPixelFormat(PlainPixelFormat(f.format, fullRange));
        const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(format);
        if (format < 0 || !desc || (desc->flags & AV_PIX_FMT_FLAG_PAL))
            return false;
        const int tilesX = f.width / 8;
        const int tilesY = f.height / 8;
        const int top = f.height - 8 * tilesY;
        const int depth = averagedDepth(*desc);
        if (depth == 0 && top % (1 << desc->log2_chroma_h) != 0)
            return false;
        tiles.clear();
        if (tilesX == 0 || tilesY == 0)
            return true;
        const int stride = (tilesX * 3 + 63) & ~63;
        m_small.resize(static_cast<size_t>(stride) * static_cast<size_t>(tilesY) + 64);
        uint8_t *dst[4] = {m_small.data(), nullptr, nullptr, nullptr};
        int dstStrides[4] = {stride, 0, 0, 0};
        if (depth > 0) {
            // One byte per tile and plane, converted as the frame's own pixels would be.
            const size_t plane = static_cast<size_t>(tilesX) * static_cast<size_t>(tilesY);
            // Room for the colour conversion's reads past a row's end.
            m_means.resize(plane * 3 + ConvertBlock);
            const uint8_t *means[4] = {m_means.data(), m_means.data() + plane,
                                       m_means.data() + 2 * plane, nullptr};
            const int meanStrides[4] = {tilesX, tilesX, tilesX, 0};
            for (int i = 0; i < 3; ++i) {
                const int w = i == 0 ? 0 : desc->log2_chroma_w;
                const int h = i == 0 ? 0 : desc->log2_chroma_h;
                uint8_t *mean = m_means.data() + plane * static_cast<size_t>(i);
                if (depth == 8)
                    averageTiles<uint8_t, uint16_t>(f.data[i], f.linesize[i], depth, w, h, top,
                                                    tilesX, tilesY, mean);
                else
                    averageTiles<uint16_t, uint32_t>(f.data[i], f.linesize[i], depth, w, h, top,
                                                     tilesX, tilesY, mean);
            }
            if (!prepare(tilesX, tilesY, AV_PIX_FMT_YUV444P, tilesX, tilesY, SWS_POINT, fullRange))
                return false;
            const std::optional<BgrSteps> steps = BgrSteps::of(m_bgr.ctx);
            if (!steps) {
                m_steps.range = -1;
                m_steps.direct = false;
            } else if (m_steps.range != int(fullRange) || !(m_steps.steps == *steps)) {
                m_steps.range = int(fullRange);
                m_steps.steps = *steps;
                m_steps.checked = false;
                m_steps.direct = sameAsSwscale(*steps, fullRange);
            }
            if (m_steps.direct && m_steps.checked) {
                // Straight into the detector's order: tile rows from the bottom.
                tiles.resize(static_cast<size_t>(tilesX) * 3 * static_cast<size_t>(tilesY));
                for (int ty = 0; ty < tilesY; ++ty) {
                    const size_t row = static_cast<size_t>(tilesY - 1 - ty) * size_t(tilesX);
                    m_steps.steps.convert(means[0] + row, means[1] + row, means[2] + row,
                                          size_t(tilesX),
                                          tiles.data() + size_t(ty) * size_t(tilesX) * 3);
                }
                return true;
            }
            if (sws_scale(m_bgr.ctx, means, meanStrides, 0, tilesY, dst, dstStrides) != tilesY)
                return false;
            if (m_steps.direct) {
                // The first frame is converted both ways: anything but the same bytes keeps
                // swscale for good.
                std::vector<uint8_t> row(static_cast<size_t>(tilesX) * 3);
                for (int ty = 0; ty < tilesY && m_steps.direct; ++ty) {
                    const size_t at = static_cast<size_t>(ty) * size_t(tilesX);
                    m_steps.steps.convert(means[0] + at, means[1] + at, means[2] + at,
                                          size_t(tilesX), row.data());
                    m_steps.direct =
                        std::equal(row.begin(), row.end(), m_small.data() + ptrdiff_t(ty) * stride);
                }
                m_steps.checked = true;
            }
        } else {
            const uint8_t *planes[4] = {};
            for (int i = 0; i < 4 && f.data[i]; ++i) {
                const bool chroma = (i == 1 || i == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
                const int rows = chroma ? top >> desc->log2_chroma_h : top;
                planes[i] = f.data[i] + static_cast<ptrdiff_t>(rows) * f.linesize[i];
            }
            if (!prepare(tilesX * 8, tilesY * 8, format, tilesX, tilesY, SWS_AREA, fullRange) ||
                sws_scale(m_bgr.ctx, planes, f.linesize, 0, tilesY * 8, dst, dstStrides) != tilesY)
                return false;
        }
        // The detector's order: tile rows from the bottom, left to right, blue, green, red.
        const size_t rowBytes = static_cast<size_t>(tilesX) * 3;
        tiles.resize(rowBytes * static_cast<size_t>(tilesY));
        for (int ty = 0; ty < tilesY; ++ty)
            std::copy_n(m_small.data() + static_cast<ptrdiff_t>(tilesY - 1 - ty) * stride, rowBytes,
                        tiles.data() + rowBytes * static_cast<size_t>(ty));
        return true;
    }

private:
    // The sample depth of three planes of Y, U and V, 8 to 16 bits in the machine's order, whose
    // chroma blocks lie whole within a tile; 0 for any other layout.
    static int averagedDepth(const AVPixFmtDescriptor &desc)
    {
        const bool bigEndian = desc.flags & AV_PIX_FMT_FLAG_BE;
        if ((desc.flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_BITSTREAM |
                           AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_FLOAT)) ||
            !(desc.flags & AV_PIX_FMT_FLAG_PLANAR) || desc.nb_components != 3 ||
            desc.log2_chroma_w > 3 || desc.log2_chroma_h > 3)
            return 0;
        const int depth = desc.comp[0].depth;
        if (depth < 8 || depth > 16 ||
            (depth > 8 && bigEndian != (std::endian::native == std::endian::big)))
            return 0;
        for (int i = 0; i < 3; ++i) {
            const AVComponentDescriptor &c = desc.comp[i];
            if (c.plane != i || c.depth != depth || c.step != (depth > 8 ? 2 : 1) || c.shift != 0 ||
                c.offset != 0)
                return 0;
        }
        return depth;
    }

    bool prepare(int width, int height, AVPixelFormat format, int tilesX, int tilesY, int flags,
                 bool fullRange)
    {
        return prepareBgr(m_bgr, width, height, format, tilesX, tilesY, flags, fullRange);
    }

    BgrContext m_bgr;
    std::vector<uint8_t> m_small;
    std::vector<uint8_t> m_means;
    // The tile means' conversion without swscale, for the range it was set up for (-1: none).
    struct
    {
        int range = -1;
        bool direct = false;
        bool checked = false;
        BgrSteps steps;
    } m_steps;
};

// Turns a decoded frame into what the consumer gets: the detector's tiles straight from the
// frame where they can be made so, else 24-bit pixels (into buffer) and the tiles of those.
class PictureMaker
{
public:
    // True when the pixels were made (in buffer).
    bool make(const AVFrame &f, Made &m, std::vector<uint8_t> &buffer)
    {
        if (f.width <= 0 || f.height <= 0 || f.width > MaxSide || f.height > MaxSide)
            return false;
        // Sized from the frame itself, whatever the clip said at open.
        m.width = f.width;
        m.height = f.height;
        if (m_tiler.convert(f, m.tiles)) {
            m.ok = m.tilesOk = true;
            return false;
        }
        m.stride = (f.width * 3 + 31) & ~31;
        buffer.resize(static_cast<size_t>(m.stride) * static_cast<size_t>(m.height));
        m.ok = m_converter.convert(f, buffer.data(), m.stride);
        // The detector's tiles are most of its work: made here, in parallel, the in-order
        // consumer only compares them.
        m.tilesOk = m.ok && LuminusTilesDetectionStrategy::ComputeTiles(
                                buffer.data(), static_cast<int64_t>(buffer.size()), m.stride,
                                m.width, m.height, m.tiles);
        return true;
    }

private:
    BgrConverter m_converter;
    TileConverter m_tiler;
};

// Hands a made picture to the consumer; what it says (true for a frame that was not made).
bool deliver(const Made &m, const std::vector<uint8_t> &pixels, const ScanRunner::Consumer &consume)
{
    if (!m.ok)
        return true;
    ScanRunner::Picture p;
    p.index = m.index;
    p.mediaTime = m.mediaTime;
    p.pixels = pixels.empty() ? nullptr : pixels.data();
    p.size = static_cast<int64_t>(pixels.size());
    p.stride = m.stride;
    p.width = m.width;
    p.height = m.height;
    p.tiles = m.tilesOk ? &m.tiles : nullptr;
    return consume(p);
}

} // namespace

ScanRunner::ScanRunner(int workers)
    : m_workers(workers > 0   ? workers
                : workers < 0 ? 0
                              : defaultWorkers())
{}

ScanRunner::~ScanRunner() = default;

Core::Result<void> ScanRunner::open(const QString &path, int64_t defaultDuration,
                                    int64_t frameDuration)
{
    m_path = path;
    if (auto opened = m_reader.open(path, defaultDuration); !opened)
        return opened;
    if (frameDuration > 0 && frameDuration != m_reader.frameDuration()) {
        // Frames are numbered with the caller's frame duration, so indices match its list even
        // where the clip's stated rate differs (a clip with gaps averages a lower rate).
        FrameReader::Numbering numbering = m_reader.numbering();
        numbering.L = frameDuration;
        if (auto opened = m_reader.openLike(numbering); !opened)
            return opened;
    }
    m_reader.setIndexFunctions([this] { return keyFrameIndex(); },
                               [this] {
                                   // The container's seek landed past its target: exact
                                   // places need the index from now on.
                                   if (!m_indexTried) {
                                       m_indexTried = true;
                                       auto index = std::make_shared<KeyFrameIndex>();
                                       if (index->build(m_path, *m_cancel))
                                           m_index = std::move(index);
                                   }
                               });
    return Core::Success();
}

int64_t ScanRunner::countFrames()
{
    const int64_t n = m_reader.countFrames();
    m_reader.rewind();
    return n;
}

std::shared_ptr<const KeyFrameIndex> ScanRunner::keyFrameIndex()
{
    if (!m_indexTried && m_reader.demuxer().needsKeyFrameIndex()) {
        m_indexTried = true;
        auto index = std::make_shared<KeyFrameIndex>();
        if (index->build(m_path, *m_cancel))
            m_index = std::move(index);
    }
    return m_index;
}

void ScanRunner::place(int64_t from, const FrameReader::FrameFunction &keep)
{
    if (from <= 0)
        m_reader.rewind();
    else
        m_reader.locate(from, from, keep);
}

bool ScanRunner::walk(int64_t from, int64_t to, const std::atomic<bool> &stop,
                      const std::function<bool(AvFramePtr &, int64_t, int64_t)> &take)
{
    m_cancel = &stop;
    bool halted = false;
    auto keep = [&](AvFramePtr frame, int64_t index, int64_t mediaTime) {
        if (!halted && (to < 0 || index <= to) && !take(frame, index, mediaTime))
            halted = true;
    };
    place(from, keep);
    m_reader.decodeTo(to < 0 ? std::numeric_limits<int64_t>::max() : to, keep,
                      [&] { return halted || stop.load(); });
    m_reader.endLocate();
    return !halted && !stop.load();
}

bool ScanRunner::count(int64_t from, int64_t to, const std::atomic<bool> &stop,
                       const Counter &counter)
{
    return walk(from, to, stop, [&](AvFramePtr &, int64_t index, int64_t mediaTime) {
        return counter(index, mediaTime);
    });
}

bool ScanRunner::frames(int64_t from, int64_t to, const std::atomic<bool> &stop,
                        const std::function<bool(const AVFrame &, int64_t index)> &take)
{
    return walk(from, to, stop, [&](AvFramePtr &frame, int64_t index, int64_t) {
        return !frame || take(*frame, index);
    });
}

bool ScanRunner::run(int64_t from, int64_t to, const std::atomic<bool> &stop,
                     const Consumer &consume)
{
    m_cancel = &stop;
    if (m_workers == 0)
        return runHere(from, to, stop, consume);
    std::mutex mutex;
    std::condition_variable jobReady;  // workers wait for frames
    std::condition_variable madeReady; // the consumer waits for the next picture in order
    std::condition_variable roomFree;  // decoding waits while enough pictures are in flight
    std::deque<Job> jobs;
    std::map<uint64_t, Made> made;
    std::vector<std::vector<uint8_t>> spare;
    uint64_t queued = 0;
    uint64_t consumed = 0;
    bool producing = true;
    std::atomic<bool> halt{false};
    // Room for the decoder to run ahead while a busy machine holds the other threads back.
    const uint64_t limit = static_cast<uint64_t>(m_workers) * 6 + 8;

    auto worker = [&] {
        PictureMaker maker;
        for (;;) {
            Job job;
            std::vector<uint8_t> buffer;
            {
                std::unique_lock lock(mutex);
                jobReady.wait(lock, [&] { return !jobs.empty() || !producing || halt; });
                if (halt || jobs.empty())
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
                if (!spare.empty()) {
                    buffer = std::move(spare.back());
                    spare.pop_back();
                }
            }
            Made m;
            m.index = job.index;
            m.mediaTime = job.mediaTime;
            const bool pixels = maker.make(*job.frame, m, buffer);
            job.frame.reset();
            std::lock_guard lock(mutex);
            if (pixels)
                m.pixels = std::move(buffer);
            else
                spare.push_back(std::move(buffer));
            made.emplace(job.seq, std::move(m));
            madeReady.notify_all();
        }
    };

    auto consumer = [&] {
        for (;;) {
            Made m;
            {
                std::unique_lock lock(mutex);
                madeReady.wait(lock, [&] {
                    return halt || made.count(consumed) || (!producing && consumed == queued);
                });
                if (halt || !made.count(consumed))
                    return;
                auto it = made.find(consumed);
                m = std::move(it->second);
                made.erase(it);
            }
            const bool go = deliver(m, m.pixels, consume);
            std::lock_guard lock(mutex);
            spare.push_back(std::move(m.pixels));
            ++consumed;
            roomFree.notify_all();
            if (!go) {
                halt = true;
                jobReady.notify_all();
                madeReady.notify_all();
                return;
            }
        }
    };

    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(m_workers) + 1);
    for (int i = 0; i < m_workers; ++i)
        threads.emplace_back(worker);
    threads.emplace_back(consumer);

    auto keep = [&](AvFramePtr frame, int64_t index, int64_t mediaTime) {
        if (!frame || (to >= 0 && index > to))
            return;
        std::unique_lock lock(mutex);
        roomFree.wait(lock, [&] { return halt || queued - consumed < limit; });
        if (halt)
            return;
        jobs.push_back({queued++, std::move(frame), index, mediaTime});
        jobReady.notify_one();
    };
    place(from, keep);
    m_reader.decodeTo(to < 0 ? std::numeric_limits<int64_t>::max() : to, keep,
                      [&] { return halt.load() || stop.load(); });
    m_reader.endLocate();
    {
        std::lock_guard lock(mutex);
        producing = false;
        if (stop.load())
            halt = true;
    }
    jobReady.notify_all();
    madeReady.notify_all();
    for (std::thread &t : threads)
        t.join();
    return !halt.load() && !stop.load();
}

bool ScanRunner::runHere(int64_t from, int64_t to, const std::atomic<bool> &stop,
                         const Consumer &consume)
{
    PictureMaker maker;
    Made m;
    std::vector<uint8_t> buffer;
    const std::vector<uint8_t> none;
    bool halted = false;
    auto keep = [&](AvFramePtr frame, int64_t index, int64_t mediaTime) {
        if (halted || !frame || (to >= 0 && index > to))
            return;
        m.index = index;
        m.mediaTime = mediaTime;
        m.ok = m.tilesOk = false;
        m.stride = 0;
        const bool pixels = maker.make(*frame, m, buffer);
        // The decoder gets its picture back before the consumer runs.
        frame.reset();
        halted = !deliver(m, pixels ? buffer : none, consume);
    };
    place(from, keep);
    m_reader.decodeTo(to < 0 ? std::numeric_limits<int64_t>::max() : to, keep,
                      [&] { return halted || stop.load(); });
    m_reader.endLocate();
    return !halted && !stop.load();
}

} // namespace Mq::Media
