// SPDX-License-Identifier: GPL-3.0-or-later
// The DVD export of 1,000 subtitles of one to four rows (italics and colour tags among them): each
// drawn, indexed, written as a TIFF and zipped, the archive written. Goal: under 10 s on 2 cores.
// Run: taskset -c 6-7 build/bench/formats/dvd/formats_dvd_bench --benchmark_repetitions=5
#include <formats/dvd/philipsdvd.h>
#include <formats/testsupport/documentfixtures.h>

#include <core/memmanager.h>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void ExportThousandSubtitles(benchmark::State &state)
{
    Mq::Formats::TestSupport::RandomDocumentOptions options;
    options.count = 1000;
    options.italics = true;
    options.tags = true;
    const auto document = Mq::Formats::TestSupport::MakeRandomDocument(options);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("film.zip"));
    for (auto _ : state) {
        Mq::Formats::FormatOperation op;
        const bool ok = Mq::Formats::Dvd::ExportPhilipsDVD(
            file, *document, {QStringLiteral("DejaVu Sans"), QDate(2026, 1, 1)}, op);
        if (!ok)
            state.SkipWithError("the export failed");
    }
}
BENCHMARK(ExportThousandSubtitles)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
