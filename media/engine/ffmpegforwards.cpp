// SPDX-License-Identifier: GPL-3.0-or-later
// FFmpeg's functions that the media code calls, each defined here under FFmpeg's own name and
// forwarded to the real function, which is looked up the first time it is called. The editor then
// starts without FFmpeg's libraries: they and the hundred libraries they pull in (codecs, network,
// graphics) cost a third of the start-up time and 20 MB, and are loaded only when a clip is first
// opened. The definitions are hidden in whatever links them, so the real libraries, where a program
// also links them itself, keep their own names. The headers check each signature; a function not
// listed here fails the link.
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

#include "ffmpegforwards.h"

#include <QLibrary>
#include <QString>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Indexes both Names and the loaded array; LibraryCount sizes them, so each enumerator needs its
// entry in Names at the same position, and a new library goes before LibraryCount.
enum Library { AvUtil, AvCodec, AvFormat, SwScale, SwResample, LibraryCount };

// A library's base name and the major version QLibrary adds when it builds the file name, so only
// the file of that major is asked for.
struct Name
{
    // Without a prefix or suffix; QLibrary adds the ones the platform uses, such as lib and .so on
    // Linux.
    const char *name;
    // Taken from the headers at build time, so the declarations the forwarders are checked against
    // and the library loaded at run time belong to the same major.
    int major;
};

// By the major version the headers were written for, as the linker would have named them.
constexpr std::array<Name, LibraryCount> Names{{
    {"avutil", LIBAVUTIL_VERSION_MAJOR},
    {"avcodec", LIBAVCODEC_VERSION_MAJOR},
    {"avformat", LIBAVFORMAT_VERSION_MAJOR},
    {"swscale", LIBSWSCALE_VERSION_MAJOR},
    {"swresample", LIBSWRESAMPLE_VERSION_MAJOR},
}};

// A missing library or function is an installation fault the media code cannot work around (it
// was a failure to start before the libraries were loaded late): say which, and end.
[[noreturn]] void missing(const QString &what)
{
    // Written straight to stderr with fprintf; toLocal8Bit converts the Qt string to the local
    // encoding, and constData stays valid because the temporary byte array lives to the end of the
    // full expression.
    std::fprintf(stderr, "FFmpeg is not installed as this program needs it: %s\n",
                 what.toLocal8Bit().constData());
    // abort ends the process without unwinding, so neither library nor resolve returns after a
    // failure, and every forwarder can call the pointer it got without checking it.
    std::abort();
}

// Serialises whenLoaded against the first library call, so that exactly one of the two runs a hook
// that has been registered.
std::mutex hookMutex;
// Set by whenLoaded; a later call before loading replaces a hook that has not run yet, and that
// earlier hook then never runs.
void (*hook)() = nullptr; // guarded by hookMutex
// Set once, by the first library call after loading, and never cleared; whenLoaded reads it to
// decide whether to run its hook itself or leave it to library.
bool hookReady = false;   // guarded by hookMutex: the libraries are loaded

// All five at the first call: each needs the others' messages routed before it runs.
QLibrary &library(Library which)
{
    // Loaded once, any thread, and kept to the end: FFmpeg's objects outlive every caller.
    static std::array<QLibrary *, LibraryCount> loaded{};
    static std::once_flag once;
    // call_once makes a concurrent first call on another thread wait until all five are loaded; a
    // failure aborts, so no caller ever sees a partly filled array.
    std::call_once(once, [] {
        // In the enum's order, avutil first.
        for (int i = 0; i < LibraryCount; ++i) {
            // Allocated and never deleted, and the array holds raw pointers, so no destructor runs
            // on them at exit and the code never unloads them.
            auto *lib = new QLibrary(QString::fromLatin1(Names[i].name), Names[i].major);
            // The loader's own reason from errorString is what missing prints; the process ends
            // here.
            if (!lib->load())
                missing(lib->errorString());
            // Filled only after a successful load, so once call_once returns every slot holds a
            // loaded library.
            loaded[i] = lib;
        }
    });
    // Outside the once: the hook calls FFmpeg, which comes back here.
    void (*run)() = nullptr;
    {
        // Claiming the hook and marking the libraries ready happen in one locked step: the first
        // caller to get here takes the hook, while every later caller, and a first caller that
        // finds no hook registered, leaves with run null.
        std::lock_guard lock(hookMutex);
        if (!hookReady) {
            hookReady = true;
            run = hook;
        }
    }
    // The hook runs with no lock held and after call_once has finished: it calls FFmpeg, each
    // forwarder it reaches calls resolve and so library again, and that nested call passes the
    // finished once and finds hookReady already set. Holding hookMutex here would make that nested
    // lock deadlock on the non-recursive mutex.
    if (run)
        run();
    // Every library is loaded by now, whichever one was asked for; the reference stays valid
    // because the object is never deleted.
    return *loaded[which];
}

