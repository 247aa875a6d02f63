// SPDX-License-Identifier: GPL-3.0-or-later
#include "comparereport.h"

#include "comparelines.h"

#include <core/atomicfile.h>
#include <core/memmanager.h>
#include <core/utils.h>
#include <core/widestrutils.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <array>

namespace Mq::Editing::Compare {

namespace {

// MarkInlineChanges inserts this into both texts at the same position and then moves its scan
// index forward by its length, so the index keeps pointing at the same character.
const QString OpenMark = QStringLiteral("<span class=\"sc2\">"); // 18 characters
const QString CloseMark = QStringLiteral("</span>");

// The bounds check lets the loops that step over CR and LF stop at the end of the text instead of
// indexing past it.
bool isLineEnd(const QString &s, qsizetype i)
{
    return i < s.size() && (s[i] == QLatin1Char('\r') || s[i] == QLatin1Char('\n'));
}

// True when a mark at i would stand between the two halves of a character outside the Basic
// Multilingual Plane; the report is UTF-8, where a lone half becomes '?'.
bool splitsPair(const QString &s, qsizetype i)
{
    return i > 0 && i < s.size() && s[i - 1].isHighSurrogate() && s[i].isLowSurrogate();
}

// The letter becomes the suffix of the row's div class after "l" and of its text span class after
// "s": 'a' for additions, 'd' for deletions, 'c' for modifications and 'i' for matches.
QChar kindLetter(DiffKind kind)
{
    switch (kind) {
    case dkAdd:
        return QLatin1Char('a');
    case dkDelete:
        return QLatin1Char('d');
    case dkModify:
        return QLatin1Char('c');
    case dkMatch:
        break;
    }
    return QLatin1Char('i');
}

// Keeps the low 24 bits and pads the hexadecimal digits to six with zeros, so 0x00FF00 becomes
// "#00ff00" rather than "#ff00".
QString colourText(uint32_t rgb)
{
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// The div that holds one side's line, with the anchor of a changed row.
QString rowStart(const CompareRecord &record, int row, QChar letter, int height, bool anchor)
{
    // A MarkColor of zero means the user set no mark, so the div then carries no background-color.
    QString background;
    if (record.MarkColor != 0)
        background =
            QStringLiteral(" background-color:") + colourText(record.MarkColor) + QLatin1Char(';');
    QString s = QStringLiteral("<div class=\"l") + letter + QStringLiteral("\" style=\"height:") +
                QString::number(height) + QStringLiteral("px;") + background +
                QStringLiteral("\" title=\"Diff #") + QString::number(row) + QStringLiteral("\">");
    // Only changed rows get an anchor, and only on the side that asks for one.
    if (anchor && record.Kind != dkMatch)
        s += QStringLiteral("<a name=\"Diff") + QString::number(row) + QStringLiteral("\"></a>");
    return s;
}

// The left line carries the row's anchor; a second one of the same name on the right would make
// the name ambiguous (and the page invalid).
QString sideLine(const CompareRecord &record, int row, int height, bool empty, int index,
                 const QString &text, bool left)
{
    const QChar letter = kindLetter(record.Kind);
    const bool withStyle = left;
    QString s = rowStart(record, row, letter, height, left);
    s += QStringLiteral("<span class=\"num\">");
    // An empty side, the missing half of an addition or deletion, shows neither number nor text,
    // but its div keeps the row's height so it still lines up with the other column.
    if (!empty)
        s += QString::number(index) + QStringLiteral(" -- ");
    s += QStringLiteral("</span><span class=\"s") + letter + QLatin1Char('"');
    if (withStyle)
        s += QStringLiteral(" style=\"\"");
    s += QLatin1Char('>');
    if (!empty)
        s += text;
    return s + QStringLiteral("</span></div>");
}

} // namespace

// Escapes the four characters one by one and copies every other one unchanged, so surrogate pairs
// pass through whole; the reservation allows an eighth more room for the longer entities.
QString HtmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// Compares the texts by position, not by alignment: start is where the open run of differences
// began (-1 while none), inL and inR tell whether the scan is between a '&' and its ';' in each
// text, and a run is closed only on an equal character outside any entity.
void MarkInlineChanges(QString &left, QString &right)
{
    qsizetype start = -1;
    qsizetype entity = -1; // where the entity the scan is inside began
    bool inL = false, inR = false;
    qsizetype i = 0;
    // The last character of the shorter text is not compared: both texts end in CR LF.
    while (i + 1 < left.size() && i + 1 < right.size()) {
        if (left[i] != right[i]) {
            if (start < 0) {
                // A difference found inside an entity starts the run at that entity's '&', so the
                // mark opens before the whole entity; a start between the halves of a surrogate
                // pair moves back one to the high half.
                start = (inL || inR) ? entity : i;
                if (splitsPair(left, start) || splitsPair(right, start))
                    --start;
            }
        } else if (start >= 0 && !inL && !inR) {
            // An equal '&' begins an entity: the mark closes before it rather than inside it.
            const bool entityNext = left[i] == QLatin1Char('&');
            // For left ab CR LF and right ax CR LF, the run opens at 1 and closes at the equal CR
            // at 2: OpenMark goes in at 1, i becomes 2 + 18 + 1 = 21, past the CR, the LF is
            // skipped and CloseMark goes in at 22, so the left mark holds b, CR and LF.
            left.insert(start, OpenMark);
            right.insert(start, OpenMark);
            // Adding OpenMark's length keeps i on the same character; the extra one takes the
            // equal character into the mark, except before an entity, where the mark closes right
            // before the '&'.
            i += OpenMark.size() + (entityNext ? 0 : 1);
            while (!entityNext && (isLineEnd(left, i) || isLineEnd(right, i)))
                ++i;
            if (splitsPair(left, i) || splitsPair(right, i))
                ++i;
            // The texts can differ in length, so the close position is capped at each text's own
            // end.
            left.insert(qMin(i, left.size()), CloseMark);
            right.insert(qMin(i, right.size()), CloseMark);
            i += CloseMark.size();
            start = -1;
            // The character after the mark has not been compared yet.
            continue;
        }
        // Only '&' opens an entity: a line break inside one would be a broken text, not an entity.
        if (left[i] == QLatin1Char('&')) {
            // entity holds the position of the most recent '&' in either text, which is where a
            // run that opens inside an entity begins.
            inL = true;
            entity = i;
        } else if (left[i] == QLatin1Char(';')) {
            inL = false;
        }
        if (right[i] == QLatin1Char('&')) {
            inR = true;
            entity = i;
        } else if (right[i] == QLatin1Char(';')) {
            inR = false;
        }
        ++i;
    }
    // A run still open when the loop ends reaches to the end of the compared part.
    if (start < 0)
        return;
    // i stands at the first uncompared position; stepping back one and then adding OpenMark's
    // length plus one puts the close at that position in the shifted text, and closeAt then steps
    // over the trailing CR and LF.
    if (i > 0)
        --i;
    left.insert(start, OpenMark);
    right.insert(start, OpenMark);
    i += OpenMark.size() + 1;
    // As inside the loop, the mark closes after a line break rather than between CR and LF.
    auto closeAt = [i](const QString &s, bool inEntity) {
        // A text whose scan ended inside an entity gets its close at its very end, so the mark
        // never cuts the entity.
        if (inEntity)
            return s.size();
        qsizetype at = qMin(i, s.size());
        while (isLineEnd(s, at))
            ++at;
        return splitsPair(s, at) ? at + 1 : at;
    };
    left.insert(closeAt(left, inL), CloseMark);
    right.insert(closeAt(right, inR), CloseMark);
}

ReportRowLines ReportRow(const CompareRecord &record, int row, const Core::TMemManager &document1,
                         const Core::TMemManager &document2, const ReportOptions &options)
{
    // For an addition Index1 can be -1 (and for a deletion Index2), so it is clamped to 0; the
    // text fetched for that side is never shown, as sideLine gets empty set there.
    QString left =
        HtmlEscape(CompareLineAt(document1, qMax(record.Index1, 0), options.NoTimecodes));
    QString right =
        HtmlEscape(CompareLineAt(document2, qMax(record.Index2, 0), options.NoTimecodes));
    // Marks go in while the texts still hold CR LF, since MarkInlineChanges steps over CR and LF
    // to close a mark after a line break; only then do the pairs become br tags.
    if (record.Kind == dkModify && options.MarkInline)
        MarkInlineChanges(left, right);
    // The marks hold no CR LF, so this counts the longer side's lines: 2 and 3 line breaks give 3
    // and a height of 3 × 18 = 54 pixels on both sides.
    const int lines =
        qMax(Core::CountOccurrences(Core::CRLF, left), Core::CountOccurrences(Core::CRLF, right));
    left.replace(Core::CRLF, QStringLiteral("<br>"));
    right.replace(Core::CRLF, QStringLiteral("<br>"));
    const int height = lines * 18;
    ReportRowLines out;
    out.Left = sideLine(record, row, height, record.Kind == dkAdd, record.Index1, left, true);
    out.Right = sideLine(record, row, height, record.Kind == dkDelete, record.Index2, right, false);
    return out;
}

// Builds one left and one right line per row, then copies the template once with each known
// ###NAME### replaced; progress reaches half of total over the rows, three quarters after the copy
// and total at the end.
QString BuildCompareReport(const QString &templateText, const std::vector<CompareRecord> &changes,
                           const TDiffStats &stats, const Core::TMemManager &document1,
                           const Core::TMemManager &document2, const ReportOptions &options,
                           const std::function<void(int)> &progress)
{
    const int total = int(changes.size());
    auto report = [&](int position) {
        if (progress)
            progress(position);
    };
    QStringList leftLines, rightLines;
    for (int r = 0; r < total; ++r) {
        const CompareRecord &c = changes[size_t(r)];
        if (options.DifferencesOnly && c.Kind == dkMatch)
            continue;
        // r is the row's index in the whole change list, not among the rows shown, so titles and
        // anchors keep the same numbers when matches are left out.
        const ReportRowLines lines = ReportRow(c, r, document1, document2, options);
        leftLines << lines.Left;
        rightLines << lines.Right;
        if (r % 256 == 0)
            report(r / 2);
    }
    report(total / 2);

    // NUMBEROFCHANGES adds the four counts in 64 bits, so the sum cannot wrap; it counts matches
    // too.
    const std::array<std::pair<QString, QString>, 9> values{{
        {QStringLiteral("LEFTTITLE"), HtmlEscape(document1.GetMetaData().FileName)},
        {QStringLiteral("RIGHTTITLE"), HtmlEscape(document2.GetMetaData().FileName)},
        {QStringLiteral("LEFTCONTENT"), leftLines.join(QLatin1Char('\n'))},
        {QStringLiteral("RIGHTCONTENT"), rightLines.join(QLatin1Char('\n'))},
        {QStringLiteral("MATCHESLEGEND"), QString::number(stats.Matches)},
        {QStringLiteral("MODIFIEDLEGEND"), QString::number(stats.Modifies)},
        {QStringLiteral("ADDEDLEGEND"), QString::number(stats.Adds)},
        {QStringLiteral("DELETEDLEGEND"), QString::number(stats.Deletes)},
        {QStringLiteral("NUMBEROFCHANGES"),
         QString::number(int64_t(stats.Matches) + stats.Modifies + stats.Adds + stats.Deletes)},
    }};
    // One pass over the template: what a replacement brings in is never searched again.
    const QString marker = QStringLiteral("###");
    QString out;
    // The reservation guesses about 400 characters per shown row; the string still grows if that
    // falls short.
    out.reserve(templateText.size() + leftLines.size() * 400);
    qsizetype pos = 0;
    while (pos < templateText.size()) {
        const qsizetype open = templateText.indexOf(marker, pos);
        if (open < 0)
            break;
        // The closing ### is searched from after the opening one, so a name runs up to the next
        // ###; an opening ### with no close leaves the rest of the template as it stands.
        const qsizetype close = templateText.indexOf(marker, open + 3);
        if (close < 0)
            break;
        const QStringView name = QStringView(templateText).mid(open + 3, close - open - 3);
        const auto it = std::find_if(values.begin(), values.end(),
                                     [&](const auto &v) { return v.first == name; });
        // For ###nope###LEFTTITLE###, nope is no placeholder, so one '#' is copied and the search
        // goes on from 1; the next ### begins at 7 and LEFTTITLE is replaced, giving ###nope
        // followed by the escaped title.
        if (it == values.end()) {
            // Not a placeholder: keep one '#' and look again from the next character.
            out += QStringView(templateText).mid(pos, open + 1 - pos);
            pos = open + 1;
            continue;
        }
        out += QStringView(templateText).mid(pos, open - pos);
        out += it->second;
        pos = close + 3;
    }
    // Whatever follows the last replacement, or the whole template when it has no placeholder, is
    // copied unchanged.
    out += QStringView(templateText).mid(pos);
    report(total / 2 + total / 4);
    report(total);
    return out;
}

QString ReportTemplatePath()
{
    // Only builds the path; whether the file is there shows when ReadReportTemplate opens it.
    return QDir(Core::GetDataFolder())
        .filePath(QStringLiteral("compare/CompareReportTemplate.htm"));
}

Core::Result<QString> ReadReportTemplate(const QString &path)
{
    QFile file(path);
    // Opening and reading fail with separate messages, each holding the native path and Qt's
    // reason.
    if (!file.open(QIODevice::ReadOnly)) {
        return Core::Error{QStringLiteral("Cannot open the report template \"%1\": %2")
                               .arg(QDir::toNativeSeparators(path), file.errorString())};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return Core::Error{QStringLiteral("Cannot read the report template \"%1\": %2")
                               .arg(QDir::toNativeSeparators(path), file.errorString())};
    }
    // Without a recognised byte-order mark encodingForData gives no encoding and the bytes are
    // decoded as UTF-8; with the default decoder flags the mark does not end up in the text.
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return QString(decoder.decode(bytes));
}

Core::Result<void> WriteReport(const QString &path, const QString &html)
{
    const QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF") + html.toUtf8();
    const Core::Result<void> written = Core::WriteFileAtomically(path, bytes);
    // Success is passed on as it is; a failure gets the native path added to its reason.
    if (written)
        return written;
    return Core::Error{QStringLiteral("Cannot write the report \"%1\": %2")
                           .arg(QDir::toNativeSeparators(path), written.error())};
}

} // namespace Mq::Editing::Compare
