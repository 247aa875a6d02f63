// SPDX-License-Identifier: GPL-3.0-or-later
// Capture from the lavfi test device (a realtime test picture and tone, no hardware): preview,
// recording into an AVI that libavformat reads back, the per-frame time codes, dropped frames,
// failures to start; and the analog card's rules on a fake card.
#include <media/engine/analogrouting.h>
#include <media/engine/capturedevices.h>
#include <media/engine/capturesession.h>
#include <media/engine/capturestamper.h>
#include <media/engine/capturetables.h>
#include <media/engine/recorder.h>
#include <media/engine/videoengine.h>
#include <media/timecode/timecodesynclist.h>

#include "clipfixtures.h"
#include "fakecard.h"
#include "readingsink.h"

#include <core/framerate.h>
#include <core/logging.h>
#include <core/timecode.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <linux/videodev2.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstring>

#include <chrono>
#include <functional>
#include <thread>

namespace Mq::Media {
namespace {

using namespace std::chrono_literals;
using Fixture::FakeCard;

// The tests make FFmpeg's frames and read clips with FFmpeg themselves, from the first one on.
const testing::Environment *const ffmpegLoaded =
    testing::AddGlobalTestEnvironment(new Fixture::FfmpegLoaded);

// A reporter that keeps the messages it is given, to show with a failed step. Not copied: its
// reporter refers to it.
struct Kept
{
    // The report's message function captures this, so the object must stay where it was made.
    Kept() = default;
    // A copy would still append to the original's lines through the captured pointer.
    Kept(const Kept &) = delete;
    Kept &operator=(const Kept &) = delete;
    // All kept messages on one line each, for a failed assertion's output.
    std::string said() const { return lines.join('\n').toStdString(); }
    QStringList lines;
    // The first function takes log lines and drops them; the second keeps the messages for said()
    // and for checks that none came.
    const CaptureReporter report{[](const QString &) {}, [this](const QString &m) { lines << m; }};
};

// Polls every 5 ms until done() holds or ms run out. The final call is repeated, so a condition
// that came true at the deadline still counts.
bool eventually(const std::function<bool()> &done, int ms = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        std::this_thread::sleep_for(5ms);
    return done();
}

// --- Tables ----------------------------------------------------------------------------------

TEST(CaptureTables, BroadcastStandardsMapByTheirStoredNames)
{
    // The order matters as well as each pair: the names are compared as a list with
    // BroadcastStandardNames below. Each name maps to the id beside it as stored, not by spelling.
    const std::pair<const char *, uint64_t> table[] = {
        {"NTSC_M", V4L2_STD_NTSC_M},     {"NTSC_M_J", V4L2_STD_NTSC_M_JP},
        {"NTSC_433", V4L2_STD_NTSC_443}, {"PAL_B", V4L2_STD_PAL_B},
        {"PAL_D", V4L2_STD_PAL_D},       {"PAL_G", V4L2_STD_PAL_G},
        {"PAL_H", V4L2_STD_PAL_H},       {"PAL_I", V4L2_STD_PAL_I},
        {"PAL_M", V4L2_STD_PAL_M},       {"PAL_N", V4L2_STD_PAL_N},
        {"PAL_60", V4L2_STD_PAL_60},     {"SECAM_B", V4L2_STD_SECAM_B},
        {"SECAM_D", V4L2_STD_SECAM_D},   {"SECAM_G", V4L2_STD_SECAM_G},
        {"SECAM_H", V4L2_STD_SECAM_H},   {"SECAM_K", V4L2_STD_SECAM_K},
        {"SECAM_K1", V4L2_STD_SECAM_K1}, {"SECAM_L", V4L2_STD_SECAM_L},
        {"SECAM_L1", V4L2_STD_SECAM_LC},
    };
    QStringList names;
    for (const auto &[name, id] : table) {
        names << QString::fromLatin1(name);
        EXPECT_EQ(BroadcastStandardId(QString::fromLatin1(name)), id) << name;
    }
    EXPECT_EQ(BroadcastStandardNames(), names) << "the list order of the settings";
    // A name outside the table, even a family name such as PAL, gives 0.
    EXPECT_EQ(BroadcastStandardId(QStringLiteral("PAL")), 0u);
}

TEST(CaptureTables, AudioFormatsFollowTheIndex)
{
    struct Row
    {
        int rate, bits, channels, align, byteRate;
    };
    // byteRate is rate times blockAlign, and blockAlign is bits/8 times channels; e.g. 22050 Hz,
    // 16-bit mono gives align 2 and 44100 bytes a second.
    const Row rows[CaptureAudioFormatCount] = {
        {44100, 16, 2, 4, 176400}, {44100, 16, 1, 2, 88200}, {44100, 8, 2, 2, 88200},
        {44100, 8, 1, 1, 44100},   {22050, 16, 2, 4, 88200}, {22050, 16, 1, 2, 44100},
        {22050, 8, 2, 2, 44100},   {22050, 8, 1, 1, 22050},  {11025, 16, 2, 4, 44100},
        {11025, 16, 1, 2, 22050},  {11025, 8, 2, 2, 22050},  {11025, 8, 1, 1, 11025},
    };
    for (int i = 0; i < CaptureAudioFormatCount; ++i) {
        const CaptureAudioFormat f = CaptureAudioFormatAt(i);
        const Row &r = rows[i];
        EXPECT_EQ((std::array{f.sampleRate, f.bits, f.channels, f.blockAlign, f.byteRate}),
                  (std::array{r.rate, r.bits, r.channels, r.align, r.byteRate}))
            << "index " << i;
    }
    // Index 12 is one past the last format and falls back to index 0.
    EXPECT_EQ(CaptureAudioFormatAt(12).sampleRate, 44100) << "out of range: the first format";
}

// --- The analog card's routing ---------------------------------------------------------------

// Of the sizes a device offers, the recording takes the one nearest to the wanted one in both
// directions at once; of two as near, the first offered.
TEST(CaptureTables, TheNearestOfferedSizeIsTaken)
{
    const QSize wanted(320, 240);
    // Each case names the rule it checks; the chosen size is compared with the wanted 320x240.
    const struct
    {
        const char *what;
        std::vector<QSize> offered;
        QSize chosen;
    } cases[] = {
        {"nothing offered", {}, wanted},
        {"the wanted size among others", {{640, 480}, {320, 240}, {160, 120}}, wanted},
        {"the nearest, neither first nor last",
         {{720, 576}, {352, 288}, {160, 120}},
         QSize(352, 288)},
        {"larger but nearer than smaller", {{160, 120}, {384, 288}}, QSize(384, 288)},
        {"smaller but nearer than larger", {{1920, 1080}, {176, 144}}, QSize(176, 144)},
        {"near in both directions beats exact in one", {{320, 400}, {360, 280}}, QSize(360, 280)},
        {"of two as near, the first", {{340, 240}, {300, 240}}, QSize(340, 240)},
        {"of two as near, the first, reversed", {{300, 240}, {340, 240}}, QSize(300, 240)},
        {"huge sizes do not overflow", {{65535, 65535}, {40000, 40000}}, QSize(40000, 40000)},
        // Heights are measured against the wanted height, widths against the wanted width.
        {"smaller of the same shape beats larger", {{400, 300}, {256, 192}}, QSize(256, 192)},
        {"smaller of the same shape, offered first", {{256, 192}, {400, 300}}, QSize(256, 192)},
        {"32 wider beats 48 taller", {{320, 288}, {352, 240}}, QSize(352, 240)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NearestCaptureSize(c.offered, wanted), c.chosen);
    }
}

// The recorder cuts the sound into the encoder's blocks as it comes; at Stop the last, shorter
// block goes into the clip too, so it holds every sample captured, the last ones last. The sound
// lasts as long as the three pictures (5292 samples): silence fills up a shorter take, and what
// the device gave after the last picture is left out.
TEST(Recorder, KeepsEverySampleUpToTheLastPartialBlock)
{
    // 3 pictures at 25 fps is 0.12 s: 3 × 44100 / 25 = 5292 stereo samples.
    constexpr int PictureSamples = 3 * 44100 / 25;
    // 4410 is ten whole blocks; 4096 ends in a 127-sample block; 300 is one short block; 6000 runs
    // past the pictures and must be cut at 5292.
    for (const int total : {4410, 4096, 300, 6000}) {
        SCOPED_TRACE(total);
        QTemporaryDir dir;
        RecorderSettings settings;
        settings.file = dir.filePath(QStringLiteral("sound.avi"));
        Kept messages;
        Recorder recorder;
        ASSERT_TRUE(recorder.open(settings, messages.report)) << messages.said();

        AvFramePtr picture = makeFrame();
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = 320;
        picture->height = 240;
        ASSERT_EQ(av_frame_get_buffer(picture.get(), 0), 0);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(av_frame_make_writable(picture.get()), 0);
            // A different luma per picture; make_writable before it keeps the recorder's copy of
            // the previous picture apart.
            std::memset(picture->data[0], 16 + i * 40, size_t(picture->linesize[0]) * 240);
            ASSERT_TRUE(recorder.writeVideo(picture.get(), i));
        }
        // Stereo blocks of 441 samples (the last one shorter), each sample numbered.
        for (int done = 0; done < total;) {
            const int n = std::min(441, total - done);
            AvFramePtr sound = makeFrame();
            sound->format = AV_SAMPLE_FMT_S16;
            sound->sample_rate = 44100;
            sound->nb_samples = n;
            av_channel_layout_default(&sound->ch_layout, 2);
            ASSERT_EQ(av_frame_get_buffer(sound.get(), 0), 0);
            auto *samples = reinterpret_cast<int16_t *>(sound->data[0]);
            for (int k = 0; k < n; ++k)
                samples[2 * k] = samples[2 * k + 1] = int16_t(1 + done + k);
            ASSERT_TRUE(recorder.writeAudio(sound.get()));
            done += n;
        }
        // close writes the last partial block; writeError tells why when it fails.
        ASSERT_TRUE(recorder.close()) << recorder.writeError().toStdString();

        AVFormatContext *in = nullptr;
        ASSERT_EQ(avformat_open_input(&in, QFile::encodeName(settings.file).constData(), nullptr,
                                      nullptr),
                  0);
        // The default codec stores raw PCM, so the packets' bytes are the samples themselves, four
        // bytes per stereo sample.
        avformat_find_stream_info(in, nullptr);
        const int audio = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        ASSERT_GE(audio, 0);
        QByteArray pcm;
        AVPacket *packet = av_packet_alloc();
        while (av_read_frame(in, packet) >= 0) {
            if (packet->stream_index == audio)
                pcm.append(reinterpret_cast<const char *>(packet->data), packet->size);
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&in);
        // Exactly the pictures' length: 5292 × 4 = 21168 bytes, whatever total was captured.
        ASSERT_EQ(pcm.size(), qsizetype(PictureSamples) * 4) << "samples in the clip";
        const auto *back = reinterpret_cast<const int16_t *>(pcm.constData());
        // 4410 kept from a 4410 take; 6000 is cut to 5292.
        const int kept = std::min(total, PictureSamples);
        int wrong = 0;
        for (int k = 0; k < PictureSamples; ++k) {
            const int16_t expected = k < kept ? int16_t(1 + k) : int16_t(0);
            wrong += back[2 * k] != expected || back[2 * k + 1] != expected;
        }
        EXPECT_EQ(wrong, 0) << "samples not in their place";
        // Numbering from 1 makes the last kept sample equal to the count kept.
        EXPECT_EQ(back[2 * (kept - 1)], kept) << "the last sample kept";
    }
}

// Every sound compressor the video configuration offers: a click captured half a second into
// the recording plays half a second into the clip, as a player decodes it (the clip keeps no
// note of the encoder's start padding), and the sound plays as long as the second of pictures.
TEST(Recorder, SoundPlaysWhereItWasCapturedWithEveryCompressor)
{
    constexpr int Rate = 44100;
    // The click starts at sample 22050, half a second in.
    constexpr int Click = Rate / 2;
    for (const char *codec : {"PCM", "wmav2", "libmp3lame", "aac"}) {
        SCOPED_TRACE(codec);
        QTemporaryDir dir;
        RecorderSettings settings;
        settings.file = dir.filePath(QStringLiteral("sound.avi"));
        settings.audioCodec = QString::fromLatin1(codec);
        Kept messages;
        Recorder recorder;
        ASSERT_TRUE(recorder.open(settings, messages.report)) << messages.said();
        ASSERT_TRUE(messages.lines.isEmpty()) << messages.said();

        AvFramePtr picture = makeFrame();
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = 320;
        picture->height = 240;
        ASSERT_EQ(av_frame_get_buffer(picture.get(), 0), 0);
        std::memset(picture->data[0], 16, size_t(picture->linesize[0]) * 240);
        // A second of pictures and of sound, the sound in the device's blocks: silence but for
        // a short burst at the click.
        for (int i = 0; i < 25; ++i)
            ASSERT_TRUE(recorder.writeVideo(picture.get(), i));
        // Blocks of 1024; the last one holds 44100 − 43 × 1024 = 68 samples.
        for (int done = 0; done < Rate; done += 1024) {
            const int n = std::min(1024, Rate - done);
            AvFramePtr sound = makeFrame();
            sound->format = AV_SAMPLE_FMT_S16;
            sound->sample_rate = Rate;
            sound->nb_samples = n;
            av_channel_layout_default(&sound->ch_layout, 2);
            ASSERT_EQ(av_frame_get_buffer(sound.get(), 0), 0);
            auto *samples = reinterpret_cast<int16_t *>(sound->data[0]);
            for (int k = 0; k < n; ++k) {
                const int at = done + k - Click;
                // 32 samples alternating ±20000, so the click stands far above the silence around
                // it.
                const int16_t v = at >= 0 && at < 32 ? int16_t(at % 2 ? -20000 : 20000) : 0;
                samples[2 * k] = samples[2 * k + 1] = v;
            }
            ASSERT_TRUE(recorder.writeAudio(sound.get()));
        }
        ASSERT_TRUE(recorder.close()) << recorder.writeError().toStdString();

        AVFormatContext *in = nullptr;
        ASSERT_EQ(avformat_open_input(&in, QFile::encodeName(settings.file).constData(), nullptr,
                                      nullptr),
                  0);
        avformat_find_stream_info(in, nullptr);
        const AVCodec *decoder = nullptr;
        const int audio = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        ASSERT_GE(audio, 0);
        ASSERT_TRUE(decoder);
        AvCodecContextPtr sound(avcodec_alloc_context3(decoder));
        ASSERT_GE(avcodec_parameters_to_context(sound.get(), in->streams[audio]->codecpar), 0);
        ASSERT_GE(avcodec_open2(sound.get(), decoder, nullptr), 0);
        AvFramePtr decoded = makeFrame();
        SwrContext *toFloat = nullptr;
        int64_t played = 0, loudest = -1, block = 0;
        float peak = 0;
        // Decodes one packet (null flushes), converts each frame to mono float at Rate and finds
        // the loudest sample's place among all samples decoded so far. The resampler is built from
        // the first frame's layout and format.
        const auto take = [&](const AVPacket *packet) {
            if (avcodec_send_packet(sound.get(), packet) < 0)
                return;
            while (avcodec_receive_frame(sound.get(), decoded.get()) >= 0) {
                AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
                if (!toFloat &&
                    (swr_alloc_set_opts2(&toFloat, &mono, AV_SAMPLE_FMT_FLT, Rate,
                                         &decoded->ch_layout, AVSampleFormat(decoded->format),
                                         decoded->sample_rate, 0, nullptr) < 0 ||
                     swr_init(toFloat) < 0))
                    return;
                // 64 spare slots for what the resampler may have held back from the frame before.
                std::vector<float> out(size_t(decoded->nb_samples) + 64);
                auto *target = reinterpret_cast<uint8_t *>(out.data());
                const int got = swr_convert(toFloat, &target, int(out.size()),
                                            const_cast<const uint8_t **>(decoded->extended_data),
                                            decoded->nb_samples);
                for (int k = 0; k < got; ++k)
                    if (std::abs(out[size_t(k)]) > peak) {
                        peak = std::abs(out[size_t(k)]);
                        // played counts the decoder's samples before this frame; at the same rate
                        // the converted index k lines up with it.
                        loudest = played + k;
                    }
                played += decoded->nb_samples;
                // The largest frame the decoder gave is taken as the encoder's block size.
                block = std::max<int64_t>(block, decoded->nb_samples);
                av_frame_unref(decoded.get());
            }
        };
        AVPacket *packet = av_packet_alloc();
        while (av_read_frame(in, packet) >= 0) {
            if (packet->stream_index == audio)
                take(packet);
            av_packet_unref(packet);
        }
        // A null packet drains the decoder's last frames.
        take(nullptr);
        av_packet_free(&packet);
        swr_free(&toFloat);
        avformat_close_input(&in);

        EXPECT_GT(peak, 0.1f) << "the click is heard";
        // The lossy encoders smear the click over a few milliseconds.
        EXPECT_NEAR(double(loudest - Click) / Rate, 0.0, 0.005) << "the click plays at 0.5 s";
        // 0.04 s is one picture at 25 fps.
        EXPECT_NEAR(double(played) / Rate, 1.0, 0.04) << "sound and pictures play as long";
        // The last block is filled up or left out, whichever is nearer to the pictures' end (the
        // MP3 encoder pads the end with a block of its own).
        const int64_t endPadding = QByteArray(codec) == "libmp3lame" ? block : 0;
        // Within half a block of the second of pictures, whether the last block was padded or
        // dropped.
        EXPECT_LE(std::abs(played - endPadding - Rate), block / 2)
            << played << " samples in blocks of " << block;
    }
}

TEST(AnalogRouting, RoutesTheLastCompositeInputAndTheTunerSound)
{
    // The television input is flagged as a tuner, and its last field 0b10 has bit 1 set, matching
    // tunerBySet's index 1. In the second case there is no sound input 1, and the tuner's sound is
    // found by its name instead.
    const V4l2Input tv{0, QStringLiteral("Television"), true, 0b10};
    const V4l2Input comp1{1, QStringLiteral("Composite1"), false, 0};
    const V4l2Input svideo{2, QStringLiteral("S-Video"), false, 0};
    const V4l2Input comp3{3, QStringLiteral("Composite3"), false, 0};
    const V4l2AudioInput line{0, QStringLiteral("Line In")};
    const V4l2AudioInput tunerBySet{1, QStringLiteral("Audio 1")};
    const V4l2AudioInput tunerByName{2, QStringLiteral("TV Tuner")};
    struct Case
    {
        const char *what;
        std::vector<V4l2Input> inputs;
        std::vector<V4l2AudioInput> sounds;
        bool tuner, failInput, failAudio;
        bool result;
        int input, audio;
        // On success the text must be among the log lines and no message may come; on failure it
        // is the one message, errno text and all.
        const char *said; // the message, or a log line when no message is expected
    };
    // "two composite inputs" picks index 3 over 1; the failure cases show a refused video route
    // leaves nothing chosen and a refused sound route keeps the video choice.
    const Case cases[] = {
        {"two composite inputs: the higher index",
         {tv, comp1, svideo, comp3},
         {line, tunerBySet},
         true,
         false,
         false,
         true,
         3,
         1,
         "Found PhysConn_Audio_Tuner input at index: 1"},
        {"the tuner's sound found by its name",
         {tv, comp1},
         {line, tunerByName},
         true,
         false,
         false,
         true,
         1,
         2,
         "Found PhysConn_Video_Composite input at index: 1"},
        {"no inputs: nothing to route",
         {},
         {line},
         false,
         false,
         false,
         true,
         -1,
         -1,
         "Could not find video crossbar!"},
        {"one input: nothing to route",
         {comp1},
         {},
         false,
         false,
         false,
         true,
         -1,
         -1,
         "Could not find video crossbar!"},
        {"no tuner, no tuner sound",
         {comp1, svideo},
         {line},
         false,
         false,
         false,
         true,
         1,
         -1,
         "Could not find tv audio!"},
        {"no tuner is logged",
         {comp1, svideo},
         {},
         false,
         false,
         false,
         true,
         1,
         -1,
         "Could not find tv tuner!"},
        {"the video route fails",
         {tv, comp1},
         {tunerBySet},
         true,
         true,
         false,
         false,
         -1,
         -1,
         "Device or resource busy\nCould not route Composite video!"},
        {"the sound route fails",
         {tv, comp1},
         {tunerBySet},
         true,
         false,
         true,
         false,
         1,
         -1,
         "Device or resource busy\nCould not route Audio!"},
    };
    for (const Case &c : cases) {
        // A fresh card per case, so choices from one case never carry into the next.
        FakeCard card;
        card.videoInputs = c.inputs;
        card.soundInputs = c.sounds;
        card.tuner = c.tuner;
        card.failInput = c.failInput;
        card.failAudio = c.failAudio;
        QStringList logs, messages;
        const CaptureReporter report{[&](const QString &t) { logs << t; },
                                     [&](const QString &t) { messages << t; }};
        EXPECT_EQ(RouteAnalogInputs(card, report), c.result) << c.what;
        EXPECT_EQ(card.chosenInput, c.input) << c.what;
        EXPECT_EQ(card.chosenAudio, c.audio) << c.what;
        if (c.result)
            EXPECT_TRUE(messages.isEmpty() && logs.contains(QString::fromUtf8(c.said)))
                << c.what << ": " << logs.join(" | ").toStdString();
        else
            EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.said)}) << c.what;
    }
}