// Looks a function up by its exported name in the given library and casts it to Function; a
// missing name ends the process through missing, so a returned pointer is never null.
template <typename Function> Function resolve(Library which, const char *name)
{
    // QLibrary::resolve returns a plain function pointer; Function is the pointer type of FFmpeg's
    // own declaration, so the cast gives back the signature the headers declare.
    auto *function = reinterpret_cast<Function>(library(which).resolve(name));
    // A null lookup means the loaded library exports no function of that name; the name itself is
    // printed before the process ends.
    if (!function)
        missing(QString::fromLatin1(name));
    return function;
}

} // namespace

namespace Mq::Media::Ffmpeg {

// Registers run for when the libraries are loaded: before the first library call it is stored and
// that call runs it, on whichever thread makes it; after that first call, run is called here at
// once.
void whenLoaded(void (*run)())
{
    {
        // Stored under the lock even after loading; library reads it only while claiming, under
        // the same lock.
        std::lock_guard lock(hookMutex);
        hook = run;
        // hookReady false means no library call has claimed a hook yet, so the first one to do so
        // will take and run the hook just stored.
        if (!hookReady)
            return;
    }
    // Called after the lock is released, since run calls FFmpeg and its forwarders may reach
    // library, which takes hookMutex.
    run();
}

} // namespace Mq::Media::Ffmpeg

// Each function looks its real one up at its first call; a static local makes that once.
#define MQ_FFMPEG_FORWARD(lib, ret, name, params, args)                                            \
    extern "C" ret name params                                                                     \
    {                                                                                              \
        static const auto real = resolve<decltype(&name)>(lib, #name);                             \
        return real args;                                                                          \
    }

// Each line defines one C-linkage function under FFmpeg's name: ret and params repeat the header's
// declaration, args passes the parameters on in the same order, and lib names the library resolve
// searches. The static local is initialised once, thread-safely, at the function's first call; the
// first such call of any forwarder loads all five libraries and runs a registered hook. A params
// list that differs from the header's conflicts with its C declaration and fails to compile.
MQ_FFMPEG_FORWARD(AvCodec, AVCodecContext *, avcodec_alloc_context3, (const AVCodec *codec),
                  (codec))
MQ_FFMPEG_FORWARD(AvCodec, AVPacket *, av_packet_alloc, (), ())
MQ_FFMPEG_FORWARD(AvCodec, const AVCodec *, av_codec_iterate, (void **opaque), (opaque))
MQ_FFMPEG_FORWARD(AvCodec, const AVCodec *, avcodec_find_decoder, (enum AVCodecID id), (id))
MQ_FFMPEG_FORWARD(AvCodec, const AVCodec *, avcodec_find_encoder, (enum AVCodecID id), (id))
MQ_FFMPEG_FORWARD(AvCodec, const AVCodec *, avcodec_find_encoder_by_name, (const char *name),
                  (name))
MQ_FFMPEG_FORWARD(AvCodec, const char *, avcodec_get_name, (enum AVCodecID id), (id))
MQ_FFMPEG_FORWARD(AvCodec, int, av_codec_is_encoder, (const AVCodec *codec), (codec))
MQ_FFMPEG_FORWARD(AvCodec, int, av_packet_ref, (AVPacket * dst, const AVPacket *src), (dst, src))
MQ_FFMPEG_FORWARD(AvCodec, int, avcodec_default_get_buffer2,
                  (AVCodecContext * s, AVFrame *frame, int flags), (s, frame, flags))
MQ_FFMPEG_FORWARD(AvCodec, int, avcodec_open2,
                  (AVCodecContext * avctx, const AVCodec *codec, AVDictionary **options),
                  (avctx, codec, options))
MQ_FFMPEG_FORWARD(AvCodec, int, avcodec_parameters_from_context,
                  (AVCodecParameters * par, const AVCodecContext *codec), (par, codec))
MQ_FFMPEG_FORWARD(AvCodec, int, avcodec_parameters_to_context,
                  (AVCodecContext * codec, const AVCodecParameters *par), (codec, par))
MQ_FFMPEG_FORWARD(AvCodec, int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame *frame),
                  (avctx, frame))
