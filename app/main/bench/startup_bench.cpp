// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up to the first shown window with a 2,000- and a 10,000-subtitle PAC file on the command
// line, as "Marrowquill -nologo film.pac" does it (offscreen, settings in a temporary folder), the
// overview list shown with one row per subtitle (goal for 10,000: under 400 ms).
#include "../application.h"
#include "benchfiles.h"

#include <app/mainwindow/mainwindow.h>
#include <app/overview/widgets/overviewlist.h>
#include <core/memmanager.h>

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_StartupToShownWindow(benchmark::State &state)
{
    QTemporaryDir dir;
    qputenv("MARROWQUILL_REGISTRY_DIR", (dir.path() + "/registry").toLocal8Bit());
    const int count = int(state.range(0));
    const QString file = Mq::App::Bench::makePac(dir.path(), count);
    if (file.isEmpty()) {
        state.SkipWithError("the PAC file could not be written");
        return;
    }
    for (auto _ : state) {
        Mq::App::Application app({QStringLiteral("Marrowquill"), QStringLiteral("-nologo"), file});
        app.start();
        QApplication::processEvents();
        benchmark::DoNotOptimize(app.document().current().Count());
        state.PauseTiming();
        if (app.document().current().Count() != count + 1)
            state.SkipWithError("the file did not open");
        const Mq::App::Overview::OverviewList *list = app.window()->OverviewList();
        if (!list->isVisible() || list->model().rowCount() != count + 1)
            state.SkipWithError("the overview list does not show the document");
        app.stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToShownWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->Arg(2000)
    ->Arg(10000);

} // namespace