// --- The stamper -----------------------------------------------------------------------------

TEST(CaptureStamper, FilesEveryFrameByTheCapturesOwnFrameDuration)
{
    struct Case
    {
        const char *what;
        int64_t duration;
        int64_t origin; // the device's clock at the first frame
    };
    // Durations are in 100 ns ticks: 400000 is 40 ms, 333667 is 1/29.97 s, 200000 is 20 ms. The
    // absolute origin is 1700 s on the device's clock.
    const Case cases[] = {{"25 fps", 400000, 0},
                          {"29.97 fps from an absolute clock", 333667, 17'000'000'000},
                          {"50 fps", 200000, 5}};
    for (const Case &c : cases) {
        TTimeCodeSyncList list;
        // 101 empty entries with room to spare; only 90 frames are stamped.
        for (int i = 0; i < 101; ++i)
            list.Add(TimeCodeSync{});
        CaptureStamper stamper(list, c.duration);
        // A little jitter either way, as devices deliver.
        for (int k = 0; k < 90; ++k)
            stamper.stamp(c.origin + k * c.duration + (k % 2 ? 1500 : -1500) * (k > 0));
        EXPECT_EQ(stamper.frameCount(), 90) << c.what;
        EXPECT_EQ(stamper.usedEntries(), 90) << c.what;
        for (int k = 0; k < 90; ++k) {
            const TimeCodeSync e = list.Entry(k);
            // Media times are counted from the first frame, not from the device clock's origin.
            ASSERT_NEAR(double(e.mediaTime), double(k * c.duration), 1500.0)
                << c.what << ", frame " << k;
            // The stamper leaves timeCode at -1.
            ASSERT_EQ(e.timeCode, -1);
        }
        EXPECT_EQ(list.Entry(90).mediaTime, 0) << c.what << ": entries after the last stay unset";
    }
}

// --- Recording from the lavfi device ---------------------------------------------------------

struct ReadBack
{
    // Codec names are FFmpeg's, e.g. "mjpeg" or "pcm_s16le", not the settings' names.
    QString videoCodec, audioCodec;
    int width = 0, height = 0;
    double fps = 0;
    // The clip's frames by its header: a picture dropped while recording keeps its place, empty.
    int64_t frames = 0;
    int64_t pictures = 0; // frames with a picture
    int sampleRate = 0, channels = 0, bits = 0;
    int64_t audioPackets = 0;
};

// Reads the header's description of the last stream of each kind, then counts packets. Returns an
// empty ReadBack when the file does not open.
ReadBack readBack(const QString &file)
{
    ReadBack r;
    AVFormatContext *in = nullptr;
    if (avformat_open_input(&in, QFile::encodeName(file).constData(), nullptr, nullptr) < 0)
        return r;
    avformat_find_stream_info(in, nullptr);
    int video = -1, audio = -1;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVCodecParameters *p = in->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            video = int(i);
            r.videoCodec = QString::fromUtf8(avcodec_get_name(p->codec_id));
            r.width = p->width;
            r.height = p->height;
            // Frames a second as the header gives them.
            r.fps = av_q2d(in->streams[i]->avg_frame_rate);
            // From the header, so empty frames count here but not in pictures.
            r.frames = in->streams[i]->nb_frames;
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            audio = int(i);
            r.audioCodec = QString::fromUtf8(avcodec_get_name(p->codec_id));
            r.sampleRate = p->sample_rate;
            r.channels = p->ch_layout.nb_channels;
            r.bits = p->bits_per_coded_sample;
        }
    }
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(in, packet) >= 0) {
        // A zero-size packet is a frame kept empty for a dropped picture.
        if (packet->stream_index == video && packet->size > 0)
            ++r.pictures;
        if (packet->stream_index == audio)
            ++r.audioPackets;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&in);
    return r;
}

