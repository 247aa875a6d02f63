// SPDX-License-Identifier: GPL-3.0-or-later
// The overview list over 10,000 subtitles, shown offscreen: scrolling one page with the rows
// painted (goal: under 16 ms), laying out every row after the document was replaced, and 1,000
// subtitles inserted in one update bracket.
// Run with --benchmark_repetitions=9 --benchmark_report_aggregates_only=true for medians.
#include <app/overview/overviewmodel.h>
#include <app/overview/widgets/overviewlist.h>
#include <app/startup/documentholder.h>

#include <core/memmanager.h>

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

using namespace Mq;

namespace {

// Sets up the real show-and-paint path once per benchmark. Shown builds a DocumentHolder, an
// OverviewModel that reads the holder's current document, and a shown OverviewList over it. Each
// benchmark works on that setup and keeps the building of replacement documents out of the timing.
// Count is the subtitle count of every document made here.
constexpr int Count = 10000;

std::unique_ptr<Core::TMemManager> makeDocument(int count)
{
    auto doc = App::DocumentHolder::fresh();
    doc->SetCount(0);
    for (int n = 0; n < count; ++n) {
        Core::MQText t = Core::InitMQText();
        // Every seventh subtitle has no cues and every eleventh a note, so the painted rows show
        // several of RowLookFor's looks.
        t.InCue = n % 7 == 0 ? -1 : 10000 + n * 3000;
        t.OutCue = t.InCue < 0 ? -1 : t.InCue + 2000;
        // Every third subtitle gets a third line, so row heights vary between two and three lines.
        if (n % 3 == 0)
            t.Lines[9] = QStringLiteral("<An italic first line> %1").arg(n);
        t.Lines[10] = QStringLiteral("We never said the river was home,");
        t.Lines[11] = QStringLiteral("but the night knows the way back.");
        t.Alignment[11] = uint8_t(1 + n % 3);
        if (n % 11 == 0)
            t.Notes = QStringLiteral("check");
        doc->Add(t);
    }
    return doc;
}

struct Shown
{
    Shown()
        : model([this]() -> const Core::TMemManager & { return holder.current(); }),
          list(model, displayMode)
    {
        holder.setView(&model);
        holder.replace(makeDocument(Count));
        list.resize(320, 900);
        list.show();
        // Lets the show and the first layout finish before any timing starts.
        QApplication::processEvents();
    }
    ~Shown() { holder.setView(nullptr); }
    App::DocumentHolder holder;
    const bool displayMode = false;
    App::Overview::OverviewModel model;
    App::Overview::OverviewList list;
};

void BM_ScrollOnePage(benchmark::State &state)
{
    Shown s;
    QScrollBar *bar = s.list.verticalScrollBar();
    for (auto _ : state) {
        int next = bar->value() + bar->pageStep();
        // At the bottom the scroll wraps to the top, so each iteration moves a full page.
        if (next >= bar->maximum())
            next = 0;
        bar->setValue(next);
        // repaint paints at once, so the painting falls inside the timed iteration.
        s.list.viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond);

void BM_ReplaceDocumentAndLayOut(benchmark::State &state)
{
    Shown s;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = makeDocument(Count);
        state.ResumeTiming();
        s.holder.replace(std::move(doc));
        s.list.doItemsLayout();
        s.list.viewport()->repaint();
    }
}
BENCHMARK(BM_ReplaceDocumentAndLayOut)->Unit(benchmark::kMillisecond);

void BM_Insert1000InOneBracket(benchmark::State &state)
{
    Shown s;
    Core::MQText t = Core::InitMQText();
    t.Lines[11] = QStringLiteral("inserted");
    for (auto _ : state) {
        Core::TMemManager &doc = s.holder.current();
        doc.ListView()->beginUpdate();
        for (int i = 0; i < 1000; ++i)
            doc.Insert(5000, t);
        doc.ListView()->endUpdate();
        s.list.doItemsLayout();
        state.PauseTiming();
        // Restoring a 10,000-row document outside the timing makes each iteration start from the
        // same size.
        s.holder.replace(makeDocument(Count));
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Insert1000InOneBracket)->Unit(benchmark::kMillisecond);

} // namespace
