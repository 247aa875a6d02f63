// SPDX-License-Identifier: GPL-3.0-or-later
// The character map's rules without its window: the shown block, the selected code, clicks on
// the grid, the find box and what Insert and Copy may hand on.
//
// Insert refuses what would break a subtitle: a lone surrogate (D800-DFFF) is no text at all,
// U+E000..U+E0FF are the subtitle's own tag markers (one typed in would anchor a tag that does
// not exist), and control characters would split or end a row. Copy refuses the surrogates
// only. A refusal comes with the reason to show.
//
// Plain value. Any thread.
#pragma once

#include "unicodeblocks.h"

#include <core/result.h>

#include <QString>

namespace Mq::Editing::Charmap {

class CharacterMap final
{
public:
    int BlockIndex() const { return m_block; }
    const TUnicodeBlockItem &Block() const { return UnicodeBlocks()[m_block]; }
    int Selected() const { return m_selected; } // -1: none
    int LastInserted() const { return m_lastInserted; }

    // Shows a block; the selection stays only when it is in that block.
    void SelectBlock(int index);
    // Selects code and shows its block; a code in no listed block selects nothing (false).
    bool SelectCell(int code);
    // A click on cell (column, row) of the shown block, clamped to the block's cells.
    int ClickCell(int column, int row);
    // The find box changed to text: only its last character stays (the returned text), and that
    // character is selected.
    QString FindCharacter(const QString &text);

    // The text Insert sends; fails with the reason when nothing is selected or the code is
    // refused.
    Core::Result<QString> InsertText();
    // The text Copy puts on the clipboard; fails as above.
    Core::Result<QString> CopyText() const;

    static bool IsSurrogate(int code) { return code >= 0xD800 && code <= 0xDFFF; }
    static bool IsTagMarker(int code) { return code >= 0xE000 && code <= 0xE0FF; }

private:
    int m_block = 0;
    int m_selected = -1;
    int m_lastInserted = -1;
};

} // namespace Mq::Editing::Charmap
