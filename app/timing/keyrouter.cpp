// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyrouter.h"

namespace Mq::App {

namespace {

// evdev key codes plus 8, as X11 and Wayland report them.
PhysicalKey fromNativeScanCode(quint32 code)
{
    // Only the twelve codes listed map to keypad keys. Every other code, including the 0 given
    // when there is no native code, is Other.
    switch (code) {
    case 104:
        return PhysicalKey::KeypadEnter;
    case 90:
        return PhysicalKey::Keypad0;
    case 91:
        return PhysicalKey::KeypadDecimal;
    case 87:
        return PhysicalKey::Keypad1;
    case 88:
        return PhysicalKey::Keypad2;
    case 89:
        return PhysicalKey::Keypad3;
    case 83:
        return PhysicalKey::Keypad4;
    case 84:
        return PhysicalKey::Keypad5;
    case 85:
        return PhysicalKey::Keypad6;
    case 79:
        return PhysicalKey::Keypad7;
    case 80:
        return PhysicalKey::Keypad8;
    case 81:
        return PhysicalKey::Keypad9;
    default:
        return PhysicalKey::Other;
    }
}

} // namespace

// The checks run in a fixed order: Key_Enter first, then the keypad modifier, and the native code
// only when that modifier is missing. With the modifier, each keypad key is accepted under both of
// its key codes, so Key_4 and Key_Left both give Keypad4.
PhysicalKey ClassifyKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    // Qt names only the keypad's Enter Key_Enter; the main block's is Key_Return.
    if (key == Qt::Key_Enter)
        return PhysicalKey::KeypadEnter;
    // Without the modifier the key code alone decides nothing. A main-block Insert or arrow goes
    // to the scan-code table and becomes a keypad key only when its native code is one listed
    // there.
    if (!(modifiers & Qt::KeypadModifier))
        return fromNativeScanCode(nativeScanCode);
    switch (key) {
    case Qt::Key_0:
    case Qt::Key_Insert:
        return PhysicalKey::Keypad0;
    case Qt::Key_Period:
    case Qt::Key_Comma:
    case Qt::Key_Delete:
        return PhysicalKey::KeypadDecimal;
    case Qt::Key_1:
    case Qt::Key_End:
        return PhysicalKey::Keypad1;
    case Qt::Key_2:
    case Qt::Key_Down:
        return PhysicalKey::Keypad2;
    case Qt::Key_3:
    case Qt::Key_PageDown:
        return PhysicalKey::Keypad3;
    case Qt::Key_4:
    case Qt::Key_Left:
        return PhysicalKey::Keypad4;
    case Qt::Key_5:
    case Qt::Key_Clear:
        return PhysicalKey::Keypad5;
    case Qt::Key_6:
    case Qt::Key_Right:
        return PhysicalKey::Keypad6;
    case Qt::Key_7:
    case Qt::Key_Home:
        return PhysicalKey::Keypad7;
    case Qt::Key_8:
    case Qt::Key_Up:
        return PhysicalKey::Keypad8;
    case Qt::Key_9:
    case Qt::Key_PageUp:
        return PhysicalKey::Keypad9;
    default:
        return PhysicalKey::Other;
    }
}

// Keypad0 comes before Keypad1 in PhysicalKey, so it needs its own case outside the arithmetic
// below.
int KeypadDigit(PhysicalKey key)
{
    switch (key) {
    case PhysicalKey::Keypad0:
        return 0;
    case PhysicalKey::Keypad1:
    case PhysicalKey::Keypad2:
    case PhysicalKey::Keypad3:
    case PhysicalKey::Keypad4:
    case PhysicalKey::Keypad5:
    case PhysicalKey::Keypad6:
    case PhysicalKey::Keypad7:
    case PhysicalKey::Keypad8:
    case PhysicalKey::Keypad9:
        // This relies on Keypad1 to Keypad9 being consecutive in PhysicalKey: Keypad5 gives 4 + 1
        // = 5.
        return int(key) - int(PhysicalKey::Keypad1) + 1;
    default:
        return -1;
    }
}

CueCapture EditModeCapture(PhysicalKey key, bool switchKeys)
{
    // The switch swaps only keypad Enter and keypad 0. The decimal key always grabs the out cue
    // and the next in cue.
    switch (key) {
    case PhysicalKey::KeypadEnter:
        return switchKeys ? CueCapture::OutCue : CueCapture::InCue;
    case PhysicalKey::Keypad0:
        return switchKeys ? CueCapture::InCue : CueCapture::OutCue;
    case PhysicalKey::KeypadDecimal:
        return CueCapture::OutAndNextIn;
    default:
        return CueCapture::None;
    }
}

