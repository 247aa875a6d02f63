// SPDX-License-Identifier: GPL-3.0-or-later
#include "charactermap.h"

namespace Mq::Editing::Charmap {

namespace {

// "U+" and the code in upper-case hexadecimal, padded to at least four digits: 0xE9 gives
// "U+00E9", 0x1F600 gives "U+1F600".
QString codeText(int code)
{
    return QStringLiteral("U+") + QString::number(code, 16).toUpper().rightJustified(4, u'0');
}

QString surrogateReason(int code)
{
    return codeText(code) +
           QStringLiteral(" is half of a surrogate pair and is not a character on its own.");
}

} // namespace

void CharacterMap::SelectBlock(int index)
{
    // An index outside the block list is ignored and changes neither block nor selection.
    if (index < 0 || index >= UnicodeBlocks().size())
        return;
    m_block = index;
    if (m_selected >= 0 && !Block().contains(m_selected))
        m_selected = -1;
}

bool CharacterMap::SelectCell(int code)
{
    const int block = BlockOf(code);
    // A code in no listed block clears the selection but keeps the shown block.
    if (block < 0) {
        m_selected = -1;
        return false;
    }
    m_block = block;
    m_selected = code;
    return true;
}

int CharacterMap::ClickCell(int column, int row)
{
    // Whatever CodeAt returns for the cell becomes the selection and is handed back.
    m_selected = CodeAt(Block(), column, row);
    return m_selected;
}

QString CharacterMap::FindCharacter(const QString &text)
{
    // An empty text returns empty and leaves the selection as it was.
    if (text.isEmpty())
        return text;
    // The last character, kept whole when it is a surrogate pair.
    const qsizetype n = text.size();
    // The last two units form a pair only as high then low surrogate; a lone low surrogate at the
    // end is taken alone.
    const bool pair = n >= 2 && text[n - 1].isLowSurrogate() && text[n - 2].isHighSurrogate();
    const QString last = text.right(pair ? 2 : 1);
    // The last character is returned even when SelectCell finds no block for it.
    SelectCell(pair ? int(QChar::surrogateToUcs4(last[0], last[1])) : int(last[0].unicode()));
    return last;
}

// The checks run in order and the first that matches gives the reason; control means below 0x20,
// 0x7F, or the line and paragraph separators 0x2028 and 0x2029.
Core::Result<QString> CharacterMap::InsertText()
{
    QString why;
    if (m_selected < 0)
        why = QStringLiteral("No character is selected.");
    else if (IsSurrogate(m_selected))
        why = surrogateReason(m_selected);
    else if (IsTagMarker(m_selected))
        why = codeText(m_selected) +
              QStringLiteral(" marks a formatting tag in a subtitle and cannot be inserted.");
    else if (m_selected < 0x20 || m_selected == 0x7F || m_selected == 0x2028 ||
             m_selected == 0x2029)
        why = codeText(m_selected) +
              QStringLiteral(" is a control character and cannot be inserted into a row.");
    if (!why.isEmpty())
        return Core::Error{why};
    // Only a successful insert updates LastInserted.
    m_lastInserted = m_selected;
    return QString(QChar(char16_t(m_selected)));
}

// Copy refuses only an empty selection and surrogates; tag markers and control characters may be
// copied, and LastInserted is never touched.
Core::Result<QString> CharacterMap::CopyText() const
{
    QString why;
    if (m_selected < 0)
        why = QStringLiteral("No character is selected.");
    else if (IsSurrogate(m_selected))
        why = surrogateReason(m_selected);
    if (!why.isEmpty())
        return Core::Error{why};
    return QString(QChar(char16_t(m_selected)));
}

} // namespace Mq::Editing::Charmap
