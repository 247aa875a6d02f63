// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing a PU2020 PAC file of 10,000 two-line subtitles with accents and colours.
#include <formats/broadcast/fileroutines.h>

#include <core/timecode.h>

#include <benchmark/benchmark.h>

using namespace Mq::Formats::Broadcast;

namespace {

BroadcastTables &tables()
{
    static BroadcastTables t(QStringLiteral(MQ_SOURCE_DIR "/data"));
    return t;
}

void fill(Mq::Core::TMemManager &doc)
{
    doc.Clear();
    for (int i = 0; i < 10000; ++i) {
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
    fill(doc);
    TFileRoutines routines(&doc, {}, &tables());
    QByteArray out;
    for (auto _ : state) {
        routines.WritePac(out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_ReadPac(benchmark::State &state)
{
    Mq::Core::TMemManager doc;
    fill(doc);
    TFileRoutines routines(&doc, {}, &tables());
    QByteArray file;
    routines.WritePac(file);
    for (auto _ : state)
        routines.ReadPac(file);
    if (doc.Count() != 10000)
        state.SkipWithError("wrong count");
}

} // namespace

BENCHMARK(BM_WritePac)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(BM_ReadPac)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();
