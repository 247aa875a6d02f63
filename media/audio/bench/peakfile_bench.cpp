// SPDX-License-Identifier: GPL-3.0-or-later
// Peaks of a two-hour 48 kHz stereo 16-bit WAV (1.38 GB), read from the page cache.
// Goal: at least 1 GB/s of WAV data, i.e. under 1.5 s per build.
#include <media/audio/peakfile.h>
#include <media/audio/wavfile.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <vector>

namespace {

// Made once per process by the static initialiser. An existing file of exactly 44 + dataSize bytes
// is reused. With dataSize = 48000 × 2 × 2 × 7200 = 1,382,400,000, the size still fits in
// uint32_t. An empty path means the file could not be created.
QString benchWav()
{
    static const QString path = [] {
        const QString name = QDir::temp().filePath(QStringLiteral("mq_peak_bench_2h.wav"));
        constexpr uint32_t rate = 48000, channels = 2, seconds = 2 * 3600;
        constexpr uint32_t dataSize = rate * channels * 2 * seconds;
        if (QFile(name).size() == 44 + dataSize)
            return name;
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        auto le = [&](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                f.putChar(static_cast<char>(v >> (8 * i)));
        };
        // A canonical 44-byte PCM header: the RIFF size is 36 + dataSize, format 1, byte rate
        // 192000 and block align 4.
        f.write("RIFF");
        le(36 + dataSize, 4);
        f.write("WAVEfmt ");
        le(16, 4);
        le(1, 2);
        le(channels, 2);
        le(rate, 4);
        le(rate * channels * 2, 4);
        le(channels * 2, 2);
        le(16, 2);
        f.write("data");
        le(dataSize, 4);
        // One second of a slowly swelling tone, repeated with a varying level.
        std::vector<int16_t> second(rate * channels);
        for (uint32_t s = 0; s < seconds; ++s) {
            // The level runs from 2000 to 2000 + 96 × 300 = 30800, within int16 range. The right
            // channel is the left one negated.
            const double level = 2000 + (s % 97) * 300;
            for (uint32_t i = 0; i < rate; ++i) {
                const auto v = static_cast<int16_t>(level * std::sin(i * 0.0575));
                second[2 * i] = v;
                second[2 * i + 1] = static_cast<int16_t>(-v);
            }
            f.write(reinterpret_cast<const char *>(second.data()),
                    static_cast<qint64>(second.size() * 2));
        }
        return name;
    }();
    return path;
}

// Each iteration opens the file and builds peaks from scratch. The bytes counter sums DataSize, so
// the reported rate is WAV data per second, the measure the goal is set in.
void BM_BuildPeaksTwoHours(benchmark::State &state)
{
    const QString path = benchWav();
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the WAV");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        Mq::Media::TWAVFile wav;
        if (!wav.Open(path)) {
            state.SkipWithError("cannot open the WAV");
            return;
        }
        Mq::Media::AudioGraphState graph;
        Mq::Media::BuildPeaks(wav, graph);
        benchmark::DoNotOptimize(graph.peaks.data());
        bytes += wav.DataSize();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BuildPeaksTwoHours)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
