// SPDX-License-Identifier: GPL-3.0-or-later
// Goal: one auto-save of a 10,000-subtitle document (the USF backup, written atomically) under
// 100 ms. It runs on the auto-save timer's tick, never on a keystroke.
#include <core/memmanager.h>
#include <formats/common/formatoperation.h>
#include <formats/usf/usfwriter.h>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_AutoSaveTenThousandSubtitles(benchmark::State &state)
{
    QTemporaryDir dir;
    Mq::Core::TMemManager doc;
    doc.SetCount(0);
    for (int i = 0; i < 10000; ++i) {
        Mq::Core::MQText t = Mq::Core::InitMQText();
        t.Lines[10] = QStringLiteral("Subtitle number %1, upper row").arg(i);
        t.Lines[11] = QStringLiteral("and its lower row with <i>more</i> words");
        t.InCue = 10000 + i * 2000;
        t.OutCue = t.InCue + 1500;
        doc.Add(t);
    }
    int nr = 0;
    for (auto _ : state) {
        Mq::Formats::FormatOperation op;
        const bool ok = Mq::Formats::Usf::WriteUSFFile(
            dir.filePath(QStringLiteral("MarrowquillBackup%1.usf").arg(nr++ % 4)), doc,
            Mq::Formats::Usf::UsfWriteSettings(), op);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_AutoSaveTenThousandSubtitles)->Unit(benchmark::kMillisecond);

} // namespace
