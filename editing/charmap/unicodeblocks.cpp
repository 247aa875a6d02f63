// SPDX-License-Identifier: GPL-3.0-or-later
#include "unicodeblocks.h"

#include <algorithm>

namespace Mq::Editing::Charmap {

// Built once, on the first call, as a function-local static, whose initialisation C++ makes
// thread-safe; it is read-only after that. first and last are char16_t, so every entry stays
// within 0x0000..0xFFFF. Order matters twice: BlockOf returns the first entry that holds a code,
// and the dialog's combo index is the index into this list.
const QList<TUnicodeBlockItem> &UnicodeBlocks()
{
    static const QList<TUnicodeBlockItem> blocks = {
        {QStringLiteral("Basic Latin"), 0x0000, 0x007F},
        {QStringLiteral("Latin-1 Supplement"), 0x0080, 0x00FF},
        {QStringLiteral("Latin Extended-A"), 0x0100, 0x017F},
        {QStringLiteral("Latin Extended-B"), 0x0180, 0x024F},
        {QStringLiteral("IPA Extensions"), 0x0250, 0x02AF},
        {QStringLiteral("Spacing Modifier Letters"), 0x02B0, 0x02FF},
        {QStringLiteral("Combining Diacritical Marks"), 0x0300, 0x036F},
        {QStringLiteral("Greek and Coptic"), 0x0370, 0x03FF},
        {QStringLiteral("Cyrillic"), 0x0400, 0x04FF},
        {QStringLiteral("Cyrillic Supplement"), 0x0500, 0x052F},
        {QStringLiteral("Armenian"), 0x0530, 0x058F},
        {QStringLiteral("Hebrew"), 0x0590, 0x05FF},
        {QStringLiteral("Arabic"), 0x0600, 0x06FF},
        {QStringLiteral("Syriac"), 0x0700, 0x074F},
        {QStringLiteral("Thaana"), 0x0780, 0x07BF},
        {QStringLiteral("Devanagari"), 0x0900, 0x097F},
        {QStringLiteral("Bengali"), 0x0980, 0x09FF},
        {QStringLiteral("Gurmukhi"), 0x0A00, 0x0A7F},
        {QStringLiteral("Gujarati"), 0x0A80, 0x0AFF},
        {QStringLiteral("Oriya"), 0x0B00, 0x0B7F},
        {QStringLiteral("Tamil"), 0x0B80, 0x0BFF},
        {QStringLiteral("Telugu"), 0x0C00, 0x0C7F},
        {QStringLiteral("Kannada"), 0x0C80, 0x0CFF},
        {QStringLiteral("Malayalam"), 0x0D00, 0x0D7F},
        {QStringLiteral("Sinhala"), 0x0D80, 0x0DFF},
        {QStringLiteral("Thai"), 0x0E00, 0x0E7F},
        {QStringLiteral("Lao"), 0x0E80, 0x0EFF},
        {QStringLiteral("Tibetan"), 0x0F00, 0x0FFF},
        {QStringLiteral("Myanmar"), 0x1000, 0x109F},
        {QStringLiteral("Georgian"), 0x10A0, 0x10FF},
        {QStringLiteral("Hangul Jamo"), 0x1100, 0x11FF},
        {QStringLiteral("Ethiopic"), 0x1200, 0x137F},
        {QStringLiteral("Cherokee"), 0x13A0, 0x13FF},
        {QStringLiteral("Unified Canadian Aboriginal Syllabics"), 0x1400, 0x167F},
        {QStringLiteral("Ogham"), 0x1680, 0x169F},
        {QStringLiteral("Runic"), 0x16A0, 0x16FF},
        {QStringLiteral("Tagalog"), 0x1700, 0x171F},
        {QStringLiteral("Hanunoo"), 0x1720, 0x173F},
        {QStringLiteral("Buhid"), 0x1740, 0x175F},
        {QStringLiteral("Tagbanwa"), 0x1760, 0x177F},
        {QStringLiteral("Khmer"), 0x1780, 0x17FF},
        {QStringLiteral("Mongolian"), 0x1800, 0x194F},
        {QStringLiteral("Limbu"), 0x1900, 0x194F},
        {QStringLiteral("Tai Le"), 0x1950, 0x197F},
        {QStringLiteral("Khmer Symbols"), 0x19E0, 0x19FF},
        {QStringLiteral("Phonetic Extensions"), 0x1D00, 0x1D7F},
        {QStringLiteral("Latin Extended Additional"), 0x1E00, 0x1EFF},
        {QStringLiteral("Greek Extended"), 0x1F00, 0x1FFF},
        {QStringLiteral("General Punctuation"), 0x2000, 0x206F},
        {QStringLiteral("Superscripts and Subscripts"), 0x2070, 0x209F},
        {QStringLiteral("Currency Symbols"), 0x20A0, 0x20CF},
        {QStringLiteral("Combining Diacritical Marks for Symbols"), 0x20D0, 0x20FF},
        {QStringLiteral("Letterlike Symbols"), 0x2100, 0x214F},
        {QStringLiteral("Number Forms"), 0x2150, 0x218F},
        {QStringLiteral("Arrows"), 0x2190, 0x21FF},
        {QStringLiteral("Mathematical Operators"), 0x2200, 0x22FF},
        {QStringLiteral("Miscellaneous Technical"), 0x2300, 0x23FF},
        {QStringLiteral("Control Pictures"), 0x2400, 0x243F},
        {QStringLiteral("Optical Character Recognition"), 0x2440, 0x245F},
        {QStringLiteral("Enclosed Alphanumerics"), 0x2460, 0x24FF},
        {QStringLiteral("Box Drawing"), 0x2500, 0x257F},
        {QStringLiteral("Block Elements"), 0x2580, 0x259F},
        {QStringLiteral("Miscellaneous Symbols"), 0x2600, 0x26FF},
        {QStringLiteral("Dingbats"), 0x2700, 0x27BF},
        {QStringLiteral("Miscellaneous Mathematical Symbols-A"), 0x27C0, 0x27EF},
        {QStringLiteral("Supplemental Arrows-A"), 0x27F0, 0x27FF},
        {QStringLiteral("Braille Patterns"), 0x2800, 0x28FF},
        {QStringLiteral("Supplemental Arrows-B"), 0x2900, 0x297F},
        {QStringLiteral("Miscellaneous Mathematical Symbols-B"), 0x2980, 0x29FF},
        {QStringLiteral("Supplemental Mathematical Operators"), 0x2A00, 0x2AFF},
        {QStringLiteral("Miscellaneous Symbols and Arrows"), 0x2B00, 0x2BFF},
        {QStringLiteral("CJK Radicals Supplement"), 0x2E80, 0x2EFF},
        {QStringLiteral("Kangxi Radicals"), 0x2F00, 0x2FDF},
        {QStringLiteral("Ideographic Description Characters"), 0x2FF0, 0x2FFF},
        {QStringLiteral("CJK Symbols and Punctuation"), 0x3000, 0x303F},
        {QStringLiteral("Hiragana"), 0x3040, 0x309F},
        {QStringLiteral("Katakana"), 0x30A0, 0x30FF},
        {QStringLiteral("Bopomofo"), 0x3100, 0x312F},
        {QStringLiteral("Hangul Compatibility Jamo"), 0x3130, 0x318F},
        {QStringLiteral("Kanbun"), 0x3190, 0x319F},
        {QStringLiteral("Bopomofo Extended"), 0x31A0, 0x31BF},
        {QStringLiteral("Katakana Phonetic Extensions"), 0x31F0, 0x31FF},
        {QStringLiteral("Enclosed CJK Letters and Months"), 0x3200, 0x32FF},
        {QStringLiteral("CJK Compatibility"), 0x3300, 0x33FF},
        {QStringLiteral("CJK Unified Ideographs Extension A"), 0x3400, 0x4DBF},
        {QStringLiteral("Yijing Hexagram Symbols"), 0x4DC0, 0x4DFF},
        {QStringLiteral("CJK Unified Ideographs"), 0x4E00, 0x9FFF},
        {QStringLiteral("Yi Syllables"), 0xA000, 0xA48F},
        {QStringLiteral("Yi Radicals"), 0xA490, 0xA4CF},
        {QStringLiteral("Hangul Syllables"), 0xAC00, 0xD7AF},
        {QStringLiteral("High Surrogates"), 0xD800, 0xDB7F},
        {QStringLiteral("High Private Use Surrogates"), 0xDB80, 0xDBFF},
        {QStringLiteral("Low Surrogates"), 0xDC00, 0xDFFF},
        {QStringLiteral("Private Use Area"), 0xE000, 0xF8FF},
        {QStringLiteral("CJK Compatibility Ideographs"), 0xF900, 0xFAFF},
        {QStringLiteral("Alphabetic Presentation Forms"), 0xFB00, 0xFB4F},
        {QStringLiteral("Arabic Presentation Forms-A"), 0xFB50, 0xFDFF},
        {QStringLiteral("Variation Selectors"), 0xFE00, 0xFE0F},
        {QStringLiteral("Combining Half Marks"), 0xFE20, 0xFE2F},
        {QStringLiteral("CJK Compatibility Forms"), 0xFE30, 0xFE4F},
        {QStringLiteral("Small Form Variants"), 0xFE50, 0xFE6F},
        {QStringLiteral("Arabic Presentation Forms-B"), 0xFE70, 0xFEFF},
        {QStringLiteral("Halfwidth and Fullwidth Forms"), 0xFF00, 0xFFEF},
        {QStringLiteral("Specials"), 0xFFF0, 0xFFFF},
    };
    return blocks;
}

// A linear scan where the first match wins. 0x1900..0x194F lie in both Mongolian and Limbu and
// give Mongolian's index, so BlockOf never returns Limbu. Codes in gaps such as 0x0750 or 0x25A0,
// negative codes and codes above 0xFFFF give -1.
int BlockOf(int code)
{
    const QList<TUnicodeBlockItem> &blocks = UnicodeBlocks();
    for (int i = 0; i < blocks.size(); ++i) {
        // contains() compares against the inclusive first and last, so 0x074F is in Syriac and
        // 0x0750 is in no block.
        if (blocks[i].contains(code))
            return i;
    }
    return -1;
}

int GridRows(const TUnicodeBlockItem &block)
{
    // Ceiling division: Latin Extended-A has 128 codes, so (128 + 15) / 16 = 8 rows. A block of 17
    // codes would get (17 + 15) / 16 = 2 rows, its last row holding one cell.
    return (block.size() + GridColumns - 1) / GridColumns;
}

void CellOf(const TUnicodeBlockItem &block, int code, int &column, int &row)
{
    // There is no range check: a code outside the block gives a negative or past-the-grid cell.
    // Example: 0x017F in Latin Extended-A is 127 past 0x0100, so its column is 127 % 16 = 15 and
    // its row is 127 / 16 = 7.
    column = (code - block.first) % GridColumns;
    row = (code - block.first) / GridColumns;
}

int CodeAt(const TUnicodeBlockItem &block, int column, int row)
{
    // Both coordinates are clamped first. In Latin Extended-A, column 16 becomes 15 and row 8 or
    // 99 becomes 7, so (3, 8) gives 0x0100 + 7 * 16 + 3 = 0x0173, and (-1, -1) gives the first
    // code.
    column = std::clamp(column, 0, GridColumns - 1);
    // Every listed block has at least one code, so GridRows is at least 1 and the range 0..rows-1
    // is never empty, as std::clamp requires.
    row = std::clamp(row, 0, GridRows(block) - 1);
    // The min sends a cell of a partly filled last row that lies past the block's end to the last
    // code; for blocks of whole rows it changes nothing.
    return std::min(block.first + row * GridColumns + column, int(block.last));
}

} // namespace Mq::Editing::Charmap
