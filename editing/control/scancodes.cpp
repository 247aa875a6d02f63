// SPDX-License-Identifier: GPL-3.0-or-later
#include "scancodes.h"

#include <Qt>

namespace Mq::Editing::Control {

namespace {

// Maps a Qt key code, with a flag for keys from the numeric keypad, to a PC set-1 scan code;
// Extended is added for keys that carry the extended prefix. ScanCodeForKey tries the keypad table
// first for keypad keys. It then computes codes for the digit row, F1 to F10 and the letter rows,
// and looks the remaining keys up in the main table.
constexpr int Extended = 256;

// One table entry: a Qt key and its scan code, with Extended already added where it applies.
struct KeyCode
{
    int key;
    int code;
};

// With NumLock off the keypad sends the navigation keys, still marked as keypad keys.
constexpr KeyCode KeypadCodes[] = {
    {Qt::Key_7, 71},
    {Qt::Key_Home, 71},
    {Qt::Key_8, 72},
    {Qt::Key_Up, 72},
    {Qt::Key_9, 73},
    {Qt::Key_PageUp, 73},
    {Qt::Key_Minus, 74},
    {Qt::Key_4, 75},
    {Qt::Key_Left, 75},
    {Qt::Key_5, 76},
    {Qt::Key_Clear, 76},
    {Qt::Key_6, 77},
    {Qt::Key_Right, 77},
    {Qt::Key_Plus, 78},
    {Qt::Key_1, 79},
    {Qt::Key_End, 79},
    {Qt::Key_2, 80},
    {Qt::Key_Down, 80},
    {Qt::Key_3, 81},
    {Qt::Key_PageDown, 81},
    {Qt::Key_0, 82},
    {Qt::Key_Insert, 82},
    {Qt::Key_Period, 83},
    {Qt::Key_Comma, 83},
    {Qt::Key_Delete, 83},
    {Qt::Key_Asterisk, 55},
    {Qt::Key_Enter, 28 + Extended},
    {Qt::Key_Return, 28 + Extended},
    {Qt::Key_Slash, 53 + Extended},
};

// Keys that the arithmetic ranges in ScanCodeForKey do not cover. Navigation keys here are the
// extended ones, so Home gives 71 + 256 = 327, while keypad Home gives 71.
constexpr KeyCode MainCodes[] = {
    {Qt::Key_Escape, 1},
    {Qt::Key_Backspace, 14},
    {Qt::Key_Tab, 15},
    {Qt::Key_Return, 28},
    {Qt::Key_Enter, 28},
    {Qt::Key_Control, 29},
    {Qt::Key_Shift, 42},
    {Qt::Key_Alt, 56},
    {Qt::Key_Space, 57},
    {Qt::Key_NumLock, 69 + Extended},
    {Qt::Key_Home, 71 + Extended},
    {Qt::Key_Up, 72 + Extended},
    {Qt::Key_PageUp, 73 + Extended},
    {Qt::Key_Left, 75 + Extended},
    {Qt::Key_Right, 77 + Extended},
    {Qt::Key_End, 79 + Extended},
    {Qt::Key_Down, 80 + Extended},
    {Qt::Key_PageDown, 81 + Extended},
    {Qt::Key_Insert, 82 + Extended},
    {Qt::Key_Delete, 83 + Extended},
    {Qt::Key_F11, 87},
    {Qt::Key_F12, 88},
};

// The letter and digit rows of a US keyboard.
constexpr char LetterRows[][11] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
// First scan code of each letter row; each next letter in a row adds one, so E, the third letter
// of the top row, gives 16 + 2 = 18.
constexpr int LetterRowStart[] = {16, 30, 44};

// Linear search that returns the first match. It returns 0 when the key is absent, which works
// because no table entry has code 0.
int find(const KeyCode *table, int size, int key)
{
    for (int i = 0; i < size; ++i) {
        if (table[i].key == key)
            return table[i].code;
    }
    return 0;
}

} // namespace

int ScanCodeForKey(int qtKey, bool keypad)
{
    if (keypad) {
        // A keypad key that is not in the keypad table falls through to the ordinary mapping. With
        // keypad set, Key_Return gives 28 + 256 = 284.
        if (const int code = find(KeypadCodes, int(std::size(KeypadCodes)), qtKey))
            return code;
    }
    // Qt codes for 1 to 9 are consecutive, and 1 has scan code 2, so 5 gives 2 + 4 = 6.
    if (qtKey >= Qt::Key_1 && qtKey <= Qt::Key_9)
        return 2 + (qtKey - Qt::Key_1);
    if (qtKey == Qt::Key_0)
        return 11;
    // F1 gives 59 and F10 gives 68; F11 and F12 are not contiguous with these and come from
    // MainCodes as 87 and 88.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F10)
        return 59 + (qtKey - Qt::Key_F1);
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; LetterRows[row][i]; ++i) {
            // Qt letter keys use the uppercase ASCII codes, so a Qt key compares directly with the
            // row characters.
            if (qtKey == LetterRows[row][i])
                return LetterRowStart[row] + i;
        }
    }
    return find(MainCodes, int(std::size(MainCodes)), qtKey);
}

} // namespace Mq::Editing::Control
