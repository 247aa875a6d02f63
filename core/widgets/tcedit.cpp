// SPDX-License-Identifier: GPL-3.0-or-later
#include "tcedit.h"

#include <core/clipboard/wideclipboard.h>
#include <core/timecode.h>
#include <platform/prompts/prompts.h>
#include <platform/prompts/widgets/messageboxprompts.h>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>

#include <cmath>
#include <optional>

namespace Mq::Core::Widgets {

namespace {

using Platform::Prompts::Prompts;

const QString InvalidTimeCodeText = QStringLiteral("Invalid timecode entered!");

// Shared by every TTCEdit; while it is null, prompts() falls back to its own message boxes.
Prompts *g_prompts = nullptr;

// The digits typed since a time-code edit last received the focus, shared by all of them.
QString &typedDigits()
{
    // Holds at most the last 8 digits typed, for entry from the right; it is cleared whenever any
    // time-code edit receives the focus.
    static QString digits;
    return digits;
}

Prompts &prompts()
{
    static Platform::Prompts::MessageBoxPrompts messageBoxes;
    return g_prompts ? *g_prompts : messageBoxes;
}

// The highest frame number a time code may show at the current rate.
int lastFrame()
{
    // At 25 fps this is 24; at 29.97 fps, 28.97 rounds to 29.
    return int(RoundToInt32(GetFrameRate() - 1.0));
}

bool isWellFormed(const QString &s)
{
    // Checks only the length and the colon positions; typeDigit turns any non-digit character that
    // passes into a zero.
    return s.size() == 11 && s[2] == QLatin1Char(':') && s[5] == QLatin1Char(':') &&
           s[8] == QLatin1Char(':');
}

// The two-digit field at a 0-based index; nothing when it is missing or not two digits.
std::optional<int> field(const QString &s, int index)
{
    // Example: in "12:34:56:07", index 9 gives 7, and index 10 gives nothing because only one
    // character is left.
    if (index + 2 > s.size() || !s[index].isDigit() || !s[index + 1].isDigit())
        return std::nullopt;
    return (s[index].unicode() - u'0') * 10 + (s[index + 1].unicode() - u'0');
}

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

// Editing keys of the underlying line edit that would put text of any form into the box.
bool isFreeEditingKey(QKeyEvent *event)
{
    // keyPressEvent swallows these keys so the text changes only through typed digits or the
    // setters; a bare Backspace is also caught by its key code.
    for (QKeySequence::StandardKey key :
         {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::Delete, QKeySequence::Backspace, QKeySequence::DeleteStartOfWord,
          QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine,
          QKeySequence::DeleteCompleteLine, QKeySequence::InsertParagraphSeparator,
          QKeySequence::InsertLineSeparator})
        if (event->matches(key))
            return true;
    return event->key() == Qt::Key_Backspace;
}

} // namespace

// The cache starts as value −1 with the empty time code as its text, so the first GetMilisecs
// returns −1 without converting.
TTCEdit::TTCEdit(QWidget *parent) : QLineEdit(parent), m_valueText(EmptyTimeCode)
{
    setFixedWidth(81);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setDragEnabled(false);
    QLineEdit::setText(EmptyTimeCode);
}

void TTCEdit::SetPrompts(Prompts *prompts)
{
    g_prompts = prompts;
}

int32_t TTCEdit::GetMilisecs() const
{
    // Converts only when the shown text differs from the cached text; the cache is mutable, so
    // this const read can update it.
    if (text() != m_valueText) {
        m_value = StringToMilisec(text());
        m_valueText = text();
    }
    return m_value;
}

void TTCEdit::SetMilisecs(int32_t value)
{
    if (value == m_value && text() == m_valueText)
        return;
    m_value = value;
    m_valueText = MilisecToString(value);
    showText(m_valueText);
    readFields(m_valueText);
}

void TTCEdit::SetText(const QString &s)
{
    // The value cache is left alone; since the text now differs from it, the next GetMilisecs
    // converts s.
    if (s == text())
        return;
    showText(s);
    readFields(s);
}

void TTCEdit::Clear()
{
    m_value = -1;
    m_valueText = EmptyTimeCode;
    showText(EmptyTimeCode);
    readFields(EmptyTimeCode);
}

void TTCEdit::SetHours(uint8_t value)
{
    if (value != m_hours && value <= m_maxHours) {
        m_hours = value;
        rebuildText();
    }
}

void TTCEdit::SetMins(uint8_t value)
{
    if (value != m_mins && value <= m_maxMins) {
        m_mins = value;
        rebuildText();
    }
}

void TTCEdit::SetSecs(uint8_t value)
{
    if (value != m_secs && value <= m_maxSecs) {
        m_secs = value;
        rebuildText();
    }
}

void TTCEdit::SetFrames(uint8_t value)
{
    if (value != m_frames && value <= lastFrame()) {
        m_frames = value;
        rebuildText();
    }
}

void TTCEdit::showText(const QString &s)
{
    // QLineEdit::setText clears the selection and undo history and moves the caret to the end, so
    // text that has not changed is not set again.
    if (s != text())
        QLineEdit::setText(s);
}

void TTCEdit::readFields(const QString &s)
{
    const auto h = field(s, 0), m = field(s, 3), sec = field(s, 6), f = field(s, 9);
    // If any field fails to parse, all four are marked 255, the unset state that step() and
    // rebuildText() check.
    if (s == EmptyTimeCode || !h || !m || !sec || !f) {
        m_hours = m_mins = m_secs = m_frames = 255;
        return;
    }
    m_hours = uint8_t(*h);
    m_mins = uint8_t(*m);
    m_secs = uint8_t(*sec);
    m_frames = uint8_t(*f);
}

void TTCEdit::rebuildText()
{
    const QString s = m_hours == 255 ? EmptyTimeCode
                                     : twoDigits(m_hours) + QLatin1Char(':') + twoDigits(m_mins) +
                                           QLatin1Char(':') + twoDigits(m_secs) + QLatin1Char(':') +
                                           twoDigits(m_frames);
    // The same conversion as everywhere else, so that frame 59 at 59.94 and 60 fps stays 59.
    m_value = StringToMilisec(s);
    m_valueText = s;
    showText(s);
}

void TTCEdit::refresh()
{
    // Takes in text edited since the last set value: it converts that text and shows it again
    // through SetMilisecs before a step works on the fields.
    if (text() != m_valueText)
        SetMilisecs(StringToMilisec(text()));
}

void TTCEdit::Validate()
{
    if (isReadOnly())
        return;
    const QString s = text();
    // The empty time code is a valid unset value and is never reported.
    if (s == EmptyTimeCode) {
        m_value = -1;
        m_valueText = s;
        return;
    }
    const auto h = field(s, 0), m = field(s, 3), sec = field(s, 6), f = field(s, 9);
    if (!h || !m || !sec || !f) {
        Clear();
        return;
    }
    if (*h <= m_maxHours && *m <= m_maxMins && *sec <= m_maxSecs && *f <= lastFrame()) {
        GetMilisecs();
        return;
    }
    // The text stays for the subtitler to correct; reading the value converts it again.
    m_value = -1;
    m_valueText = EmptyTimeCode;
    // The same wrong text is reported once; m_reportedText is cleared at each focus-in.
    if (s == m_reportedText)
        return;
    m_reportedText = s;
    prompts().message(Platform::Prompts::Kind::Error, InvalidTimeCodeText,
                      Platform::Prompts::Button::Ok);
}

bool TTCEdit::stepFrameOn()
{
    // Compared with the unrounded rate: at 29.97 fps, frame 28 steps to 29, and frame 29 moves to
    // the next second because 30 is not below 29.97.
    if (m_frames + 1 < GetFrameRate()) {
        ++m_frames;
        return true;
    }
    // At the end of the range the frame stays as it is, and step() rebuilds nothing.
    if (!stepSecondOn())
        return false;
    m_frames = 0;
    return true;
}

bool TTCEdit::stepFrameBack()
{
    if (m_hours == 0 && m_mins == 0 && m_secs == 0 && m_frames == 0)
        return false;
    if (m_frames > 0) {
        --m_frames;
        return true;
    }
    if (!stepSecondBack())
        return false;
    // Stepping back past frame 0 lands on the last frame of the previous second, which is 24 at 25
    // fps.
    m_frames = uint8_t(RoundToInt32(GetFrameRate()) - 1);
    return true;
}

bool TTCEdit::stepSecondOn()
{
    // At the last second of the range the time stays: stepping on never wraps to an earlier time.
    if (m_secs < 59) {
        ++m_secs;
    } else if (m_mins < 59) {
        m_secs = 0;
        ++m_mins;
    } else if (m_hours < m_maxHours) {
        m_secs = m_mins = 0;
        ++m_hours;
    } else {
        return false;
    }
    return true;
}

bool TTCEdit::stepSecondBack()
{
    if (m_hours == 0 && m_mins == 0 && m_secs == 0)
        return false;
    if (m_secs > 0) {
        --m_secs;
    } else {
        m_secs = 59;
        if (m_mins > 0) {
            --m_mins;
        } else {
            m_mins = 59;
            --m_hours;
        }
    }
    return true;
}

void TTCEdit::step(bool (TTCEdit::*stepper)())
{
    // An unset time has nothing to step.
    if (m_hours == 255)
        return;
    if ((this->*stepper)())
        rebuildText();
}

bool TTCEdit::handleStepKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
        step(&TTCEdit::stepFrameBack);
        return true;
    case Qt::Key_PageDown:
        step(&TTCEdit::stepFrameOn);
        return true;
    case Qt::Key_End:
        step(&TTCEdit::stepSecondOn);
        return true;
    case Qt::Key_Home:
        step(&TTCEdit::stepSecondBack);
        return true;
    case Qt::Key_Insert:
    case Qt::Key_Delete: {
        // Insert steps both boxes a frame back and Delete a frame on; the partner first takes in
        // its own edited text, and a destroyed partner reads as null through the QPointer.
        const auto stepper =
            key == Qt::Key_Insert ? &TTCEdit::stepFrameBack : &TTCEdit::stepFrameOn;
        if (m_linkedEdit) {
            m_linkedEdit->refresh();
            m_linkedEdit->step(stepper);
        }
        step(stepper);
        return true;
    }
    default:
        return false;
    }
}