// Members are destroyed in reverse order: the engine goes first and may still add to messages,
// which is declared first and so lives longest.
struct CaptureRig
{
    // The engine saves its list, telling messages, when it goes: it is declared last.
    QStringList messages;
    QTemporaryDir dir;
    Fixture::ReadingSink sink;
    VideoEngine engine;

    CaptureRig()
    {
        Fixture::ensureApplication();
        // 25 fps, so time codes run 40 ms apart.
        Core::FrameRate::Instance().Set(25, Core::FrameRate::Source::Preferences);
        engine.SetPreferences(&sink, nullptr);
        engine.setAudioSinkFactory(
            [](int rate, bool *) { return std::make_unique<NullAudioSink>(AudioFormat{rate}); });
        engine.setMessageFunction([this](const QString &m) { messages << m; });
        engine.SetClipFile(dir.filePath(QStringLiteral("capture.avi")));
        engine.SetCaptureDeviceName(TestVideoDeviceName);
        engine.SetAudioDeviceName(TestAudioDeviceName);
        // 60 s at 25 fps: the time code list gets 25 × 60 + 1 = 1501 entries.
        engine.SetRecordingDuration(60);
    }
};

void registerTestDevices()
{
    // The static lambda runs once per process; each test calls this first.
    static const bool once = [] {
        // A device without 320x240, and one that cannot be opened.
        RegisterVideoCaptureSource({QStringLiteral("ATI wide (lavfi)"),
                                    QStringLiteral("lavfi"),
                                    QStringLiteral("testsrc2=size=%1x%2:rate=%3,realtime"),
                                    {QSize(720, 576), QSize(640, 480)},
                                    {}});
        // A filter graph that does not exist, so opening the device fails.
        RegisterVideoCaptureSource({QStringLiteral("ATI busy (lavfi)"),
                                    QStringLiteral("lavfi"),
                                    QStringLiteral("nosuchsource"),
                                    {},
                                    {}});
        // Pictures 6 ms early and late by turns, as real cards deliver them.
        RegisterVideoCaptureSource({QStringLiteral("ATI jitter (lavfi)"),
                                    QStringLiteral("lavfi"),
                                    QStringLiteral("testsrc2=size=%1x%2:rate=%3,settb=1/1000,"
                                                   "setpts=PTS+(1-2*mod(N\\,2))*0.006/TB,realtime"),
                                    {},
                                    {}});
        // Flat pictures, unlike the test picture: a clip shows which device it came from.
        RegisterVideoCaptureSource({QStringLiteral("ATI grey (lavfi)"),
                                    QStringLiteral("lavfi"),
                                    QStringLiteral("color=c=gray:size=%1x%2:rate=%3,realtime"),
                                    {QSize(640, 480)},
                                    {}});
        // No sizes listed, so the wanted 320x240 is taken.
        RegisterVideoCaptureSource({QStringLiteral("ATI blue (lavfi)"),
                                    QStringLiteral("lavfi"),
                                    QStringLiteral("color=c=blue:size=%1x%2:rate=%3,realtime"),
                                    {},
                                    {}});
        // A sound device whose graph does not exist, for the failed-start cases.
        RegisterAudioCaptureSource({QStringLiteral("ATI silent (lavfi)"),
                                    QStringLiteral("lavfi"),
                                    QStringLiteral("nosuchsource"),
                                    {},
                                    {}});
        return true;
    }();
    (void)once;
}

