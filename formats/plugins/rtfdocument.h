// SPDX-License-Identifier: GPL-3.0-or-later
// The rich-text document plug-ins build their reports in: a list of items (paragraphs and tables)
// with six text styles and five paragraph styles, written out as RTF. Every character outside
// ASCII is written as a Unicode escape, so any script text survives whatever the system's code
// page. Faulty calls (a cell outside the table, no table yet, sizes out of reason) throw
// std::runtime_error with the reason.
#pragma once

#include <QByteArray>
#include <QString>

#include <variant>
#include <vector>

namespace Mq::Formats::Plugins::Rtf {

// Text styles: 0 "Normal text", 1 "Heading", 2 "Subheading", 3 "Keywords", 4 "Jump 1", 5 "Jump 2".
// Paragraph styles follow the subtitle alignments: 0 and 1 and 4 left, 2 centred, 3 right.
constexpr int TextStyleCount = 6;
constexpr int ParagraphStyleCount = 5;

struct Paragraph
{
    QString text;
    int textStyle = 0;
    int paragraphStyle = 0;
};

struct Cell
{
    std::vector<Paragraph> paragraphs;
    int preferredWidth = 0; // 0: none; positive: pixels; negative: percent of the table
};

struct Table
{
    int columns = 0, rows = 0;
    std::vector<Cell> cells; // row by row
    QString name = QStringLiteral("Table");
};

using Item = std::variant<Paragraph, Table>;

class Document
{
public:
    static constexpr int MaxColumns = 1000;
    static constexpr int MaxCells = 1000000;
    static constexpr int MaxWidthPixels = 100000;
    static constexpr int MaxLineSpacing = 1000;

    void Clear();
    // Appends a table of `rows` by `columns` empty cells; it becomes the current table.
    void CreateTable(int columns, int rows);
    // Empties the current table's cell, then adds `text` as one paragraph in text style 0.
    void SetCellText(int column, int row, const QString &text, int alignment);
    void SetCellWidth(int column, int row, int width);
    // Line spacing of every paragraph style, in percent of a single line.
    void SetLineSpacing(int percent);
    // The text of item i: a paragraph's text, "" for a table. Writing replaces the item with a
    // paragraph in the normal styles (a table so replaced is no longer the current one).
    QString Line(int i) const;
    void SetLine(int i, const QString &text);

    int ItemCount() const { return int(m_items.size()); }
    const std::vector<Item> &Items() const { return m_items; }
    int LineSpacing() const { return m_lineSpacing; }

    QByteArray ToRtf() const;

private:
    Cell &cell(int column, int row);
    void checkItem(int i) const;

    std::vector<Item> m_items;
    int m_currentTable = -1; // item index
    int m_lineSpacing = 100;
};

// The program's one rich-text holder, shared by every script object that writes rich text.
Document &SharedDocument();

} // namespace Mq::Formats::Plugins::Rtf
