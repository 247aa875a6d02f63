// SPDX-License-Identifier: GPL-3.0-or-later
// The time-code edit control offscreen: typing, stepping and validation at 25, 29.97 and 59.94 fps.
#include <core/clipboard/wideclipboard.h>
#include <core/framerate.h>
#include <core/timecode.h>
#include <core/widgets/tcedit.h>
#include <platform/prompts/prompts.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Mq::Core;
using Mq::Core::Widgets::TTCEdit;
using Mq::Platform::Prompts::TestPrompts;

namespace {

class TCEdit : public ::testing::Test
{
protected:
    // SetUp installs the fixture's TestPrompts before any box exists, so every message a box
    // raises during the test can be read back through prompts.asked().
    void SetUp() override
    {
        TTCEdit::SetPrompts(&prompts);
        new QLineEdit(&window); // takes the focus when the window shows
        // edit is the box under test; other sits 40 pixels below it and is where the focus goes
        // when a test leaves edit.
        edit = new TTCEdit(&window);
        other = new TTCEdit(&window);
        other->move(0, 40);
        // The window must be shown and active, or setFocus and the simulated key clicks would not
        // reach the boxes.
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // TearDown detaches the prompts before the member is destroyed, and puts the shared FrameRate
    // back to 25 fps because that singleton outlives each test and several tests change it.
    void TearDown() override
    {
        TTCEdit::SetPrompts(nullptr);
        FrameRate::Instance().Set(25, FrameRate::Source::Preferences);
    }
    // Focus by Tab, as the subtitler reaches the box: the whole text is selected.
    void focus(TTCEdit *box) { box->setFocus(Qt::TabFocusReason); }
    // Taking the focus away by Tab is what makes edit lose it, the moment LeavingValidates expects
    // validation to run.
    void leave() { other->setFocus(Qt::TabFocusReason); }
    void type(const QString &keys)
    {
        // Each character goes to edit as a Latin-1 key click, one at a time, never to other.
        for (const QChar ch : keys)
            QTest::keyClick(edit, ch.toLatin1());
    }

    // Declared before window, so it is destroyed after the window and the boxes the window owns.
    TestPrompts prompts;
    QWidget window;
    // Both boxes are children of window, which deletes them; the fixture never deletes them
    // itself.
    TTCEdit *edit = nullptr;
    TTCEdit *other = nullptr;
};

} // namespace

// An unfocused new box shows EmptyTimeCode and reads -1 for "unset", at a fixed width of 81
// pixels; Tab focus turns it into zeros, but a read-only box stays empty.
TEST_F(TCEdit, StartsEmptyAndShowsZeroWhenFocused)
{
    EXPECT_EQ(edit->text(), EmptyTimeCode);
    EXPECT_EQ(edit->GetMilisecs(), -1);
    EXPECT_EQ(edit->width(), 81);
    focus(edit);
    EXPECT_EQ(edit->text(), ZeroTimeCode);
    EXPECT_EQ(edit->GetMilisecs(), 0);

    other->setReadOnly(true);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(other->text(), EmptyTimeCode);
}

TEST_F(TCEdit, TypingEntersFromTheRight)
{
    focus(edit);
    const std::pair<QChar, QString> steps[] = {
        {'1', "00:00:00:01"}, {'2', "00:00:00:12"}, {'3', "00:00:01:23"}};
    for (const auto &[key, expected] : steps) {
        QTest::keyClick(edit, key.toLatin1());
        EXPECT_EQ(edit->text(), expected) << key.toLatin1();
    }
    // At 25 fps a frame is 40 ms, so "00:00:01:23" reads 1000 + 23 * 40 = 1920 ms.
    EXPECT_EQ(edit->GetMilisecs(), 1000 + 23 * 40);

    // A ninth digit pushes the first one out.
    edit->Clear();
    focus(edit);
    // Nine digits for eight slots: the leading 1 falls off, and minutes 45 and seconds 67 are
    // taken while typing without any check.
    type("123456789");
    EXPECT_EQ(edit->text(), "23:45:67:89");

    // A box cleared while it has the focus takes digits as if it showed zeros.
    edit->Clear();
    // The focus is still on edit from the focus call above, so the cleared box takes the 5 from
    // the right end.
    edit->setCursorPosition(10);
    type("5");
    EXPECT_EQ(edit->text(), "00:00:00:05");
}

TEST_F(TCEdit, TypingOvertypesAtTheCaret)
{
    // caret is set before typing, keys are typed, then text and caretAfter are expected; the caret
    // skips colons, so "78" at 4 writes positions 4 and 6 and ends at 7.
    struct Case
    {
        int caret;
        QString keys, text;
        int caretAfter;
    };
    const Case cases[] = {
        {0, "1", "10:00:00:00", 1},
        {2, "5", "00:50:00:00", 4}, // before the first colon: the first minute digit
        {4, "78", "00:07:80:00", 7},
        {10, "9", "00:00:00:09", 11},
    };
    for (const Case &c : cases) {
        edit->SetMilisecs(0);
        focus(edit);
        // Tab focus selects the whole text; deselecting lets the keys land at the set caret.
        edit->deselect();
        edit->setCursorPosition(c.caret);
        type(c.keys);
        EXPECT_EQ(edit->text(), c.text) << c.caret;
        EXPECT_EQ(edit->cursorPosition(), c.caretAfter) << c.caret;
        // Leaving between cases makes the next focus call a real focus change.
        leave();
    }
}

TEST_F(TCEdit, OnlyDigitsChangeTheText)
{
    // Paste, cut, undo, backspace and period must all leave 1000 ms, shown as 00:00:01:00 at 25
    // fps, and must raise no prompt.
    edit->SetMilisecs(1000);
    focus(edit);
    for (auto [key, mods] :
         {std::pair{Qt::Key_V, Qt::ControlModifier}, std::pair{Qt::Key_X, Qt::ControlModifier},
          std::pair{Qt::Key_Z, Qt::ControlModifier}, std::pair{Qt::Key_Backspace, Qt::NoModifier},
          std::pair{Qt::Key_Period, Qt::NoModifier}})
        QTest::keyClick(edit, key, mods);
    EXPECT_EQ(edit->text(), "00:00:01:00");
    EXPECT_TRUE(prompts.asked().isEmpty());
}

TEST_F(TCEdit, SteppingKeys)
{
    struct Case
    {
        double rate;
        QString start;
        Qt::Key key;
        QString expected;
    };
    // PageDown and PageUp step one frame, End and Home one second; a step that would pass 23:59:59
    // or go below zero leaves the text as it was, and the highest frame depends on the rate (24,
    // 29, 59).
    const Case cases[] = {
        {25, "00:00:00:24", Qt::Key_PageDown, "00:00:01:00"},
        {25, "00:00:01:00", Qt::Key_PageUp, "00:00:00:24"},
        {25, "00:00:00:00", Qt::Key_PageUp, "00:00:00:00"},
        // Stepping on at the top of the range stays there instead of jumping back an hour.
        {25, "23:59:59:24", Qt::Key_PageDown, "23:59:59:24"},
        {25, "23:59:59:10", Qt::Key_End, "23:59:59:10"},
        {25, "00:59:59:10", Qt::Key_End, "01:00:00:10"},
        {25, "01:00:00:00", Qt::Key_Home, "00:59:59:00"},
        {25, "00:00:00:10", Qt::Key_Home, "00:00:00:10"},
        {29.97, "00:00:00:29", Qt::Key_PageDown, "00:00:01:00"},
        {29.97, "00:00:01:00", Qt::Key_PageUp, "00:00:00:29"},
        {29.97, "00:00:00:28", Qt::Key_PageDown, "00:00:00:29"},
        {59.94, "00:00:00:58", Qt::Key_PageDown, "00:00:00:59"},
        {59.94, "00:00:00:59", Qt::Key_PageDown, "00:00:01:00"},
        {59.94, "00:00:01:00", Qt::Key_PageUp, "00:00:00:59"},
        {60, "00:00:00:58", Qt::Key_PageDown, "00:00:00:59"},
        {60, "00:00:00:59", Qt::Key_Left, "00:00:00:59"}, // a refresh keeps frame 59
    };
    // Focused once; SetText replaces the text for each case while the focus stays.
    focus(edit);
    for (const Case &c : cases) {
        // The rate is set before SetText so that both the start text and the step use it.
        FrameRate::Instance().Set(c.rate, FrameRate::Source::Preferences);
        edit->SetText(c.start);
        QTest::keyClick(edit, c.key);
        EXPECT_EQ(edit->text(), c.expected) << c.rate << " " << c.start.toStdString();
    }
    // An unset time has nothing to step.
    FrameRate::Instance().Set(25, FrameRate::Source::Preferences);
    edit->Clear();
    QTest::keyClick(edit, Qt::Key_PageDown);
    EXPECT_EQ(edit->text(), EmptyTimeCode);
}

// Delete steps both linked boxes a frame forward and Insert a frame back: 3000 + 40 - 2 * 40 =
// 2960 ms in other.
TEST_F(TCEdit, InsertAndDeleteStepTheLinkedBox)
{
    edit->SetLinkedEdit(other);
    edit->SetMilisecs(1000);
    other->SetMilisecs(3000);
    focus(edit);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "00:00:01:01");
    EXPECT_EQ(other->text(), "00:00:03:01");
    QTest::keyClick(edit, Qt::Key_Insert);
    QTest::keyClick(edit, Qt::Key_Insert);
    EXPECT_EQ(edit->text(), "00:00:00:24");
    EXPECT_EQ(other->text(), "00:00:02:24");
    EXPECT_EQ(other->GetMilisecs(), 2960);

