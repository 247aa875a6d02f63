// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up cost of the plug-in host with 20 plug-ins, and a plug-in export of 10,000 subtitles
// beside the built-in USF writer.
#include <formats/plugins/pluginhost.h>
#include <formats/registry/filefactory.h>
#include <formats/textroutines/textfileroutines.h>

#include <core/memmanager.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Mq;

namespace {

// Reads one shipped plug-in from the source tree's data/plugins folder.
QByteArray sample(const char *name)
{
    QFile f(QStringLiteral(MQ_SOURCE_DIR "/data/plugins/") + QLatin1String(name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// 20 plug-ins: the shipped CSV export under 20 format names.
struct Folder
{
    QTemporaryDir dir;
    Folder()
    {
        // The folder gets owner-only rights, and each plug-in file gets owner read/write, the same
        // as in BM_PluginCsvExport10k.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray source = sample("CsvExport.rops");
        for (int i = 0; i < 20; ++i) {
            QByteArray s = source;
            // Gives each copy its own format name, so that loading can leave the registry with the
            // 20 entries BM_LoadTwentyPlugins checks for.
            s.replace("'CSV file'", "'CSV file " + QByteArray::number(i) + "'");
            const QString path =
                dir.filePath(QStringLiteral("p%1.rops").arg(i, 2, 10, QLatin1Char('0')));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(s);
            f.close();
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
};

// Creates and destroys a host with no plug-ins, the baseline for BM_LoadTwentyPlugins.
void BM_HostCreate(benchmark::State &state)
{
    for (auto _ : state) {
        Formats::Plugins::PluginHost host;
        benchmark::DoNotOptimize(&host);
    }
}
BENCHMARK(BM_HostCreate)->Unit(benchmark::kMillisecond);

void BM_LoadTwentyPlugins(benchmark::State &state)
{
    // The folder is built once, outside the timed loop. Each iteration makes a fresh host and
    // registry, so every load is timed from scratch.
    Folder folder;
    for (auto _ : state) {
        Formats::Plugins::PluginHost host;
        Formats::Registry::TFileFactory registry;
        host.SetFileFactory(&registry);
        // Skips with an error when loading fails or the registry does not hold exactly 20 formats.
        if (!host.LoadPlugins(folder.dir.path()) || registry.Count() != 20)
            state.SkipWithError("plug-ins did not load");
    }
}
BENCHMARK(BM_LoadTwentyPlugins)->Unit(benchmark::kMillisecond);

// 10,000 subtitles, each 2000 long and starting 3000 after the previous one: subtitle 1 runs from
// 3000 to 5000, subtitle 2 from 6000 to 8000.
std::unique_ptr<Core::TMemManager> bigDocument()
{
    auto doc = std::make_unique<Core::TMemManager>();
    for (int i = 1; i <= 10000; ++i) {
        Core::MQText t = Core::InitMQText();
        t.InCue = i * 3000;
        t.OutCue = i * 3000 + 2000;
        t.Lines[10] = QStringLiteral("Subtitle number %1, first row").arg(i);
        t.Lines[11] = QStringLiteral("and its second row");
        doc->Add(t);
    }
    return doc;
}

// Both writers in one run, so that their times compare on the same machine state.
void BM_PluginCsvExport10k(benchmark::State &state)
{
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString plugin = dir.filePath(QStringLiteral("CsvExport.rops"));
    {
        QFile f(plugin);
        f.open(QIODevice::WriteOnly);
        f.write(sample("CsvExport.rops"));
    }
    QFile::setPermissions(plugin, QFile::ReadOwner | QFile::WriteOwner);
    Formats::Plugins::PluginHost host;
    Formats::Registry::TFileFactory registry;
    host.SetFileFactory(&registry);
    static_cast<void>(host.LoadPlugins(dir.path()));
    const auto doc = bigDocument();
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    for (auto _ : state) {
        QStringList warnings;
        // Items(0) is the format the single loaded plug-in registered. Each iteration overwrites
        // out.csv.
        if (!registry.SaveFile(out, registry.Items(0), *doc, &warnings))
            state.SkipWithError(qPrintable(warnings.join(QLatin1Char(' '))));
    }
}
BENCHMARK(BM_PluginCsvExport10k)->Unit(benchmark::kMillisecond);

void BM_BuiltInUsfWriter10k(benchmark::State &state)
{
    QTemporaryDir dir;
    // The USF writer is called directly with default text settings, not through a registry, so no
    // plug-in host takes part.
    Formats::Registry::BuiltInRoutines routines;
    Formats::TextRoutines::AddTextFormatRoutines(
        routines, [] { return Formats::TextRoutines::TextFormatSettings{}; });
    const auto doc = bigDocument();
    const QString out = dir.filePath(QStringLiteral("out.usf"));
    for (auto _ : state) {
        Formats::FormatOperation op({}, nullptr);
        if (!routines.SaveUSFFile(out, *doc, op))
            state.SkipWithError("USF writer failed");
    }
}
BENCHMARK(BM_BuiltInUsfWriter10k)->Unit(benchmark::kMillisecond);

} // namespace
