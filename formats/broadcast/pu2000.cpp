// SPDX-License-Identifier: GPL-3.0-or-later
#include "pu2000.h"

#include <platform/codepage/codepage.h>

#include <algorithm>
#include <array>

namespace Mq::Formats::Broadcast {

namespace {

// Accent prefixes: E0 tilde, E1 ring, E2 acute, E3 grave, E4 circumflex, E5 diaeresis, E6 cedilla.
constexpr std::array<Pu2000Entry, 62> Table = {{
    {0xE1, 'a', 0x86}, {0xE1, 'A', 0x8F}, {0xE2, 'a', 0xA0}, {0xE3, 'a', 0x85}, {0xE0, 'a', 0xC6},
    {0xE4, 'a', 0x83}, {0xE5, 'a', 0x84}, {0xE6, 'c', 0x87}, {0xE2, 'e', 0x82}, {0xE3, 'e', 0x8A},
    {0xE4, 'e', 0x88}, {0xE5, 'e', 0x89}, {0xE2, 'i', 0xA1}, {0xE3, 'i', 0x8D}, {0xE4, 'i', 0x8C},
    {0xE5, 'i', 0x8B}, {0xE0, 'n', 0xA4}, {0xE0, 'o', 0xE4}, {0xE2, 'o', 0xA2}, {0xE3, 'o', 0x95},
    {0xE4, 'o', 0x93}, {0xE5, 'o', 0x94}, {0xE2, 'u', 0xA3}, {0xE3, 'u', 0x97}, {0xE5, 'u', 0x81},
    {0xE4, 'u', 0x96}, {0xE2, 'y', 0xEC}, {0xE2, 'A', 0xB5}, {0xE3, 'A', 0xB7}, {0xE0, 'A', 0xC7},
    {0xE4, 'A', 0xB6}, {0xE5, 'A', 0x8E}, {0xE6, 'C', 0x80}, {0xE2, 'E', 0x90}, {0xE3, 'E', 0xD4},
    {0xE4, 'E', 0xD2}, {0xE5, 'E', 0xD3}, {0xE2, 'I', 0xD6}, {0xE3, 'I', 0xDE}, {0xE4, 'I', 0xD7},
    {0xE5, 'I', 0xD8}, {0xE0, 'N', 0xA5}, {0xE0, 'O', 0xE5}, {0xE2, 'O', 0xE0}, {0xE3, 'O', 0xE3},
    {0xE4, 'O', 0xE2}, {0xE5, 'O', 0x99}, {0xE2, 'U', 0xE9}, {0xE3, 'U', 0xEB}, {0xE5, 'U', 0x9A},
    {0xE4, 'U', 0xEA}, {0xE2, 'Y', 0xED}, {0x7D, 0, 0x9B},   {0x7C, 0, 0x91},   {0xE2, 0, 0x60},
    {0x5D, 0, 0x9D},   {0x5C, 0, 0x92},   {0x23, 0, 0x9C},   {0x7E, 0, 0xF5},   {0x5E, 0, 0xF6},
    {0x01, 0, 0x3C},   {0x02, 0, 0x3E},
}};

} // namespace

// Hands out the fixed table in table order; Pu2000Pass keeps its m_chars at the same positions, so
// an index means the same entry in both.
std::span<const Pu2000Entry> Pu2000Table()
{
    return Table;
}

Pu2000Pass::Pu2000Pass()
{
    // Each entry's character goes from code page 850 through Unicode to the system OEM page, and
    // the byte is stored at the entry's index, so run compares cells with OEM bytes; a character
    // the OEM page cannot hold is stored as '?'.
    const auto *cp850 = Platform::CodePage::codePage(850);
    const auto &oem = Platform::CodePage::systemOem();
    for (size_t i = 0; i < Table.size(); ++i) {
        const auto byte = oem.fromUnicode(cp850->toUnicode(Table[i].cp850));
        m_chars[i] = byte ? *byte : uint8_t('?');
    }
}

int Pu2000Pass::run(BlockImage &image, bool reading) const
{
    // Counts lines, not characters: a line counts once however many pairs pushed its last column
    // out.
    int pushedOut = 0;
    for (auto &cells : image.grid) {
        bool lost = false;
        // Column 0 holds the line's length, so text cells are 1..MaxLineBytes.
        for (int column = 1; column <= MaxLineBytes; ++column) {
            uint8_t &cell = cells[size_t(column)];
            // No entry has a space as its byte or its character, so spaces are passed by in both
            // directions.
            if (cell == ' ')
                continue;
            if (reading) {
                // Reading tries every entry in table order without stopping at a match. Example:
                // E2 followed by 'e' becomes the OEM byte of 850's 0x82, while an E2 before no
                // listed letter falls to the later single entry {0xE2, 0, 0x60}.
                for (size_t i = 0; i < Table.size(); ++i) {
                    const Pu2000Entry &e = Table[i];
                    const uint8_t next = cells[size_t(column) + 1];
                    if (cell != e.first || (e.second && next != e.second))
                        continue;
                    cell = m_chars[i];
                    if (e.second) {
                        // The letter after the accent goes; later entries see the new character.
                        for (int c = column + 1; c < MaxLineBytes; ++c)
                            cells[size_t(c)] = cells[size_t(c) + 1];
                        // The emptied last column is padded with a space; cells[0] keeps its old
                        // value.
                        cells[MaxLineBytes] = ' ';
                    }
                }
            } else if (cell != '<' && cell != '>') {
                for (size_t i = 0; i < Table.size(); ++i) {
                    if (cell != m_chars[i])
                        continue;
                    const Pu2000Entry &e = Table[i];
                    // Writing takes the first entry whose OEM character matches and stops there.
                    cell = e.first;
                    if (e.second) {
                        // A pair needs one more column: the length grows by one, but never past
                        // MaxLineBytes.
                        cells[0] = uint8_t(std::min(cells[0] + 1, MaxLineBytes));
                        // A non-space in the last column is about to be shifted off the line.
                        lost = lost || cells[MaxLineBytes] != ' ';
                        // Cells after the prefix move one to the right: "é" at column 3 becomes
                        // 0xE2 at 3 and 'e' at 4, and the old last column goes.
                        for (int c = MaxLineBytes; c > column + 1; --c)
                            cells[size_t(c)] = cells[size_t(c) - 1];
                        // At the last column there is no room for the letter, so only the prefix
                        // stays and the line counts as pushed out.
                        if (column < MaxLineBytes)
                            cells[size_t(column) + 1] = e.second;
                        else
                            lost = true;
                    }
                    break;
                }
            }
        }
        pushedOut += lost ? 1 : 0;
    }
    return pushedOut;
}

} // namespace Mq::Formats::Broadcast
