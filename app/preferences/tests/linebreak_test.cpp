// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/preferences/linebreak.h>

#include <gtest/gtest.h>

using namespace Mq::App;

namespace {
// Short names keep each case table to a few rows.
constexpr auto Pu = LineBreakRadio::As2020;
constexpr auto Max = LineBreakRadio::AtMaxValue;
constexpr auto Fit = LineBreakRadio::AtBestFit;
} // namespace

// Each row gives the stored bits, the radio and box they decode to, and the bits that encoding
// that choice gives back. Rows where saved differs from bits show normalisation: 0 reads as As2020
// and saves as 1; 5 and 7 read as best fit and save as 4 and 6; -1 has every bit set.
TEST(LineWrapBits, DecodeAndEncodeAgree)
{
    struct Case
    {
        int32_t bits;
        LineBreakRadio radio;
        bool box;
        int32_t saved;
    };
    const Case cases[] = {
        {1, Pu, false, 1},  {3, Pu, true, 3},  {2, Max, false, 2}, {6, Fit, true, 6},
        {4, Fit, false, 4}, {0, Pu, false, 1}, {5, Fit, false, 4}, {7, Fit, true, 6},
        {-1, Fit, true, 6}, // every bit set: the last radio wins, and the box
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bits);
        const LineBreakChoice choice = DecodeLineWrapBits(c.bits);
        EXPECT_EQ(choice.radio, c.radio);
        EXPECT_EQ(choice.maxValueBox, c.box);
        EXPECT_EQ(EncodeLineWrapBits(choice), c.saved);
    }
}

// Each pair maps an old LineWrapMethod value to the bitwise value it becomes. -1 and 0 become 1, 1
// becomes 0, and 2 and 9 pass through unchanged.
TEST(LineWrapBits, OldMethodMigration)
{
    const std::pair<int32_t, int32_t> cases[] = {{-1, 1}, {0, 1}, {1, 0}, {2, 2}, {9, 9}};
    for (const auto &[old, bits] : cases)
        EXPECT_EQ(MigrateLineWrapMethod(old), bits) << old;
}

// Fields of want are in the order noted on the field. The rows show three rules. Fine tune is
// enabled under As2020 or with the safe-area box on. Best fit is enabled only under AtBestFit.
// AtMaxValue disables the max-value box while forcing it checked, which also enables max
// characters.
TEST(LineBreakControls, EnableRules)
{
    struct Case
    {
        LineBreakRadio radio;
        bool box;
        bool safeArea;
        LineBreakControls want; // fineTune, bestFit, maxChar, boxEnabled, boxChecked
    };
    const Case cases[] = {
        {Pu, false, false, {true, false, false, true, false}},
        {Pu, true, false, {true, false, true, true, true}},
        {Pu, false, true, {true, false, false, true, false}},
        {Max, false, false, {false, false, true, false, true}},
        {Max, false, true, {true, false, true, false, true}},
        {Fit, false, false, {false, true, false, true, false}},
        {Fit, true, false, {false, true, true, true, true}},
        {Fit, false, true, {true, true, false, true, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.radio) << c.box << c.safeArea);
        const LineBreakControls got = LineBreakControlStates({c.radio, c.box}, c.safeArea);
        EXPECT_EQ(got.fineTuneEnabled, c.want.fineTuneEnabled);
        EXPECT_EQ(got.bestFitEnabled, c.want.bestFitEnabled);
        EXPECT_EQ(got.maxCharEnabled, c.want.maxCharEnabled);
        EXPECT_EQ(got.boxEnabled, c.want.boxEnabled);
        EXPECT_EQ(got.boxChecked, c.want.boxChecked);
    }
}
