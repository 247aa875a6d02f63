// SPDX-License-Identifier: GPL-3.0-or-later
// The report builder over outside input: the template and the subtitle texts come from files. The
// input is the template, then the texts of side 1 and side 2, separated by NUL bytes; rows within
// a text by '\n', subtitles by '\f'. Checks that inline marks stay balanced.
#include <editing/compare/comparelines.h>
#include <editing/compare/comparereport.h>
#include <editing/compare/diff.h>

#include <core/memmanager.h>

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdlib>

using namespace Mq::Editing::Compare;

namespace {

void fill(Mq::Core::TMemManager &doc, const QByteArray &bytes)
{
    doc.SetCount(0);
    for (const QByteArray &subtitle : bytes.split('\f')) {
        Mq::Core::MQText text = Mq::Core::InitMQText();
        const QList<QByteArray> rows = subtitle.split('\n');
        for (int i = 0; i < rows.size() && i < Mq::Core::MaxLines; ++i)
            text.Lines[size_t(i)] = QString::fromUtf8(rows[i]);
        text.InCue = subtitle.size() % 3 == 0 ? -1 : int32_t(subtitle.size()) * 40;
        doc.Add(text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const QString templateText = QString::fromUtf8(parts.value(0));
    Mq::Core::TMemManager doc1, doc2;
    fill(doc1, parts.value(1));
    fill(doc2, parts.value(2));

    QString left = HtmlEscape(QString::fromUtf8(parts.value(1)));
    QString right = HtmlEscape(QString::fromUtf8(parts.value(2)));
    MarkInlineChanges(left, right);
    const QString open = QStringLiteral("<span class=\"sc2\">");
    if (left.count(open) != left.count(QStringLiteral("</span>")) ||
        right.count(open) != right.count(QStringLiteral("</span>")))
        std::abort();

    const CompareOptions options;
    TDiff diff;
    if (!diff.Execute(HashDocument(doc1, options), HashDocument(doc2, options)))
        std::abort();
    ReportOptions report;
    report.DifferencesOnly = size % 2 == 0;
    BuildCompareReport(templateText, diff.Changes(), diff.DiffStats(), doc1, doc2, report);
    return 0;
}
