// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing a 10,000-subtitle USF document (goal: both under 100 ms).
#include <formats/testsupport/documentfixtures.h>
#include <formats/usf/usfreader.h>
#include <formats/usf/usfwriter.h>

#include <core/memmanager.h>

#include <benchmark/benchmark.h>

#include <QXmlStreamReader>

using namespace Mq;

namespace {

std::unique_ptr<Core::TMemManager> tenThousand()
{
    Formats::TestSupport::RandomDocumentOptions o;
    o.count = 10000;
    o.italics = o.tags = o.notes = o.unicode = true;
    return Formats::TestSupport::MakeRandomDocument(o);
}

void BM_WriteUsf(benchmark::State &state)
{
    auto doc = tenThousand();
    Formats::FormatOperation op;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Formats::Usf::BuildUSFDocument(*doc, QStringLiteral("b.usf"), {}, op));
}

void BM_ReadUsf(benchmark::State &state)
{
    auto doc = tenThousand();
    Formats::FormatOperation op;
    const QByteArray bytes = Formats::Usf::BuildUSFDocument(*doc, QStringLiteral("b.usf"), {}, op);
    state.counters["bytes"] = double(bytes.size());
    for (auto _ : state) {
        Core::TMemManager back;
        back.Clear();
        Core::MetaData meta;
        Formats::Usf::ReadUSF(bytes, back, meta, op);
        benchmark::DoNotOptimize(back.Count());
    }
}

// The floor: Qt's stream reader alone on the same bytes.
void BM_XmlTokensOnly(benchmark::State &state)
{
    auto doc = tenThousand();
    Formats::FormatOperation op;
    const QByteArray bytes = Formats::Usf::BuildUSFDocument(*doc, QStringLiteral("b.usf"), {}, op);
    for (auto _ : state) {
        QXmlStreamReader reader(bytes);
        int tokens = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
}

} // namespace

BENCHMARK(BM_WriteUsf)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadUsf)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_XmlTokensOnly)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