DisplayGrab DisplayModeKey(int key, Qt::KeyboardModifiers modifiers, PhysicalKey physical,
                           bool switchKeys)
{
    // Either Enter counts here, so the main block's Return grabs in display mode too.
    // EditModeCapture only sees physical keypad keys.
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool keypad0 = physical == PhysicalKey::Keypad0;
    DisplayGrab result;
    if (enter || keypad0) {
        // Here Enter gives the in cue when the switch is off, and keypad 0 gives it when the
        // switch is on. For example, Enter with the switch off is true != false, so InCue. Keypad
        // 0 with the switch off is false != false, so OutCue.
        result.grab = enter != switchKeys ? CueCapture::InCue : CueCapture::OutCue;
    } else if (key == Qt::Key_Insert) {
        // Keypad 0 with NumLock off was already taken above as Keypad0. This branch is a
        // main-block Insert, which grabs the out cue whatever the switch says.
        result.grab = CueCapture::OutCue;
    } else if (physical == PhysicalKey::KeypadDecimal || key == Qt::Key_Delete) {
        result.grab = CueCapture::OutAndNextIn;
    }
    // Ctrl alone never makes an override: a grab key is needed, so Ctrl with any other key leaves
    // both fields at their defaults.
    result.override = result.grab != CueCapture::None && (modifiers & Qt::ControlModifier);
    return result;
}

// The key code is stored for every key, but the physical key only for keypad keys, so
// IsHeld(PhysicalKey::Other) stays false.
void HeldKeys::Press(int key, PhysicalKey physical)
{
    m_keys.insert(key);
    if (physical != PhysicalKey::Other)
        m_physical.insert(int(physical));
}

// Releasing a key that was never recorded leaves both sets as they were.
void HeldKeys::Release(int key, PhysicalKey physical)
{
    m_keys.remove(key);
    if (physical != PhysicalKey::Other)
        m_physical.remove(int(physical));
}

void HeldKeys::Clear()
{
    m_keys.clear();
    m_physical.clear();
}

bool HeldKeys::VideoKeyStillHeld(int itemKey) const
{
    // Any one of keypad 1, 3, 7 or 9 held keeps the action going, whatever itemKey is.
    for (PhysicalKey k :
         {PhysicalKey::Keypad1, PhysicalKey::Keypad3, PhysicalKey::Keypad7, PhysicalKey::Keypad9}) {
        if (IsHeld(k))
            return true;
    }
    // An itemKey of 0 means the item has no key of its own and never counts as held.
    return itemKey != 0 && IsHeld(itemKey);
}

int WheelSteps::Add(int angleDelta)
{
    // A turn against the rest so far starts a new notch: half a notch up, then a little down,
    // must not add up to a step up.
    if ((angleDelta > 0 && m_rest < 0) || (angleDelta < 0 && m_rest > 0))
        m_rest = 0;
    m_rest += angleDelta;
    // Integer division truncates toward zero, so a rest of -150 gives -1 notch and keeps -30. The
    // sign is then flipped: +240 in one event returns -2, and -120 returns 1.
    const int notches = m_rest / 120;
    m_rest -= notches * 120;
    return -notches;
}

EditorKeyRule EditorKeyDown(int key, Qt::KeyboardModifiers modifiers, const EditorCaret &caret)
{
    // With Shift or Ctrl held, every key goes to the editor untouched.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier))
        return EditorKeyRule::PassOn;
    const int line = caret.line;
    // A caret row outside 0..11 counts as empty, so Delete there is swallowed and Right is passed
    // on.
    const int length = line >= 0 && line < 12 ? caret.lengths[size_t(line)] : 0;
    switch (key) {
    case Qt::Key_Delete:
        if (length == 0)
            return EditorKeyRule::Swallow;
        // Delete at or past the end of a row other than the last joins the next row onto it. On
        // the last row, or inside the text, the editor deletes as usual.
        if (caret.column >= length && line < 11)
            return EditorKeyRule::JoinLines;
        return EditorKeyRule::PassOn;
    case Qt::Key_PageUp:
        return EditorKeyRule::PreviousText;
    case Qt::Key_PageDown:
        return EditorKeyRule::NextText;
    case Qt::Key_Insert:
        return EditorKeyRule::ToggleInsert;
    case Qt::Key_Up:
        // Up on the top row and Down on the bottom row are swallowed, keeping the caret within the
        // twelve rows.
        return line == 0 ? EditorKeyRule::Swallow : EditorKeyRule::PassOn;
    case Qt::Key_Down:
        return line == 11 ? EditorKeyRule::Swallow : EditorKeyRule::PassOn;
    case Qt::Key_Right:
        // Right is swallowed only at the end of the last row, and Left only at the start of the
        // first row.
        return line == 11 && caret.column >= length ? EditorKeyRule::Swallow
                                                    : EditorKeyRule::PassOn;
    case Qt::Key_Left:
        return line == 0 && caret.column == 0 ? EditorKeyRule::Swallow : EditorKeyRule::PassOn;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A thirteenth row would push the top row out of the subtitle.
        for (int n : caret.lengths) {
            // Any empty row lets Return through. Only when all twelve rows hold text is it
            // swallowed.
            if (n == 0)
                return EditorKeyRule::PassOn;
        }
        return EditorKeyRule::Swallow;
    default:
        return EditorKeyRule::PassOn;
    }
}

} // namespace Mq::App
