// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/timing/keyrouter.h>

#include <gtest/gtest.h>

using namespace Mq::App;

namespace {

constexpr auto Keypad = Qt::KeypadModifier;
constexpr auto None = Qt::NoModifier;

} // namespace

// Each row is classified once and then asked for its capture in both modes. Keypad Enter and
// keypad 0 swap in and out cues when switched, and the keypad decimal always gives OutAndNextIn.
// Main-block keys give no capture even when Qt reports the same key code as a keypad key.
TEST(KeyRouter, CaptureKeysInBothNumLockStatesAndNeverFromTheMainBlock)
{
    using C = CueCapture;
    struct Row
    {
        const char *what;
        int key;
        Qt::KeyboardModifiers mods;
        quint32 native;
        // Expected capture without and with the switched cue assignment.
        C plain, switched;
    };
    // Two rows carry Qt::Key_Insert with no keypad modifier. One differs from "main Insert" only
    // in its native code, so the native code, not only the modifier, decides between keypad and
    // main block.
    const Row rows[] = {
        {"keypad Enter", Qt::Key_Enter, Keypad, 0, C::InCue, C::OutCue},
        {"keypad Enter without modifier", Qt::Key_Enter, None, 0, C::InCue, C::OutCue},
        {"keypad 0, NumLock on", Qt::Key_0, Keypad, 0, C::OutCue, C::InCue},
        {"keypad 0, NumLock off", Qt::Key_Insert, Keypad, 0, C::OutCue, C::InCue},
        {"keypad decimal, NumLock on", Qt::Key_Period, Keypad, 0, C::OutAndNextIn, C::OutAndNextIn},
        {"keypad decimal, comma layout", Qt::Key_Comma, Keypad, 0, C::OutAndNextIn,
         C::OutAndNextIn},
        {"keypad decimal, NumLock off", Qt::Key_Delete, Keypad, 0, C::OutAndNextIn,
         C::OutAndNextIn},
        {"keypad 0 known only by its key code", Qt::Key_Insert, None, 90, C::OutCue, C::InCue},
        {"main Enter", Qt::Key_Return, None, 36, C::None, C::None},
        {"main Insert", Qt::Key_Insert, None, 118, C::None, C::None},
        {"main Delete", Qt::Key_Delete, None, 119, C::None, C::None},
        {"main 0", Qt::Key_0, None, 19, C::None, C::None},
        {"main period", Qt::Key_Period, None, 60, C::None, C::None},
        {"keypad 5", Qt::Key_5, Keypad, 0, C::None, C::None},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // A native code of 0 leaves the decision to the key code and modifiers.
        const PhysicalKey k = ClassifyKey(r.key, r.mods, r.native);
        EXPECT_EQ(EditModeCapture(k, false), r.plain);
        EXPECT_EQ(EditModeCapture(k, true), r.switched);
    }
}

TEST(KeyRouter, KeypadDigitsInBothNumLockStates)
{
    // With NumLock off the keypad digits arrive as navigation keys; Key_Clear is the key in the
    // middle of the pad. Each one must map to the same digit as the real digit key.
    const std::pair<int, int> numLockOff[] = {
        {Qt::Key_End, 1},  {Qt::Key_Down, 2},  {Qt::Key_PageDown, 3},
        {Qt::Key_Left, 4}, {Qt::Key_Clear, 5}, {Qt::Key_Right, 6},
        {Qt::Key_Home, 7}, {Qt::Key_Up, 8},    {Qt::Key_PageUp, 9},
    };
    for (const auto &[key, digit] : numLockOff) {
        EXPECT_EQ(KeypadDigit(ClassifyKey(key, Keypad)), digit);
        // Qt's digit key codes are consecutive, so Key_0 + 3 is Key_3.
        EXPECT_EQ(KeypadDigit(ClassifyKey(Qt::Key_0 + digit, Keypad)), digit);
        // The same navigation keys without the keypad modifier come from the separate navigation
        // block and are no digit.
        EXPECT_EQ(KeypadDigit(ClassifyKey(key, None)), -1) << "the navigation block";
    }
}

// Display mode also grabs main Enter, Insert and Delete, which edit mode ignores. Switching swaps
// Enter and keypad 0, but a plain Insert stays an out cue. Ctrl only sets the override flag on a
// key that grabs anyway; Ctrl pressed alone grabs nothing.
TEST(KeyRouter, DisplayModeKeys)
{
    using C = CueCapture;
    struct Row
    {
        const char *what;
        int key;
        Qt::KeyboardModifiers mods;
        bool switched;
        C grab;
        bool override;
    };
    const Row rows[] = {
        {"main Enter", Qt::Key_Return, None, false, C::InCue, false},
        {"keypad Enter", Qt::Key_Enter, Keypad, false, C::InCue, false},
        {"keypad 0", Qt::Key_0, Keypad, false, C::OutCue, false},
        {"keypad 0, NumLock off", Qt::Key_Insert, Keypad, false, C::OutCue, false},
        {"Insert", Qt::Key_Insert, None, false, C::OutCue, false},
        {"keypad decimal", Qt::Key_Period, Keypad, false, C::OutAndNextIn, false},
        {"Delete", Qt::Key_Delete, None, false, C::OutAndNextIn, false},
        {"switched Enter", Qt::Key_Return, None, true, C::OutCue, false},
        {"switched keypad 0", Qt::Key_Insert, Keypad, true, C::InCue, false},
        {"switched Insert stays out", Qt::Key_Insert, None, true, C::OutCue, false},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, false, C::InCue, true},
        {"Ctrl+keypad decimal", Qt::Key_Delete, Keypad | Qt::ControlModifier, false,
         C::OutAndNextIn, true},
        {"a letter", Qt::Key_A, None, false, C::None, false},
        {"Ctrl alone", Qt::Key_Control, Qt::ControlModifier, false, C::None, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // The two-argument ClassifyKey takes its native code from a default value.
        const DisplayGrab g = DisplayModeKey(r.key, r.mods, ClassifyKey(r.key, r.mods), r.switched);
        EXPECT_EQ(g.grab, r.grab);
        EXPECT_EQ(g.override, r.override);
    }
}

