// SPDX-License-Identifier: GPL-3.0-or-later
// Replace All through the main window (offscreen, overview list shown) over 10,000 subtitles in
// which the word occurs 20,000 times, up to the list laid out again (goal: under 100 ms).
// Run with --benchmark_repetitions=9 --benchmark_report_aggregates_only=true for medians.
#include "../tests/mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/fileids.h>
#include <app/mainwindow/commands/searchcommands.h>
#include <editing/search/dialogs/searchdialog.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

using namespace Mq;

namespace {

constexpr int Count = 10000;

std::unique_ptr<Core::TMemManager> makeDocument()
{
    auto doc = App::DocumentHolder::fresh();
    doc->SetCount(0);
    for (int n = 0; n < Count; ++n) {
        Core::MQText t = Core::InitMQText();
        t.InCue = 10000 + n * 3000;
        t.OutCue = t.InCue + 2000;
        t.Lines[10] = QStringLiteral("We never said a river was home, ") + QString::number(n);
        t.Lines[11] = QStringLiteral("but the night knows the way back again.");
        doc->Add(t);
    }
    return doc;
}

void BM_WindowReplaceAll20000(benchmark::State &state)
{
    App::Testing::WindowFixture f;
    f.window->show();
    QApplication::processEvents();
    App::SearchCommands &search = f.window->Search();
    for (auto _ : state) {
        state.PauseTiming();
        f.document.replace(makeDocument());
        f.window->ShowFirstDocument();
        f.window->Commands().action(App::Cmd::SearchReplace).trigger();
        Editing::Search::SearchDialog &dialog = search.ReplaceDialog();
        dialog.setFindText(QStringLiteral("the"));
        dialog.setReplaceText(QStringLiteral("a"));
        QApplication::processEvents();
        f.prompts.clear();
        // The editor rewraps the shown subtitle when it is first stored; that step is not timed.
        f.window->Files().StoreEditor();
        const int undoBefore = f.document.current().UndoCount();
        state.ResumeTiming();
        dialog.findChild<QPushButton *>(QStringLiteral("ReplaceAll"))->click();
        QApplication::processEvents();
        state.PauseTiming();
        const Core::TMemManager &doc = f.document.current();
        bool replaced = doc.UndoCount() == undoBefore + 1;
        for (int n = 0; n < Count && replaced; ++n) {
            for (const QString &line : doc.At(n).Lines)
                replaced = replaced && !line.contains(QLatin1String("the"));
        }
        dialog.hide();
        state.ResumeTiming();
        if (!replaced) {
            state.SkipWithError("not every occurrence replaced in one undo step");
            break;
        }
    }
}
BENCHMARK(BM_WindowReplaceAll20000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
