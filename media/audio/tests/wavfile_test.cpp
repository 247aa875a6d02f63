// SPDX-License-Identifier: GPL-3.0-or-later
#include "wavwriter.h"

#include <media/audio/wavfile.h>
#include <media/fileio/tests/fixtures.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Mq::Media;
using namespace Mq::Media::Testing;

namespace {

// Wraps the bytes in an in-memory QBuffer; OpenDevice takes ownership of it, so each call replaces
// any device opened before.
bool openBytes(TWAVFile &wav, const QByteArray &bytes, QStringList *warnings = nullptr)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return wav.OpenDevice(std::move(buffer), QStringLiteral("clip.wav"), warnings);
}

} // namespace

TEST(WavFile, ReadsFormatSizesAndDuration)
{
    TWAVFile wav;
    QStringList warnings;
    // 44100 * 4 bytes are 44100 stereo 16-bit frames, one second; SampleCount counts every
    // channel, so it is 88200.
    ASSERT_TRUE(openBytes(wav, makeWav({}, QByteArray(44100 * 4, '\0')), &warnings));
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(wav.Channels(), 2);
    EXPECT_EQ(wav.SamplesPerSecond(), 44100u);
    EXPECT_EQ(wav.BitsPerSample(), 16);
    EXPECT_EQ(wav.SampleCount(), 88200u);
    EXPECT_EQ(wav.DurationMs(), 1000);
    EXPECT_EQ(wav.Format().extraSize, 0);

    // A 40-byte format chunk is written with format tag 0xFFFE and 40 - 18 = 22 extra bytes, which
    // the reader must skip to reach the data.
    WavSpec extensible;
    extensible.fmtSize = 40;
    extensible.channels = 1;
    extensible.rate = 8000;
    ASSERT_TRUE(openBytes(wav, makeWav(extensible, samples16({1, 2, 3}))));
    EXPECT_EQ(wav.Format().formatTag, 0xFFFE);
    EXPECT_EQ(wav.Format().extraSize, 22);
    char data[16] = {};
    // Three 16-bit samples are 6 bytes, and byte 4 is the low byte of the third sample, 3.
    EXPECT_EQ(wav.Read(data, sizeof data), 6); // the 22 extra bytes were skipped
    EXPECT_EQ(data[4], 3);
    wav.Close();
    // Close resets the format and sizes, so the duration falls back to 0.
    EXPECT_EQ(wav.DurationMs(), 0);
}

TEST(WavFile, SkipsChunksBeforeAndBetweenAndWarnsOnceAboutTheRiffSize)
{
    WavSpec s;
    s.channels = 1;
    // A 3-byte body is followed by one pad byte that its declared size does not include; the
    // reader must step over it.
    s.before = chunk("JUNK", QByteArray(3, 'j')); // odd size: padded
    s.between = chunk("LIST", QByteArray("INFOISFT\x0e\0\0\0Lavf59.27.100\0", 26)) +
                chunk("fact", QByteArray(4, '\0'));
    // A RIFF size 10 bytes off the real length still loads, with a single warning.
    s.riffSizeError = 10;
    TWAVFile wav;
    QStringList warnings;
    ASSERT_TRUE(openBytes(wav, makeWav(s, samples16({7, -7})), &warnings));
    EXPECT_EQ(warnings,
              QStringList{"Warning, clip.wav is damaged, loading may not work correctly."});
    EXPECT_EQ(wav.SampleCount(), 2u);
}

TEST(WavFile, RefusesHeadersThatWouldDivideByZeroAndCutsOverlongData)
{
    struct Case
    {
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        bool ok;
    } cases[] = {{0, 44100, 16, false}, {2, 44100, 0, false}, {2, 44100, 12, false},
                 {2, 50, 16, false},    {2, 99, 16, false},   {1, 100, 8, true},
                 {2, 48000, 24, true},  {2, 48000, 32, true}};
    for (const Case &c : cases) {
        WavSpec s;
        s.channels = c.channels;
        s.rate = c.rate;
        s.bits = c.bits;
        TWAVFile wav;
        EXPECT_EQ(openBytes(wav, makeWav(s, QByteArray(480, '\1'))), c.ok)
            << c.channels << " " << c.rate << " " << c.bits;
    }

    TWAVFile wav;
    // The header ends right after the "fmt " id, so reading the chunk's 8-byte head fails.
    EXPECT_FALSE(openBytes(wav, QByteArray("RIFF\0\0\0\0WAVEfmt ", 16)));
    EXPECT_FALSE(openBytes(wav, QByteArray()));
    // A data chunk that comes before any format chunk is refused.
    EXPECT_FALSE(openBytes(wav, "RIFF" + QByteArray(4, '\0') + "WAVE" + chunk("data", "ab")));

    WavSpec streamed;
    // A declared data size of 0xFFFFFFFF, as written while a file is still being streamed, is cut
    // to the 1764 bytes actually present: 441 stereo frames, 10 ms at 44100 Hz.
    streamed.declaredData = 0xFFFFFFFF;
    ASSERT_TRUE(openBytes(wav, makeWav(streamed, QByteArray(4 * 441, '\0'))));
    EXPECT_EQ(wav.DataSize(), 4u * 441);
    EXPECT_EQ(wav.DurationMs(), 10);
}

TEST(WavFile, LoadsAWavWrittenByFfmpeg)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.wav");
    const QString run = RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-ar",
                                   "48000", "-ac", "2", "-c:a", "pcm_s16le", path});
    if (run.isEmpty())
        GTEST_SKIP() << "ffmpeg CLI not installed";
    ASSERT_EQ(run, "ok");
    ASSERT_TRUE(ReadTestFile(path).contains("LIST")); // the chunk older readers tripped over

    TWAVFile wav;
    ASSERT_TRUE(wav.Open(path));
    // One second of 48 kHz stereo is 96000 samples across both channels.
    EXPECT_EQ(wav.SampleCount(), 96000u);
    EXPECT_EQ(wav.DurationMs(), 1000);
    EXPECT_FALSE(wav.Open(dir.filePath("none.wav")));
}
