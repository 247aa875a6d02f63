// SPDX-License-Identifier: GPL-3.0-or-later
// The blocks of the Basic Multilingual Plane the character map offers, in its fixed order, and
// the grid of one block: 16 cells a row, code first + row * 16 + column.
//
// The list keeps its two known quirks: Mongolian runs to 194F over Limbu (a code is found in the
// first entry that holds it), and 25A0-25FF is in no block. Built once; read-only. Any thread.
#pragma once

#include <QList>
#include <QString>

namespace Mq::Editing::Charmap {

struct TUnicodeBlockItem
{
    QString name;
    char16_t first;
    char16_t last; // inclusive
    int size() const { return last - first + 1; }
    bool contains(int code) const { return code >= first && code <= last; }
};

constexpr int GridColumns = 16;

const QList<TUnicodeBlockItem> &UnicodeBlocks();
// The index of the first block holding code, -1 when none does.
int BlockOf(int code);

// Rows of the block's grid (a last, partly filled row counts).
int GridRows(const TUnicodeBlockItem &block);
// The cell of code in its block's grid (column, row); code must be in the block.
void CellOf(const TUnicodeBlockItem &block, int code, int &column, int &row);
// The code under a cell, clamped to the block: a column or row past the grid (the last pixel
// line, below the last row) gives the nearest cell of the block, never a code outside it.
int CodeAt(const TUnicodeBlockItem &block, int column, int row);

} // namespace Mq::Editing::Charmap
