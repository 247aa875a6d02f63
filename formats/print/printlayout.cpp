// SPDX-License-Identifier: GPL-3.0-or-later
#include "printlayout.h"

#include <core/memmanager.h>
#include <core/taggedtext.h>
#include <core/textdraw/taggeddraw.h>
#include <core/textdraw/textcanvas.h>
#include <core/timecode.h>

#include <QTextBoundaryFinder>

#include <algorithm>

namespace Mq::Formats::Print {

namespace {

// Tag colours with white drawn black, italic markers as italics; the text as it is, never the
// editor's display spacing.
constexpr uint8_t PrintFlags = Core::TextFlag::NoTagMarkers | Core::TextFlag::ItalicMarkers |
                               Core::TextFlag::WhitePaper | Core::TextFlag::NoDisplaySpacing;

bool isItalicMarker(QChar ch)
{
    return ch == QLatin1Char('<') || ch == QLatin1Char('>');
}

// True when the piece prints something: not only blanks, tag and italic markers.
bool hasVisibleText(const QString &piece)
{
    return std::any_of(piece.begin(), piece.end(), [](QChar ch) {
        return !ch.isSpace() && !Core::IsStoredTagMarker(ch) && !isItalicMarker(ch);
    });
}

QString withoutTrailingBlanks(const QString &s)
{
    qsizetype end = s.size();
    while (end > 0 && s[end - 1].isSpace())
        --end;
    return s.left(end);
}

// The places inside the row where a boundary of type falls, in order, then the row's end.
QList<qsizetype> boundaries(QTextBoundaryFinder::BoundaryType type, const QString &row)
{
    QList<qsizetype> at;
    QTextBoundaryFinder finder(type, row);
    for (qsizetype p = finder.toNextBoundary(); p > 0 && p < row.size();
         p = finder.toNextBoundary())
        at << p;
    at << row.size();
    return at;
}

// Splits a row wider than the column into rows that fit it: at the places the Unicode line
// breaking rules allow (blanks, and between ideographs), and inside a word only when the word
// alone is wider than the column. Each continuation starts with the colour marker and the
// italic marker in force where it was cut, so it prints as it would have unbroken.
QStringList wrappedRows(const QString &row, int columnWidth, Core::TextCanvas &canvas)
{
    auto fits = [&](const QString &piece) {
        return Core::WideTextWidth(withoutTrailingBlanks(piece), PrintFlags, &canvas) <=
               columnWidth;
    };
    if (fits(row))
        return {row};
    const QList<qsizetype> lineBreaks = boundaries(QTextBoundaryFinder::Line, row);
    const QList<qsizetype> characters = boundaries(QTextBoundaryFinder::Grapheme, row);

    QStringList rows;
    QString carry; // the markers in force at start
    QChar colour;
    bool italic = false;
    qsizetype start = 0;
    while (start < row.size()) {
        // The longest piece that fits, by line breaks, else by characters (at least one).
        auto longest = [&](const QList<qsizetype> &at) {
            qsizetype end = -1;
            for (auto it = std::upper_bound(at.begin(), at.end(), start); it != at.end(); ++it) {
                if (!fits(carry + row.mid(start, *it - start)))
                    break;
                end = *it;
            }
            return end;
        };
        qsizetype end = longest(lineBreaks);
        if (end < 0)
            end = longest(characters);
        if (end < 0)
            end = *std::upper_bound(characters.begin(), characters.end(), start);
        const QString piece = row.mid(start, end - start);
        if (hasVisibleText(piece))
            rows << carry + withoutTrailingBlanks(piece);
        for (const QChar ch : piece) {
            if (Core::IsStoredTagMarker(ch))
                colour = ch;
            else if (isItalicMarker(ch))
                italic = ch == QLatin1Char('<');
        }
        carry = (colour.isNull() ? QString() : QString(colour)) +
                (italic ? QStringLiteral("<") : QString());
        start = end;
        while (start < row.size() && row[start].isSpace())
            ++start;
    }
    return rows;
}

} // namespace

int FirstPrintedSubtitle(const Core::TMemManager &document)
{
    return document.HasZeroSubtitle() ? 1 : 0;
}

bool PrintsSomething(const Core::TMemManager &document, int first, int last,
                     const PrintOptions &options)
{
    first = std::max(first, 0);
    last = std::min(last, document.Count() - 1);
    if (first > last)
        return false;
    if (options.timeCodes || options.numbers)
        return true;
    for (int i = first; i <= last; ++i)
        for (const QString &line : document.At(i).Lines)
            if (hasVisibleText(line))
                return true;
    return false;
}

bool PrintSubtitles(const Core::TMemManager &document, int first, int last,
                    const PrintOptions &options, PrintPage &page)
{
    first = std::max(first, 0);
    last = std::min(last, document.Count() - 1);
    Core::TextCanvas &canvas = page.canvas();
    const QRect clip = page.clipRect();
    // Right and bottom edges as exclusive coordinates.
    const int clipLeft = clip.x(), clipRight = clip.x() + clip.width();
    const int clipTop = clip.y(), bottomLimit = clip.y() + clip.height() - options.bottomMargin;
    const int rowHeight = canvas.lineSpacing();
    const int cueWidth = options.timeCodes ? canvas.width(Core::ZeroTimeCode) : 0;
    canvas.setColor(Qt::black);
    // Rows stay between the number column and the cue column, wrapped where they are wider, with
    // a gap before the cues so that a row never runs into them.
    const int cueGap = options.timeCodes ? canvas.width(QStringLiteral("M")) : 0;
    const int columnRight = clipRight - cueWidth - options.rightMargin - cueGap;

    bool deviceOk = true;
    bool pageUsed = false;
    // The next page is begun only when something is printed on it, so that the last subtitle
    // ending on a page's last row leaves no empty sheet after it.
    bool breakPending = false;
    int y = clipTop + options.topMargin;
    auto pageBreak = [&] {
        // A page with nothing on it yet is not left blank: the rows start again at its top.
        breakPending = breakPending || pageUsed;
        pageUsed = false;
        y = clipTop + options.topMargin;
    };
    auto onPage = [&] {
        if (breakPending)
            deviceOk = page.newPage() && deviceOk;
        breakPending = false;
    };
    auto advance = [&] {
        y += rowHeight;
        if (y > bottomLimit)
            pageBreak();
    };

    for (int i = first; i <= last; ++i) {
        const Core::MQText &text = document.At(i);
        const int indent =
            canvas.width(i > 9999 ? QStringLiteral("MMMMM") : QStringLiteral("MMMM"));
        const int columnLeft = clipLeft + options.leftMargin + indent;
        const int columnWidth = std::max(columnRight - columnLeft, 1);
        QList<std::pair<QString, uint8_t>> rows;
        for (int row = 0; row < Core::MaxLines; ++row) {
            const QString &line = text.Lines[size_t(row)];
            if (line.isEmpty())
                continue;
            for (const QString &piece : wrappedRows(line, columnWidth, canvas))
                rows.append({piece, text.Alignment[size_t(row)]});
        }
        // The whole block must fit below y, cue pair included: checked before anything of it
        // is printed, so that the out cue never lands on the next page under the rows.
        const int block = (options.timeCodes ? 2 : options.numbers ? 1 : 0) + int(rows.size()) + 1;
        if (pageUsed && y + block * rowHeight > bottomLimit)
            pageBreak();
        pageUsed = true;
        if (options.timeCodes) {
            onPage();
            const int x = clipRight - cueWidth - options.rightMargin;
            canvas.drawText(x, y, QRect(), Core::MilisecToString(text.InCue), false);
            canvas.drawText(x, y + rowHeight, QRect(), Core::MilisecToString(text.OutCue), false);
        }
        if (options.numbers) {
            onPage();
            canvas.drawText(clipLeft + options.leftMargin, y, QRect(), QString::number(i), false);
        }
        for (const auto &[line, justification] : rows) {
            const int width = Core::WideTextWidth(line, PrintFlags, &canvas);
            int x = 0;
            switch (justification) {
            case Core::subLeft:
                x = columnLeft;
                break;
            case Core::subCenter:
                x = clipLeft + (clip.width() - options.rightMargin - width) / 2;
                break;
            default:
                x = columnRight - width;
                break;
            }
            // A centred row near the column's width would reach into the number or cue column.
            x = std::max(columnLeft, std::min(x, columnRight - width));
            // Rows that ran on to a new page use it.
            onPage();
            pageUsed = true;
            Core::DrawTaggedText(x, y, line, QRect(), PrintFlags, &canvas, text.Tags);
            advance();
        }
        advance();
        if (rows.size() < 2)
            advance();
    }
    return deviceOk;
}

} // namespace Mq::Formats::Print
