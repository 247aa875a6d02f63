// SPDX-License-Identifier: GPL-3.0-or-later
// Batch conversion of 100 files of 1,000 subtitles each (PAC, USF and Spruce STL in turn) into one
// format (goal: under 5 s on 2 cores). BM_BatchConvert runs the converter over the editor's own
// format registry; BM_BatchWindow runs Tools > Batch processing in the editor as the application
// builds it: the batch window's Ok, its progress window and the file progress of the main window.
// Argument: 0 converts to USF, 1 to PAC.
#include <app/main/application.h>
#include <app/main/builtinformats.h>
#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/mainwindow.h>
#include <app/preferences/preferences.h>
#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <formats/batch/batchconversion.h>
#include <formats/dialogs/batchfileconvertform.h>
#include <formats/registry/filefactory.h>
#include <platform/prompts/prompts.h>
#include <platform/registry/hive.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

// Together 100 files of 1,000 subtitles, the same document in each.
constexpr int Files = 100;
constexpr int Subtitles = 1000;

// The input files, written through formats into root/in; empty when one could not be written.
QStringList writeInputs(Mq::App::BuiltInFormats &formats, const QDir &root)
{
    // One document is built once and saved under every file name.
    Mq::Core::TMemManager doc;
    for (int i = 0; i < Subtitles; ++i) {
        Mq::Core::MQText t = Mq::Core::InitMQText();
        t.Lines[10] = QStringLiteral("Subtitle number %1 with a first line").arg(i);
        t.Lines[11] = QStringLiteral("and a <second> line of ordinary length");
        // Subtitle i runs from 3000*i+1000 to 3000*i+3000: i = 2 gives 7000 to 9000, so each lasts
        // 2000 with 1000 between.
        t.InCue = 3000 * i + 1000;
        t.OutCue = 3000 * i + 3000;
        doc.Add(t);
    }
    // The type cycles with i % 3: film000.pac, film001.usf, film002.stl, film003.pac, and so on.
    const char *types[] = {"pac", "usf", "stl"};
    QStringList files;
    for (int i = 0; i < Files; ++i) {
        const QString file = root.filePath(QStringLiteral("in/film%1.%2")
                                               .arg(i, 3, 10, QLatin1Char('0'))
                                               .arg(QLatin1String(types[i % 3])));
        QStringList warnings;
        // One failed save gives an empty list, which both benches take as a skip.
        if (!formats.Save(file, doc, warnings))
            return {};
        files << file;
    }
    return files;
}

void BM_BatchConvert(benchmark::State &state)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("in"));
    // An in-memory hive, so this bench reads and writes no stored settings.
    auto hive = Mq::Platform::Registry::Hive::inMemory();
    Mq::Core::TRegistryManager store(*hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), true);
    Mq::App::Preferences prefs(dir.path());
    Mq::App::BuiltInFormats formats(prefs, store, nullptr);
    formats.RegisterBuiltInFormats(nullptr);
    Mq::Formats::Registry::TFileFactory &registry = formats.factory();
    const QStringList files = writeInputs(formats, root);
    if (files.isEmpty()) {
        state.SkipWithError("an input file could not be written");
        return;
    }
    const QString target = state.range(0) == 0 ? QStringLiteral("x.usf") : QStringLiteral("x.pac");
    // Only the extension of the target name matters here: it picks the export entry, and no file
    // of that name is made.
    const auto *entry = registry.FindByExtension(target, Mq::Formats::Registry::ptExportFile);
    Mq::Formats::Batch::BatchConverter converter(registry);
    int round = 0;
    for (auto _ : state) {
        // A fresh output folder each time: the outputs of the round before would be kept.
        const QString out = root.filePath(QStringLiteral("out%1").arg(round++));
        root.mkpath(out);
        const auto results = converter.Run(files, out, entry);
        int converted = 0;
        for (const auto &r : results)
            converted += r.converted ? 1 : 0;
        // Fewer than Files conversions marks the bench as failed; the round still finishes.
        if (converted != Files)
            state.SkipWithError("a file was not converted");
        benchmark::DoNotOptimize(converted);
        // Deleting the outputs is kept out of the measured time.
        state.PauseTiming();
        QDir(out).removeRecursively();
        state.ResumeTiming();
    }
}

void BM_BatchWindow(benchmark::State &state)
{
    QTemporaryDir settings, dir;
    // Set before the Application is made, so the editor starts on settings in a fresh temporary
    // folder.
    qputenv("MARROWQUILL_REGISTRY_DIR", settings.path().toUtf8());
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("in"));
    QStringList files;
    {
        auto hive = Mq::Platform::Registry::Hive::inMemory();
        Mq::Core::TRegistryManager store(*hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), true);
        Mq::App::Preferences prefs(dir.path());
        Mq::App::BuiltInFormats formats(prefs, store, nullptr);
        formats.RegisterBuiltInFormats(nullptr);
        files = writeInputs(formats, root);
    }
    if (files.isEmpty()) {
        state.SkipWithError("an input file could not be written");
        return;
    }
    Mq::Platform::Prompts::TestPrompts prompts;
    Mq::App::Application app(QStringList{QStringLiteral("Marrowquill"), QStringLiteral("-nologo")},
                             prompts);
    app.start();
    Mq::Formats::Dialogs::TBatchFileConvertForm *form = &app.batchForm();
    // Add files gets the input list from here and asks nobody.
    form->ChooseFiles = [&](const QString &, const QString &) { return files; };
    const QString suffix =
        state.range(0) == 0 ? QStringLiteral("(.usf)") : QStringLiteral("(.pac)");
    int round = 0;
    for (auto _ : state) {
        // A fresh output folder each time: nothing to ask about replacing.
        const QString out = root.filePath(QStringLiteral("out%1").arg(round++));
        root.mkpath(out);
        int converted = -1;
        // Queued with no delay, so it runs from the event loop that is running while the command
        // below opens the batch window; the check after the trigger reads what it counted.
        QTimer::singleShot(0, form, [&] {
            form->AddFilesButton()->click();
            QComboBox *format = form->SubtitleOutputFormatCombo();
            // The last item whose text ends with the suffix stays selected.
            for (int i = 0; i < format->count(); ++i)
                if (format->itemText(i).endsWith(suffix))
                    format->setCurrentIndex(i);
            form->OutputDirectory()->setText(out);
            form->OkButton()->click();
            // Starts from -1, so a lambda that never ran counts as a failed conversion.
            converted = 0;
            for (const auto &r : form->LastResults())
                converted += r.converted ? 1 : 0;
            // Closes the batch window if Ok left it open, so the trigger returns.
            if (form->isVisible())
                form->reject();
        });
        app.window()->Commands().find(QStringLiteral("ToolsBatchprocessing"))->trigger();
        if (converted != Files)
            state.SkipWithError("a file was not converted");
        state.PauseTiming();
        QDir(out).removeRecursively();
        state.ResumeTiming();
    }
    // Stopped once, after every round.
    app.stop();
}

} // namespace

// Argument 0 converts to USF, 1 to PAC; wall-clock time, in ms.
BENCHMARK(BM_BatchConvert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
