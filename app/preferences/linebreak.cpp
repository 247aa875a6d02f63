// SPDX-License-Identifier: GPL-3.0-or-later
#include "linebreak.h"

namespace Mq::App {

LineBreakChoice DecodeLineWrapBits(int32_t bits)
{
    LineBreakChoice choice;
    bool radioSet = false;
    // Bit 4 is tested after bit 1, so 5 gives the best-fit radio. Example: 6 sets the best-fit
    // radio, is not exactly 2, and has bit 2, so the box is checked.
    if (bits & 1) {
        choice = {LineBreakRadio::As2020, false};
        radioSet = true;
    }
    if (bits & 4) {
        choice = {LineBreakRadio::AtBestFit, false};
        radioSet = true;
    }
    if (bits == 2) {
        choice.radio = LineBreakRadio::AtMaxValue;
        radioSet = true;
    } else if (bits & 2) {
        choice.maxValueBox = true;
    }
    // Covers 0 and any value with neither bit 1 nor bit 4 other than exactly 2.
    if (!radioSet)
        choice.radio = LineBreakRadio::As2020;
    return choice;
}

int32_t EncodeLineWrapBits(const LineBreakChoice &choice)
{
    const bool pu2000 = choice.radio == LineBreakRadio::As2020;
    const bool box = choice.maxValueBox || choice.radio == LineBreakRadio::AtMaxValue;
    // Example: best-fit with the box gives 2, then xor 4 gives 6, which DecodeLineWrapBits reads
    // back as best-fit with the box. The max-value radio always yields 2, so 0 is never produced.
    int32_t bits = box ? (pu2000 ? 3 : 2) : (pu2000 ? 1 : 0);
    if (choice.radio == LineBreakRadio::AtBestFit)
        bits ^= 4;
    return bits;
}

int32_t MigrateLineWrapMethod(int32_t oldMethod)
{
    switch (oldMethod) {
    case -1:
    case 0:
        return 1;
    case 1:
        return 0;
    default:
        return oldMethod;
    }
}

LineBreakControls LineBreakControlStates(const LineBreakChoice &choice, bool safeArea)
{
    LineBreakControls c;
    const bool maxValue = choice.radio == LineBreakRadio::AtMaxValue;
    // The safe-area warning needs the fine-tune value even under the other two radios.
    c.fineTuneEnabled = choice.radio == LineBreakRadio::As2020 || safeArea;
    c.bestFitEnabled = choice.radio == LineBreakRadio::AtBestFit;
    c.boxChecked = maxValue || choice.maxValueBox;
    // Only the max-value radio locks the box; under the other radios it stays editable.
    c.boxEnabled = !maxValue;
    c.maxCharEnabled = c.boxChecked;
    return c;
}

} // namespace Mq::App
