// SPDX-License-Identifier: GPL-3.0-or-later
// The key numbers the main window stores for the key held down: PC set-1 scan codes, plus 256 for
// an extended key (keypad Enter 284, keypad 0 82, keypad decimal 83). Qt reports the keypad through
// its keypad modifier; its native scan codes differ per platform and are 0 in tests, so the number
// comes from the Qt key.
#pragma once

namespace Mq::Editing::Control {

// 0 for a key without a number here. Pure; any thread.
int ScanCodeForKey(int qtKey, bool keypad);

// Scan codes the cue capture reads.
constexpr int ScanKeypadEnter = 284;
constexpr int ScanKeypad0 = 82;
constexpr int ScanKeypadDecimal = 83;

} // namespace Mq::Editing::Control