MQ_FFMPEG_FORWARD(AvCodec, int, avcodec_receive_packet, (AVCodecContext * avctx, AVPacket *avpkt),
                  (avctx, avpkt))
MQ_FFMPEG_FORWARD(AvCodec, int, avcodec_send_frame, (AVCodecContext * avctx, const AVFrame *frame),
                  (avctx, frame))
MQ_FFMPEG_FORWARD(AvCodec, int, avcodec_send_packet,
                  (AVCodecContext * avctx, const AVPacket *avpkt), (avctx, avpkt))
MQ_FFMPEG_FORWARD(AvCodec, void, av_packet_free, (AVPacket * *pkt), (pkt))
MQ_FFMPEG_FORWARD(AvCodec, void, av_packet_rescale_ts,
                  (AVPacket * pkt, AVRational tb_src, AVRational tb_dst), (pkt, tb_src, tb_dst))
MQ_FFMPEG_FORWARD(AvCodec, void, av_packet_unref, (AVPacket * pkt), (pkt))
MQ_FFMPEG_FORWARD(AvCodec, void, avcodec_align_dimensions2,
                  (AVCodecContext * s, int *width, int *height, int linesize_align[8]),
                  (s, width, height, linesize_align))
MQ_FFMPEG_FORWARD(AvCodec, void, avcodec_flush_buffers, (AVCodecContext * avctx), (avctx))
MQ_FFMPEG_FORWARD(AvCodec, void, avcodec_free_context, (AVCodecContext * *avctx), (avctx))
MQ_FFMPEG_FORWARD(AvFormat, AVFormatContext *, avformat_alloc_context, (), ())
MQ_FFMPEG_FORWARD(AvFormat, AVIOContext *, avio_alloc_context,
                  (unsigned char *buffer, int buffer_size, int write_flag, void *opaque,
                   int (*read_packet)(void *, uint8_t *, int),
                   int (*write_packet)(void *, uint8_t *, int),
                   int64_t (*seek)(void *, int64_t, int)),
                  (buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek))
MQ_FFMPEG_FORWARD(AvFormat, AVRational, av_guess_frame_rate,
                  (AVFormatContext * ctx, AVStream *stream, AVFrame *frame), (ctx, stream, frame))
MQ_FFMPEG_FORWARD(AvFormat, AVRational, av_guess_sample_aspect_ratio,
                  (AVFormatContext * format, AVStream *stream, AVFrame *frame),
                  (format, stream, frame))
MQ_FFMPEG_FORWARD(AvFormat, AVStream *, avformat_new_stream,
                  (AVFormatContext * s, const AVCodec *c), (s, c))
MQ_FFMPEG_FORWARD(AvFormat, const AVIndexEntry *, avformat_index_get_entry,
                  (AVStream * st, int idx), (st, idx))
MQ_FFMPEG_FORWARD(AvFormat, const AVInputFormat *, av_find_input_format, (const char *short_name),
                  (short_name))
