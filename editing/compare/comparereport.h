// SPDX-License-Identifier: GPL-3.0-or-later
// The compare report: an HTML page made from a template with nine placeholders, one left and one
// right line of mark-up per change row. Texts and titles are escaped, the placeholders are
// replaced in one pass (a title that holds a placeholder's name stays text) and inline marks never
// split an entity or run past the end of a line. Plain functions; any thread.
#pragma once

#include "diff.h"
#include <core/result.h>

#include <QString>

#include <functional>
#include <vector>

namespace Mq::Core {
class TMemManager;
}

namespace Mq::Editing::Compare {

// '&', '<', '>' and '"' as entities.
QString HtmlEscape(const QString &text);

// Marks where two escaped texts (still holding CR LF) differ, position by position: each run of
// differing characters and the first equal character after it (with any CR and LF there) is
// wrapped in <span class="sc2">...</span> in both texts. A run that starts inside an entity
// starts at its '&'.
void MarkInlineChanges(QString &left, QString &right);

struct ReportOptions
{
    bool DifferencesOnly = false; // "Generate differences report": changed rows only
    bool MarkInline = true;       // unchecked "Don't mark &inline changes in report"
    bool NoTimecodes = false;     // "No &timecode comparison"
};

struct ReportRowLines
{
    QString Left;
    QString Right;
};

// The two lines of mark-up of change row `row`.
ReportRowLines ReportRow(const CompareRecord &record, int row, const Core::TMemManager &document1,
                         const Core::TMemManager &document2, const ReportOptions &options);

// The template with its placeholders filled: the titles are the file names recorded in the
// documents' metadata. progress, when set, receives positions from 0 to changes.size().
QString BuildCompareReport(const QString &templateText, const std::vector<CompareRecord> &changes,
                           const TDiffStats &stats, const Core::TMemManager &document1,
                           const Core::TMemManager &document2, const ReportOptions &options,
                           const std::function<void(int)> &progress = {});

// The template that ships in the program's data folder.
QString ReportTemplatePath();
// Reads a template, honouring a UTF-8 or UTF-16 byte-order mark (UTF-8 without one); fails with
// the reason when it cannot be read.
Core::Result<QString> ReadReportTemplate(const QString &path);
// Writes the report atomically as UTF-8 with a byte-order mark.
Core::Result<void> WriteReport(const QString &path, const QString &html);

} // namespace Mq::Editing::Compare