    delete other;
    // A new other keeps the fixture's pointer usable for leave; edit, still linked to the deleted
    // box, is expected to step alone, from 00:24 to 01:00.
    other = new TTCEdit(&window);
    QTest::keyClick(edit, Qt::Key_Delete); // the partner is gone: only this box steps
    EXPECT_EQ(edit->text(), "00:00:01:00");
}

// Showing a cue and reading it back never moves it, at any rate; only edited text is converted.
TEST_F(TCEdit, ShownCuesKeepTheirValueAtFractionalRates)
{
    // Each rate checks every seventh frame up to 2996, one hour in; wouldMove counts cues the
    // string round trip alone would change, so the test also proves the box does better than that
    // round trip.
    for (double rate : {23.976, 29.97, 59.94, 25.0}) {
        FrameRate::Instance().Set(rate, FrameRate::Source::Preferences);
        int wouldMove = 0;
        for (int frame = 0; frame < 3000; frame += 7) {
            const int32_t cue = FramesToMs(frame) + 3600000;
            wouldMove += StringToMilisec(MilisecToString(cue)) != cue;
            edit->SetMilisecs(cue);
            focus(edit);
            QTest::keyClick(edit, Qt::Key_Left);
            leave();
            // ASSERT stops at the first cue that moved instead of repeating the failure for each
            // later frame.
            ASSERT_EQ(edit->GetMilisecs(), cue) << rate << " frame " << frame;
        }
        if (rate != 25.0) {
            // At 25 fps every frame is a whole 40 ms, so only the fractional rates are required to
            // show a moved cue.
            EXPECT_GT(wouldMove, 0) << "the text round trip alone would move cues at " << rate;
        }
    }
    FrameRate::Instance().Set(29.97, FrameRate::Source::Preferences);
    edit->SetMilisecs(FramesToMs(100));
    focus(edit);
    QTest::keyClick(edit, Qt::Key_PageDown);
    // After a step the value is the converted text, not the unrounded cue.
    EXPECT_EQ(edit->GetMilisecs(), StringToMilisec(edit->text()));
    EXPECT_TRUE(prompts.asked().isEmpty());
}

