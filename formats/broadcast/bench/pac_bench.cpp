// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing a PU2020 PAC file of 10,000 and 100,000 two-line subtitles with accents
// and colours; reading also reports the process's resident memory with the document read.
#include <formats/broadcast/fileroutines.h>

#include <core/timecode.h>

#include <benchmark/benchmark.h>

#include <QFile>

#include <algorithm>

using namespace Mq::Formats::Broadcast;

namespace {

BroadcastTables &tables()
{
    static BroadcastTables t(QStringLiteral(MQ_SOURCE_DIR "/data"));
    return t;
}

// Resident memory in megabytes (0 where the system does not say).
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void fill(Mq::Core::TMemManager &doc, int count)
{
    doc.Clear();
    for (int i = 0; i < count; ++i) {
        Mq::Core::MQText t = Mq::Core::InitMQText();
        t.Lines[10] = QStringLiteral("Subtitle %1: déjà vu, señor – ").arg(i);
        t.Lines[11] = QString(QChar(0xE000)) + QStringLiteral("Ålborg og Århus, <i>ça va?</i>");
        t.Tags = {QStringLiteral("font color=\"#FFFF00\" back-color=\"#000000\"")};
        t.InCue = Mq::Core::FramesToMs(i * 100);
        t.OutCue = Mq::Core::FramesToMs(i * 100 + 75);
        doc.Add(t);
    }
}

void BM_WritePac(benchmark::State &state)
{
    Mq::Core::TMemManager doc;
    fill(doc, int(state.range(0)));
    TFileRoutines routines(&doc, {}, &tables());
    QByteArray out;
    for (auto _ : state) {
        routines.WritePac(out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_ReadPac(benchmark::State &state)
{
    const int count = int(state.range(0));
    QByteArray file;
    {
        Mq::Core::TMemManager source;
        fill(source, count);
        TFileRoutines(&source, {}, &tables()).WritePac(file);
    }
    Mq::Core::TMemManager doc;
    TFileRoutines routines(&doc, {}, &tables());
    for (auto _ : state)
        routines.ReadPac(file);
    if (doc.Count() != count)
        state.SkipWithError("wrong count");
    // With the document read (what the file and the source freed is reused, so no difference
    // is taken).
    state.counters["rss_mb"] = residentMb();
}

// The slowest repetition beside the median: a reader's worst case is what a subtitler waits for.
double slowest(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

} // namespace

BENCHMARK(BM_WritePac)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("max", slowest)
    ->ReportAggregatesOnly();
BENCHMARK(BM_ReadPac)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("max", slowest)
    ->ReportAggregatesOnly();
