// SPDX-License-Identifier: GPL-3.0-or-later
// Document operations on a 10,000-subtitle film.
#include <core/memmanager.h>

#include <benchmark/benchmark.h>

using namespace Mq::Core;

namespace {

constexpr int FilmSize = 10000;

// Subtitle i runs from i*4000 to i*4000+3000: i = 1 gives 4000 to 7000.
std::unique_ptr<TMemManager> film()
{
    auto doc = std::make_unique<TMemManager>();
    doc->Clear();
    for (int i = 0; i < FilmSize; ++i) {
        MQText t = InitMQText();
        t.Lines[10] = QStringLiteral("Subtitle number %1, upper line").arg(i);
        t.Lines[11] = QStringLiteral("and its lower line");
        t.InCue = i * 4000;
        t.OutCue = i * 4000 + 3000;
        doc->Add(t);
    }
    // A callback that does nothing, so undo steps reach no window.
    doc->SetUndoCallBack([](const QString &) {});
    return doc;
}

void BM_Put(benchmark::State &state)
{
    auto doc = film();
    MQText t = doc->Get(FilmSize / 2);
    int n = 0;
    for (auto _ : state) {
        // The text alternates, so every Put writes a changed subtitle.
        t.Lines[11] = n++ % 2 ? QStringLiteral("a") : QStringLiteral("b");
        doc->Put(FilmSize / 2, t);
    }
}
BENCHMARK(BM_Put);

void BM_InsertDeleteMiddle(benchmark::State &state)
{
    auto doc = film();
    const MQText t = doc->Get(0);
    for (auto _ : state) {
        // Inserting and then deleting at the same index brings the count back to 10,000 each
        // round.
        doc->Insert(FilmSize / 2, t);
        doc->Delete(FilmSize / 2);
    }
}
BENCHMARK(BM_InsertDeleteMiddle);

void BM_InsertDeleteFront(benchmark::State &state)
{
    auto doc = film();
    const MQText t = doc->Get(0);
    for (auto _ : state) {
        doc->Insert(0, t);
        doc->Delete(0);
    }
}
BENCHMARK(BM_InsertDeleteFront);

void BM_GeneralUndoRedo(benchmark::State &state)
{
    auto doc = film();
    MQText t = doc->Get(100);
    t.Lines[11] = QStringLiteral("changed");
    // A general step is pushed before the Put, so the loop's Undo and Redo swap between the old
    // and new text of subtitle 100.
    doc->PushUndo(t, 100, ukGeneral);
    doc->Put(100, t);
    for (auto _ : state) {
        doc->Undo();
        doc->Redo();
    }
}
BENCHMARK(BM_GeneralUndoRedo);

void BM_WholeDocumentRangeStep(benchmark::State &state)
{
    auto doc = film();
    // The steps pile up: each round adds one more covering all 10,000 subtitles.
    for (auto _ : state)
        doc->PushRangeUndo(0, FilmSize - 1, urModified);
}
BENCHMARK(BM_WholeDocumentRangeStep)->Unit(benchmark::kMillisecond);

void BM_WholeDocumentRangeUndoRedo(benchmark::State &state)
{
    auto doc = film();
    // The sort runs once, before timing; each round then undoes and redoes the latest step.
    doc->SortByInCue();
    for (auto _ : state) {
        doc->Undo();
        doc->Redo();
    }
}
BENCHMARK(BM_WholeDocumentRangeUndoRedo)->Unit(benchmark::kMillisecond);

} // namespace
