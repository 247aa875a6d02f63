// SPDX-License-Identifier: GPL-3.0-or-later
#include "wavwriter.h"

#include <media/audio/peakfile.h>
#include <media/audio/wavfile.h>
#include <media/fileio/tests/fixtures.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Mq::Media;
using namespace Mq::Media::Testing;

namespace {

// One second of 44.1 kHz stereo: a ramp whose loudest sample is -16000.
QByteArray oneSecondStereo()
{
    // 88200 interleaved 16-bit samples are 44100 stereo frames, which is one second at the WavSpec
    // default rate of 44100 Hz; the ramp repeats every 882 samples and stays within -4410 to 4400.
    std::vector<int16_t> s(88200);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(static_cast<int>(i % 882) * 10 - 4410);
    // A peak block is 441 frames, or 882 interleaved samples, so index 44100 falls in block 44100
    // / 882 = 50 and index 50001 in block 56; those are the blocks checked below.
    s[44100] = -16000;
    s[50001] = 12000;
    return makeWav({}, samples16(s));
}

} // namespace

// Runs the whole path: a WAV on disk gives built peaks and a written ".peak", then a second load
// reads that file back.
TEST(PeakFile, BuildsWritesAndReloadsTheExampleClip)
{
    QTemporaryDir dir;
    const QString wavName = dir.filePath("clip.wav");
    WriteTestFile(wavName, oneSecondStereo());

    AudioGraphState built;
    PeakFileReport report;
    ASSERT_TRUE(LoadOrCreatePeakFile(built, wavName, report)) << report.message.toStdString();
    // 10 ms at 44100 Hz is 441 frames per peak, and 100 such peaks cover the one-second clip.
    EXPECT_EQ(built.samplesPerPeak, 441);
    EXPECT_EQ(built.peakCount, 100);
    EXPECT_EQ(built.durationMs, 1000);
    EXPECT_EQ(built.durationCopy, 1000);

    const QByteArray bytes = ReadTestFile(dir.filePath("clip.peak"));
    // The 32-byte header is 8 magic bytes, three 32-bit values, two 16-bit values and two more
    // 32-bit values, followed by 4 bytes per pair: 32 + 4 * 100 = 432.
    ASSERT_EQ(bytes.size(), 432);
    QByteArray header("PeakFile");
    // The expected header is built with the same little-endian writers as the WAV, in the field
    // order of the peak file.
    for (uint32_t v : {256u, 1000u, 44100u})
        put32(header, v);
    put16(header, 2);
    put16(header, 16);
    put32(header, 441);
    put32(header, 100);
    EXPECT_EQ(bytes.left(32), header);

    int loudest = 0;
    for (const PeakPair &p : built.peaks)
        loudest = std::max({loudest, std::abs(int(p.max)), std::abs(int(p.min))});
    // Peaks are normalised so the clip's loudest sample, -16000, reaches full scale; no pair may
    // then exceed 32767 in magnitude.
    EXPECT_EQ(loudest, 32767);
    EXPECT_EQ(built.peaks[50].min, -32767); // -16000 scaled to full range
    // 12000 * 32767 / 16000 = 24575.25, which rounds to 24575; this checks that the scale is
    // applied to the maxima too and not only to the sample that sets it.
    EXPECT_EQ(built.peaks[56].max, static_cast<int16_t>(std::nearbyint(12000 * 32767.0 / 16000)));

    // The second opening reads the file, even when the WAV has gone.
    QFile::remove(wavName);
    AudioGraphState loaded;
    ASSERT_TRUE(LoadOrCreatePeakFile(loaded, wavName, report));
    EXPECT_EQ(loaded.peaks, built.peaks);
    // Channels and rate come back from the header fields of the peak file, not from the WAV.
    EXPECT_EQ(loaded.channels, 2);
    EXPECT_EQ(loaded.samplesPerSecond, 44100u);
}