TEST(Capture, PreviewsThenRecordsPicturesSoundAndOneTimeCodePerFrame)
{
    registerTestDevices();
    struct Case
    {
        const char *what;
        QString device, videoCodec, audioCodec;
        int audioFormat;
        const char *codec;
        QSize size;
        const char *sound;
        int rate, channels, bits;
        bool noCompressionMessage, noVideoCompressionMessage;
    };
    // audioFormat indexes the table checked above: 0 is 44100/16/2, 7 is 22050/8/1, 1 is
    // 44100/16/1 and 5 is 22050/16/1, matching each case's rate, channels and bits.
    const Case cases[] = {
        {"mjpeg with 16-bit stereo", TestVideoDeviceName, QStringLiteral("MJPEG"),
         QStringLiteral("PCM"), 0, "mjpeg", QSize(320, 240), "pcm_s16le", 44100, 2, 16, false,
         false},
        {"no compression, an unknown sound compressor, 8-bit mono", TestVideoDeviceName,
         QStringLiteral("No compression"), QStringLiteral("NoSuchCodec"), 7, "rawvideo",
         QSize(320, 240), "pcm_u8", 22050, 1, 8, true, false},
        {"an unknown video compressor records uncompressed and says so", TestVideoDeviceName,
         QStringLiteral("NoSuchVideoCodec"), QStringLiteral("PCM"), 1, "rawvideo", QSize(320, 240),
         "pcm_s16le", 44100, 1, 16, false, true},
        {"a device without 320x240 records at its nearest size", QStringLiteral("ATI wide"),
         QStringLiteral("MJPEG"), QStringLiteral("PCM"), 5, "mjpeg", QSize(640, 480), "pcm_s16le",
         22050, 1, 16, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CaptureRig rig;
        rig.engine.SetCaptureDeviceName(c.device);
        rig.engine.SetVideoCodecName(c.videoCodec);
        rig.engine.SetAudioCodecName(c.audioCodec);
        rig.engine.SetAudioFormat(c.audioFormat);

        // The preview runs first; CaptureVideo then records from it.
        ASSERT_TRUE(rig.engine.SetPreviewMode()) << rig.messages.join('\n').toStdString();
        EXPECT_EQ(rig.engine.GetState(), StatePreview);
        ASSERT_TRUE(eventually([&] { return rig.sink.presentCount() >= 3; }))
            << "the preview shows the device's pictures";
        // The preview encodes nothing, so nothing drops.
        EXPECT_EQ(rig.engine.GetDroppedFrameCount(), 0);

        ASSERT_TRUE(rig.engine.CaptureVideo()) << rig.messages.join('\n').toStdString();
        EXPECT_EQ(rig.engine.GetState(), StateRecording);
        // 320x240 where offered; ATI wide offers 640x480 as the nearest.
        EXPECT_EQ(rig.engine.recordingSize(), c.size);
        EXPECT_EQ(rig.engine.GetTimeCodeCount(), 25 * 60 + 1) << "the planned length's entries";
        // Fifty frames is two seconds at 25 fps.
        ASSERT_TRUE(eventually([&] { return rig.engine.GetRecordedFrameCount() >= 50; }));
        // Read before Stop, because the count reads 0 once no recording runs.
        const int32_t dropped = rig.engine.GetDroppedFrameCount();
        rig.engine.Stop();

        // After Stop the recorded clip is opened as the engine's clip, stopped.
        EXPECT_EQ(rig.engine.GetState(), StateStopped) << "the recorded clip is open, stopped";
        EXPECT_TRUE(rig.messages.contains(
            QStringLiteral("No time code was loaded so a new one is generated from scratch")));
        EXPECT_EQ(rig.messages.contains(QStringLiteral("No audio compression available.")),
                  c.noCompressionMessage);
        EXPECT_EQ(rig.messages.contains(QStringLiteral("No video compression available.")),
                  c.noVideoCompressionMessage);

        const ReadBack back = readBack(rig.engine.clipFile());
        EXPECT_EQ(back.videoCodec, c.codec);
        EXPECT_EQ(QSize(back.width, back.height), c.size);
        EXPECT_DOUBLE_EQ(back.fps, 25.0);
        // 50 were counted before Stop; up to a second more may reach the file before it closes.
        EXPECT_GE(back.frames, 50);
        EXPECT_LE(back.frames, 75);
        // A machine too busy to encode drops pictures, each leaving its frame empty.
        if (dropped == 0)
            EXPECT_EQ(back.pictures, back.frames) << "no empty frames in a clean recording";
        EXPECT_GT(back.pictures, 0);
        EXPECT_EQ(back.audioCodec, c.sound);
        EXPECT_EQ(back.sampleRate, c.rate);
        EXPECT_EQ(back.channels, c.channels);
        EXPECT_EQ(back.bits, c.bits);
        EXPECT_GT(back.audioPackets, 0);

        // The opened clip's frame count matches the file's header.
        EXPECT_EQ(rig.engine.GetFrameCount(), back.frames);
        TTimeCodeSyncList side;
        SideFileReport report;
        double fps = 0;
        // The side file next to the clip holds the time codes written at Stop.
        ASSERT_TRUE(side.LoadFromFile(rig.engine.clipFile(), fps, report));
        EXPECT_EQ(side.Count(), back.frames) << "one entry per recorded frame";
        EXPECT_EQ(side.Entry(0).timeCode, 0);
        // Time codes are in milliseconds: the last is (frames − 1) × 40.
        EXPECT_EQ(side.Entry(side.Count() - 1).timeCode, (back.frames - 1) * 40);
    }
}

// The first picture of a clip: its size and the spread of its brightness (a flat picture has
// next to none; the test picture spans nearly the whole range).
struct FirstPicture
{
    QSize size;
    // -1 when no picture was decoded.
    int lumaSpread = -1;
};

// Decodes up to the first picture the decoder gives, then takes the min and max of its first
// plane's bytes over width × height. Size stays invalid and spread -1 when the file, stream or
// decoder fails.
FirstPicture firstPicture(const QString &file)
{
    FirstPicture p;
    AVFormatContext *in = nullptr;
    if (avformat_open_input(&in, QFile::encodeName(file).constData(), nullptr, nullptr) < 0)
        return p;
    avformat_find_stream_info(in, nullptr);
    const AVCodec *decoder = nullptr;
    const int video = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    AvCodecContextPtr codec(decoder ? avcodec_alloc_context3(decoder) : nullptr);
    if (video >= 0 && codec &&
        avcodec_parameters_to_context(codec.get(), in->streams[video]->codecpar) >= 0 &&
        avcodec_open2(codec.get(), decoder, nullptr) >= 0) {
        AvFramePtr frame = makeFrame();
        AVPacket *packet = av_packet_alloc();
        bool got = false;
        // A decoder that holds frames back returns nothing at first; the loop reads on until one
        // comes or the file ends.
        while (!got && av_read_frame(in, packet) >= 0) {
            if (packet->stream_index == video && packet->size > 0 &&
                avcodec_send_packet(codec.get(), packet) >= 0)
                got = avcodec_receive_frame(codec.get(), frame.get()) >= 0;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        if (got) {
            p.size = QSize(frame->width, frame->height);
            int low = 255, high = 0;
            for (int y = 0; y < frame->height; ++y)
                for (int x = 0; x < frame->width; ++x) {
                    // Rows are linesize apart, which can exceed the width.
                    const int v = frame->data[0][y * frame->linesize[0] + x];
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            p.lumaSpread = high - low;
        }
    }
    avformat_close_input(&in);
    return p;
}

// A device chosen while another one's preview runs is the one recorded, at its own size: the
// preview's session is not kept for a recording from another device.
TEST(Capture, ADeviceChosenDuringAnotherOnesPreviewIsTheOneRecorded)
{
    registerTestDevices();
    const struct
    {
        const char *device;
        QSize size;
    } cases[] = {{"ATI grey", QSize(640, 480)}, {"ATI blue", QSize(320, 240)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.device);
        CaptureRig rig;
        ASSERT_TRUE(rig.engine.SetPreviewMode()) << rig.messages.join('\n').toStdString();
        ASSERT_TRUE(eventually([&] { return rig.sink.presentCount() >= 3; }));
        // Chosen while the default device's preview runs; the recording must reopen the capture on
        // the new device.
        rig.engine.SetCaptureDeviceName(QString::fromLatin1(c.device));
        ASSERT_TRUE(rig.engine.CaptureVideo()) << rig.messages.join('\n').toStdString();
        EXPECT_EQ(rig.engine.recordingSize(), c.size);
        ASSERT_TRUE(eventually([&] { return rig.engine.GetRecordedFrameCount() >= 10; }));
        rig.engine.Stop();
        ASSERT_EQ(rig.engine.GetState(), StateStopped) << rig.messages.join('\n').toStdString();

        const FirstPicture first = firstPicture(rig.engine.clipFile());
        EXPECT_EQ(first.size, c.size);
        EXPECT_GE(first.lumaSpread, 0) << "no picture decoded";
        // A flat colour spreads by a few values at most; the default device's test picture would
        // spread widely.
        EXPECT_LE(first.lumaSpread, 16) << "the pictures are the earlier device's";
    }
}

// A second recording in the same session starts from nothing: its frame count, its time codes
// and its clip hold only what it captured itself.
TEST(Capture, ASecondRecordingStartsAfreshInTheSameEngine)
{
    CaptureRig rig;
    const QString first = rig.engine.clipFile();
    ASSERT_TRUE(rig.engine.CaptureVideo()) << rig.messages.join('\n').toStdString();
    ASSERT_TRUE(eventually([&] { return rig.engine.GetRecordedFrameCount() >= 60; }));
    rig.engine.Stop();
    ASSERT_EQ(rig.engine.GetState(), StateStopped) << rig.messages.join('\n').toStdString();
    // The frame count of the first clip, opened after Stop.
    const int firstFrames = rig.engine.GetFrameCount();
    ASSERT_GE(firstFrames, 60);

    rig.engine.SetClipFile(rig.dir.filePath(QStringLiteral("second.avi")));
    ASSERT_TRUE(rig.engine.CaptureVideo()) << rig.messages.join('\n').toStdString();
    // Read just after the start: at 25 fps, 20 frames would be 0.8 s of the new take, far below
    // the first take's 60.
    EXPECT_LT(rig.engine.GetRecordedFrameCount(), 20) << "the first recording's count went on";
    // The list is made anew at the planned length, not kept from the first take.
    EXPECT_EQ(rig.engine.GetTimeCodeCount(), 25 * 60 + 1) << "the planned length's entries";
    ASSERT_TRUE(eventually([&] { return rig.engine.GetRecordedFrameCount() >= 15; }));
    rig.engine.Stop();
    ASSERT_EQ(rig.engine.GetState(), StateStopped) << rig.messages.join('\n').toStdString();

    const ReadBack back = readBack(rig.engine.clipFile());
    EXPECT_GE(back.frames, 15);
    // A second clip holding the first take's frames would have at least as many.
    EXPECT_LT(back.frames, firstFrames) << "the second clip holds the first one's frames";
    EXPECT_EQ(rig.engine.GetFrameCount(), back.frames);
    TTimeCodeSyncList side;
    SideFileReport report;
    double fps = 0;
    ASSERT_TRUE(side.LoadFromFile(rig.engine.clipFile(), fps, report));
    EXPECT_EQ(side.Count(), back.frames) << "one entry per frame of the second recording";
    EXPECT_EQ(side.Entry(0).timeCode, 0);
    EXPECT_EQ(side.Entry(0).mediaTime, 0);
    // The first clip's file is read again, after the second take.
    EXPECT_EQ(readBack(first).frames, firstFrames) << "the first clip stays as it was";
}

// What a player sees of a recorded clip: its picture length by the file's header and by its
// packets, and how long its sound plays, decoded as a player decodes it.
struct Timing
{
    // nb_frames from the header, which counts empty frames too.
    int64_t headerFrames = 0; // the picture stream's length in the file's header
    int64_t pictures = 0;     // picture packets with data
    // AV_NOPTS_VALUE once any picture has no pts; negative either way when not known.
    int64_t lastPicture = -1; // the last picture's place, in frames (negative: not known)
    double soundSeconds = 0;
    int64_t soundSamples = 0;
    int64_t soundBlock = 0; // the largest block the sound decoder gave
};

// Counts picture packets and their highest pts, and decodes the whole sound stream to count the
// samples a player would get. Fields stay 0 when the file, stream or decoder is missing.
Timing readTiming(const QString &file)
{
    Timing t;
    AVFormatContext *in = nullptr;
    if (avformat_open_input(&in, QFile::encodeName(file).constData(), nullptr, nullptr) < 0)
        return t;
    avformat_find_stream_info(in, nullptr);
    const int video = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec *soundCodec = nullptr;
    const int audio = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, &soundCodec, 0);
    if (video >= 0)
        t.headerFrames = in->streams[video]->nb_frames;
    AvCodecContextPtr sound;
    if (audio >= 0 && soundCodec) {
        sound.reset(avcodec_alloc_context3(soundCodec));
        if (avcodec_parameters_to_context(sound.get(), in->streams[audio]->codecpar) < 0 ||
            avcodec_open2(sound.get(), soundCodec, nullptr) < 0)
            sound.reset();
    }
    int64_t samples = 0;
    AvFramePtr decoded = makeFrame();
    const auto decode = [&](const AVPacket *packet) {
        if (!sound || avcodec_send_packet(sound.get(), packet) < 0)
            return;
        while (avcodec_receive_frame(sound.get(), decoded.get()) >= 0) {
            samples += decoded->nb_samples;
            t.soundBlock = std::max<int64_t>(t.soundBlock, decoded->nb_samples);
            av_frame_unref(decoded.get());
        }
    };
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(in, packet) >= 0) {
        if (packet->stream_index == video && packet->size > 0) {
            ++t.pictures;
            // Once set to AV_NOPTS_VALUE, the place is not compared again, so it stays unknown for
            // the rest of the file.
            if (t.lastPicture != AV_NOPTS_VALUE)
                t.lastPicture = std::max(t.lastPicture, packet->pts);
            if (packet->pts == AV_NOPTS_VALUE)
                t.lastPicture = AV_NOPTS_VALUE; // the stream gives no places to compare
        } else if (packet->stream_index == audio) {
            decode(packet);
        }
        av_packet_unref(packet);
    }
    // Drains the decoder's held samples, so the count covers the full sound.
    decode(nullptr);
    t.soundSamples = samples;
    // Seconds stay 0 when no sound decoder opened.
    if (sound && sound->sample_rate > 0)
        t.soundSeconds = double(samples) / sound->sample_rate;
    av_packet_free(&packet);
    avformat_close_input(&in);
    return t;
}

constexpr int CaptureSoundRate = 44100;

// Records as a capture delivers: each picture, then the device's sound in blocks of 441 samples
// up to a tenth of a second past that picture's end, so the sound runs ahead of the pictures as
// it does on the sound thread. Ends at the first write the recorder refuses; the pictures
// accepted.
int recordAsItComes(Recorder &recorder, int fps, int pictures)
{
    // One picture buffer reused for every frame; make_writable gives a fresh one while the
    // recorder still refers to the last.
    AvFramePtr picture = makeFrame();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = 320;
    picture->height = 240;
    if (av_frame_get_buffer(picture.get(), 0) < 0)
        return 0;
    int64_t given = 0;
    for (int i = 0; i < pictures; ++i) {
        // Flat greys, a shade apart: small pictures of even size.
        if (av_frame_make_writable(picture.get()) < 0)
            return i;
        // Luma 16 + i mod 200 and neutral chroma 128: flat greys that encode small.
        std::memset(picture->data[0], 16 + i % 200, size_t(picture->linesize[0]) * 240);
        for (int plane : {1, 2})
            std::memset(picture->data[plane], 128, size_t(picture->linesize[plane]) * 120);
        if (!recorder.writeVideo(picture.get(), i))
            return i;
        // Sound runs to a tenth of a second past this picture's end, e.g. at 25 fps after picture
        // 0: 1764 + 4410 = 6174 samples.
        const int64_t until = int64_t(i + 1) * CaptureSoundRate / fps + CaptureSoundRate / 10;
        while (given < until) {
            // The last block before until can be short.
            const int n = int(std::min<int64_t>(441, until - given));
            AvFramePtr sound = makeFrame();
            sound->format = AV_SAMPLE_FMT_S16;
            sound->sample_rate = CaptureSoundRate;
            sound->nb_samples = n;
            av_channel_layout_default(&sound->ch_layout, 2);
            // The picture was accepted, so it counts even if its sound is not.
            if (av_frame_get_buffer(sound.get(), 0) < 0)
                return i + 1;
            auto *samples = reinterpret_cast<int16_t *>(sound->data[0]);
            for (int k = 0; k < n; ++k)
                samples[2 * k] = samples[2 * k + 1] = int16_t((given + k) % 2000 - 1000);
            if (!recorder.writeAudio(sound.get()))
                return i + 1;
            given += n;
        }
    }
    return pictures;
}

// Sound comes in while the pictures are written and goes on a little after the last picture.
// With every sound compressor and at 25 and 30 frames a second the clip's sound plays as long as
// its pictures, to the nearest block of the encoder (the MP3 encoder adds a block of its own at
// the end; uncompressed sound ends with them exactly): none of what came after the last picture
// is kept past it.
TEST(Recorder, SoundWrittenAsItComesEndsWithThePicturesToTheNearestBlock)
{
    // 4 compressors × 2 rates × 4 lengths: 32 takes.
    for (const char *codec : {"PCM", "wmav2", "libmp3lame", "aac"}) {
        for (const int fps : {25, 30}) {
            for (const int pictures : {13, 25, 38, 61}) {
                SCOPED_TRACE(testing::Message()
                             << codec << ", " << pictures << " pictures at " << fps << " fps");
                QTemporaryDir dir;
                RecorderSettings settings;
                settings.file = dir.filePath(QStringLiteral("sound.avi"));
                settings.frameRate = AVRational{fps, 1};
                settings.audioCodec = QString::fromLatin1(codec);
                Kept messages;
                Recorder recorder;
                ASSERT_TRUE(recorder.open(settings, messages.report)) << messages.said();
                ASSERT_EQ(recordAsItComes(recorder, fps, pictures), pictures);
                ASSERT_TRUE(recorder.close()) << recorder.writeError().toStdString();

                const Timing t = readTiming(settings.file);
                ASSERT_EQ(t.headerFrames, pictures);
                ASSERT_GT(t.soundBlock, 0);
                // The pictures' length in samples, e.g. 13 pictures at 30 fps give 13 × 44100 / 30
                // = 19110.
                const int64_t pictureSamples = int64_t(pictures) * CaptureSoundRate / fps;
                // libmp3lame's extra end block is taken off first.
                const int64_t endPadding = QByteArray(codec) == "libmp3lame" ? t.soundBlock : 0;
                // Uncompressed sound has no blocks: it ends with the pictures to the sample.
                const int64_t allowed = QByteArray(codec) == "PCM" ? 0 : t.soundBlock / 2;
                // Sound written past the pictures, up to 0.1 s of it, must not reach the clip.
                EXPECT_LE(std::abs(t.soundSamples - endPadding - pictureSamples), allowed)
                    << t.soundSamples << " samples in blocks of " << t.soundBlock << " for "
                    << pictureSamples << " of pictures";
            }
        }
    }
}

// A card whose pictures come a little early and late, as real cards deliver them, still gets one
// clip frame for each picture: each is filed at its nearest frame time, so no two share a frame
// and the encoder never refuses one.
TEST(Capture, PicturesThatComeEarlyOrLateKeepAFrameEach)
{
    registerTestDevices();
    CaptureRig rig;
    // Its pictures come 6 ms early or late by turns.
    rig.engine.SetCaptureDeviceName(QStringLiteral("ATI jitter"));
    ASSERT_TRUE(rig.engine.CaptureVideo()) << rig.messages.join('\n').toStdString();
    // The failure of a recording is told through the event loop: it ends the wait at once.
    QElapsedTimer timer;
    timer.start();
    // Events are processed, so a failed recording's stop reaches the state and ends the loop
    // early.
    while (rig.engine.GetState() == StateRecording && rig.engine.GetRecordedFrameCount() < 30 &&
           timer.elapsed() < 30000) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(5ms);
    }
    // Still recording means the encoder refused nothing.
    ASSERT_EQ(rig.engine.GetState(), StateRecording) << rig.messages.join('\n').toStdString();
    rig.engine.Stop();
    ASSERT_EQ(rig.engine.GetState(), StateStopped) << rig.messages.join('\n').toStdString();

    const Timing t = readTiming(rig.engine.clipFile());
    EXPECT_GE(t.pictures, 30);
    EXPECT_EQ(t.headerFrames, t.pictures);
    // Pts counts frames, so one picture per frame from 0 ends at pictures − 1; a gap or a shared
    // frame breaks that.
    EXPECT_EQ(t.lastPicture, t.pictures - 1) << "a frame left empty or filed twice";
    EXPECT_EQ(rig.engine.GetFrameCount(), t.pictures);
}

