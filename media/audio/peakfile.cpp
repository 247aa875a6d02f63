// SPDX-License-Identifier: GPL-3.0-or-later
#include "peakfile.h"

#include "wavfile.h"

#include <core/atomicfile.h>
#include <media/fileio/clipfilename.h>

#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <media/fileio/clipfoldermessages.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Mq::Media {

using Core::ErrnoText;
using Core::IsAccessError;
using Core::WriteFileAtomically;

namespace {

// The header is 32 little-endian bytes. It holds the magic, then version at 8, duration at 12,
// rate at 16, channels at 20, bits at 22, samples per peak at 24 and pair count at 28. Four bytes
// per pair follow, max then min.
constexpr char Magic[8] = {'P', 'e', 'a', 'k', 'F', 'i', 'l', 'e'};
constexpr uint32_t Version = 256;
constexpr qint64 HeaderSize = 32;
// Ten attempts, as before, but a tenth of a second apart instead of seconds: the window waits.
constexpr RetryPolicy PeakRetry{900, 100, nullptr};

// Bytes are cast to uchar before shifting, so a byte above 0x7F does not sign-extend. For example,
// the bytes FF 01 give 0x01FF.
uint16_t le16(const char *p)
{
    return static_cast<uint16_t>(static_cast<uchar>(p[0]) | static_cast<uchar>(p[1]) << 8);
}
uint32_t le32(const char *p)
{
    return le16(p) | static_cast<uint32_t>(le16(p + 2)) << 16;
}
void put16(QByteArray &out, uint16_t v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}
void put32(QByteArray &out, uint32_t v)
{
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}

// Header fields into graph when the header is ours and the size matches N exactly.
bool parseHeader(const char *h, qint64 fileSize, AudioGraphState &graph)
{
    // A file of only a header is refused, since count 0 can never match a size above 32. The count
    // is widened before multiplying, so a huge count cannot wrap. For example, count 1000 requires
    // exactly 4032 bytes.
    if (fileSize <= HeaderSize || std::memcmp(h, Magic, 8) != 0 || le32(h + 8) != Version)
        return false;
    const uint32_t count = le32(h + 28);
    if (HeaderSize + 4 * static_cast<qint64>(count) != fileSize)
        return false;
    // graph is written only after every check has passed, and callers pass a scratch state.
    graph.durationMs = static_cast<int32_t>(le32(h + 12));
    graph.samplesPerSecond = le32(h + 16);
    graph.channels = le16(h + 20);
    graph.bitsPerSample = le16(h + 22);
    graph.samplesPerPeak = static_cast<int32_t>(le32(h + 24));
    graph.peakCount = static_cast<int32_t>(count);
    return true;
}

// Reads peakCount pairs without bounds checks. The caller must supply 4 × peakCount bytes, which
// parseHeader's exact-size test guarantees.
void parsePairs(const char *p, AudioGraphState &graph)
{
    graph.peaks.resize(static_cast<size_t>(graph.peakCount));
    for (PeakPair &pair : graph.peaks) {
        pair.max = static_cast<int16_t>(le16(p));
        pair.min = static_cast<int16_t>(le16(p + 2));
        p += 4;
    }
}

// Loops over short reads and retries when a signal interrupts. It returns false on an error or
// when the file ends before size bytes. pread leaves the descriptor's offset unchanged.
bool preadAll(int fd, char *out, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, out, static_cast<size_t>(size), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out += n;
        size -= n;
        offset += n;
    }
    return true;
}

enum class LoadResult { Loaded, Rebuild, Locked };

LoadResult loadPeakFile(const QString &name, AudioGraphState &graph, IRetryClock *clock)
{
    FileLock file;
    RetryPolicy retry = PeakRetry;
    retry.clock = clock;
    // A Busy lock means another program holds the file, so there is nothing to rebuild. Any other
    // failing status falls back to building from the WAV.
    switch (file.Acquire(name, FileLock::Mode::Read, retry)) {
    case FileLock::Status::Ok:
        break;
    case FileLock::Status::Busy:
        return LoadResult::Locked;
    default:
        return LoadResult::Rebuild;
    }
    struct stat st
    {
    };
    char header[HeaderSize];
    // The size comes from fstat on the descriptor that is read, so the size check and the reads
    // concern the same file.
    if (::fstat(file.Fd(), &st) != 0 || !preadAll(file.Fd(), header, HeaderSize, 0))
        return LoadResult::Rebuild;
    AudioGraphState loaded;
    if (!parseHeader(header, st.st_size, loaded))
        return LoadResult::Rebuild;
    // The pair bytes are the file size minus the header, which parseHeader has already proven
    // equal to 4 × count.
    QByteArray pairs(st.st_size - HeaderSize, Qt::Uninitialized);
    if (!preadAll(file.Fd(), pairs.data(), pairs.size(), HeaderSize))
        return LoadResult::Rebuild;
    parsePairs(pairs.constData(), loaded);
    // Fields are copied one by one, so graph's position, marks and durationCopy keep their values.
    // ParsePeakFile, by contrast, replaces the whole state.
    graph.peaks = std::move(loaded.peaks);
    graph.peakCount = loaded.peakCount;
    graph.samplesPerPeak = loaded.samplesPerPeak;
    graph.durationMs = loaded.durationMs;
    graph.samplesPerSecond = loaded.samplesPerSecond;
    graph.channels = loaded.channels;
    graph.bitsPerSample = loaded.bitsPerSample;
    return LoadResult::Loaded;
}

} // namespace

