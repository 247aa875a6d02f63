// SPDX-License-Identifier: GPL-3.0-or-later
// TTCEdit: the single-line box in which the subtitler reads and types one time code HH:MM:SS:FF (or
// the empty time code "__:__:__:__"): digits typed over the text or entered from the right like a
// calculator, frame and second stepping keys, a linked partner box, Ctrl+Insert / Shift+Insert, and
// validation when it loses the focus. Conversions follow the process-wide frame rate.
//
// Reading Milisecs returns the value last set for as long as the shown text is the text that value
// was shown as; only edited text is converted. So at fractional rates a cue that is merely shown is
// never moved by the text round trip.
//
// GUI thread only. The linked edit is not owned and may be destroyed first.
#pragma once

#include <QLineEdit>
#include <QPointer>

#include <cstdint>

namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::Core::Widgets {

class TTCEdit : public QLineEdit
{
public:
    explicit TTCEdit(QWidget *parent = nullptr);

    // Where "Invalid timecode entered!" goes, for every time-code edit of the process. Not owned;
    // null (the default) shows a message box.
    static void SetPrompts(Platform::Prompts::Prompts *prompts);

    int32_t GetMilisecs() const;
    void SetMilisecs(int32_t value);
    // Shows s as it is (no check); the fields are read from it.
    void SetText(const QString &s);
    // The empty time code, value -1.
    void Clear();

    // The fields of the shown text; 255 each for the empty time code or a field that is no number.
    uint8_t Hours() const { return m_hours; }
    uint8_t Mins() const { return m_mins; }
    uint8_t Secs() const { return m_secs; }
    uint8_t Frames() const { return m_frames; }
    // Each refuses a value above its limit (frames: the frame rate rounded, less one).
    void SetHours(uint8_t value);
    void SetMins(uint8_t value);
    void SetSecs(uint8_t value);
    void SetFrames(uint8_t value);

    uint8_t MaxHours() const { return m_maxHours; }
    uint8_t MaxMins() const { return m_maxMins; }
    uint8_t MaxSecs() const { return m_maxSecs; }
    void SetMaxHours(uint8_t value) { m_maxHours = value; }
    void SetMaxMins(uint8_t value) { m_maxMins = value; }
    void SetMaxSecs(uint8_t value) { m_maxSecs = value; }

    // A double click sets 00:00:00:00.
    bool DblClickClr() const { return m_dblClickClr; }
    void SetDblClickClr(bool on) { m_dblClickClr = on; }
    // False refuses digits from the numeric keypad.
    bool AllowNumpad() const { return m_allowNumpad; }
    void SetAllowNumpad(bool on) { m_allowNumpad = on; }
    // The partner stepped together with this box by Insert and Delete.
    TTCEdit *LinkedEdit() const { return m_linkedEdit; }
    void SetLinkedEdit(TTCEdit *edit) { m_linkedEdit = edit; }

    // Checks the shown text as leaving the box does: an out-of-range field shows "Invalid timecode
    // entered!" and unsets the value; a field that is no number clears the box.
    void Validate();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void showText(const QString &s);
    void readFields(const QString &s);
    void rebuildText();
    void refresh();
    void typeDigit(QChar digit);
    bool stepFrameOn();
    bool stepFrameBack();
    bool stepSecondOn();
    bool stepSecondBack();
    void step(bool (TTCEdit::*stepper)());
    bool handleStepKey(int key);

    // The value and the text it was shown as (or computed from); see the class comment.
    mutable int32_t m_value = -1;
    mutable QString m_valueText;
    // The wrong text already reported in this entry: Return and the leaving that follows it
    // validate the same text, and the subtitler is told once.
    QString m_reportedText;
    uint8_t m_hours = 0, m_mins = 0, m_secs = 0, m_frames = 0;
    uint8_t m_maxHours = 23, m_maxMins = 59, m_maxSecs = 59;
    bool m_dblClickClr = false;
    bool m_allowNumpad = true;
    int m_lastCaret = -1;
    QPointer<TTCEdit> m_linkedEdit;
};

} // namespace Mq::Core::Widgets