void TTCEdit::typeDigit(QChar digit)
{
    // A caret just before a colon moves past it, so caret 2 writes the first minute digit.
    int caret = cursorPosition();
    if (caret == 2 || caret == 5 || caret == 8)
        ++caret;
    // A caret found at 0 just after right-hand entry keeps entering from the right.
    if (caret == 0 && m_lastCaret == 11)
        caret = 11;
    caret = std::min(caret, 11);
    m_lastCaret = caret;
    QString &typed = typedDigits();
    typed = (typed + digit).right(8);

    // Typing into the empty time code (or anything that is no time code) starts from zeros.
    QString digits = isWellFormed(text()) ? text().remove(QLatin1Char(':')) : QString(8, u'0');
    for (QChar &ch : digits)
        if (!ch.isDigit())
            ch = QLatin1Char('0');
    if (caret == 11) {
        // Example from 00:00:00:00 with the caret at the end: typing 1, 2, 3 gives 00:00:00:01,
        // then 00:00:00:12, then 00:00:01:23.
        digits.replace(8 - typed.size(), typed.size(), typed); // entry from the right
    } else {
        // Maps a caret position to the digit it overwrites; the −1 colon entries are never reached
        // because the caret was already moved past them.
        static constexpr int digitAt[11] = {0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7};
        digits[digitAt[caret]] = digit;
    }
    const QString s = digits.left(2) + QLatin1Char(':') + digits.mid(2, 2) + QLatin1Char(':') +
                      digits.mid(4, 2) + QLatin1Char(':') + digits.mid(6, 2);
    showText(s);
    // Over-typing moves the caret one place on; right-hand entry keeps it at the end.
    setCursorPosition(caret <= 10 ? caret + 1 : caret);
    // Only the fields are updated; the cache still holds the old text, so the next GetMilisecs
    // converts the typed one.
    readFields(s);
}