TEST(Capture, EveryOfferedCompressorPairKeepsPicturesTimeCodesAndSoundTogether)
{
    // The compressors the video configuration offers.
    const QString videoCodecs[] = {QStringLiteral("No compression"), QStringLiteral("MJPEG"),
                                   QStringLiteral("ffv1"),           QStringLiteral("huffyuv"),
                                   QStringLiteral("mpeg4"),          QStringLiteral("libx264")};
    // The sound compressors, paired with each video compressor: 24 takes of at least 30 frames.
    const QString audioCodecs[] = {QStringLiteral("PCM"), QStringLiteral("wmav2"),
                                   QStringLiteral("libmp3lame"), QStringLiteral("aac")};
    for (const QString &videoCodec : videoCodecs) {
        for (const QString &audioCodec : audioCodecs) {
            const std::string what =
                (videoCodec + QStringLiteral(" + ") + audioCodec).toStdString();
            SCOPED_TRACE(what);
            CaptureRig rig;
            rig.engine.SetVideoCodecName(videoCodec);
            rig.engine.SetAudioCodecName(audioCodec);
            rig.engine.SetAudioFormat(0);
            ASSERT_TRUE(rig.engine.CaptureVideo()) << rig.messages.join('\n').toStdString();
            ASSERT_TRUE(eventually([&] { return rig.engine.GetRecordedFrameCount() >= 30; }));
            const int32_t dropped = rig.engine.GetDroppedFrameCount();
            rig.engine.Stop();
            ASSERT_EQ(rig.engine.GetState(), StateStopped) << rig.messages.join('\n').toStdString();

            const Timing t = readTiming(rig.engine.clipFile());
            TTimeCodeSyncList side;
            SideFileReport report;
            double fps = 0;
            ASSERT_TRUE(side.LoadFromFile(rig.engine.clipFile(), fps, report));
            EXPECT_GE(t.pictures, 30);
            EXPECT_EQ(t.headerFrames, side.Count()) << "one time code per frame of the clip";
            // Checked only when every picture had a place.
            if (t.lastPicture >= 0)
                EXPECT_EQ(t.lastPicture + 1, t.headerFrames) << "the last frame has a picture";
            EXPECT_EQ(rig.engine.GetFrameCount(), side.Count());
            // Only a take without drops must have a picture in every frame.
            if (dropped == 0)
                EXPECT_EQ(t.pictures, t.headerFrames) << "no empty frames in a clean recording";
            // Sound and pictures play as long, to the nearest block of the sound encoder
            // (under a frame).
            EXPECT_NEAR(t.soundSeconds, double(t.headerFrames) * 0.04, 0.04)
                << "sound and pictures last as long";
        }
    }
}

