// SPDX-License-Identifier: GPL-3.0-or-later
#include "scaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace Mq::Media {

// Maps each of the four JPEG YUV formats to its plain layout and sets fullRange. Any other format
// comes back as given, with fullRange untouched, so a caller can seed the flag from the frame's
// own range before calling.
int PlainPixelFormat(int format, bool &fullRange)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    default:
        return format;
    }
}

Scaler::~Scaler()
{
    // A scaler never used (its clip failed to open, perhaps for want of FFmpeg) calls nothing.
    if (m_ctx)
        sws_freeContext(m_ctx);
}

bool Scaler::convert(const AVFrame &source, PixelLayout layout, int width, int height,
                     ScaleQuality quality, uint8_t *dst, int stride)
{
    // A negative format has no pixel layout to read, so nothing is converted.
    if (!dst || width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0 ||
        source.format < 0)
        return false;
    const AVPixelFormat target = layout == PixelLayout::Bgr24 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGRA;
    const int flags =
        (quality == ScaleQuality::Bilinear ? SWS_BILINEAR : SWS_POINT) | SWS_ACCURATE_RND;
    // The flag is seeded from the frame's own range; PlainPixelFormat may also set it for a JPEG
    // format.
    bool fullRange = source.color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat format = AVPixelFormat(PlainPixelFormat(source.format, fullRange));
    // Returns m_ctx unchanged while sizes, formats and flags match the last call; otherwise it
    // builds a new context in its place.
    m_ctx = sws_getCachedContext(m_ctx, source.width, source.height, format, width, height, target,
                                 flags, nullptr, nullptr, nullptr);
    if (!m_ctx)
        return false;
    // Reads the context's current colour details and writes them back with the source range set to
    // full (1), so full-range input is not stretched as if it were limited.
    if (fullRange) {
        int *inv = nullptr, *table = nullptr, srcRange = 0, dstRange = 0, b = 0, c = 0, s = 0;
        if (sws_getColorspaceDetails(m_ctx, &inv, &srcRange, &table, &dstRange, &b, &c, &s) >= 0)
            sws_setColorspaceDetails(m_ctx, inv, 1, table, dstRange, b, c, s);
    }
    // Packed BGR and BGRA have a single plane, so only the first pointer and stride count.
    uint8_t *planes[4] = {dst, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    // sws_scale returns the rows it wrote to dst; any count but height is a failure.
    return sws_scale(m_ctx, source.data, source.linesize, 0, source.height, planes, strides) ==
           height;
}

} // namespace Mq::Media