// Both marks are reset to -1 only when the position actually changes; setting the same position
// keeps them.
void SetAudioGraphPosition(AudioGraphState &graph, int64_t position)
{
    if (graph.position != position) {
        graph.markIndex[0] = -1;
        graph.markIndex[1] = -1;
    }
    graph.position = position;
}

// One peak per hundredth of a second: 48000 Hz stereo gives 480 samples per peak and blockSamples
// of 960 interleaved samples. The count rounds up, so a SampleCount of 1000 gives 2 peaks. A rate
// under 100 makes perPeak 0 and therefore no peaks.
void BuildPeaks(TWAVFile &wav, AudioGraphState &graph)
{
    graph.durationMs = wav.DurationMs();
    graph.samplesPerSecond = wav.SamplesPerSecond();
    graph.channels = wav.Channels();
    graph.bitsPerSample = wav.BitsPerSample();
    const uint32_t perPeak = wav.SamplesPerSecond() / 100;
    graph.samplesPerPeak = static_cast<int32_t>(perPeak);
    const uint64_t blockSamples = static_cast<uint64_t>(perPeak) * wav.Channels();
    const uint64_t count =
        blockSamples == 0 ? 0 : (wav.SampleCount() + blockSamples - 1) / blockSamples;
    graph.peakCount = static_cast<int32_t>(count);
    graph.peaks.assign(count, PeakPair{});

    const int bytesPerSample = wav.BitsPerSample() / 8;
    // Only 8- and 16-bit samples are scanned.
    if (count == 0 || (bytesPerSample != 1 && bytesPerSample != 2))
        return; // other sample sizes give a flat graph

    // Samples stream through a fixed buffer, so a header asking for huge blocks costs no memory.
    std::vector<char> buffer(size_t{1} << 20);
    // A block starts with max below min, so a block that receives no samples can be recognised
    // afterwards.
    std::vector<int32_t> blockMax(count, -32768), blockMin(count, 32767);
    uint64_t block = 0, leftInBlock = blockSamples;
    for (;;) {
        const int64_t got = wav.Read(buffer.data(), static_cast<int64_t>(buffer.size()));
        // A negative Read result counts as nothing read and ends the loop.
        const uint64_t samples = static_cast<uint64_t>(std::max<int64_t>(got, 0)) / bytesPerSample;
        if (samples == 0)
            break;
        // Samples beyond the last block are ignored, but reading continues until Read returns
        // nothing.
        for (uint64_t i = 0; i < samples && block < count;) {
            const uint64_t n = std::min(samples - i, leftInBlock);
            int32_t hi = blockMax[block], lo = blockMin[block];
            if (bytesPerSample == 2) {
                const char *p = buffer.data() + 2 * i;
                for (uint64_t k = 0; k < n; ++k) {
                    int16_t v;
                    std::memcpy(&v, p + 2 * k, 2); // WAV and x86 are both little-endian
                    hi = std::max<int32_t>(hi, v);
                    lo = std::min<int32_t>(lo, v);
                }
            } else {
                const uchar *p = reinterpret_cast<const uchar *>(buffer.data()) + i;
                for (uint64_t k = 0; k < n; ++k) {
                    // 8-bit WAV samples are unsigned with 128 as zero. Here 0 maps to -32768, 128
                    // to 0 and 255 to 32512.
                    hi = std::max(hi, p[k] * 256 - 32768);
                    lo = std::min(lo, p[k] * 256 - 32768);
                }
            }
            blockMax[block] = hi;
            blockMin[block] = lo;
            i += n;
            leftInBlock -= n;
            if (leftInBlock == 0) {
                ++block;
                leftInBlock = blockSamples;
            }
        }
    }
    // A short last block is padded with silence.
    if (block < count && leftInBlock != blockSamples) {
        blockMax[block] = std::max(blockMax[block], 0);
        blockMin[block] = std::min(blockMin[block], 0);
    }
    int32_t allMax = 0, allMin = 0;
    for (uint64_t i = 0; i < count; ++i) {
        if (blockMax[i] < blockMin[i])
            blockMax[i] = blockMin[i] = 0; // no samples read for this block (a short file)
        allMax = std::max(allMax, blockMax[i]);
        allMin = std::min(allMin, blockMin[i]);
    }

    // Scales so that the loudest value reaches 32767. For example, a loudest value of 16000 gives
    // a scale of about 2.048. Silence keeps a scale of 1, so every pair stays 0.
    const int32_t loudest = std::max(std::abs(allMin), std::abs(allMax));
    const double scale = loudest == 0 ? 1.0 : 32767.0 / loudest;
    for (uint64_t i = 0; i < count; ++i) {
        graph.peaks[i].max = static_cast<int16_t>(std::nearbyint(blockMax[i] * scale));
        graph.peaks[i].min = static_cast<int16_t>(std::nearbyint(blockMin[i] * scale));
    }
}

