// SPDX-License-Identifier: GPL-3.0-or-later
#include "peakfile.h"

#include "wavfile.h"

#include <media/fileio/atomicwrite.h>
#include <media/fileio/clipfilename.h>

#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Mq::Media {

namespace {

constexpr char Magic[8] = {'P', 'e', 'a', 'k', 'F', 'i', 'l', 'e'};
constexpr uint32_t Version = 256;
constexpr qint64 HeaderSize = 32;
// Ten attempts, as before, but a tenth of a second apart instead of seconds: the window waits.
constexpr RetryPolicy PeakRetry{900, 100, nullptr};

uint16_t le16(const char *p)
{
    return static_cast<uint16_t>(static_cast<uchar>(p[0]) | static_cast<uchar>(p[1]) << 8);
}
uint32_t le32(const char *p) { return le16(p) | static_cast<uint32_t>(le16(p + 2)) << 16; }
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
    if (fileSize <= HeaderSize || std::memcmp(h, Magic, 8) != 0 || le32(h + 8) != Version)
        return false;
    const uint32_t count = le32(h + 28);
    if (HeaderSize + 4 * static_cast<qint64>(count) != fileSize)
        return false;
    graph.durationMs = static_cast<int32_t>(le32(h + 12));
    graph.samplesPerSecond = le32(h + 16);
    graph.channels = le16(h + 20);
    graph.bitsPerSample = le16(h + 22);
    graph.samplesPerPeak = static_cast<int32_t>(le32(h + 24));
    graph.peakCount = static_cast<int32_t>(count);
    return true;
}

void parsePairs(const char *p, AudioGraphState &graph)
{
    graph.peaks.resize(static_cast<size_t>(graph.peakCount));
    for (PeakPair &pair : graph.peaks) {
        pair.max = static_cast<int16_t>(le16(p));
        pair.min = static_cast<int16_t>(le16(p + 2));
        p += 4;
    }
}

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
    switch (file.Acquire(name, FileLock::Mode::Read, retry)) {
    case FileLock::Status::Ok:
        break;
    case FileLock::Status::Busy:
        return LoadResult::Locked;
    default:
        return LoadResult::Rebuild;
    }
    struct stat st {};
    char header[HeaderSize];
    if (::fstat(file.Fd(), &st) != 0 || !preadAll(file.Fd(), header, HeaderSize, 0))
        return LoadResult::Rebuild;
    AudioGraphState loaded;
    if (!parseHeader(header, st.st_size, loaded))
        return LoadResult::Rebuild;
    QByteArray pairs(st.st_size - HeaderSize, Qt::Uninitialized);
    if (!preadAll(file.Fd(), pairs.data(), pairs.size(), HeaderSize))
        return LoadResult::Rebuild;
    parsePairs(pairs.constData(), loaded);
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

void SetAudioGraphPosition(AudioGraphState &graph, int64_t position)
{
    if (graph.position != position) {
        graph.markIndex[0] = -1;
        graph.markIndex[1] = -1;
    }
    graph.position = position;
}