// The video action continues while any tracked key is down, whichever key started it. Clear
// forgets every key, for releases that never arrive.
TEST(KeyRouter, HeldKeysEndTheVideoActionOnlyWhenAllAreUp)
{
    HeldKeys held;
    EXPECT_FALSE(held.VideoKeyStillHeld(Qt::Key_F5));
    held.Press(Qt::Key_F5, PhysicalKey::Other);
    EXPECT_TRUE(held.VideoKeyStillHeld(Qt::Key_F5));
    held.Press(Qt::Key_PageUp, PhysicalKey::Keypad9);
    held.Release(Qt::Key_F5, PhysicalKey::Other);
    EXPECT_TRUE(held.VideoKeyStillHeld(Qt::Key_F5)) << "keypad 9 is still down";
    held.Clear(); // the focus left: the release never comes
    EXPECT_FALSE(held.VideoKeyStillHeld(Qt::Key_F5));
    // After Clear even a key code of 0 reports nothing held.
    EXPECT_FALSE(held.VideoKeyStillHeld(0));
}

// Deltas add up in steps of 120 per notch, and downward (negative) movement moves forward. Three ×
// -40 reach -120, which is one step. +360 gives -3 at once. The +60 left over is dropped when -30
// turns the other way, so -30 and -90 make one step.
TEST(KeyRouter, WheelDeltasAddUpToNotchesInTheirOwnDirection)
{
    WheelSteps wheel;
    EXPECT_EQ(wheel.Add(-40), 0) << "a third of a notch moves nothing";
    EXPECT_EQ(wheel.Add(-40), 0);
    EXPECT_EQ(wheel.Add(-40), 1) << "a notch down: one subtitle on";
    EXPECT_EQ(wheel.Add(120), -1);
    EXPECT_EQ(wheel.Add(360), -3);
    EXPECT_EQ(wheel.Add(60), 0);
    EXPECT_EQ(wheel.Add(-30), 0) << "turning back starts a new notch";
    EXPECT_EQ(wheel.Add(-90), 1);
}

// The caret sits in a twelve-row editor, rows 0 to 11. Only rows 10 (length 4) and 11 (length 5)
// hold text, and the other rows count as empty in the row names.
TEST(KeyRouter, EditorKeyRules)
{
    using R = EditorKeyRule;
    EditorCaret bottom;
    bottom.line = 11;
    bottom.lengths[10] = 4;
    bottom.lengths[11] = 5;
    struct Row
    {
        const char *what;
        int key;
        Qt::KeyboardModifiers mods;
        int line, column;
        R rule;
    };
    const Row rows[] = {
        {"Page Down", Qt::Key_PageDown, None, 11, 0, R::NextText},
        {"Alt+Page Up", Qt::Key_PageUp, Qt::AltModifier, 11, 0, R::PreviousText},
        {"Shift+Page Down", Qt::Key_PageDown, Qt::ShiftModifier, 11, 0, R::PassOn},
        {"Insert", Qt::Key_Insert, None, 11, 0, R::ToggleInsert},
        {"Up on row 0", Qt::Key_Up, None, 0, 0, R::Swallow},
        {"Up on row 11", Qt::Key_Up, None, 11, 0, R::PassOn},
        {"Down on row 11", Qt::Key_Down, None, 11, 0, R::Swallow},
        {"Right at the end of row 11", Qt::Key_Right, None, 11, 5, R::Swallow},
        {"Right inside row 11", Qt::Key_Right, None, 11, 2, R::PassOn},
        {"Left at 0,0", Qt::Key_Left, None, 0, 0, R::Swallow},
        {"Delete on an empty row", Qt::Key_Delete, None, 3, 0, R::Swallow},
        {"Delete at the end of row 10", Qt::Key_Delete, None, 10, 4, R::JoinLines},
        {"Delete at the end of row 11", Qt::Key_Delete, None, 11, 5, R::PassOn},
        {"Enter with empty rows", Qt::Key_Return, None, 11, 0, R::PassOn},
        {"Backspace", Qt::Key_Backspace, None, 11, 0, R::PassOn},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts from the same bottom caret, so only line and column vary.
        EditorCaret c = bottom;
        c.line = r.line;
        c.column = r.column;
        EXPECT_EQ(EditorKeyDown(r.key, r.mods, c), r.rule);
    }
    // With all twelve rows holding text, Enter has no row left to move into and is swallowed. The
    // "Enter with empty rows" case above passes it on.
    EditorCaret full = bottom;
    full.lengths.fill(3);
    EXPECT_EQ(EditorKeyDown(Qt::Key_Return, None, full), R::Swallow) << "no thirteenth row";
}
