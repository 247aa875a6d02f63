// SPDX-License-Identifier: GPL-3.0-or-later
// Goals: a paste of 1 MB of free text under 200 ms, into the middle of a long document too; a copy
// of 10,000 subtitles as range text under 50 ms.
#include <editing/rangetext/pastetext.h>
#include <editing/rangetext/rangetext.h>

#include <core/memmanager.h>

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace Mq::Editing::RangeText;

namespace {

// A running editor reuses its heap; without this, glibc hands every freed document back to the
// system and each run measures the first touch of fresh pages, which in virtual machines costs
// more than the paste itself.
const bool WarmHeap = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    return true;
}();

void fill(Mq::Core::TMemManager &doc, int count)
{
    doc.SetCount(0);
    for (int i = 0; i < count; ++i) {
        Mq::Core::MQText t = Mq::Core::InitMQText();
        t.Lines[10] = QStringLiteral("Subtitle number %1, upper row").arg(i);
        t.Lines[11] = QStringLiteral("and its lower row with more words");
        t.InCue = i * 2000;
        t.OutCue = i * 2000 + 1500;
        doc.Add(t);
    }
}

QString freeText(qsizetype bytes)
{
    const QString paragraph = QStringLiteral(
        "The subtitler pastes a long script that nobody has broken into lines yet, and every "
        "sentence runs on well past the width of a row on the screen.\n");
    QString s;
    while (s.size() < bytes)
        s += paragraph;
    return s;
}

void BM_PasteMegabyteOfFreeText(benchmark::State &state)
{
    const QString text = freeText(1 << 20);
    PasteRules rules;
    rules.lineFits = TemporaryLineFitsByLength(37);
    rules.splitLargeTextAtLine = 2;
    for (auto _ : state) {
        state.PauseTiming();
        Mq::Core::TMemManager doc;
        fill(doc, int(state.range(0)));
        state.ResumeTiming();
        PastePlainText(doc, doc.Count() / 2, text, rules);
        benchmark::DoNotOptimize(doc.Count());
    }
}
BENCHMARK(BM_PasteMegabyteOfFreeText)->Arg(1)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CopyTenThousandSubtitles(benchmark::State &state)
{
    Mq::Core::TMemManager doc;
    fill(doc, 10000);
    for (auto _ : state) {
        const QString text = BuildRangeText(doc, 0, doc.Count() - 1, true);
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_CopyTenThousandSubtitles)->Unit(benchmark::kMillisecond);

void BM_PasteTenThousandSubtitlesOfRangeText(benchmark::State &state)
{
    Mq::Core::TMemManager source;
    fill(source, 10000);
    const QString text = BuildRangeText(source, 0, source.Count() - 1, true);
    for (auto _ : state) {
        state.PauseTiming();
        Mq::Core::TMemManager doc;
        fill(doc, 10000);
        state.ResumeTiming();
        SaveTextToWordFormat(doc, 5000, text, SaveMode::Insert);
        benchmark::DoNotOptimize(doc.Count());
    }
}
BENCHMARK(BM_PasteTenThousandSubtitlesOfRangeText)->Unit(benchmark::kMillisecond);

} // namespace