TEST_F(TCEdit, LeavingValidates)
{
    focus(edit);
    edit->SetText("00:61:00:00");
    leave();
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].text, "Invalid timecode entered!");
    EXPECT_EQ(prompts.asked()[0].kind, Mq::Platform::Prompts::Kind::Error);
    EXPECT_EQ(edit->text(), "00:61:00:00");
    // The invalid text stays as typed and its value is still computed: 61 minutes * 60000 =
    // 3660000 ms.
    EXPECT_EQ(edit->GetMilisecs(), 3660000);

    struct Case
    {
        double rate;
        QString text;
        bool valid;
    };
    // Frames run 0..24 at 25 fps and 0..29 at 29.97, hours stop at 23 and seconds at 59;
    // 23:59:59:24 is the highest valid 25 fps time.
    const Case cases[] = {{25, "00:00:00:25", false},   {25, "24:00:00:00", false},
                          {25, "00:00:60:00", false},   {25, "23:59:59:24", true},
                          {59.94, "00:00:00:59", true}, {29.97, "00:00:00:30", false}};
    for (const Case &c : cases) {
        // Cleared per case, so each expected count is that case's alone.
        prompts.clear();
        FrameRate::Instance().Set(c.rate, FrameRate::Source::Preferences);
        focus(edit);
        edit->SetText(c.text);
        leave();
        EXPECT_EQ(prompts.asked().size(), c.valid ? 0 : 1) << c.text.toStdString();
    }

    // A letter in a field clears the box; typing a letter or a blank validates.
    prompts.clear();
    focus(edit);
    edit->SetText("00:a0:00:00");
    leave();
    EXPECT_EQ(edit->text(), EmptyTimeCode);
    EXPECT_EQ(edit->GetMilisecs(), -1);
    focus(edit);
    edit->SetText("24:00:00:00");
    QTest::keyClick(edit, 'x');
    // The count is taken from the clear at the comment above and covers both the leave with a
    // letter and the typed x.
    EXPECT_EQ(prompts.asked().size(), 1);
}