MQ_FFMPEG_FORWARD(AvFormat, int, av_find_best_stream,
                  (AVFormatContext * ic, enum AVMediaType type, int wanted_stream_nb,
                   int related_stream, const AVCodec **decoder_ret, int flags),
                  (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
MQ_FFMPEG_FORWARD(AvFormat, int, av_index_search_timestamp,
                  (AVStream * st, int64_t timestamp, int flags), (st, timestamp, flags))
MQ_FFMPEG_FORWARD(AvFormat, int, av_interleaved_write_frame, (AVFormatContext * s, AVPacket *pkt),
                  (s, pkt))
MQ_FFMPEG_FORWARD(AvFormat, int, av_probe_input_buffer2,
                  (AVIOContext * pb, const AVInputFormat **fmt, const char *url, void *logctx,
                   unsigned int offset, unsigned int max_probe_size),
                  (pb, fmt, url, logctx, offset, max_probe_size))
MQ_FFMPEG_FORWARD(AvFormat, int, av_read_frame, (AVFormatContext * s, AVPacket *pkt), (s, pkt))
MQ_FFMPEG_FORWARD(AvFormat, int, av_seek_frame,
                  (AVFormatContext * s, int stream_index, int64_t timestamp, int flags),
                  (s, stream_index, timestamp, flags))
MQ_FFMPEG_FORWARD(AvFormat, int, av_write_trailer, (AVFormatContext * s), (s))
MQ_FFMPEG_FORWARD(AvFormat, int, avformat_alloc_output_context2,
                  (AVFormatContext * *ctx, const AVOutputFormat *oformat, const char *format_name,
                   const char *filename),
                  (ctx, oformat, format_name, filename))
MQ_FFMPEG_FORWARD(AvFormat, int, avformat_find_stream_info,
                  (AVFormatContext * ic, AVDictionary **options), (ic, options))
MQ_FFMPEG_FORWARD(AvFormat, int, avformat_open_input,
                  (AVFormatContext * *ps, const char *url, const AVInputFormat *fmt,
                   AVDictionary **options),
                  (ps, url, fmt, options))
MQ_FFMPEG_FORWARD(AvFormat, int, avformat_seek_file,
                  (AVFormatContext * s, int stream_index, int64_t min_ts, int64_t ts,
                   int64_t max_ts, int flags),
                  (s, stream_index, min_ts, ts, max_ts, flags))
MQ_FFMPEG_FORWARD(AvFormat, int, avformat_write_header,
                  (AVFormatContext * s, AVDictionary **options), (s, options))
MQ_FFMPEG_FORWARD(AvFormat, int, avio_closep, (AVIOContext * *s), (s))
MQ_FFMPEG_FORWARD(AvFormat, int, avio_open2,
                  (AVIOContext * *s, const char *url, int flags, const AVIOInterruptCB *int_cb,
                   AVDictionary **options),
                  (s, url, flags, int_cb, options))
MQ_FFMPEG_FORWARD(AvFormat, int64_t, avio_size, (AVIOContext * s), (s))
MQ_FFMPEG_FORWARD(AvFormat, void, avformat_close_input, (AVFormatContext * *s), (s))
MQ_FFMPEG_FORWARD(AvFormat, void, avformat_free_context, (AVFormatContext * s), (s))
MQ_FFMPEG_FORWARD(AvFormat, void, avio_context_free, (AVIOContext * *s), (s))
MQ_FFMPEG_FORWARD(AvFormat, void, avio_flush, (AVIOContext * s), (s))
MQ_FFMPEG_FORWARD(AvUtil, AVAudioFifo *, av_audio_fifo_alloc,
                  (enum AVSampleFormat sample_fmt, int channels, int nb_samples),
                  (sample_fmt, channels, nb_samples))
MQ_FFMPEG_FORWARD(AvUtil, AVBufferRef *, av_buffer_create,
                  (uint8_t * data, size_t size, void (*free)(void *, uint8_t *), void *opaque,
                   int flags),
                  (data, size, free, opaque, flags))
MQ_FFMPEG_FORWARD(AvUtil, AVDictionaryEntry *, av_dict_get,
                  (const AVDictionary *m, const char *key, const AVDictionaryEntry *prev,
                   int flags),
                  (m, key, prev, flags))
MQ_FFMPEG_FORWARD(AvUtil, AVFrame *, av_frame_alloc, (), ())
MQ_FFMPEG_FORWARD(AvUtil, AVRational, av_d2q, (double d, int max), (d, max))
MQ_FFMPEG_FORWARD(AvUtil, char *, av_strdup, (const char *s), (s))
MQ_FFMPEG_FORWARD(AvUtil, char *, av_timecode_make_string,
                  (const AVTimecode *tc, char *buf, int framenum), (tc, buf, framenum))
MQ_FFMPEG_FORWARD(AvUtil, const AVPixFmtDescriptor *, av_pix_fmt_desc_get,
                  (enum AVPixelFormat pix_fmt), (pix_fmt))
MQ_FFMPEG_FORWARD(AvUtil, const char *, av_get_pix_fmt_name, (enum AVPixelFormat pix_fmt),
                  (pix_fmt))
MQ_FFMPEG_FORWARD(AvUtil, int, av_audio_fifo_drain, (AVAudioFifo * af, int nb_samples),
                  (af, nb_samples))
MQ_FFMPEG_FORWARD(AvUtil, int, av_audio_fifo_read, (AVAudioFifo * af, void **data, int nb_samples),
                  (af, data, nb_samples))
MQ_FFMPEG_FORWARD(AvUtil, int, av_audio_fifo_size, (AVAudioFifo * af), (af))
MQ_FFMPEG_FORWARD(AvUtil, int, av_audio_fifo_write, (AVAudioFifo * af, void **data, int nb_samples),
                  (af, data, nb_samples))
MQ_FFMPEG_FORWARD(AvUtil, int, av_channel_layout_copy,
                  (AVChannelLayout * dst, const AVChannelLayout *src), (dst, src))
MQ_FFMPEG_FORWARD(AvUtil, int, av_dict_set,
                  (AVDictionary * *pm, const char *key, const char *value, int flags),
                  (pm, key, value, flags))
MQ_FFMPEG_FORWARD(AvUtil, int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))
MQ_FFMPEG_FORWARD(AvUtil, int, av_frame_make_writable, (AVFrame * frame), (frame))
MQ_FFMPEG_FORWARD(AvUtil, int, av_frame_ref, (AVFrame * dst, const AVFrame *src), (dst, src))
MQ_FFMPEG_FORWARD(AvUtil, int, av_image_copy_to_buffer,
                  (uint8_t * dst, int dst_size, const uint8_t *const src_data[4],
                   const int src_linesize[4], enum AVPixelFormat pix_fmt, int width, int height,
                   int align),
                  (dst, dst_size, src_data, src_linesize, pix_fmt, width, height, align))
MQ_FFMPEG_FORWARD(AvUtil, int, av_image_fill_linesizes,
                  (int linesizes[4], enum AVPixelFormat pix_fmt, int width),
                  (linesizes, pix_fmt, width))
MQ_FFMPEG_FORWARD(AvUtil, int, av_image_fill_plane_sizes,
                  (size_t size[4], enum AVPixelFormat pix_fmt, int height,
                   const ptrdiff_t linesizes[4]),
                  (size, pix_fmt, height, linesizes))
MQ_FFMPEG_FORWARD(AvUtil, int, av_image_get_buffer_size,
                  (enum AVPixelFormat pix_fmt, int width, int height, int align),
                  (pix_fmt, width, height, align))
MQ_FFMPEG_FORWARD(AvUtil, int, av_image_get_linesize,
                  (enum AVPixelFormat pix_fmt, int width, int plane), (pix_fmt, width, plane))
MQ_FFMPEG_FORWARD(AvUtil, int, av_log_format_line2,
                  (void *ptr, int level, const char *fmt, va_list vl, char *line, int line_size,
                   int *print_prefix),
                  (ptr, level, fmt, vl, line, line_size, print_prefix))
MQ_FFMPEG_FORWARD(AvUtil, int, av_log_get_level, (), ())
MQ_FFMPEG_FORWARD(AvUtil, int, av_match_list, (const char *name, const char *list, char separator),
                  (name, list, separator))
MQ_FFMPEG_FORWARD(AvUtil, int, av_samples_alloc_array_and_samples,
                  (uint8_t * **audio_data, int *linesize, int nb_channels, int nb_samples,
                   enum AVSampleFormat sample_fmt, int align),
                  (audio_data, linesize, nb_channels, nb_samples, sample_fmt, align))
MQ_FFMPEG_FORWARD(AvUtil, int, av_samples_set_silence,
                  (uint8_t * *audio_data, int offset, int nb_samples, int nb_channels,
                   enum AVSampleFormat sample_fmt),
                  (audio_data, offset, nb_samples, nb_channels, sample_fmt))
MQ_FFMPEG_FORWARD(AvUtil, int, av_strerror, (int errnum, char *errbuf, size_t errbuf_size),
                  (errnum, errbuf, errbuf_size))
MQ_FFMPEG_FORWARD(AvUtil, int, av_timecode_init,
                  (AVTimecode * tc, AVRational rate, int flags, int frame_start, void *log_ctx),
                  (tc, rate, flags, frame_start, log_ctx))
MQ_FFMPEG_FORWARD(AvUtil, int64_t, av_rescale, (int64_t a, int64_t b, int64_t c), (a, b, c))
MQ_FFMPEG_FORWARD(AvUtil, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq),
                  (a, bq, cq))
