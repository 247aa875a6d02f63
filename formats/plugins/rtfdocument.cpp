// SPDX-License-Identifier: GPL-3.0-or-later
// The rich-text document model and its RTF writer (tables with \trowd .. \row, preferred widths
// in twips or fiftieths of a percent, line spacing as \sl with \slmult1).
#include "rtfdocument.h"

#include <stdexcept>

namespace Mq::Formats::Plugins::Rtf {

namespace {

// The width a table of 100 % gets on a page: 6.5 inches of text in twips. Pixel widths become
// twips at 96 dots per inch.
constexpr int kTextWidthTwips = 9360;
// 1440 twips per inch divided by 96 dots per inch: a cell of 100 pixels is 1500 twips.
constexpr int kTwipsPerPixel = 15;

// Every check in this file ends here; the QString message is carried into the exception as UTF-8
// by toStdString.
[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Control words for the text styles: colour (index into the colour table) and emphasis.
const char *const kTextStyleCodes[TextStyleCount] = {
    "\\cf1",     // Normal text
    "\\b\\cf2",  // Heading: bold, blue
    "\\b\\cf3",  // Subheading: bold, navy
    "\\i\\cf4",  // Keywords: italic, maroon
    "\\ul\\cf5", // Jump 1: underlined, green
    "\\ul\\cf5", // Jump 2: underlined, green
};

// Style 2 is centred and 3 right; 0, 1, 4 and any other value fall to the default, left.
const char *alignmentCode(int paragraphStyle)
{
    switch (paragraphStyle) {
    case 2:
        return "\\qc";
    case 3:
        return "\\qr";
    default:
        return "\\ql";
    }
}

void appendText(QByteArray &out, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'\r' || u == u'\n') {
            // A LF right after a CR is skipped, so a Windows line end gives one \line, not two.
            if (u == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            out += "\\line ";
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u < 0x20) {
            continue; // other control characters have no meaning in a report
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // Signed 16-bit, one escape per UTF-16 unit; "?" is what a reader without Unicode
            // support shows instead.
            out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
        }
    }
}

// Starts a paragraph but does not end it: the caller adds \par, or \cell inside a table.
// \pard\plain resets the formatting left by the previous paragraph, and at 100 % no spacing word
// is written at all.
void appendParagraphStart(QByteArray &out, const Paragraph &p, int lineSpacing, bool inTable)
{
    out += "\\pard\\plain";
    if (inTable)
        out += "\\intbl";
    out += alignmentCode(p.paragraphStyle);
    if (lineSpacing != 100)
        out += "\\sl" + QByteArray::number(240 * lineSpacing / 100) + "\\slmult1";
    out += "\\f0\\fs20";
    out += kTextStyleCodes[p.textStyle];
    out += ' ';
    appendText(out, p.text);
}

// Each row carries its own definition: the row is 100 % of the text width (5000 fiftieths of a
// percent), and each \cellx is the cumulative right edge in twips.
void appendRow(QByteArray &out, const Table &t, int row, int lineSpacing)
{
    out += "\\trowd\\trgaph108\\trleft0\\trftsWidth2\\trwWidth5000";
    // Right edges: pixel and percent cells take their share, the others split the rest.
    const Cell *cells = &t.cells[size_t(row) * size_t(t.columns)];
    qint64 fixed = 0;
    int unset = 0;
    for (int c = 0; c < t.columns; ++c) {
        const int w = cells[c].preferredWidth;
        if (w > 0)
            fixed += qint64(w) * kTwipsPerPixel;
        else if (w < 0)
            fixed += qint64(-w) * kTextWidthTwips / 100;
        else
            ++unset;
    }
    // Example with widths 100, -20 and 0: fixed = 1500 + 1872 = 3372 and unset = 1, so share =
    // 5988 and the edges are 1500, 3372 and 9360. When fixed exceeds the text width, each unset
    // cell still gets at least 1 twip, so the edges keep rising.
    const qint64 share = unset ? std::max<qint64>((kTextWidthTwips - fixed) / unset, 1) : 0;
    qint64 edge = 0;
    for (int c = 0; c < t.columns; ++c) {
        const int w = cells[c].preferredWidth;
        if (w > 0) {
            out += "\\clftsWidth3\\clwWidth" + QByteArray::number(qint64(w) * kTwipsPerPixel);
            edge += qint64(w) * kTwipsPerPixel;
        } else if (w < 0) {
            // Percent is written in fiftieths: 20 % gives \clwWidth1000. Its edge still uses the
            // 9360-twip text width.
            out += "\\clftsWidth2\\clwWidth" + QByteArray::number(-w * 50);
            edge += qint64(-w) * kTextWidthTwips / 100;
        } else {
            edge += share;
        }
        out += "\\cellx" + QByteArray::number(edge);
    }
    out += '\n';
    for (int c = 0; c < t.columns; ++c) {
        const std::vector<Paragraph> &paragraphs = cells[c].paragraphs;
        // An empty cell still needs a paragraph inside the table before its \cell, or readers
        // merge it into its neighbour.
        if (paragraphs.empty())
            out += "\\pard\\plain\\intbl\\f0\\fs20";
        for (size_t k = 0; k < paragraphs.size(); ++k) {
            // Paragraphs of one cell are separated by \par; the last is closed by \cell instead.
            if (k)
                out += "\\par";
            appendParagraphStart(out, paragraphs[k], lineSpacing, true);
        }
        out += "\\cell\n";
    }
    out += "\\row\n";
}

} // namespace

// The document is back to the state it starts in: no items, no current table and single line
// spacing.
void Document::Clear()
{
    m_items.clear();
    m_currentTable = -1;
    m_lineSpacing = 100;
}

void Document::CreateTable(int columns, int rows)
{
    // Checked before anything is allocated; the product is taken in 64 bits so it cannot overflow.
    // 1000 columns by 1001 rows is refused by MaxCells.
    if (columns < 1 || rows < 1 || columns > MaxColumns ||
        qint64(columns) * qint64(rows) > MaxCells)
        fail(QStringLiteral("A table of %1 columns and %2 rows cannot be made (1..%3 columns, at "
                            "most %4 cells)")
                 .arg(columns)
                 .arg(rows)
                 .arg(MaxColumns)
                 .arg(MaxCells));
    Table t;
    t.columns = columns;
    t.rows = rows;
    t.cells.resize(size_t(columns) * size_t(rows));
    m_items.emplace_back(std::move(t));
    // Only the newest table is addressable by cell calls; earlier tables stay in the items and are
    // still written out.
    m_currentTable = int(m_items.size()) - 1;
}

// The current index always names a Table, because SetLine sets it to -1 when it replaces that item
// with a paragraph; std::get would throw otherwise.
Cell &Document::cell(int column, int row)
{
    if (m_currentTable < 0)
        fail(QStringLiteral("There is no table: CreateTable must come before cell access"));
    Table &t = std::get<Table>(m_items[size_t(m_currentTable)]);
    if (column < 0 || row < 0 || column >= t.columns || row >= t.rows)
        fail(QStringLiteral("Cell (column %1, row %2) is outside the table of %3 columns and %4 "
                            "rows")
                 .arg(column)
                 .arg(row)
                 .arg(t.columns)
                 .arg(t.rows));
    return t.cells[size_t(row) * size_t(t.columns) + size_t(column)];
}

void Document::SetCellText(int column, int row, const QString &text, int alignment)
{
    // Alignment is checked first, so a bad alignment leaves the cell as it was.
    if (alignment < 0 || alignment >= ParagraphStyleCount)
        fail(QStringLiteral("Alignment %1 is not within 0..%2")
                 .arg(alignment)
                 .arg(ParagraphStyleCount - 1));
    Cell &c = cell(column, row);
    c.paragraphs.clear();
    c.paragraphs.push_back(Paragraph{text, 0, alignment});
}

void Document::SetCellWidth(int column, int row, int width)
{
    // -100..-1 is percent, 0 means no preferred width and 1..MaxWidthPixels are pixels.
    if (width < -100 || width > MaxWidthPixels)
        fail(QStringLiteral("Cell width %1 is not within -100..%2 (negative: percent)")
                 .arg(width)
                 .arg(MaxWidthPixels));
    cell(column, row).preferredWidth = width;
}

// One value for the whole document, applied only by ToRtf, so a call made after filling the cells
// still changes all of them.
void Document::SetLineSpacing(int percent)
{
    if (percent < 0 || percent > MaxLineSpacing)
        fail(QStringLiteral("Line spacing %1 % is not within 0..%2 %")
                 .arg(percent)
                 .arg(MaxLineSpacing));
    m_lineSpacing = percent;
}

void Document::checkItem(int i) const
{
    // On an empty document every index fails, and the message then reads "within 0..-1".
    if (i < 0 || i >= ItemCount())
        fail(QStringLiteral("Line index %1 is not within 0..%2").arg(i).arg(ItemCount() - 1));
}

QString Document::Line(int i) const
{
    checkItem(i);
    const auto *p = std::get_if<Paragraph>(&m_items[size_t(i)]);
    return p ? p->text : QString();
}

// A paragraph keeps its styles and gets only the new text; a table is replaced by a paragraph in
// text and paragraph style 0.
void Document::SetLine(int i, const QString &text)
{
    checkItem(i);
    if (auto *p = std::get_if<Paragraph>(&m_items[size_t(i)])) {
        p->text = text;
        return;
    }
    m_items[size_t(i)] = Paragraph{text, 0, 0};
    if (m_currentTable == i)
        m_currentTable = -1;
}

QByteArray Document::ToRtf() const
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
                     "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n"
                     "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;"
                     "\\red0\\green0\\blue128;\\red128\\green0\\blue0;\\red0\\green128\\blue0;}\n";
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (const auto *p = std::get_if<Paragraph>(&m_items[i])) {
            appendParagraphStart(out, *p, m_lineSpacing, false);
            out += "\\par\n";
            continue;
        }
        const Table &t = std::get<Table>(m_items[i]);
        // A table with zero rows cannot exist here, since CreateTable refuses rows < 1.
        for (int r = 0; r < t.rows; ++r)
            appendRow(out, t, r, m_lineSpacing);
        // Two tables in a row stay two tables only with a paragraph between them.
        if (i + 1 < m_items.size() && std::holds_alternative<Table>(m_items[i + 1]))
            out += "\\pard\\plain\\f0\\fs20\\par\n";
    }
    // A final \pard closes any paragraph state before the group ends.
    out += "\\pard\n}\n";
    return out;
}

Document &SharedDocument()
{
    // Constructed on first use and kept for the program's life; every caller gets the same object.
    static Document document;
    return document;
}

} // namespace Mq::Formats::Plugins::Rtf