// Waits with the event loop running, as the window does.
bool eventuallyWithEvents(const std::function<bool()> &done, int ms)
{
    // Runs pending events before each check, so queued notices such as a recording's end take
    // effect while waiting.
    return eventually(
        [&] {
            QCoreApplication::processEvents();
            return done();
        },
        ms);
}

// The file size limit stands in for a full disk: the kernel refuses the clip's growth exactly
// as a full file system does. It is set in a child run of this program, so nothing else here
// meets it.
constexpr rlim_t ClipSizeLimit = 700 * 1024;
// Runs the one test of filter in a child process of this program, with folder in the
// environment variable (the test's own limits then hold only for the child).
testing::AssertionResult PassesInAChild(const char *variable, const QString &folder,
                                        const char *filter, int timeoutMs)
{
    // Reruns this program, resolved through /proc/self/exe, with the one filter; output from both
    // channels is kept for the failure message.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), folder);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=") + QString::fromLatin1(filter)});
    if (!child.waitForFinished(timeoutMs))
        return testing::AssertionFailure() << filter << " did not end in time";
    const QByteArray output = child.readAll();
    // A skipped or failed run prints no "[  PASSED  ] 1 test", so the child must both exit with 0
    // and pass its one test.
    if (child.exitCode() != 0 || !output.contains("[  PASSED  ] 1 test"))
        return testing::AssertionFailure() << output.toStdString();
    return testing::AssertionSuccess();
}

// Set only for the child, so the test it names runs there alone.
const char *const LimitedRunFolder = "MQ_CAPTURE_LIMITED_FOLDER";

TEST(CaptureLimited, RecordsIntoAFileThatCannotGrow)
{
    // Empty in an ordinary run, so the test skips there.
    const QString folder = qEnvironmentVariable(LimitedRunFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by AFullDiskStopsTheRecordingAtOnce...";
    // Past the size limit the kernel would send SIGXFSZ and end the process; ignored, the write
    // fails with "File too large" instead.
    std::signal(SIGXFSZ, SIG_IGN);
    CaptureRig rig;
    rig.engine.SetClipFile(QDir(folder).filePath(QStringLiteral("full.avi")));
    // What a message left open would hold back: the side file and the take's own length.
    const QString side = QDir(folder).filePath(QStringLiteral("full.txt"));
    QList<bool> sideWritten;
    QList<int32_t> codesTold;
    // Notes at each message whether the side file exists yet and how many time codes there are.
    rig.engine.setMessageFunction([&](const QString &m) {
        rig.messages << m;
        sideWritten << QFileInfo::exists(side);
        codesTold << rig.engine.GetTimeCodeCount();
    });
    // Soft and hard limit both; this child runs no other test.
    const rlimit limit{ClipSizeLimit, ClipSizeLimit};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    ASSERT_TRUE(rig.engine.CaptureVideo()) << rig.messages.join('\n').toStdString();
    // The recording must stop of itself once a write fails.
    ASSERT_TRUE(
        eventuallyWithEvents([&] { return rig.engine.GetState() != StateRecording; }, 20000))
        << "the recording goes on after the file could not grow";
    EXPECT_EQ(rig.engine.GetState(), StateStopped) << "the clip is open, stopped";
    const QString said = rig.messages.join('\n');
    EXPECT_TRUE(said.contains(QStringLiteral("The recording was stopped. The clip could not be "
                                             "written: File too large")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("could not be completed"))) << said.toStdString();
    EXPECT_GT(rig.engine.GetFrameCount(), 0);
    // The time codes are cut to the frames the clip holds.
    EXPECT_EQ(rig.engine.GetFrameCount(), rig.engine.GetTimeCodeCount());
    ASSERT_FALSE(sideWritten.isEmpty());
    // The stop's reason is the first message, before any other.
    EXPECT_TRUE(rig.messages.first().startsWith(QStringLiteral("The recording was stopped.")))
        << "the reason comes first: " << said.toStdString();
    for (qsizetype i = 0; i < sideWritten.size(); ++i) {
        SCOPED_TRACE(rig.messages[i].toStdString());
        EXPECT_TRUE(sideWritten[i]) << "the side file is written before anything is said";
        // Each message sees the final take: no time code count is trimmed after it is told.
        EXPECT_EQ(codesTold[i], rig.engine.GetFrameCount()) << "the take as it is";
    }
}

TEST(Capture, AFullDiskStopsTheRecordingAtOnceAndLeavesAnIndexedClipWithItsTimeCodes)
{
    QTemporaryDir dir;
    // The child writes full.avi into dir, which outlives the child for the checks here.
    ASSERT_TRUE(PassesInAChild(LimitedRunFolder, dir.path(), "CaptureLimited.*", 60000));

    const QString clip = dir.filePath(QStringLiteral("full.avi"));
    // The limit held: the clip did not grow past 700 KiB.
    EXPECT_LE(QFileInfo(clip).size(), qint64(ClipSizeLimit));
    const Timing t = readTiming(clip);
    EXPECT_GT(t.pictures, 5);
    EXPECT_EQ(t.headerFrames, t.pictures) << "the index holds every frame written";
    TTimeCodeSyncList side;
    SideFileReport report;
    double fps = 0;
    ASSERT_TRUE(side.LoadFromFile(clip, fps, report)) << "the side file is written";
    EXPECT_EQ(side.Count(), t.headerFrames) << "one time code per frame of the clip";
    // Nothing is made up after the disk is full: the sound ends where the last of it was
    // written, never after the pictures (a block of the sound encoder at most). It may end
    // before them by what the sound capture trailed the pictures when the write failed, which
    // grows with the machine's load; only a sound that lost more than that is a fault.
    const double pictureSeconds = double(t.headerFrames) * 0.04;
    // One frame's length covers a block of the sound encoder.
    EXPECT_LE(t.soundSeconds, pictureSeconds + 0.04) << "no sound after the pictures' end";
    EXPECT_GE(t.soundSeconds, pictureSeconds - 0.5) << "the sound that came is in the clip";
}

// The recorder alone writing into files that cannot grow past a limit, with each sound compressor
// at 25 and 30 frames a second; run by TheSoundOfAClipTheDiskEndedStaysABlockShortOfItsPictures.
const char *const RecorderLimitedFolder = "MQ_RECORDER_LIMITED_FOLDER";
// Together with the rates and limits: 4 × 2 × 3 = 24 takes, each into a file of its own.
const char *const LimitedSoundCodecs[] = {"PCM", "wmav2", "libmp3lame", "aac"};
constexpr int LimitedFrameRates[] = {25, 30};
constexpr rlim_t TakeSizeLimits[] = {150 * 1024, 260 * 1024, 400 * 1024};

// One file per take, e.g. "aac-30-153600.avi" for aac at 30 fps under 150 KiB.
QString limitedTakeName(const char *codec, int fps, rlim_t limit)
{
    return QStringLiteral("%1-%2-%3.avi").arg(QString::fromLatin1(codec)).arg(fps).arg(limit);
}

TEST(RecorderLimited, RecordsIntoFilesThatCannotGrow)
{
    // Empty in an ordinary run, so the test skips there.
    const QString folder = qEnvironmentVariable(RecorderLimitedFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by TheSoundOfAClipTheDiskEnded...";
    // Past the size limit the kernel would send SIGXFSZ and end the process; ignored, the write
    // fails with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limits are saved so each take's soft limit can be lifted again after it.
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    for (const char *codec : LimitedSoundCodecs) {
        for (const int fps : LimitedFrameRates) {
            for (const rlim_t size : TakeSizeLimits) {
                SCOPED_TRACE(limitedTakeName(codec, fps, size).toStdString());
                RecorderSettings settings;
                settings.file = QDir(folder).filePath(limitedTakeName(codec, fps, size));
                settings.frameRate = AVRational{fps, 1};
                settings.audioCodec = QString::fromLatin1(codec);
                Kept messages;
                Recorder recorder;
                // Only the soft limit changes; the hard limit stays where it was, so it can be
                // raised back.
                const rlimit limit{size, was.rlim_max};
                ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
                ASSERT_TRUE(recorder.open(settings, messages.report)) << messages.said();
                // A minute of pictures cannot fit in 400 KiB, so a write is refused before the
                // end.
                EXPECT_LT(recordAsItComes(recorder, fps, 60 * fps), 60 * fps)
                    << "a minute went into the file";
                EXPECT_FALSE(recorder.writeError().isEmpty());
                // The close may fail against the limit; the clip is judged by reading it back.
                recorder.close();
                ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &was), 0);
            }
        }
    }
}

