// SPDX-License-Identifier: GPL-3.0-or-later
// The editing and movement keys, word targets, tag-bar stepping, typing and the numeric-keypad
// lock of the editor control.
#include "subtitlecontrolmodel.h"

#include "editscope_p.h"
#include "tagnormalizer.h"

#include <core/taggedtext.h>

namespace Mq::Editing::Control {

using Core::IsStoredTagMarker;

namespace {

constexpr QChar Bar(u'|');
constexpr QChar EnDash(u'\u2013');
constexpr QChar RightToLeftOverride(u'\u202E');

// Out-of-range indices give a null QChar, so the neighbour checks at either end of a row never
// match Bar.
QChar charAt(const QString &s, int i)
{
    return i >= 0 && i < s.size() ? s[i] : QChar();
}

bool isHebrewOrArabic(QChar ch)
{
    // Code points 0x0590 to 0x06FF: the Hebrew and Arabic Unicode blocks.
    return ch.unicode() >= 0x0590 && ch.unicode() <= 0x06FF;
}

bool isKeypadDigit(int key)
{
    // Only the key code is checked; whether it came from the keypad is the caller's flag.
    return key >= Qt::Key_0 && key <= Qt::Key_9;
}

} // namespace

// Moves the caret past a run of tag bars and stored markers in direction d, so it never rests
// inside a tag. E.g. with M a marker, row "ab|Mcd", caret 2, direction 1: the bar is at 2, the
// marker at 3, and the caret goes to 4.
void SubtitleControlModel::StepOverTagBars(int direction, int offset)
{
    if (m_caretY < 0 || m_caretY >= LineCount())
        return;
    const int d = direction < 0 ? -1 : 1;
    const QString &s = m_lines[m_caretY];
    // The guard bounds the passes, so a row of bars cannot loop for ever.
    for (int guard = 0; guard <= s.size(); ++guard) {
        int b = m_caretX + offset * d;
        // offset shifts only the first probe.
        offset = 0;
        // A caret just beside a bar counts as on it: the bar behind, then the one ahead, is taken.
        if (b >= 0 && b < s.size() && s[b] != Bar) {
            if (charAt(s, b - d) == Bar)
                b -= d;
            else if (charAt(s, b + d) == Bar)
                b += d;
        }
        if (charAt(s, b) != Bar)
            return;
        int column = -1;
        if (d < 0) {
            // To just before the nearest marker on the left, and on while bars precede it.
            for (int from = b;;) {
                int m = from - 1;
                while (m >= 0 && !IsStoredTagMarker(s[m]))
                    --m;
                if (m < 0)
                    break;
                column = m;
                if (charAt(s, m - 1) != Bar)
                    break;
                from = m - 1;
            }
        } else {
            // To just past the next marker on the right, and on while a bar follows.
            for (int from = b;;) {
                int m = from + 1;
                while (m < s.size() && !IsStoredTagMarker(s[m]))
                    ++m;
                if (m >= s.size())
                    break;
                column = m + 1;
                if (charAt(s, column) != Bar)
                    break;
                from = column;
            }
        }
        // No marker that way, or no movement, ends the stepping.
        if (column < 0 || column == m_caretX)
            return;
        m_caretX = column;
        notifyCaret();
        // If another bar now lies on the moving side, a further pass steps over it too.
        if (charAt(s, d > 0 ? column : column - 1) != Bar)
            return;
    }
}

void SubtitleControlModel::NextWordPos(QPoint &pos) const
{
    if (pos.y() < 0 || pos.y() >= LineCount())
        return;
    const QString &s = m_lines[pos.y()];
    const int len = int(s.size());
    // At or past the row end, Ctrl+Right goes to the start of the next row; on the last row it
    // stays put.
    if (pos.x() >= len && pos.y() + 1 < LineCount()) {
        pos = QPoint(0, pos.y() + 1);
        return;
    }
    if (len == 0) {
        pos.setX(0);
        return;
    }
    // Starts one past the caret so it always moves, skips the rest of the word, then the gap; "ab
    // cd" from 0 ends at 3.
    int x = pos.x() + 1;
    while (x < len && IsWordLetter(s[x]))
        ++x;
    while (x < len && !IsWordLetter(s[x]))
        ++x;
    pos.setX(std::min(x, len));
}

void SubtitleControlModel::PrevWordPos(QPoint &pos) const
{
    if (pos.y() < 0 || pos.y() >= LineCount())
        return;
    const QString &s = m_lines[pos.y()];
    // An empty row leaves pos unchanged, even when rows lie above.
    if (s.isEmpty())
        return;
    // Column 0 or 1 with a row above jumps to the end of that row.
    if (pos.x() <= 1 && pos.y() > 0) {
        pos = QPoint(int(m_lines[pos.y() - 1].size()), pos.y() - 1);
        return;
    }
    // Steps back one, then on while the previous character is a word letter: "ab cd" from 5 ends
    // at 3.
    int x = std::min<int>(pos.x(), int(s.size())) - 1;
    while (x > 0 && IsWordLetter(s[x - 1]))
        --x;
    pos.setX(std::max(x, 0));
}

// Shift extends the selection, anchored at the caret before the move when none existed; without
// Shift a selection collapses onto the caret.
void SubtitleControlModel::selectionRule(const QPoint &before, Qt::KeyboardModifiers shift)
{
    if (shift & Qt::ShiftModifier) {
        if (!SelAvail())
            m_selStart = clampSelPoint(before);
        m_selEnd = clampSelPoint(CaretXY());
    } else if (SelAvail()) {
        m_selStart = m_selEnd = CaretXY();
    }
    notifyCaret();
}

// Works on a copy and returns the index of the removed row, or -1 with the model unchanged.
int SubtitleControlModel::splitRow()
{
    const int y = m_caretY;
    QStringList rows = m_lines;
    const int x = std::min<int>(m_caretX, int(rows[y].size()));
    rows.insert(y + 1, rows[y].mid(x));
    rows[y].truncate(x);
    // CarrySpanOverBreak is only asked when tags exist; when it carries the span, the caret lands
    // after the carried marker at column 1.
    const bool carried = !m_tags.isEmpty() && CarrySpanOverBreak(rows[y], rows[y + 1]);
    int gone = -1;
    // The first empty row other than the last is removed to keep the row count; an empty last row
    // is used only when no other is empty.
    for (int r = 0; r <= rows.size() - 2 && gone < 0; ++r) {
        if (rows[r].isEmpty())
            gone = r;
    }
    if (gone < 0 && rows.last().isEmpty())
        gone = int(rows.size()) - 1;
    // No empty row: a split would push the top row out of the subtitle.
    if (gone < 0)
        return -1;
    rows.removeAt(gone);
    m_lines = rows;
    // Rows ["", "ab", "cd"] with the caret at (1,1) become ["a", "b", "cd"] and the caret goes to
    // (0,1): the removed row was above, so the lower half sits at y.
    m_caretY = gone <= y ? y : y + 1;
    m_caretX = carried ? 1 : 0;
    return gone;
}

void SubtitleControlModel::deleteRowKeepCount(int row)
{
    m_lines.removeAt(row);
    // The row count stays the same: rows above the removed one move down by one.
    m_lines.prepend(QString());
}

bool SubtitleControlModel::ExecuteKey(int &key, Qt::KeyboardModifiers shift)
{
    // m_handled tells the next KeyPress that this key was already handled.
    m_handled = false;
    m_keyRefused = false;
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return false;
    default:
        break;
    }
    if (LineCount() == 0 || HasOption(eoReadOnly))
        return false;
    // A caret row past the last row is pulled back one and the key is refused.
    if (m_caretY > LineCount() - 1) {
        --m_caretY;
        return false;
    }
    const bool ctrl = shift & Qt::ControlModifier;
    const QPoint before = CaretXY();
    const int y = m_caretY;
    // A copy taken before any edit; the branches below still read it after m_lines has changed.
    const QString row = m_lines[y];
    const int len = int(row.size());
    const int x = std::min(m_caretX, len);
    bool movement = false;