// 8-bit samples are unsigned around 0x80; the expected values assume each is moved to signed
// 16-bit as (byte - 128) * 256.
TEST(PeakFile, MapsEightBitSamplesAndPadsTheLastBlockWithSilence)
{
    WavSpec s;
    s.channels = 1;
    s.rate = 1000; // 10 samples per peak
    s.bits = 8;
    // 0x80 is the unsigned midpoint and should give 0, so every untouched sample is silence.
    QByteArray data(25, '\x80');
    // 0xFF is 127 above the midpoint, so it becomes 127 * 256 = 32512 and ends as the maximum of
    // block 0.
    data[3] = '\xFF';
    // 0 becomes -32768, the loudest sample of the clip, so the scale factor is 32767 / 32768 and
    // this minimum ends at -32767.
    data[12] = '\0';
    data[21] = '\xC0';
    TWAVFile wav;
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(makeWav(s, data));
    buffer->open(QIODevice::ReadOnly);
    ASSERT_TRUE(wav.OpenDevice(std::move(buffer), "clip.wav"));
    AudioGraphState graph;
    BuildPeaks(wav, graph);
    // Blocks are samples 0-9, 10-19 and 20-24; the last holds only five samples and the rest of it
    // is silence.
    ASSERT_EQ(graph.peakCount, 3); // ceil(25 / 10)
    const double scale = 32767.0 / 32768;
    EXPECT_EQ(graph.peaks[0], (PeakPair{static_cast<int16_t>(std::nearbyint(32512 * scale)), 0}));
    EXPECT_EQ(graph.peaks[1], (PeakPair{0, -32767}));
    EXPECT_EQ(graph.peaks[2], (PeakPair{static_cast<int16_t>(std::nearbyint(16384 * scale)), 0}));
}

TEST(PeakFile, RebuildsPeakFilesThatAreNotExactlyOurs)
{
    QTemporaryDir dir;
    const QString wavName = dir.filePath("clip.wav");
    const QString peakName = dir.filePath("clip.peak");
    WriteTestFile(wavName, oneSecondStereo());
    AudioGraphState reference;
    PeakFileReport report;
    ASSERT_TRUE(LoadOrCreatePeakFile(reference, wavName, report));
    const QByteArray good = ReadTestFile(peakName);

    QByteArray wrongCount = good;
    // Byte 28 is the low byte of the little-endian peak count, so 100 (0x64) becomes 64 and 32 + 4
    // * 64 no longer equals the 432 bytes present.
    wrongCount[28] = '\x40'; // N no longer matches the size
    QByteArray huge = good.left(32);
    // Only the header is kept and the top byte of the count becomes 0x7F, so the size check has to
    // reject the file before anything is allocated for it.
    huge[31] = '\x7F'; // asks for gigabytes
    QByteArray badMagic = good;
    badMagic[0] = 'p';
    QByteArray badVersion = good;
    // Version 256 is stored as the bytes 00 01 00 00 at offsets 8 to 11; setting byte 9 to 2 makes
    // it 512.
    badVersion[9] = '\x02';
    for (const QByteArray &damaged :
         {good.left(32), wrongCount, huge, badMagic, badVersion, good.left(431), QByteArray()}) {
        WriteTestFile(peakName, damaged);
        AudioGraphState graph;
        ASSERT_TRUE(LoadOrCreatePeakFile(graph, wavName, report));
        EXPECT_EQ(graph.peaks, reference.peaks);
        // Each rejected file is replaced on disk by a rebuilt one, byte for byte equal to the
        // first build.
        EXPECT_EQ(ReadTestFile(peakName), good);
    }

    // A file that is ours is taken as it stands.
    QByteArray edited = good;
    // The first pair's maximum becomes 1 (little-endian 01 00) while the size still matches the
    // count, so the loader takes this edited file as it is and does not rebuild it.
    edited[32] = '\x01';
    edited[33] = '\0';
    WriteTestFile(peakName, edited);
    AudioGraphState graph;
    ASSERT_TRUE(LoadOrCreatePeakFile(graph, wavName, report));
    EXPECT_EQ(graph.peaks[0].max, 1);
    AudioGraphState parsed;
    EXPECT_TRUE(ParsePeakFile(edited, parsed));
    EXPECT_EQ(parsed.peaks, graph.peaks);
    // The same size mismatch that forced a rebuild above is refused by the parser on its own.
    EXPECT_FALSE(ParsePeakFile(wrongCount, parsed));
}