void BuildPeaks(TWAVFile &wav, AudioGraphState &graph)
{
    graph.durationMs = wav.DurationMs();
    graph.samplesPerSecond = wav.SamplesPerSecond();
    graph.channels = wav.Channels();
    graph.bitsPerSample = wav.BitsPerSample();
    const uint32_t perPeak = wav.SamplesPerSecond() / 100;
    graph.samplesPerPeak = static_cast<int32_t>(perPeak);
    const uint64_t blockSamples = static_cast<uint64_t>(perPeak) * wav.Channels();
    const uint64_t count = blockSamples == 0 ? 0 : (wav.SampleCount() + blockSamples - 1) / blockSamples;
    graph.peakCount = static_cast<int32_t>(count);
    graph.peaks.assign(count, PeakPair{});

    const int bytesPerSample = wav.BitsPerSample() / 8;
    if (count == 0 || (bytesPerSample != 1 && bytesPerSample != 2))
        return; // other sample sizes give a flat graph

    const uint64_t blockBytes = blockSamples * static_cast<uint64_t>(bytesPerSample);
    const uint64_t blocksPerChunk = std::max<uint64_t>(1, (1u << 20) / blockBytes);
    std::vector<char> buffer(blocksPerChunk * blockBytes);
    std::vector<int32_t> blockMax(count), blockMin(count);
    int32_t allMax = 0, allMin = 0;

    for (uint64_t first = 0; first < count; first += blocksPerChunk) {
        const uint64_t blocks = std::min(blocksPerChunk, count - first);
        const int64_t wanted = static_cast<int64_t>(blocks * blockBytes);
        const int64_t got = wav.Read(buffer.data(), wanted);
        // A short last block is padded with silence.
        if (bytesPerSample == 1)
            std::fill(buffer.begin() + std::max<int64_t>(got, 0), buffer.begin() + wanted, '\x80');
        else
            std::fill(buffer.begin() + std::max<int64_t>(got, 0), buffer.begin() + wanted, '\0');
        for (uint64_t b = 0; b < blocks; ++b) {
            int32_t hi = -32768, lo = 32767;
            if (bytesPerSample == 2) {
                const char *p = buffer.data() + b * blockBytes;
                for (uint64_t i = 0; i < blockSamples; ++i) {
                    int16_t v;
                    std::memcpy(&v, p + 2 * i, 2); // WAV and x86 are both little-endian
                    hi = std::max<int32_t>(hi, v);
                    lo = std::min<int32_t>(lo, v);
                }
            } else {
                const uchar *p = reinterpret_cast<const uchar *>(buffer.data()) + b * blockBytes;
                for (uint64_t i = 0; i < blockSamples; ++i) {
                    hi = std::max<int32_t>(hi, p[i]);
                    lo = std::min<int32_t>(lo, p[i]);
                }
                hi = hi * 256 - 32768;
                lo = lo * 256 - 32768;
            }
            blockMax[first + b] = hi;
            blockMin[first + b] = lo;
            allMax = std::max(allMax, hi);
            allMin = std::min(allMin, lo);
        }
    }

    const int32_t loudest = std::max(std::abs(allMin), std::abs(allMax));
    const double scale = loudest == 0 ? 1.0 : 32767.0 / loudest;
    for (uint64_t i = 0; i < count; ++i) {
        graph.peaks[i].max = static_cast<int16_t>(std::nearbyint(blockMax[i] * scale));
        graph.peaks[i].min = static_cast<int16_t>(std::nearbyint(blockMin[i] * scale));
    }
}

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
    if (bytes.size() < HeaderSize || !parseHeader(bytes.constData(), bytes.size(), loaded))
        return false;
    parsePairs(bytes.constData() + HeaderSize, loaded);
    graph = std::move(loaded);
    return true;
}

QString PeakFileWriteFailureMessage(int err)
{
    if (!IsAccessError(err))
        return QStringLiteral("There was an error writing audio graph information to the "
                              "videoclip folder, message was: ") +
               ErrnoText(err);
    return QStringLiteral("Error program needs write access to the videoclip folder, audio graph "
                          "information will not be saved to disk.\nAlternately try storing "
                          "videoclips in a folder created in the \"%1\" or \"%2\" folders.")
        .arg(QStandardPaths::displayName(QStandardPaths::DocumentsLocation),
             QStandardPaths::displayName(QStandardPaths::DesktopLocation));
}

bool LoadOrCreatePeakFile(AudioGraphState &graph, const QString &wavFileName,
                          PeakFileReport &report, IRetryClock *clock)
{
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
        err = WriteFileAtomically(name, FormatPeakFile(graph));
        break;
    }
    if (err != 0) {
        report.message = PeakFileWriteFailureMessage(err);
        return false;
    }
    graph.durationCopy = graph.durationMs;
    return true;
}

} // namespace Mq::Media