// Writes the layout parseHeader reads. The count written is peaks.size(), not peakCount.
QByteArray FormatPeakFile(const AudioGraphState &graph)
{
    QByteArray out;
    out.reserve(HeaderSize + 4 * static_cast<qsizetype>(graph.peaks.size()));
    out.append(Magic, 8);
    put32(out, Version);
    put32(out, static_cast<uint32_t>(graph.durationMs));
    put32(out, graph.samplesPerSecond);
    put16(out, graph.channels);
    put16(out, graph.bitsPerSample);
    put32(out, static_cast<uint32_t>(graph.samplesPerPeak));
    put32(out, static_cast<uint32_t>(graph.peaks.size()));
    for (const PeakPair &p : graph.peaks) {
        put16(out, static_cast<uint16_t>(p.max));
        put16(out, static_cast<uint16_t>(p.min));
    }
    return out;
}

bool ParsePeakFile(const QByteArray &bytes, AudioGraphState &graph)
{
    AudioGraphState loaded;
    // The size test comes first so that parseHeader's reading of 32 header bytes stays inside
    // bytes.
    if (bytes.size() < HeaderSize || !parseHeader(bytes.constData(), bytes.size(), loaded))
        return false;
    parsePairs(bytes.constData() + HeaderSize, loaded);
    graph = std::move(loaded);
    return true;
}

QString PeakFileWriteFailureMessage(int err)
{
    return ClipFolderWriteFailureMessage(err, QStringLiteral("audio graph information"));
}

bool LoadOrCreatePeakFile(AudioGraphState &graph, const QString &wavFileName,
                          PeakFileReport &report, IRetryClock *clock)
{
    // Loads the cached ".peak" next to the WAV. If it is locked, false is returned without
    // building. Otherwise peaks are built from the WAV and saved under a write lock. durationCopy
    // is set only when this returns true.
    const QString name = ReplaceExtension(wavFileName, QStringLiteral(".peak"));
    switch (loadPeakFile(name, graph, clock)) {
    case LoadResult::Loaded:
        graph.durationCopy = graph.durationMs;
        return true;
    case LoadResult::Locked:
        report.message = QStringLiteral("Audio peak file ") + name +
                         QStringLiteral(" is locked by another program, cannot load audio graph "
                                        "information.");
        return false;
    case LoadResult::Rebuild:
        break;
    }

    TWAVFile wav;
    // When the WAV cannot be opened, the peaks are emptied and report.warnings says why.
    if (!wav.Open(wavFileName, &report.warnings)) {
        graph.peaks.clear();
        graph.peakCount = 0;
        return false;
    }
    BuildPeaks(wav, graph);
    wav.Close();

    FileLock old;
    RetryPolicy retry = PeakRetry;
    retry.clock = clock;
    int err = 0;
    // A Busy lock leaves the built peaks in graph unsaved and returns false. Error takes the
    // lock's errno. Any other status writes the file atomically.
    switch (old.Acquire(name, FileLock::Mode::Write, retry)) {
    case FileLock::Status::Busy:
        report.message = QStringLiteral("Audio peak file ") + name +
                         QStringLiteral(" is locked by another program, audio graph information "
                                        "will not be saved.");
        return false;
    case FileLock::Status::Error:
        err = old.Errno();
        break;
    default:
        if (const Core::Result<void> written = WriteFileAtomically(name, FormatPeakFile(graph));
            !written)
            err = written.failure().code;
        break;
    }
    // A save failure returns false even though graph already holds the built peaks.
    if (err != 0) {
        report.message = PeakFileWriteFailureMessage(err);
        return false;
    }
    graph.durationCopy = graph.durationMs;
    return true;
}

} // namespace Mq::Media