TEST(PeakFile, ReportsMissingWavsLockedFilesAndWriteFailures)
{
    QTemporaryDir dir;
    const QString wavName = dir.filePath("clip.wav");
    AudioGraphState graph;
    // The peaks are pre-filled so the test can show that a failed load empties them.
    graph.peaks.resize(3);
    PeakFileReport report;
    EXPECT_FALSE(LoadOrCreatePeakFile(graph, wavName, report));
    EXPECT_TRUE(graph.peaks.empty());
    // A missing WAV fails without any message to show.
    EXPECT_TRUE(report.message.isEmpty());

    WriteTestFile(wavName, oneSecondStereo());
    // A directory with the peak file's name cannot be written as a file, which produces the
    // general write-error message.
    ASSERT_TRUE(QDir(dir.path()).mkdir("clip.peak"));
    EXPECT_FALSE(LoadOrCreatePeakFile(graph, wavName, report));
    EXPECT_TRUE(report.message.startsWith("There was an error writing audio graph information to "
                                          "the videoclip folder, message was: "));
    // A read-only file system (EROFS) gets its own message asking for write access instead of the
    // general one.
    EXPECT_TRUE(PeakFileWriteFailureMessage(EROFS).startsWith(
        "Error program needs write access to the videoclip folder, audio graph information will "
        "not be saved to disk.\nAlternately try storing videoclips in a folder created in the"));

    const QString other = dir.filePath("other.wav");
    WriteTestFile(other, oneSecondStereo());
    WriteTestFile(dir.filePath("other.peak"), "x");
    // A second descriptor that holds an exclusive flock on the peak file makes the loader see it
    // as locked by someone else.
    const int fd = ::open(QFile::encodeName(dir.filePath("other.peak")).constData(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // With the step clock, lock retries advance time without real waiting; the check below
    // requires that they give up before the clock passes 1000.
    StepClock clock;
    // The report is reset so that only the lock message is compared.
    report = {};
    EXPECT_FALSE(LoadOrCreatePeakFile(graph, other, report, &clock));
    EXPECT_EQ(report.message, "Audio peak file " + dir.filePath("other.peak") +
                                  " is locked by another program, cannot load audio graph "
                                  "information.");
    EXPECT_LE(clock.now, 1000);
    ::close(fd);
}

TEST(PeakFile, ForgetsCachedMarksWhenThePositionMoves)
{
    AudioGraphState graph;
    graph.markIndex[0] = 4;
    graph.markIndex[1] = 9;
    // Setting the same position as before (0, the default) keeps the cached marks; only a real
    // move clears them.
    SetAudioGraphPosition(graph, 0);
    EXPECT_EQ(graph.markIndex[0], 4);
    SetAudioGraphPosition(graph, 100);
    EXPECT_EQ(graph.position, 100);
    EXPECT_EQ(graph.markIndex[0], -1);
    EXPECT_EQ(graph.markIndex[1], -1);
}

TEST(PeakFile, BuildsPeaksOfAWavWrittenByFfmpeg)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.wav");
    const QString run = RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-ar",
                                   "48000", "-ac", "2", "-c:a", "pcm_s16le", path});
    // RunFfmpeg returns an empty string when the tool is absent and "ok" when it succeeded.
    if (run.isEmpty())
        GTEST_SKIP() << "ffmpeg CLI not installed";
    ASSERT_EQ(run, "ok");
    AudioGraphState graph;
    PeakFileReport report;
    ASSERT_TRUE(LoadOrCreatePeakFile(graph, path, report));
    // 2 s at 48 kHz gives 480 frames per 10 ms peak and 200 peaks, so the file is 32 + 800 bytes.
    EXPECT_EQ(graph.peakCount, 200);
    EXPECT_EQ(graph.samplesPerPeak, 480);
    EXPECT_EQ(ReadTestFile(dir.filePath("clip.peak")).size(), 32 + 4 * 200);
    EXPECT_GT(graph.peaks[100].max, 32000); // a steady sine nearly fills every 10 ms block
    EXPECT_LT(graph.peaks[100].min, -32000);
}