MQ_FFMPEG_FORWARD(AvUtil, void *, av_malloc, (size_t size), (size))
MQ_FFMPEG_FORWARD(AvUtil, void, av_audio_fifo_free, (AVAudioFifo * af), (af))
MQ_FFMPEG_FORWARD(AvUtil, void, av_audio_fifo_reset, (AVAudioFifo * af), (af))
MQ_FFMPEG_FORWARD(AvUtil, void, av_channel_layout_default,
                  (AVChannelLayout * ch_layout, int nb_channels), (ch_layout, nb_channels))
MQ_FFMPEG_FORWARD(AvUtil, void, av_channel_layout_uninit, (AVChannelLayout * channel_layout),
                  (channel_layout))
MQ_FFMPEG_FORWARD(AvUtil, void, av_dict_free, (AVDictionary * *m), (m))
MQ_FFMPEG_FORWARD(AvUtil, void, av_frame_free, (AVFrame * *frame), (frame))
MQ_FFMPEG_FORWARD(AvUtil, void, av_frame_unref, (AVFrame * frame), (frame))
MQ_FFMPEG_FORWARD(AvUtil, void, av_free, (void *ptr), (ptr))
MQ_FFMPEG_FORWARD(AvUtil, void, av_freep, (void *ptr), (ptr))
MQ_FFMPEG_FORWARD(AvUtil, void, av_log_set_callback,
                  (void (*callback)(void *, int, const char *, va_list)), (callback))