TEST_F(TCEdit, KeypadReadOnlyAndClipboard)
{
    edit->SetMilisecs(1000);
    edit->SetAllowNumpad(false);
    focus(edit);
    QTest::keyClick(edit, Qt::Key_5, Qt::KeypadModifier);
    // While numpad input is off the keypad 5 changes nothing; once allowed, the same key enters a
    // digit.
    EXPECT_EQ(edit->text(), "00:00:01:00");
    edit->SetAllowNumpad(true);
    QTest::keyClick(edit, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(edit->text(), "00:00:01:05");

    QTest::keyClick(edit, Qt::Key_Insert, Qt::ControlModifier);
    QString copied;
    WideClipboard().GetAsText(copied);
    EXPECT_EQ(copied, "00:00:01:05");
    WideClipboard().SetAsText("01:02:03:04");
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(edit->text(), "01:02:03:04");
    WideClipboard().SetAsText("no time code");
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier); // acts as Insert: a frame back
    EXPECT_EQ(edit->text(), "01:02:03:03");

    // A read-only box ignores both stepping keys and digits.
    edit->setReadOnly(true);
    QTest::keyClick(edit, Qt::Key_PageDown);
    QTest::keyClick(edit, '7');
    EXPECT_EQ(edit->text(), "01:02:03:03");
}

TEST_F(TCEdit, FieldsDoubleClickAndClear)
{
    // 3723000 ms is 1 h 2 min 3 s, plus 4 frames of 40 ms, giving 01:02:03:04.
    edit->SetMilisecs(3723000 + 4 * 40);
    EXPECT_EQ(edit->Hours(), 1);
    EXPECT_EQ(edit->Frames(), 4);
    edit->SetHours(24); // above MaxHours
    edit->SetFrames(25);
    // Out-of-range field values leave the text unchanged; 59 minutes and frame 24 then give
    // 3600000 + 3540000 + 3000 + 960 ms.
    EXPECT_EQ(edit->text(), "01:02:03:04");
    edit->SetMins(59);
    edit->SetFrames(24);
    EXPECT_EQ(edit->text(), "01:59:03:24");
    EXPECT_EQ(edit->GetMilisecs(), 3600000 + 59 * 60000 + 3000 + 960);

    edit->Clear();
    // After Clear, Hours reads 255 and the value -1.
    EXPECT_EQ(edit->Hours(), 255);
    EXPECT_EQ(edit->GetMilisecs(), -1);

    edit->SetMilisecs(5000);
    QTest::mouseDClick(edit, Qt::LeftButton);
    EXPECT_EQ(edit->text(), "00:00:05:00");
    edit->SetDblClickClr(true);
    // A double-click changes nothing until SetDblClickClr(true); from then on it resets the box to
    // zeros and 0 ms.
    QTest::mouseDClick(edit, Qt::LeftButton);
    EXPECT_EQ(edit->text(), ZeroTimeCode);
    EXPECT_EQ(edit->GetMilisecs(), 0);
}
