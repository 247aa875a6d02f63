// SPDX-License-Identifier: GPL-3.0-or-later
// FFmpeg's functions that the media code calls, each defined here under FFmpeg's own name and
// forwarded to the real function, which is looked up the first time it is called. The editor then
// starts without FFmpeg's libraries: they and the hundred libraries they pull in (codecs, network,
// graphics) cost a third of the start-up time and 20 MB, and are loaded (ffmpegloader.h) only when
// a clip is first opened. The definitions are hidden in whatever links them, so the real libraries,
// where a program also links them itself, keep their own names. The headers check each signature;
// a function not listed in ffmpegfunctions.inc fails the link.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libavutil/timecode.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "ffmpegloader.h"

using Mq::Media::Ffmpeg::AvCodec;
using Mq::Media::Ffmpeg::AvFormat;
using Mq::Media::Ffmpeg::AvUtil;
using Mq::Media::Ffmpeg::SwResample;
using Mq::Media::Ffmpeg::SwScale;

// Each function looks its real one up at its first call; a static local makes that once. Every
// path into the media code asks Ffmpeg::load() before its first FFmpeg call.
#define MQ_FFMPEG_FORWARD(lib, ret, name, params, args)                                            \
    extern "C" ret name params                                                                     \
    {                                                                                              \
        static const auto real =                                                                   \
            reinterpret_cast<decltype(&name)>(Mq::Media::Ffmpeg::resolve(lib, #name));             \
        return real args;                                                                          \
    }

#include "ffmpegfunctions.inc"
