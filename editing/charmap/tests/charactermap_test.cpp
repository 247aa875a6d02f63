// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/charmap/charactermap.h>

#include <gtest/gtest.h>

using namespace Mq::Editing::Charmap;

// The list is fixed: 104 entries from Basic Latin to Specials, each with first not above last.
TEST(UnicodeBlocks, KeepTheFixedListWithItsOverlapAndGap)
{
    const auto &blocks = UnicodeBlocks();
    ASSERT_EQ(blocks.size(), 104);
    EXPECT_EQ(blocks.front().name, "Basic Latin");
    EXPECT_EQ(blocks.back().name, "Specials");
    EXPECT_EQ(blocks.back().last, 0xFFFF);
    for (int i = 0; i < blocks.size(); ++i)
        EXPECT_LE(blocks[i].first, blocks[i].last) << blocks[i].name.toStdString();

    // Gives the block name for a code, or an empty name when BlockOf gives -1.
    const auto nameOf = [&](int code) {
        const int b = BlockOf(code);
        return b < 0 ? QString() : blocks[b].name;
    };
    const struct
    {
        int code;
        const char *block;
    } cases[] = {
        {0x0000, "Basic Latin"},
        {0x007F, "Basic Latin"},
        {0x0080, "Latin-1 Supplement"},
        {0x074F, "Syriac"},
        {0x0750, ""},          // between Syriac and Thaana
        {0x1900, "Mongolian"}, // the first entry that holds it
        {0x194F, "Mongolian"},
        {0x1950, "Tai Le"},
        {0x259F, "Block Elements"},
        {0x25A0, ""},
        {0x25FF, ""},
        {0x2600, "Miscellaneous Symbols"},
        {0xD800, "High Surrogates"},
        {0xDFFF, "Low Surrogates"},
        {0xE000, "Private Use Area"},
        {0xFFFF, "Specials"},
        {0x10000, ""},
        {-1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nameOf(c.code), QString::fromUtf8(c.block)) << std::hex << c.code;
}

// FindCharacter keeps only the last character. 0xE9 lies 0x69 = 105 past 0x0080, the first code of
// Latin-1 Supplement, so its column is 105 % 16 = 9 and its row is 105 / 16 = 6. A code beyond
// 0xFFFF clears the selection and leaves the block as it was.
TEST(CharacterMap, SelectsByCodeAndByFindBox)
{
    CharacterMap map;
    EXPECT_EQ(map.FindCharacter("abé"), "é");
    EXPECT_EQ(map.Block().name, "Latin-1 Supplement");
    int column = -1, row = -1;
    CellOf(map.Block(), map.Selected(), column, row);
    EXPECT_EQ(column, 9);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(map.FindCharacter("é\u0416"), "\u0416"); // the previous character is replaced
    EXPECT_EQ(map.Block().name, "Cyrillic");
    EXPECT_EQ(map.FindCharacter("\U0001F600"), "\U0001F600"); // beyond the plane: no block
    EXPECT_EQ(map.Selected(), -1);
    EXPECT_EQ(map.Block().name, "Cyrillic");
    // 0x25A0 is in no block, so it cannot be selected.
    EXPECT_FALSE(map.SelectCell(0x25A0));
    EXPECT_EQ(map.Selected(), -1);
}

TEST(CharacterMap, ClicksClampToTheShownBlock)
{
    CharacterMap map;
    // 128 codes, so 8 rows of 16.
    map.SelectBlock(BlockOf(0x0100)); // Latin Extended-A, 0100-017F: 8 rows
    // Each click is clamped: column 16 becomes 15, row 8 or 99 becomes the last row 7, and -1
    // becomes 0. For example, (3, 8) becomes (3, 7), which gives 0x0100 + 7 * 16 + 3 = 0x0173.
    const struct
    {
        int column, row, code;
    } cases[] = {
        {0, 0, 0x0100},   {15, 7, 0x017F},  // the last cell is the last code
        {16, 0, 0x010F},                    // the grid's last pixel column
        {3, 8, 0x0173},   {99, 99, 0x017F}, // below the last row
        {-1, -1, 0x0100},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(map.ClickCell(c.column, c.row), c.code) << c.column << "," << c.row;
        EXPECT_EQ(map.Selected(), c.code);
    }
    // 0x017F is not in General Punctuation, so the selection is cleared.
    map.SelectBlock(BlockOf(0x2000)); // the selection is not in the new block
    EXPECT_EQ(map.Selected(), -1);
    map.SelectBlock(500);
    EXPECT_EQ(map.Block().name, "General Punctuation");
}

TEST(CharacterMap, RefusesToInsertWhatBreaksASubtitle)
{
    CharacterMap map;
    // With nothing selected, insert gives a reason.
    EXPECT_FALSE(map.InsertText().error().isEmpty());
    // 0xE000, 0xE0FF, 0x000D and 0x2028 are refused for insert but still copy; the surrogate codes
    // are refused for both.
    const struct
    {
        int code;
        bool insert, copy;
    } cases[] = {
        {0x00E9, true, true},   {0xD7AF, true, true},   {0xD800, false, false},
        {0xDB80, false, false}, {0xDFFF, false, false}, {0xE000, false, true},
        {0xE0FF, false, true},  {0xE100, true, true},   {0x000D, false, true},
        {0x2028, false, true},  {0xFFFD, true, true},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(map.SelectCell(c.code));
        const auto inserted = map.InsertText();
        EXPECT_EQ(inserted.ok(), c.insert) << std::hex << c.code;
        const QString reason = inserted.error();
        if (c.insert) {
            EXPECT_EQ(inserted.value(), QString(QChar(char16_t(c.code))));
            EXPECT_EQ(map.LastInserted(), c.code);
        } else {
            // The reason starts with the code as "U+" and at least four upper-case hex digits, for
            // example 0xD gives "U+000D ".
            const QString code = QString::number(c.code, 16).toUpper().rightJustified(4, u'0');
            EXPECT_TRUE(reason.startsWith("U+" + code + " ")) << reason.toStdString();
        }
        const auto copied = map.CopyText();
        // A copy counts only when it succeeds with non-empty text.
        EXPECT_EQ(copied.ok() && !copied.value().isEmpty(), c.copy) << std::hex << c.code;
    }
}
