// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up to the first shown window with a 2,000-subtitle PAC file on the command line, as
// "Marrowquill -nologo film.pac" does it (offscreen, settings in a temporary folder).
#include "../application.h"

#include <app/mainwindow/mainwindow.h>
#include <core/memmanager.h>
#include <formats/broadcast/fileroutines.h>

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString makePac(const QString &folder)
{
    Mq::Core::TMemManager doc;
    doc.SetCount(2001);
    for (int i = 1; i <= 2000; ++i) {
        Mq::Core::MQText t = Mq::Core::InitMQText();
        t.Lines[10] = QStringLiteral("Subtitle number %1 with a first line").arg(i);
        t.Lines[11] = QStringLiteral("and a second line of ordinary length");
        t.InCue = i * 3000;
        t.OutCue = i * 3000 + 2000;
        doc.Put(i, t);
    }
    Mq::Formats::Broadcast::TFileRoutines routines(&doc, {});
    const QString file = folder + QStringLiteral("/film.pac");
    if (!routines.SavePacFile(file))
        return {};
    return file;
}

void BM_StartupToShownWindow(benchmark::State &state)
{
    QTemporaryDir dir;
    qputenv("MARROWQUILL_REGISTRY_DIR", (dir.path() + "/registry").toLocal8Bit());
    const QString file = makePac(dir.path());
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
        if (app.document().current().Count() != 2001)
            state.SkipWithError("the file did not open");
        app.stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToShownWindow)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