// While it records, the recorder keeps the sound a block of its encoder short of the pictures
// written, so that a clip the disk ended holds no sound after its last picture: measured exactly,
// the sound ends at least that block before the pictures do, and not much earlier.
TEST(Recorder, TheSoundOfAClipTheDiskEndedStaysABlockShortOfItsPictures)
{
    // Up to two minutes for the 24 takes in the child.
    QTemporaryDir dir;
    ASSERT_TRUE(PassesInAChild(RecorderLimitedFolder, dir.path(), "RecorderLimited.*", 120000));
    for (const char *codec : LimitedSoundCodecs) {
        for (const int fps : LimitedFrameRates) {
            for (const rlim_t size : TakeSizeLimits) {
                const QString name = limitedTakeName(codec, fps, size);
                SCOPED_TRACE(name.toStdString());
                const QString clip = dir.filePath(name);
                EXPECT_LE(QFileInfo(clip).size(), qint64(size));
                const Timing t = readTiming(clip);
                ASSERT_GT(t.pictures, 5);
                EXPECT_EQ(t.headerFrames, t.pictures) << "the index holds every frame written";
                ASSERT_GT(t.soundBlock, 0);
                // The pictures' length in samples at this take's rate.
                const int64_t pictureSamples = t.headerFrames * CaptureSoundRate / fps;
                // The sound stops at least one encoder block short of the last picture.
                EXPECT_LE(t.soundSamples, pictureSamples - t.soundBlock)
                    << t.soundSamples << " samples in blocks of " << t.soundBlock << " for "
                    << pictureSamples << " of pictures";
                // 44100 / 4 = 11025 samples: at most a quarter second is lost.
                EXPECT_GE(t.soundSamples, pictureSamples - CaptureSoundRate / 4)
                    << "the sound that came is in the clip";
            }
        }
    }
}

TEST(Capture, ADeviceThatStopsDuringARecordingEndsItAndIsTold)
{
    // Registered once per process: a 3 s picture source and a 2 s sound source, each ending on its
    // own.
    static const bool registered = [] {
        RegisterVideoCaptureSource(
            {QStringLiteral("ATI short (lavfi)"),
             QStringLiteral("lavfi"),
             QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=3,realtime"),
             {},
             {}});
        RegisterAudioCaptureSource({QStringLiteral("ATI short sound (lavfi)"),
                                    QStringLiteral("lavfi"),
                                    QStringLiteral("sine=frequency=440:sample_rate=48000:"
                                                   "duration=2,arealtime"),
                                    {},
                                    {}});
        return true;
    }();
    (void)registered;
    struct Case
    {
        const char *what;
        QString video, audio;
        const char *said;
    };
    // Each device's end is told with the stage it came from and the library's reason.
    const Case cases[] = {
        {"the picture device", QStringLiteral("ATI short"), TestAudioDeviceName,
         "The recording was stopped. The capture device stopped: End of file"},
        {"the sound device", TestVideoDeviceName, QStringLiteral("ATI short sound"),
         "The recording was stopped. The sound capture device stopped: End of file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CaptureRig rig;
        rig.engine.SetCaptureDeviceName(c.video);
        rig.engine.SetAudioDeviceName(c.audio);
        ASSERT_TRUE(rig.engine.CaptureVideo()) << rig.messages.join('\n').toStdString();
        // Events are processed so the device's end stops the recording within the wait.
        ASSERT_TRUE(
            eventuallyWithEvents([&] { return rig.engine.GetState() != StateRecording; }, 15000));
        EXPECT_EQ(rig.engine.GetState(), StateStopped);
        const QString said = rig.messages.join('\n');
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << said.toStdString();
        const Timing t = readTiming(rig.engine.clipFile());
        EXPECT_GT(t.pictures, 10);
        // Time codes match the frames the clip holds, not the planned length.
        EXPECT_EQ(rig.engine.GetTimeCodeCount(), t.headerFrames);
    }
}

TEST(Capture, DroppedFramesRiseWithASlowEncoderAndReadZeroOutsideARecording)
{
    CaptureRig rig;
    // 120 ms per encode at 25 fps (a picture every 40 ms) falls behind three to one, so pictures
    // drop.
    rig.engine.setCaptureEncodeHook([] { std::this_thread::sleep_for(120ms); });
    ASSERT_TRUE(rig.engine.CaptureVideo()) << rig.messages.join('\n').toStdString();
    ASSERT_TRUE(eventually([&] { return rig.engine.GetDroppedFrameCount() >= 5; }));
    const int32_t recorded = rig.engine.GetRecordedFrameCount();
    rig.engine.Stop();
    // Outside a recording the count reads 0.
    EXPECT_EQ(rig.engine.GetDroppedFrameCount(), 0);
    EXPECT_EQ(rig.engine.GetState(), StateStopped);
    // Only the pictures that were written are in the clip and in its time codes.
    TTimeCodeSyncList side;
    SideFileReport report;
    double fps = 0;
    ASSERT_TRUE(side.LoadFromFile(rig.engine.clipFile(), fps, report));
    // recorded was read before Stop, and more frames are written afterwards.
    EXPECT_GE(side.Count(), recorded);
    EXPECT_EQ(side.Count(), rig.engine.GetFrameCount());
}

// One device session can record take after take: each take counts the frames it dropped itself,
// from nothing, whatever the one before it dropped.
TEST(CaptureSession, EachRecordingCountsOnlyTheFramesItDropped)
{
    Fixture::ensureApplication();
    const std::vector<CaptureSource> devices = VideoCaptureSources();
    const CaptureSource *device = FindCaptureSource(devices, TestVideoDeviceName);
    ASSERT_NE(device, nullptr);
    for (const AVRational rate : {AVRational{25, 1}, AVRational{30, 1}}) {
        SCOPED_TRACE(rate.num);
        QTemporaryDir dir;
        Kept messages;
        std::atomic<bool> slow{false};
        // A session without a window, with the messages kept.
        CaptureSession session(nullptr, messages.report);
        // The hook reads the atomic flag, so each take can switch the encoder's speed.
        session.setEncodeHook([&slow] {
            if (slow)
                std::this_thread::sleep_for(120ms);
        });
        ASSERT_TRUE(session.start(*device, QSize(320, 240), rate)) << messages.said();
        // A take that drops frames, then two with a quick encoder.
        int take = 0;
        for (const bool dropping : {true, false, false}) {
            SCOPED_TRACE(dropping ? "a slow encoder" : "a quick encoder after it");
            RecorderSettings settings;
            settings.file = dir.filePath(QStringLiteral("take%1.avi").arg(++take));
            settings.frameRate = rate;
            settings.withSound = false;
            auto recorder = std::make_unique<Recorder>();
            ASSERT_TRUE(recorder->open(settings, messages.report)) << messages.said();
            TTimeCodeSyncList list;
            // 60 s of entries at the take's rate.
            for (int i = 0; i < 60 * rate.num; ++i)
                list.Add(TimeCodeSync{});
            // One frame in 100 ns ticks: 400000 at 25 fps, 333333 at 30.
            const int64_t duration = 10000000 / rate.num;
            // Set before the take starts, so the first take is slow from its first frame.
            slow = dropping;
            ASSERT_TRUE(session.startRecording(std::move(recorder),
                                               std::make_unique<CaptureStamper>(list, duration)));
            // Its queue is empty: nothing of this take can have been dropped yet.
            EXPECT_EQ(session.droppedFrames(), 0) << "an earlier take's count went on";
            if (dropping) {
                ASSERT_TRUE(eventually([&] { return session.droppedFrames() >= 5; }));
                // The next take starts with a quick encoder.
                slow = false;
            } else {
                // Ten frames stamped show the take is running.
                ASSERT_TRUE(eventually([&] { return session.stamper()->frameCount() >= 10; }));
            }
            // Each take is stopped before the next starts on the same session.
            EXPECT_TRUE(session.stopRecording());
        }
        // The device closes only after all three takes.
        session.stop();
    }
}

TEST(Capture, AnEngineFreedWhileRecordingLeavesACompleteClipAndItsTimeCodes)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("freed.avi"));
    {
        // The rig and its engine are destroyed at the scope's end while the recording still runs.
        CaptureRig rig;
        rig.engine.SetClipFile(clip);
        ASSERT_TRUE(rig.engine.CaptureVideo()) << rig.messages.join('\n').toStdString();
        ASSERT_TRUE(eventually([&] { return rig.engine.GetRecordedFrameCount() >= 10; }));
    }
    // The clip is read only after the engine is gone.
    const ReadBack back = readBack(clip);
    EXPECT_GE(back.frames, 10);
    TTimeCodeSyncList side;
    SideFileReport report;
    double fps = 0;
    ASSERT_TRUE(side.LoadFromFile(clip, fps, report));
    EXPECT_EQ(side.Count(), back.frames);
}

