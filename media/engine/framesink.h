// SPDX-License-Identifier: GPL-3.0-or-later
// Where the engine shows frames: the video area implements this (software or fast mode). The
// engine never includes a widget; it only knows this interface.
#pragma once

#include <cstdint>

struct AVFrame;

namespace Mq::Media {

// One decoded frame handed to a sink. The frame belongs to the engine and is valid only during
// the call; a sink that keeps it takes its own reference (av_frame_ref).
struct VideoFrame
{
    const AVFrame *frame = nullptr;
    int64_t mediaTime = 0; // 100-ns units from the first video frame
    int64_t index = 0;     // round(mediaTime / L)
};

// "Video resizing": 0 fast (the widget scales the newest frame when it paints), 1 software
// (bilinear scaling into the area's buffer, shown through the buffer-drawing switch).
enum class RenderMode { Fast = 0, Software = 1 };

class FrameSink
{
public:
    virtual ~FrameSink() = default;
    // Pipeline thread: show this frame. Must not block on the GUI thread.
    virtual void present(const VideoFrame &frame) = 0;
    // Main thread. Software mode turns the buffer-drawing switch on, fast mode off. False when the
    // sink cannot work in that mode (the engine then falls back to fast mode).
    virtual bool setRenderMode(RenderMode mode) = 0;
    // Main thread: the buffer-drawing switch on its own (the engine turns it on again when it
    // ends).
    virtual void setBufferDrawing(bool on) = 0;
    // Any thread: forget the held frame and clear the picture.
    virtual void clear() = 0;
};

} // namespace Mq::Media
