// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes the clip's video stream. One thread at a time (the pipeline thread).
#pragma once

#include "avptr.h"
#include "framepool.h"

#include <core/result.h>

#include <QString>

#include <memory>

namespace Mq::Media {

class VideoDecoder final
{
public:
    // Pictures come from `pool` when given (it is kept while the decoder is open).
    Core::Result<void> open(const AVStream &stream, std::shared_ptr<FramePool> pool = {});
    bool isOpen() const { return m_ctx != nullptr; }
    // Hands a packet to the decoder (null drains it at the end of the stream). 0, AVERROR(EAGAIN)
    // when frames must be received first, AVERROR_EOF after draining, or an error.
    int send(const AVPacket *packet);
    // The next frame in presentation order: 0, AVERROR(EAGAIN) or AVERROR_EOF.
    int receive(AVFrame *frame);
    // Forgets everything in flight (after a seek).
    void flush();
    // On: packets sent from now on that no other picture refers to are not decoded (no frame).
    // Seeks use it on the way to their target; frame threads take it up with the next packet.
    void setSkipNonReference(bool on);
    // The frame's time stamp in the stream time base, or AV_NOPTS_VALUE.
    static int64_t timestampOf(const AVFrame &frame);

private:
    std::shared_ptr<FramePool> m_pool; // outlives the context that allocates from it
    AvCodecContextPtr m_ctx;
};

} // namespace Mq::Media