TEST(Capture, AStartThatFailsSaysWhyAndLeavesNothingRunning)
{
    registerTestDevices();
    struct Case
    {
        const char *what;
        QString video, audio;
        const char *message;
        const char *names; // the device the message is about
    };
    // The last field is the text that must name the device; for the two that fail to open, ": "
    // follows the name with the library's reason.
    const Case cases[] = {
        {"a device that cannot be opened", QStringLiteral("ATI busy"), TestAudioDeviceName,
         "Could not render capture stream. The device may already be in use.",
         "ATI busy (lavfi): "},
        {"a sound device that cannot be opened", TestVideoDeviceName, QStringLiteral("ATI silent"),
         "Could not render capture stream. The device may already be in use.",
         "ATI silent (lavfi): "},
        {"no such sound device", TestVideoDeviceName, QStringLiteral("No such sound"),
         "Could not find audio capture filter!", "No such sound"},
        {"no such picture device (the test picture does not stand in)", QStringLiteral("ATI gone"),
         TestAudioDeviceName, "Could not find the capture device ATI gone.", "ATI gone"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CaptureRig rig;
        // The clip of an earlier recording is still there after a start that failed.
        const QByteArray earlier = "an earlier recording";
        {
            QFile clip(rig.engine.clipFile());
            ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
            clip.write(earlier);
        }
        rig.engine.SetCaptureDeviceName(c.video);
        rig.engine.SetAudioDeviceName(c.audio);
        // The start fails before any recording begins.
        EXPECT_FALSE(rig.engine.CaptureVideo());
        {
            QFile clip(rig.engine.clipFile());
            ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
            EXPECT_EQ(clip.readAll(), earlier);
        }
        ASSERT_FALSE(rig.messages.isEmpty());
        EXPECT_TRUE(rig.messages.last().endsWith(QString::fromUtf8(c.message)))
            << rig.messages.last().toStdString();
        // The device by its name, and for one that would not open the library's reason after it.
        const QString said = rig.messages.last();
        const qsizetype at = said.indexOf(QString::fromUtf8(c.names));
        EXPECT_GE(at, 0) << said.toStdString();
        // For names ending in ": ", the reason follows on the same line, not after a line break.
        if (at >= 0 && QByteArray(c.names).endsWith(": "))
            EXPECT_NE(said.at(at + qsizetype(qstrlen(c.names))), QLatin1Char('\n'))
                << said.toStdString();
        // No graph, no time codes and no drops after a failed start.
        EXPECT_EQ(rig.engine.GetState(), StateNoGraph);
        EXPECT_EQ(rig.engine.GetTimeCodeCount(), 0);
        EXPECT_EQ(rig.engine.GetDroppedFrameCount(), 0);
        // The device is free again: the next start works.
        rig.engine.SetCaptureDeviceName(TestVideoDeviceName);
        rig.engine.SetAudioDeviceName(TestAudioDeviceName);
        // A preview with the default devices works at once.
        EXPECT_TRUE(rig.engine.SetPreviewMode());
        rig.engine.StopPreview();
        EXPECT_EQ(rig.engine.GetState(), StateNoGraph);
    }
}

TEST(Capture, AnAnalogCardIsRoutedAndGetsItsStandardAndPictureControls)
{
    static const bool registered = [] {
        // A card path as the last field makes the engine open it through the card factory.
        RegisterVideoCaptureSource({QStringLiteral("ATI card (lavfi)"),
                                    QStringLiteral("lavfi"),
                                    QStringLiteral("testsrc2=size=%1x%2:rate=%3,realtime"),
                                    {},
                                    QStringLiteral("/dev/fake-card")});
        return true;
    }();
    (void)registered;
    for (bool failControls : {false, true}) {
        SCOPED_TRACE(failControls ? "controls fail" : "controls work");
        // Logged before the rig is made, so the log can be read from this point on.
        const QString marker = QStringLiteral("-- picture controls %1").arg(failControls);
        Core::LogLine(marker);
        CaptureRig rig;
        FakeCard *card = nullptr;
        QString opened;
        rig.engine.setCardFactory([&](const QString &path) {
            auto made = std::make_unique<FakeCard>();
            // The tuner input and one composite input: routing picks the composite, index 1, and
            // the tuner's sound 0.
            made->videoInputs = {{0, QStringLiteral("Television"), true, 1},
                                 {1, QStringLiteral("Composite1"), false, 0}};
            made->soundInputs = {{0, QStringLiteral("Tuner")}};
            // Supports the PAL and SECAM families but not NTSC.
            made->standards = V4L2_STD_PAL | V4L2_STD_SECAM;
            // The first three fields are minimum, maximum and default, as compared below for the
            // hue.
            made->ranges = {{PictureControl::Hue, {-128, 127, 1, 0, 0}},
                            {PictureControl::Brightness, {0, 255, 1, 128, 0}},
                            {PictureControl::Contrast, {0, 127, 1, 64, 0}}};
            made->failControls = failControls;
            card = made.get();
            opened = path;
            return made;
        });
        rig.engine.SetCaptureDeviceName(QStringLiteral("ATI card"));
        // SECAM_L1 is stored as V4L2_STD_SECAM_LC.
        rig.engine.SetVideoStandard(BroadcastStandardId(QStringLiteral("SECAM_L1")));
        // Hue and contrast are set; brightness is not, so it keeps -1.
        rig.engine.setProcAmpValue(PictureControl::Hue, 10);
        rig.engine.setProcAmpValue(PictureControl::Contrast, 70);
        ASSERT_TRUE(rig.engine.SetPreviewMode()) << rig.messages.join('\n').toStdString();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(rig.engine.captureCard(), card);
        EXPECT_EQ(opened, "/dev/fake-card");
        EXPECT_EQ(card->chosenInput, 1);
        EXPECT_EQ(card->chosenAudio, 0);
        EXPECT_EQ(card->chosenStandard, uint64_t(V4L2_STD_SECAM_LC));
        const std::optional<ControlRange> hue = rig.engine.procAmpRange(PictureControl::Hue);
        ASSERT_TRUE(hue.has_value());
        EXPECT_EQ((std::array{hue->minimum, hue->maximum, hue->defaultValue}),
                  (std::array{-128, 127, 0}));
        // A card that refuses its controls leaves values empty.
        if (!failControls) {
            EXPECT_EQ(card->values[PictureControl::Hue], 10);
            EXPECT_EQ(card->values[PictureControl::Contrast], 70);
            // -1 leaves the card's own value, so nothing is written for it.
            EXPECT_FALSE(card->values.count(PictureControl::Brightness))
                << "-1 leaves the card's own value";
        }
        // A standard the card lacks is not forced on it.
        rig.engine.SetVideoStandard(BroadcastStandardId(QStringLiteral("NTSC_M")));
        // NTSC_M is outside the card's standards, so SECAM_LC stays.
        EXPECT_EQ(card->chosenStandard, uint64_t(V4L2_STD_SECAM_LC));
        rig.engine.StopPreview();
        EXPECT_EQ(rig.engine.captureCard(), nullptr) << "the card is released";
        QFile log(Core::LogFilePath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray all = log.readAll();
        // From the last marker on, so lines from the earlier pass or other tests are not counted.
        const QByteArray text = all.mid(all.lastIndexOf(marker.toUtf8()));
        // An error is logged for each control the card refuses; brightness is never set, so it
        // never fails.
        EXPECT_EQ(text.contains("Error setting VideoProcAmp_Hue"), failControls);
        EXPECT_EQ(text.contains("Error setting VideoProcAmp_Contrast"), failControls);
        EXPECT_FALSE(text.contains("Error setting VideoProcAmp_Brightness"));
    }
}

} // namespace
} // namespace Mq::Media
