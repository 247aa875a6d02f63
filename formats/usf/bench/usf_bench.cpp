// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing a 10,000-subtitle USF document (goal: both under 100 ms), and opening files
// of 100 MB: a real USF file, read in one pass, and random bytes named ".usf", refused from their
// first bytes.
#include <formats/testsupport/documentfixtures.h>
#include <formats/usf/usfreader.h>
#include <formats/usf/usfwriter.h>

#include <core/memmanager.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace Mq;

namespace {

// Italics, tags, notes and non-ASCII text are all switched on, so reading and writing go through
// those paths as well as plain text.
std::unique_ptr<Core::TMemManager> tenThousand()
{
    Formats::TestSupport::RandomDocumentOptions o;
    o.count = 10000;
    o.italics = o.tags = o.notes = o.unicode = true;
    return Formats::TestSupport::MakeRandomDocument(o);
}

// Only building the XML in memory is timed; no file is written.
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
    // The bytes are built once, outside the timed loop, and their size is reported as a counter.
    const QByteArray bytes = Formats::Usf::BuildUSFDocument(*doc, QStringLiteral("b.usf"), {}, op);
    state.counters["bytes"] = double(bytes.size());
    for (auto _ : state) {
        // Each iteration reads into a new document, so the count does not grow across iterations.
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

constexpr qsizetype LargeFileBytes = 100 * 1000 * 1000;

// The 10,000 subtitles repeated up to about LargeFileBytes, as one valid file.
QByteArray largeUsf()
{
    auto doc = tenThousand();
    Formats::FormatOperation op;
    const QByteArray bytes = Formats::Usf::BuildUSFDocument(*doc, QStringLiteral("b.usf"), {}, op);
    // from is the first subtitle element. to is just past the last "</subtitle>", whose 11
    // characters are added. Everything between them is the repeated body; the parts before and
    // after are kept once.
    const qsizetype from = bytes.indexOf("<subtitle "), to = bytes.lastIndexOf("</subtitle>") + 11;
    const QByteArray body = bytes.mid(from, to - from);
    QByteArray out = bytes.left(from);
    // A copy is added only while the result stays under LargeFileBytes. The closing part is then
    // added, so the file ends near 100,000,000 bytes and remains one valid document.
    while (out.size() + body.size() < LargeFileBytes)
        out += body;
    return out + bytes.mid(to);
}

QByteArray randomBytes()
{
    QByteArray out(LargeFileBytes, Qt::Uninitialized);
    // A fixed seed makes every run read the same bytes.
    QRandomGenerator generator(35);
    // fillRange writes size / 4 32-bit words, which covers the whole buffer because 100,000,000 is
    // a multiple of 4.
    generator.fillRange(reinterpret_cast<quint32 *>(out.data()), out.size() / 4);
    return out;
}

// The bytes are written to a file once, and each iteration reads the whole file. expected is
// whether ReadUSFFile should succeed; any other result marks the run as errored.
void readFile(benchmark::State &state, const QByteArray &bytes, bool expected)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.usf"));
    QFile file(path);
    // A short write counts as failure too, so the benchmark never times a truncated file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        state.SkipWithError("The file could not be written.");
        return;
    }
    file.close();
    state.counters["bytes"] = double(bytes.size());
    for (auto _ : state) {
        Core::TMemManager back;
        back.Clear();
        Core::MetaData meta;
        Formats::FormatOperation op;
        if (Formats::Usf::ReadUSFFile(path, back, meta, op) != expected)
            state.SkipWithError("Unexpected result.");
        benchmark::DoNotOptimize(back.Count());
    }
}

void BM_ReadLargeUsfFile(benchmark::State &state)
{
    readFile(state, largeUsf(), true);
}

void BM_RefuseLargeRandomUsfFile(benchmark::State &state)
{
    readFile(state, randomBytes(), false);
}

} // namespace

// Each 100 MB read is timed once per repetition. Five repetitions are made, and only their
// aggregates are reported.
BENCHMARK(BM_ReadLargeUsfFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RefuseLargeRandomUsfFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WriteUsf)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadUsf)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_XmlTokensOnly)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