void TTCEdit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    const bool keypadDigit =
        (event->modifiers() & Qt::KeypadModifier) && key >= Qt::Key_0 && key <= Qt::Key_9;
    // A refused keypad digit validates the box instead of typing.
    if (!m_allowNumpad && keypadDigit) {
        event->accept();
        Validate();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Insert && mods == Qt::ControlModifier) {
        WideClipboard().SetAsText(text());
        event->accept();
        return;
    }
    if (key == Qt::Key_Insert && mods == Qt::ShiftModifier) {
        QString pasted;
        WideClipboard().GetAsText(pasted);
        // A result of −1 is taken as the clipboard holding no time code.
        const int32_t value = StringToMilisec(pasted);
        event->accept();
        if (value != -1) {
            SetMilisecs(value);
            return;
        }
        // Text that is no time code makes Shift+Insert a plain Insert.
    }
    refresh();
    if (handleStepKey(key)) {
        event->accept();
        return;
    }

    const QString typed = event->text();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Validate();
        QLineEdit::keyPressEvent(event); // on to the dialog's default button
        return;
    }
    if (isFreeEditingKey(event)) {
        event->accept();
        return;
    }
    if (typed.isEmpty() || !typed[0].isPrint()) {
        QLineEdit::keyPressEvent(event); // caret movement, selection, copy, Escape to the dialog
        return;
    }
    event->accept(); // every character stops here: only whole time codes reach the text
    // Typing over a fully selected text starts at the last frame digit instead of replacing the
    // text.
    if (hasSelectedText() && selectedText() == text()) {
        deselect();
        setCursorPosition(10);
    }
    const QChar ch = typed[0];
    // Space and characters from 'A' to 'z', a range that includes a few punctuation marks,
    // validate; digits are typed; any other printable character is dropped.
    if (ch == QLatin1Char(' ') || (ch >= QLatin1Char('A') && ch <= QLatin1Char('z')))
        Validate();
    else if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
        typeDigit(ch);
}

void TTCEdit::focusInEvent(QFocusEvent *event)
{
    // Each entry starts with no typed digits and no reported text, and an empty writable box is
    // set to the value 0.
    typedDigits().clear();
    m_reportedText.clear();
    if (!isReadOnly() && text() == EmptyTimeCode)
        SetMilisecs(0);
    QLineEdit::focusInEvent(event);
}

void TTCEdit::focusOutEvent(QFocusEvent *event)
{
    // Only leaving the box for another control validates, not a menu or another window taking over.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Validate();
    QLineEdit::focusOutEvent(event);
}

void TTCEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_dblClickClr) {
        // The cache is set to the zero time code directly, so reading the value gives 0 without
        // converting.
        m_value = 0;
        m_valueText = ZeroTimeCode;
        showText(ZeroTimeCode);
        readFields(ZeroTimeCode);
    }
    QLineEdit::mouseDoubleClickEvent(event);
}

void TTCEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Composed text would bypass the digit rules; time codes are typed digit by digit.
    event->accept();
}

} // namespace Mq::Core::Widgets
