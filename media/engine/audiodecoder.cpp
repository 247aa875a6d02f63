// SPDX-License-Identifier: GPL-3.0-or-later
#include "audiodecoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

namespace Mq::Media {

AudioDecoder::~AudioDecoder()
{
    // A decoder never opened (its clip failed to open, perhaps for want of FFmpeg) calls nothing.
    if (m_swr)
        swr_free(&m_swr);
}

Core::Result<void> AudioDecoder::open(const AVStream &stream, int outputRate)
{
    // Both the codec and the resampler are dropped first, so a failed open leaves isOpen false and
    // a reopen starts clean.
    m_ctx.reset();
    swr_free(&m_swr);
    const AVCodec *codec = avcodec_find_decoder(stream.codecpar->codec_id);
    // An unknown codec gives a null context, which takes the same error path as a failed copy or
    // open.
    AvCodecContextPtr ctx(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!ctx || avcodec_parameters_to_context(ctx.get(), stream.codecpar) < 0 ||
        avcodec_open2(ctx.get(), codec, nullptr) < 0) {
        return Core::Error{QStringLiteral("audio decoder could not be opened")};
    }
    // Frames then carry time stamps in the stream's time base, which is the unit of Chunk::pts.
    ctx->pkt_timebase = stream.time_base;
    m_ctx = std::move(ctx);
    m_frame = makeFrame();
    // Kept for the resampler, which is built from the first decoded frame rather than here.
    m_outputRate = outputRate;
    return Core::Success();
}

void AudioDecoder::decode(const AVPacket &packet, const AudioGains &gains,
                          std::vector<Chunk> &chunks)
{
    // A closed decoder or a packet the codec rejects appends nothing.
    if (!m_ctx || avcodec_send_packet(m_ctx.get(), &packet) < 0)
        return;
    while (avcodec_receive_frame(m_ctx.get(), m_frame.get()) == 0) {
        AVFrame *f = m_frame.get();
        // The resampler takes its input layout, format and rate from the first frame after open or
        // flush.
        if (!m_swr) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            AVChannelLayout in{}; // the copy frees what the destination held first
            // A layout that cannot be copied, or one with no channels, is replaced by the default
            // layout for the frame's channel count, at least one.
            if (av_channel_layout_copy(&in, &f->ch_layout) < 0 || in.nb_channels <= 0)
                av_channel_layout_default(&in, std::max(1, f->ch_layout.nb_channels));
            if (swr_alloc_set_opts2(&m_swr, &stereo, AV_SAMPLE_FMT_S16, m_outputRate, &in,
                                    AVSampleFormat(f->format), f->sample_rate, 0, nullptr) < 0 ||
                swr_init(m_swr) < 0) {
                swr_free(&m_swr);
            }
            av_channel_layout_uninit(&in);
            // Without a resampler nothing is appended for this packet; the next decode tries to
            // build it again.
            if (!m_swr)
                return;
        }
        Chunk chunk;
        chunk.pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        // This is an upper bound on output frames, counting what the resampler still holds. Two
        // int16 values are needed per stereo frame.
        const int room = swr_get_out_samples(m_swr, f->nb_samples);
        chunk.samples.resize(size_t(std::max(room, 0)) * 2);
        uint8_t *out[1] = {reinterpret_cast<uint8_t *>(chunk.samples.data())};
        const int made = swr_convert(m_swr, out, room,
                                     const_cast<const uint8_t **>(f->extended_data), f->nb_samples);
        // Unreferenced before the next receive reuses the frame.
        av_frame_unref(f);
        // Zero output means the resampler kept the input back; no empty chunk is appended.
        if (made <= 0)
            continue;
        chunk.samples.resize(size_t(made) * 2);
        // Unity gains skip the loop. Otherwise each sample is scaled, rounded and clamped, so
        // 30000 × 1.2 = 36000 becomes 32767.
        if (gains.left != 1.0 || gains.right != 1.0) {
            for (size_t i = 0; i + 1 < chunk.samples.size(); i += 2) {
                chunk.samples[i] = int16_t(
                    std::clamp(std::lround(chunk.samples[i] * gains.left), -32768L, 32767L));
                chunk.samples[i + 1] = int16_t(
                    std::clamp(std::lround(chunk.samples[i + 1] * gains.right), -32768L, 32767L));
            }
        }
        chunks.push_back(std::move(chunk));
    }
}

// Freeing the resampler discards the samples it buffered, and the next decoded frame builds a
// fresh one.
void AudioDecoder::flush()
{
    if (m_ctx)
        avcodec_flush_buffers(m_ctx.get());
    if (m_swr) {
        swr_free(&m_swr);
    }
}

} // namespace Mq::Media
