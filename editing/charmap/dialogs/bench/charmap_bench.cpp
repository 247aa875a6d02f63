// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the character map: the window made and shown with its first block drawn (goal: under
// 100 ms), and reading the names file on its own.
#include <editing/charmap/characternames.h>
#include <editing/charmap/dialogs/unicodemapperform.h>

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace Mq::Editing::Charmap;

namespace {

QApplication &app()
{
    static int argc = 1;
    static char name[] = "charmap_bench";
    static char *argv[] = {name, nullptr};
    static QApplication instance(argc, argv);
    return instance;
}

void OpenCharacterMap(benchmark::State &state)
{
    app();
    CharacterNames::Shared(); // read once per run, as in the program
    for (auto _ : state) {
        Dialogs::TUnicodeMapperForm form;
        form.SetPreferences(QStringLiteral("DejaVu Sans"), nullptr);
        form.show();
        form.SelectCell(0x00E9);
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.grab());
    }
}
BENCHMARK(OpenCharacterMap)->Unit(benchmark::kMillisecond);

void ReadNamesFile(benchmark::State &state)
{
    const QString path = QStringLiteral(MQ_SOURCE_DATA_DIR "/UnicodeData.txt");
    for (auto _ : state)
        benchmark::DoNotOptimize(CharacterNames::Load(path).size());
}
BENCHMARK(ReadNamesFile)->Unit(benchmark::kMillisecond);

} // namespace
