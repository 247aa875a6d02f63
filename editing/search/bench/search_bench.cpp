// SPDX-License-Identifier: GPL-3.0-or-later
// Replace all over 10,000 subtitles in which the word occurs 20,000 times (goal: under 100 ms), and
// a search for a word that is only in the last subtitle.
// Run with --benchmark_repetitions=9 --benchmark_report_aggregates_only=true for medians.
#include <editing/search/searchengine.h>

#include <core/memmanager.h>

#include <benchmark/benchmark.h>

using namespace Mq::Editing::Search;

namespace {

constexpr int Count = 10000;

std::unique_ptr<Mq::Core::TMemManager> makeDocument()
{
    auto doc = std::make_unique<Mq::Core::TMemManager>();
    doc->SetCount(0);
    for (int n = 0; n < Count; ++n) {
        Mq::Core::MQText t = Mq::Core::InitMQText();
        t.InCue = 10000 + n * 3000;
        t.OutCue = t.InCue + 2000;
        t.Lines[10] = QStringLiteral("We never said a river was home, ") + QString::number(n);
        t.Lines[11] = QStringLiteral("but the night knows the way back again.");
        doc->Add(t);
    }
    return doc;
}

void BM_ReplaceAll20000(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = makeDocument();
        state.ResumeTiming();
        const ReplaceAllResult r =
            ReplaceAll(*doc, {0, 0, 0}, QStringLiteral("the"), QStringLiteral("a"), {});
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        if (r.count != 2 * Count) // "the" twice in every bottom row
            state.SkipWithError("unexpected count");
        doc.reset(); // freeing the document and its undo step is not part of the replacement
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReplaceAll20000)->Unit(benchmark::kMillisecond);

void BM_FindInLastSubtitle(benchmark::State &state)
{
    auto doc = makeDocument();
    Mq::Core::MQText t = doc->At(Count - 1);
    t.Lines[9] = QStringLiteral("needle");
    doc->Put(Count - 1, t);
    for (auto _ : state) {
        const SearchPosition hit = SearchDocument(*doc, 0, QStringLiteral("needle"), {}, false, {});
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_FindInLastSubtitle)->Unit(benchmark::kMillisecond);

} // namespace