    // The edits of every case are grouped in one scope; Touch marks that rows changed.
    EditScope scope(*this);
    switch (key) {
    case Qt::Key_Backspace:
        if (SelAvail()) {
            DeleteSelection();
        } else if (x > 0) {
            m_caretX = x;
            // Backspace after a bar first steps left over the tag run, so the character deleted is
            // the one before the tags.
            if (row[x - 1] == Bar)
                StepOverTagBars(-1);
            if (m_caretX > 0) {
                m_lines[y].remove(m_caretX - 1, 1);
                --m_caretX;
                scope.Touch();
            }
        } else if (!row.isEmpty() && y > 0) {
            m_caretX = int(m_lines[y - 1].size());
            m_caretY = y - 1;
            m_lines[y - 1] += row;
            m_lines[y].clear();
            scope.Touch();
        } else if (row.isEmpty()) {
            deleteRowKeepCount(y);
            m_caretX = int(m_lines[y].size());
            scope.Touch();
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A control of one row never splits.
        if (LineCount() <= 1)
            break;
        // Stepping right first keeps the split out of a tag run.
        StepOverTagBars(1);
        if (splitRow() < 0)
            m_keyRefused = true;
        else
            scope.Touch();
        break;
    case Qt::Key_End:
        SetCaretX(len);
        movement = true;
        break;
    case Qt::Key_Home:
        SetCaretX(0);
        movement = true;
        break;
    case Qt::Key_Left:
        if (ctrl) {
            QPoint pos = CaretXY();
            PrevWordPos(pos);
            SetCaretY(pos.y());
            SetCaretX(pos.x());
        } else if (x > 0) {
            SetCaretX(x - 1);
        } else if (y > 0) {
            SetCaretY(y - 1);
            SetCaretX(int(m_lines[y - 1].size()));
        }
        // Every left movement then steps left over tags; right, up and down step right.
        StepOverTagBars(-1);
        movement = true;
        break;
    case Qt::Key_Up:
        if (y > 0) {
            SetCaretY(y - 1);
            StepOverTagBars(1);
        }
        movement = true;
        break;
    case Qt::Key_Right:
        if (ctrl) {
            QPoint pos = CaretXY();
            NextWordPos(pos);
            SetCaretY(pos.y());
            SetCaretX(pos.x());
        } else if (x < len) {
            SetCaretX(x + 1);
        } else if (y + 1 < LineCount()) {
            SetCaretY(y + 1);
            SetCaretX(0);
        }
        StepOverTagBars(1);
        movement = true;
        break;
    case Qt::Key_Down:
        if (y + 1 < LineCount()) {
            SetCaretY(y + 1);
            StepOverTagBars(1);
        }
        movement = true;
        break;
    case Qt::Key_Insert:
        // Toggles between insert and overwrite.
        m_options ^= eoInserting;
        notifyCaret();
        break;
    case Qt::Key_Delete:
        if (SelAvail()) {
            DeleteSelection();
        } else if (x >= len) {
            if (y + 1 < LineCount()) {
                // The joined text stays on the lower row; the rows above move down one.
                const QString next = m_lines[y + 1];
                // A blank joins the rows only when both have text and the upper one does not
                // already end in one: "ab" and "cd" give "ab cd".
                const bool blank =
                    !row.isEmpty() && !next.isEmpty() && !row.endsWith(QLatin1Char(' '));
                m_lines[y + 1] = row + (blank ? QStringLiteral(" ") : QString()) + next;
                deleteRowKeepCount(y);
                m_caretY = y + 1;
                m_caretX = len;
                scope.Touch();
            }
        } else {
            m_caretX = x;
            // Delete on a bar first steps right over the tag run.
            if (row[x] == Bar)
                StepOverTagBars(1);
            if (m_caretX < m_lines[y].size()) {
                m_lines[y].remove(m_caretX, 1);
                scope.Touch();
            }
        }
        break;
    default:
        return false;
    }
    // Only caret movements apply the selection rule; editing keys leave it alone.
    if (movement)
        selectionRule(before, shift);
    m_handled = true;
    notifyCaret();
    return true;
}

bool SubtitleControlModel::NumericKeypadHeld() const
{
    // True while the last scan code is in 71 to 83 or is 284, or while any keypad digit other than
    // 0 is still held.
    return (m_lastScanCode >= 71 && m_lastScanCode <= 83) || m_lastScanCode == 284 ||
           !m_heldKeypadDigits.isEmpty();
}

bool SubtitleControlModel::KeyDown(int &key, Qt::KeyboardModifiers shift, bool keypad, int scanCode)
{
    m_lastScanCode = scanCode;
    // Keypad digits other than 0 stay in the held set until their KeyUp.
    if (keypad && isKeypadDigit(key) && key != Qt::Key_0)
        m_heldKeypadDigits.insert(key);
    m_lastKey = key;
    m_lastKeyKeypad = keypad;
    m_lastShift = shift;
    m_handled = false;
    // With the keypad not allowed, the key is zeroed and refused, so the caller acts on nothing.
    if (!m_allowNumpad && NumericKeypadHeld()) {
        key = 0;
        return false;
    }
    const bool handled = ExecuteKey(key, shift);
    // Any key down not refused clears the Alt-release flag.
    m_altReleased = false;
    return handled;
}

void SubtitleControlModel::KeyUp(int key, bool keypad)
{
    if (key == Qt::Key_Alt)
        m_altReleased = true;
    if (keypad)
        m_heldKeypadDigits.remove(key);
    // The scan code is forgotten on any release.
    m_lastScanCode = 0;
}

bool SubtitleControlModel::keypadCharRefused() const
{
    if (m_allowNumpad)
        return false;
    // Shift+Ctrl with a keypad digit is how a digit is typed on purpose.
    const bool shiftCtrl = (m_lastShift & Qt::ShiftModifier) && (m_lastShift & Qt::ControlModifier);
    if (!shiftCtrl && m_lastKeyKeypad && isKeypadDigit(m_lastKey))
        return true;
    if (!shiftCtrl && NumericKeypadHeld())
        return true;
    // A character arriving after an Alt release with no key down in between is refused.
    return m_altReleased;
}

SubtitleControlModel::TypeResult SubtitleControlModel::KeyPress(QChar ch)
{
    // A key already handled by ExecuteKey, or a read-only control, gives EventOnly; refused or
    // control characters give Nothing.
    if (m_handled || HasOption(eoReadOnly))
        return TypeResult::EventOnly;
    if (keypadCharRefused())
        return TypeResult::Nothing;
    if (ch.unicode() < 32 || ch.unicode() == 127 || LineCount() == 0)
        return TypeResult::Nothing;
    EditScope scope(*this);
    // The typed character replaces any selection.
    DeleteSelection();
    if (ch == QLatin1Char('_'))
        ch = EnDash;
    m_caretY = std::clamp(m_caretY, 0, LineCount() - 1);
    {
        const QString &s = m_lines[m_caretY];
        m_caretX = std::min<int>(m_caretX, int(s.size()));
        const int c = m_caretX;
        // At column 0 before a bar, the caret goes past the whole tag run; a caret touching a bar
        // elsewhere steps back before it.
        if (c == 0 && s.startsWith(Bar)) {
            m_caretX = 1;
            StepOverTagBars(1);
        } else if ((c == s.size() && charAt(s, c - 1) == Bar) ||
                   (c < s.size() && (s[c] == Bar || charAt(s, c - 1) == Bar))) {
            StepOverTagBars(-1);
        }
    }
    QString row = m_lines[m_caretY];
    int x = m_caretX;
    row.insert(x, ch);
    // Overwrite mode removes the character after the inserted one, only when there is one.
    if (!HasOption(eoInserting) && x + 1 < row.size())
        row.remove(x + 1, 1);
    // A blank after a Hebrew or Arabic letter at the row end gets the right-to-left mark before
    // it; a row keeps one such mark.
    if (row.size() >= 2 && row.endsWith(QLatin1Char(' ')) &&
        isHebrewOrArabic(row[row.size() - 2])) {
        // at is the index of the trailing blank; the mark goes before it. Typing a blank at x=3
        // after three Hebrew letters puts the mark at 3, x becomes 4 and the caret ends at 5.
        const int at = int(row.size()) - 1;
        row.insert(at, RightToLeftOverride);
        if (at <= x)
            ++x;
        // Only the first other mark is removed, and x moves back if it stood before the caret.
        for (int i = 0; i < row.size(); ++i) {
            if (i != at && row[i] == RightToLeftOverride) {
                row.remove(i, 1);
                if (i < x)
                    --x;
                break;
            }
        }
    }
    m_lines[m_caretY] = row;
    m_caretX = x + 1;
    scope.Touch();
    return TypeResult::Inserted;
}

} // namespace Mq::Editing::Control