MQ_FFMPEG_FORWARD(SwResample, int, swr_alloc_set_opts2,
                  (struct SwrContext * *ps, AVChannelLayout *out_ch_layout,
                   enum AVSampleFormat out_sample_fmt, int out_sample_rate,
                   AVChannelLayout *in_ch_layout, enum AVSampleFormat in_sample_fmt,
                   int in_sample_rate, int log_offset, void *log_ctx),
                  (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt,
                   in_sample_rate, log_offset, log_ctx))
MQ_FFMPEG_FORWARD(SwResample, int, swr_convert,
                  (struct SwrContext * s, uint8_t **out, int out_count, const uint8_t **in,
                   int in_count),
                  (s, out, out_count, in, in_count))
MQ_FFMPEG_FORWARD(SwResample, int, swr_get_out_samples, (struct SwrContext * s, int in_samples),
                  (s, in_samples))
MQ_FFMPEG_FORWARD(SwResample, int, swr_init, (struct SwrContext * s), (s))
MQ_FFMPEG_FORWARD(SwResample, void, swr_free, (struct SwrContext * *s), (s))
MQ_FFMPEG_FORWARD(SwScale, int, sws_getColorspaceDetails,
                  (struct SwsContext * c, int **inv_table, int *srcRange, int **table,
                   int *dstRange, int *brightness, int *contrast, int *saturation),
                  (c, inv_table, srcRange, table, dstRange, brightness, contrast, saturation))
MQ_FFMPEG_FORWARD(SwScale, int, sws_scale,
                  (struct SwsContext * c, const uint8_t *const srcSlice[], const int srcStride[],
                   int srcSliceY, int srcSliceH, uint8_t *const dst[], const int dstStride[]),
                  (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))
MQ_FFMPEG_FORWARD(SwScale, int, sws_setColorspaceDetails,
                  (struct SwsContext * c, const int inv_table[4], int srcRange, const int table[4],
                   int dstRange, int brightness, int contrast, int saturation),
                  (c, inv_table, srcRange, table, dstRange, brightness, contrast, saturation))
MQ_FFMPEG_FORWARD(SwScale, struct SwsContext *, sws_getCachedContext,
                  (struct SwsContext * context, int srcW, int srcH, enum AVPixelFormat srcFormat,
                   int dstW, int dstH, enum AVPixelFormat dstFormat, int flags,
                   SwsFilter *srcFilter, SwsFilter *dstFilter, const double *param),
                  (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter,
                   dstFilter, param))
MQ_FFMPEG_FORWARD(SwScale, void, sws_freeContext, (struct SwsContext * swsContext), (swsContext))
