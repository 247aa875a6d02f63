// SPDX-License-Identifier: GPL-3.0-or-later
// The text rules behind the format commands, on plain rows: italics, dialogue dashes, line and
// word moves, word deletion, split, merge and the colour tags. Pure functions, no editor, no
// document; the format commands feed them the editor's rows and store what they return.
// Rows are the 12 bottom-aligned rows of a subtitle; a caret is (column x, row y).
#pragma once

#include <core/mqtext.h>

#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace Mq::App::FormatText {

using Rows = std::array<QString, Core::MaxLines>;
using Justs = std::array<uint8_t, Core::MaxLines>;

// Letters, digits and '|' (which stands beside tag markers).
bool IsWordChar(QChar ch);
// 1 -> 2 -> 3 -> 1; anything else -> 1.
int NextJustification(int value);

// Removes every italic marker when any row holds one, else wraps every non-empty row; the caret
// keeps its place in the text.
void ToggleItalic(Rows &rows, QPoint &caret);
// Adds the dialogue dash to every row longer than one character, or removes it when two or more
// rows carry it; nothing with one such row or one dashed row. True when anything changed.
bool ToggleDash(Rows &rows, QChar dash, const QString &spacing);
// Rows 1..caret row move up one row (row 0 is dropped); the caret row becomes empty.
void MoveLineUp(Rows &rows, int caretRow);
// The first empty row at or below the caret row is removed and an empty row put on top; the
// caret goes to that row. False (nothing changed) when there is no such row.
bool MoveLineDown(Rows &rows, QPoint &caret);
// The first word of row `row` joins the end of the row above, keeping italics balanced. False
// when row is 0 or empty.
bool MoveFirstWordUp(Rows &rows, Justs &justs, int row, QPoint &caret);
// The word before the caret (column > 0) and the blanks after it; the caret goes to where the
// deleted text began.
void DeletePreviousWord(QString &row, int &column);
// The text from the caret to the end of the next word (nothing at the end of the row).
void DeleteNextWord(QString &row, int column);
// Counts of '<' and '>'.
void ExtractItalic(const QString &text, int &opens, int &closes);

struct SplitParts
{
    Core::MQText first;  // the current subtitle, bottom-aligned again
    Core::MQText second; // the new subtitle after it
};
// Splits the editor's record at the caret (row, column). dash: empty for no dialogue dashes.
SplitParts Split(const Core::MQText &editor, int row, int column, const QString &dash,
                 const QString &spacing);
// The in and out cues of both parts after a split (i the current, i + 1 the new one).
void ShareCues(int32_t in, int32_t out, int charsFirst, int charsSecond, int32_t minimumInterval,
               int32_t &firstOut, int32_t &secondIn, int32_t &secondOut);

// Joins next to the bottom of current. False when the joined text would need more than 12
// rows (nothing is lost then).
bool Merge(const Core::MQText &current, const Core::MQText &next, QChar dash,
           const QString &spacing, Core::MQText &merged);

// Colour tag of one subtitle: the whole subtitle, a selection (begin and end as (column, row),
// end exclusive) or the caret.
void ColorWholeSubtitle(Core::MQText &text, const QString &tag);
void ColorSelection(Core::MQText &text, QPoint begin, QPoint end, const QString &tag);
void ColorAtCaret(Core::MQText &text, QPoint caret, const QString &tag);
// Removes every tag whose text names a font; true when one was removed.
bool RemoveFontTags(Core::MQText &text);

// Every character through QChar's own case mapping, one code point at a time, so lengths and
// markers stay as they are.
QString ToUpperKeepingLength(const QString &s);
QString ToLowerKeepingLength(const QString &s);

} // namespace Mq::App::FormatText
