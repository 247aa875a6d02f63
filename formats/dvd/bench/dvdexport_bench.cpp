// SPDX-License-Identifier: GPL-3.0-or-later
// The DVD export of 1,000, 10,000 and 100,000 subtitles of one to four rows (italics and colour
// tags among them): each drawn, indexed, written as a TIFF and zipped, the archive written. Goal:
// 1,000 under 3 s on 2 cores, and the peak memory of the export flat in the number of subtitles.
// "peak_MB" is the process's peak resident size during the export above its size before it
// (the peak is reset first). Memory freed by one export stays with the process and serves the
// next, so only a process's first export shows its growth: run each size in processes of their
// own, one export each, e.g. five times:
//   taskset -c 0,1 build/bench/formats/dvd/formats_dvd_bench --benchmark_filter='Export/1000/'
#include <formats/dvd/philipsdvd.h>
#include <formats/testsupport/documentfixtures.h>

#include <core/memmanager.h>

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// VmHWM or VmRSS of this process in kB.
double statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// Writing 5 to clear_refs resets VmHWM to the present resident size.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void Export(benchmark::State &state)
{
    Mq::Formats::TestSupport::RandomDocumentOptions options;
    options.count = int(state.range(0));
    options.italics = true;
    options.tags = true;
    const auto document = Mq::Formats::TestSupport::MakeRandomDocument(options);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("film.zip"));
    double peakMb = 0;
    for (auto _ : state) {
        resetPeak();
        const double before = statusKb("VmRSS:");
        Mq::Formats::FormatOperation op;
        const bool ok = Mq::Formats::Dvd::ExportPhilipsDVD(
            file, *document, {QStringLiteral("DejaVu Sans"), QDate(2026, 1, 1)}, op);
        if (!ok)
            state.SkipWithError("the export failed");
        peakMb = std::max(peakMb, (statusKb("VmHWM:") - before) / 1024.0);
    }
    state.counters["peak_MB"] = peakMb;
    state.counters["archive_KB"] = double(QFile(file).size()) / 1024.0;
}
BENCHMARK(Export)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
