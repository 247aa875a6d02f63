// SPDX-License-Identifier: GPL-3.0-or-later
// The per-frame tap: sees every frame the pipeline delivers, as 24-bit pixels, on the decode
// thread.
#pragma once

#include <cstdint>

namespace Mq::Media {

// Valid only during the call. Pixels are blue, green, red bytes, top row first.
struct VideoFrameView
{
    const uint8_t *bgr24 = nullptr;
    int stride = 0; // bytes from one row to the next
    int width = 0;
    int height = 0;
    int64_t mediaTime = 0; // 100-ns units from the first video frame (not snapped)
    int64_t index = 0;     // round(mediaTime / L)
    bool keyFrame = false;
};

class FrameObserver
{
public:
    virtual ~FrameObserver() = default;
    // Decode thread, in presentation order, once per delivered frame; keep it short. Frames
    // decoded only to reach a seek target are not delivered.
    virtual void onVideoFrame(const VideoFrameView &frame) = 0;
};

} // namespace Mq::Media
