// SPDX-License-Identifier: GPL-3.0-or-later
// Converts and scales decoded frames into packed RGB in one step. The conversion context is kept
// between frames and rebuilt only when the source or target format or size changes.
// Not thread-safe: one scaler per thread (or under the caller's lock).
#pragma once

#include <cstdint>

struct AVFrame;
struct SwsContext;

namespace Mq::Media {

enum class PixelLayout {
    Bgr24, // 3 bytes: blue, green, red
    Rgb32  // 4 bytes: blue, green, red, 255 (QImage::Format_RGB32 on little-endian machines)
};
enum class ScaleQuality { Fast, Bilinear };

// The JPEG pixel formats are the plain ones at full range; naming them so keeps swscale quiet.
// format is an AVPixelFormat value; fullRange is set for the JPEG formats and left otherwise.
int PlainPixelFormat(int format, bool &fullRange);

class Scaler final
{
public:
    Scaler() = default;
    ~Scaler();
    Scaler(const Scaler &) = delete;
    Scaler &operator=(const Scaler &) = delete;

    // Writes width x height pixels to dst (rows stride bytes apart, top row first). False when
    // the frame or the target is unusable.
    bool convert(const AVFrame &source, PixelLayout layout, int width, int height,
                 ScaleQuality quality, uint8_t *dst, int stride);

private:
    SwsContext *m_ctx = nullptr;
};

} // namespace Mq::Media
