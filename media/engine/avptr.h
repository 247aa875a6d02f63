// SPDX-License-Identifier: GPL-3.0-or-later
// Owning wrappers for FFmpeg handles. Moving one hands the handle over; the deleters accept null.
// Internal to the engine and the video widgets: callers outside media never see FFmpeg types.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <cstdint>
#include <memory>

namespace Mq::Media {

struct AvPacketDeleter
{
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct AvFrameDeleter
{
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct AvCodecContextDeleter
{
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct AvFormatContextDeleter
{
    void operator()(AVFormatContext *f) const { avformat_close_input(&f); }
};

using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketDeleter>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameDeleter>;
using AvCodecContextPtr = std::unique_ptr<AVCodecContext, AvCodecContextDeleter>;
using AvFormatContextPtr = std::unique_ptr<AVFormatContext, AvFormatContextDeleter>;

inline AvPacketPtr makePacket()
{
    return AvPacketPtr(av_packet_alloc());
}
inline AvFramePtr makeFrame()
{
    return AvFramePtr(av_frame_alloc());
}
// A new reference to the same buffers; null when src is null or allocation fails.
inline AvFramePtr refFrame(const AVFrame *src)
{
    if (!src)
        return {};
    AvFramePtr f = makeFrame();
    if (!f || av_frame_ref(f.get(), src) < 0)
        return {};
    return f;
}

// Media time: signed 100-ns units, the unit of every position the engine reports.
inline constexpr AVRational MediaTimeBase{1, 10000000};
inline constexpr int64_t MediaTicksPerSecond = 10000000;

} // namespace Mq::Media
