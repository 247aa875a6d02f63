// SPDX-License-Identifier: GPL-3.0-or-later
// Keys of the main window as data: which physical key a Qt key event is, what the cue-capture and
// display-mode keys do, which keys are held, how wheel turns become subtitle steps, and the rules
// of the editor's own keys in edit mode. Pure functions and small value classes; the main window
// feeds them from its key, focus and wheel events. Main thread only.
//
// The keypad is recognised by Qt::KeypadModifier and the key, so keypad Enter, 0 and the decimal
// key are the same key whether NumLock is on (Key_0, Key_Period) or off (Key_Insert, Key_Delete),
// while the Enter, Insert and Delete keys of the main block never count as keypad keys.
#pragma once

#include <QSet>
#include <Qt>

#include <array>
#include <cstdint>

namespace Mq::App {

enum class PhysicalKey {
    Other,
    KeypadEnter,
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadDecimal,
};

// nativeScanCode: the platform's key code, used only when Qt gave no keypad modifier (X11 and
// Wayland give evdev codes plus 8; 0 under the offscreen platform).
PhysicalKey ClassifyKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode = 0);
// 1..9 for Keypad1..Keypad9, 0 for Keypad0, -1 otherwise.
int KeypadDigit(PhysicalKey key);

enum class CueCapture { None, InCue, OutCue, OutAndNextIn };

// The edit-mode capture keys: keypad Enter in cue, keypad 0 out cue (swapped by "Switch in and out
// cue shortcuts."), keypad decimal out cue and the next in cue.
CueCapture EditModeCapture(PhysicalKey key, bool switchKeys);

// The display-mode editor keys by key code: the in-cue key (Enter, either one), the out-cue key
// (keypad 0; swapped with Enter by the switch) or Insert, keypad decimal or Delete. override is
// set while Ctrl is held: the override grab of the same kind follows the plain one.
struct DisplayGrab
{
    CueCapture grab = CueCapture::None;
    bool override = false;
};
DisplayGrab DisplayModeKey(int key, Qt::KeyboardModifiers modifiers, PhysicalKey physical,
                           bool switchKeys);

// Keys held down, from presses and releases; cleared when the window loses the focus, since the
// release of a key held while the focus left never arrives.
class HeldKeys
{
public:
    void Press(int key, PhysicalKey physical);
    void Release(int key, PhysicalKey physical);
    void Clear();
    bool IsHeld(int key) const { return m_keys.contains(key); }
    bool IsHeld(PhysicalKey key) const { return m_physical.contains(int(key)); }
    // The held-key video action ends when none of keypad 1, 3, 7, 9 and the item's key is held.
    bool VideoKeyStillHeld(int itemKey) const;

private:
    QSet<int> m_keys;
    QSet<int> m_physical;
};

// Wheel turns to subtitle steps: deltas add up until they make a notch (120), and each notch steps
// one subtitle in the direction it was turned (positive steps: forward, Page Down).
class WheelSteps
{
public:
    int Add(int angleDelta);
    void Reset() { m_rest = 0; }

private:
    int m_rest = 0;
};

// Edit-mode rules of the editor's key-down that the main window applies before the editor.
enum class EditorKeyRule {
    PassOn,       // the editor handles it
    Swallow,      // nothing happens
    PreviousText, // store, go to the previous subtitle
    NextText,     // store, go to (or append) the next subtitle
    ToggleInsert, // InsertMode flips; the editor gets the key too
    JoinLines,    // JoinLinesPending; the editor joins the lines
};
struct EditorCaret
{
    int line = 0;   // 0..11
    int column = 0; // characters before the caret
    // Length of each row and whether it holds text.
    std::array<int, 12> lengths{};
};
EditorKeyRule EditorKeyDown(int key, Qt::KeyboardModifiers modifiers, const EditorCaret &caret);

} // namespace Mq::App
