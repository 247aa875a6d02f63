// SPDX-License-Identifier: GPL-3.0-or-later
// Batch conversion of 100 files of 1,000 subtitles each (PAC, USF and Spruce STL in turn) into one
// format through the editor's own format registry, as Tools > Batch processing runs it (goal:
// under 5 s on 2 cores). Argument: 0 converts to USF, 1 to PAC.
#include <app/main/builtinformats.h>
#include <app/preferences/preferences.h>
#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <formats/batch/batchconversion.h>
#include <formats/registry/filefactory.h>
#include <platform/registry/hive.h>

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Files = 100;
constexpr int Subtitles = 1000;

void BM_BatchConvert(benchmark::State &state)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("in"));
    root.mkpath(QStringLiteral("out"));
    auto hive = Mq::Platform::Registry::Hive::inMemory();
    Mq::Core::TRegistryManager store(*hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), true);
    Mq::App::Preferences prefs(dir.path());
    Mq::App::BuiltInFormats formats(prefs, store, nullptr);
    formats.RegisterBuiltInFormats(nullptr);
    Mq::Formats::Registry::TFileFactory &registry = formats.factory();

    Mq::Core::TMemManager doc;
    for (int i = 0; i < Subtitles; ++i) {
        Mq::Core::MQText t = Mq::Core::InitMQText();
        t.Lines[10] = QStringLiteral("Subtitle number %1 with a first line").arg(i);
        t.Lines[11] = QStringLiteral("and a <second> line of ordinary length");
        t.InCue = 3000 * i + 1000;
        t.OutCue = 3000 * i + 3000;
        doc.Add(t);
    }
    const char *types[] = {"pac", "usf", "stl"};
    QStringList files;
    for (int i = 0; i < Files; ++i) {
        const QString file = root.filePath(QStringLiteral("in/film%1.%2")
                                               .arg(i, 3, 10, QLatin1Char('0'))
                                               .arg(QLatin1String(types[i % 3])));
        QStringList warnings;
        if (!formats.Save(file, doc, warnings)) {
            state.SkipWithError("an input file could not be written");
            return;
        }
        files << file;
    }
    const QString target = state.range(0) == 0 ? QStringLiteral("x.usf") : QStringLiteral("x.pac");
    const auto *entry = registry.FindByExtension(target, Mq::Formats::Registry::ptExportFile);
    Mq::Formats::Batch::BatchConverter converter(registry);
    for (auto _ : state) {
        const auto results = converter.Run(files, root.filePath(QStringLiteral("out")), entry);
        int converted = 0;
        for (const auto &r : results)
            converted += r.converted ? 1 : 0;
        if (converted != Files)
            state.SkipWithError("a file was not converted");
        benchmark::DoNotOptimize(converted);
    }
}

} // namespace

BENCHMARK(BM_BatchConvert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
