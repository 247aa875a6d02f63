// SPDX-License-Identifier: GPL-3.0-or-later
#include "videodecoder.h"

namespace Mq::Media {

Core::Result<void> VideoDecoder::open(const AVStream &stream, std::shared_ptr<FramePool> pool)
{
    // The old context is released first, so a failed open leaves no decoder, and send and receive
    // then return AVERROR_EOF. The pool is replaced even when the open fails.
    m_ctx.reset();
    m_pool = std::move(pool);
    const AVCodec *codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) {
        return Core::Error{
            QStringLiteral("no decoder for %1")
                .arg(QString::fromLatin1(avcodec_get_name(stream.codecpar->codec_id)))};
    }
    AvCodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), stream.codecpar) < 0) {
        return Core::Error{QStringLiteral("decoder set-up failed")};
    }
    // Packet timestamps are read in the stream's time base, so the frames' timestamps come out in
    // that base too.
    ctx->pkt_timebase = stream.time_base;
    // A thread count of 0 lets FFmpeg choose the number of threads; both frame and slice threading
    // are allowed.
    ctx->thread_count = 0;
    ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (m_pool)
        m_pool->attach(ctx.get());
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0) {
        return Core::Error{
            QStringLiteral("decoder %1 could not be opened").arg(QString::fromLatin1(codec->name))};
    }
    // The context is stored only after avcodec_open2 succeeds; on any earlier return it is freed
    // by its owning pointer.
    m_ctx = std::move(ctx);
    return Core::Success();
}

int VideoDecoder::send(const AVPacket *packet)
{
    return m_ctx ? avcodec_send_packet(m_ctx.get(), packet) : AVERROR_EOF;
}

int VideoDecoder::receive(AVFrame *frame)
{
    return m_ctx ? avcodec_receive_frame(m_ctx.get(), frame) : AVERROR_EOF;
}

void VideoDecoder::flush()
{
    if (m_ctx)
        avcodec_flush_buffers(m_ctx.get());
}

void VideoDecoder::setSkipNonReference(bool on)
{
    if (m_ctx)
        m_ctx->skip_frame = on ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
}

int64_t VideoDecoder::timestampOf(const AVFrame &frame)
{
    // best_effort_timestamp is preferred and pts is used only when it is unset; pts itself may
    // also be AV_NOPTS_VALUE.
    return frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
}

} // namespace Mq::Media
