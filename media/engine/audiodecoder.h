// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes the clip's audio stream into interleaved signed 16-bit stereo at the output's rate,
// with the volume and balance gains applied. One thread at a time (the pipeline thread).
#pragma once

#include "audiogain.h"
#include "avptr.h"

#include <core/result.h>

#include <QString>

#include <vector>

struct SwrContext;

namespace Mq::Media {

class AudioDecoder final
{
public:
    AudioDecoder() = default;
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder &) = delete;
    AudioDecoder &operator=(const AudioDecoder &) = delete;

    Core::Result<void> open(const AVStream &stream, int outputRate);
    bool isOpen() const { return m_ctx != nullptr; }

    struct Chunk
    {
        int64_t pts = AV_NOPTS_VALUE; // stream time base, of the first sample
        std::vector<int16_t> samples; // interleaved left, right
    };
    // Decodes one packet and appends what comes out to chunks.
    void decode(const AVPacket &packet, const AudioGains &gains, std::vector<Chunk> &chunks);
    void flush();

private:
    AvCodecContextPtr m_ctx;
    AvFramePtr m_frame;
    SwrContext *m_swr = nullptr;
    int m_outputRate = 48000;
};

} // namespace Mq::Media
