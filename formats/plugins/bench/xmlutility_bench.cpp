// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a 10 MB XML document through TXMLUtility's safe parser against `xmllint --noout` on the
// same file, in one run (goal: within twice xmllint's time). Medians of five repetitions.
#include <formats/plugins/xmlutility.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Mq::Formats::Plugins;

namespace {

// About 10 MB of subtitle-like XML with attributes and non-ASCII text; with entities, each
// subtitle also refers to one declared in the document (argument 1).
QString documentPath(bool entities)
{
    // Static, so one temporary folder serves every benchmark and argument for the whole run, and
    // both files are written once.
    static QTemporaryDir dir;
    static const auto make = [](bool withEntities) {
        const QString p = dir.filePath(withEntities ? QStringLiteral("entities.xml")
                                                    : QStringLiteral("plain.xml"));
        // Without entities the same bytes as the entity's replacement text are written inline.
        // Both files then carry the same text and differ only in whether the parser must expand a
        // reference in each subtitle.
        const QByteArray dash = withEntities ? "&dash;" : "\xE2\x80\x94";
        QByteArray xml =
            "<?xml version=\"1.0\"?>\n<!DOCTYPE subtitles [<!ENTITY dash \"\xE2\x80\x94\">]>\n"
            "<subtitles>\n";
        // The size is checked before each record is added, so the file ends slightly above 10 MiB,
        // and the closing tag comes after the loop.
        for (int i = 0; xml.size() < 10 * 1024 * 1024; ++i)
            xml += "  <subtitle start=\"" + QByteArray::number(i * 1000) + "\" stop=\"" +
                   QByteArray::number(i * 1000 + 800) + "\"><text>Line one of subtitle " + dash +
                   " number " + QByteArray::number(i) +
                   "</text><text>\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1 "
                   "&amp; <i>italic</i> words</text></subtitle>\n";
        xml += "</subtitles>\n";
        QFile f(p);
        // When the open fails the path is still returned. The benchmarks then fail on the missing
        // file and skip with an error.
        if (f.open(QIODevice::WriteOnly))
            f.write(xml);
        return p;
    };
    // Both documents are built on the first call, whichever argument asked, and are reused by
    // every later call.
    static const QString plain = make(false), withEntities = make(true);
    return entities ? withEntities : plain;
}

void LoadDataSource10MB(benchmark::State &state)
{
    // Argument 0 selects the plain document and 1 the one with entity references.
    const QString path = documentPath(state.range(0) != 0);
    for (auto _ : state) {
        // A new object is built on each iteration, so the timing covers construction as well as
        // the load.
        XmlUtilityObject xml(nullptr, nullptr);
        if (!xml.LoadDataSource(path))
            state.SkipWithError("the document did not load");
    }
}

void EventParser10MB(benchmark::State &state)
{
    QFile f(documentPath(state.range(0) != 0));
    if (!f.open(QIODevice::ReadOnly))
        return state.SkipWithError("no document");
    // The file is read once outside the timed loop, so only parsing is measured, not disk reads.
    const QByteArray bytes = f.readAll();
    for (auto _ : state) {
        XmlParserObject parser;
        QStringList errors;
        qint64 events = 0;
        ParseXmlEvents(
            bytes, QStringLiteral("large.xml"), parser,
            [&](XmlEvent, const QString &, const QString &) { return ++events > 0; }, errors);
        benchmark::DoNotOptimize(events);
    }
}

void XmllintNoout10MB(benchmark::State &state)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        return state.SkipWithError("xmllint is not installed (package libxml2-utils)");
    const QString path = documentPath(state.range(0) != 0);
    for (auto _ : state) {
        QProcess p;
        p.start(xmllint, {QStringLiteral("--noout"), path});
        // The wait has no timeout. A crash or a nonzero exit code counts as a failure.
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            state.SkipWithError("xmllint failed");
    }
}

} // namespace

BENCHMARK(LoadDataSource10MB)
    ->Unit(benchmark::kMillisecond)
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(EventParser10MB)
    ->Unit(benchmark::kMillisecond)
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
// Real time is measured because the work runs in a child process, whose CPU time this process does
// not see.
BENCHMARK(XmllintNoout10MB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
