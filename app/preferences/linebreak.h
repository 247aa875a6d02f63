// SPDX-License-Identifier: GPL-3.0-or-later
// The line-break method as stored in "LineWrapMethodBitWise", its older form "LineWrapMethod",
// and which line-break controls the dialog enables for a given choice. Pure functions.
#pragma once

#include "preferences.h"

#include <cstdint>

namespace Mq::App {

struct LineBreakChoice
{
    LineBreakRadio radio = LineBreakRadio::As2020;
    bool maxValueBox = false;
};

// Bit 1 selects the PU2000 radio, bit 4 the best-fit radio (both clear the box); exactly 2 selects
// the max-value radio; otherwise bit 2 checks the box. No radio bit gives the PU2000 radio.
LineBreakChoice DecodeLineWrapBits(int32_t bits);
// The box gives 3 with the PU2000 radio, else 2; no box gives 1 or 0; best-fit adds 4 by xor. The
// max-value radio is stored through the box it checks.
int32_t EncodeLineWrapBits(const LineBreakChoice &choice);
// The old "LineWrapMethod" as the new bits: missing (-1) or 0 -> 1, 1 -> 0, others unchanged.
int32_t MigrateLineWrapMethod(int32_t oldMethod);

// Which line-break controls are usable (each with its labels).
struct LineBreakControls
{
    bool fineTuneEnabled = false; // LineBreakFineTuneEdit
    bool bestFitEnabled = false;  // LineBreakFineTuneBestFitEdit
    bool maxCharEnabled = false;  // MaxCharPrLine
    bool boxEnabled = true;       // BreakLineAtMaxValueButton
    bool boxChecked = false;      // forced on with the max-value radio
};

// The fine-tune value serves the PU2000 method and the safe-area warning; the best-fit value only
// the best-fit method; the character limit whatever checks the box; the max-value radio checks
// the box and locks it.
LineBreakControls LineBreakControlStates(const LineBreakChoice &choice, bool safeArea);

} // namespace Mq::App
