// SPDX-License-Identifier: GPL-3.0-or-later
#include <media/boards/boarddriver.h>
#include <media/boards/simboards.h>
#include <media/boards/tapemachine.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Mq::Media;

namespace {

// Current label of the machine as HH:MM:SS:FF text.
std::string label(SimulatedTapeMachine &m)
{
    return LabelText(m.CurrentLabel());
}

} // namespace

// The machine starts at 25 non-drop, and the ManualClock moves only through Advance.
TEST(TapeMachine, RunsPlaysWindsAndWrapsAtTwentyFive)
{
    ManualClock clock;
    SimulatedTapeMachine m(clock);
    ASSERT_TRUE(m.Locate("10:00:00:00"));
    clock.Advance(500);
    EXPECT_EQ(label(m), "10:00:00:00"); // stopped
    m.Play();
    clock.Advance(1000);
    EXPECT_EQ(label(m), "10:00:01:00");
    m.Wind(8);
    clock.Advance(1000);
    // Wind(8) for one second at 25 fps moves 200 frames, i.e. 8 labelled seconds from 10:00:01:00.
    EXPECT_EQ(label(m), "10:00:09:00"); // +200 frames
    m.Wind(-8);
    clock.Advance(1000);
    EXPECT_EQ(label(m), "10:00:01:00");
    m.Stop();
    // Stopped at 10:00:01:00, one frame back crosses into the previous second's last frame, 24.
    m.Jog(-1);
    EXPECT_EQ(label(m), "10:00:00:24");

    ASSERT_TRUE(m.Locate("23:59:59:24"));
    // Wraps forward past midnight; the next jog wraps back.
    m.Jog(1);
    EXPECT_EQ(label(m), "00:00:00:00");
    m.Jog(-1);
    EXPECT_EQ(label(m), "23:59:59:24");
    // Rejected in turn: frame 25 at rate 25, hour 24, and a letter O in place of a digit.
    EXPECT_FALSE(m.Locate("10:00:00:25"));
    EXPECT_FALSE(m.Locate("24:00:00:00"));
    EXPECT_FALSE(m.Locate("1O:00:00:00"));
}

TEST(TapeMachine, NumbersDropFrameLabelsAndKeepsTheLastCodeWithoutSignal)
{
    ManualClock clock;
    SimulatedTapeMachine m(clock);
    // Drop-frame numbering at 30, so minutes not divisible by ten start at frame 02.
    m.SetRate(30, true);
    struct Case
    {
        const char *from, *next;
    } cases[] = {{"00:00:59:29", "00:01:00:02"},
                 {"00:09:59:29", "00:10:00:00"},
                 {"00:19:59:29", "00:20:00:00"},
                 {"01:00:59:29", "01:01:00:02"},
                 {"23:59:59:29", "00:00:00:00"}};
    for (const Case &c : cases) {
        ASSERT_TRUE(m.Locate(c.from)) << c.from;
        m.Jog(1);
        EXPECT_EQ(label(m), c.next) << c.from;
    }
    // Round-trips every 997th frame of a whole day through both conversions to check they are
    // inverses.
    for (int64_t f = 0; f < FramesPerDay(30, true); f += 997)
        ASSERT_EQ(LabelToFrames(FramesToLabel(f, 30, true), 30, true), f);

    m.Locate("01:00:00:00");
    m.Play();
    // 1001 ms at 30000/1001 fps is exactly 30 frames, i.e. one labelled second.
    clock.Advance(1001); // 30 frames at 29.97
    EXPECT_EQ(label(m), "01:00:01:00");
    m.SetSignalPresent(false);
    // 5005 ms is 150 frames. The reading stays frozen until the signal returns, then jumps five
    // seconds.
    clock.Advance(5005);
    EXPECT_EQ(label(m), "01:00:01:00");
    m.SetSignalPresent(true);
    EXPECT_EQ(label(m), "01:00:06:00");
}

TEST(TapeMachine, PacksLabelsAsBcd)
{
    // Each field becomes two BCD digits, hours in the top byte.
    EXPECT_EQ(LabelToBcd({10, 20, 30, 40}), 0x10203040u);
    EXPECT_EQ(LabelToBcd({23, 59, 59, 29}), 0x23595929u);
    EXPECT_EQ(LabelToBcd({}), 0u);
}

// The environment variable overrides the setting when it is present.
TEST(BoardDriver, ChoosesDriversFromTheSettingOrTheEnvironment)
{
    ::unsetenv("MARROWQUILL_TCBOARD");
    EXPECT_EQ(ChooseBoardDriver(""), "none");
    EXPECT_EQ(ChooseBoardDriver("sim-pcl"), "sim-pcl");
    ::setenv("MARROWQUILL_TCBOARD", "sim-adrienne", 1);
    EXPECT_EQ(ChooseBoardDriver("sim-pcl"), "sim-adrienne");
    ::unsetenv("MARROWQUILL_TCBOARD");

    ManualClock clock;
    QStringList warnings;
    BoardDrivers none = CreateBoardDrivers("none", warnings, &clock);
    EXPECT_FALSE(none.machine);
    uint16_t probe = 0xCC00;
    EXPECT_EQ(none.adrienne->checkBoard(probe), 0);
    int32_t handle = 0;
    EXPECT_EQ(none.pcl->open(handle, 0x240), -1);
    EXPECT_EQ(none.pcl->errorString(), "no time-code reader driver on this system");

    // Each simulated board answers only at the address given after @, so opening the PCL board at
    // 0x240 fails while 0x300 succeeds.
    BoardDrivers both =
        CreateBoardDrivers("sim-pcl@0x300, sim-adrienne@$D000, bogus, sim-pcl@x", warnings, &clock);
    EXPECT_EQ(warnings.size(), 2);
    ASSERT_TRUE(both.simPcl && both.simAdrienne);
    EXPECT_EQ(both.pcl->open(handle, 0x240), -1);
    EXPECT_EQ(both.pcl->open(handle, 0x300), 0);
    probe = 0xD000;
    EXPECT_EQ(both.adrienne->checkBoard(probe), 1);
}

// Per these cases, "$" and "0x" mean hex, plain digits mean decimal, and surrounding spaces are
// allowed. Values above 65535, negatives, a bare "$" and empty text are rejected.
TEST(BoardDriver, ParsesBoardAddressesAsTheSettingHoldsThem)
{
    struct Case
    {
        const char *text;
        bool ok;
        uint16_t address;
    } cases[] = {{"$240", true, 576},     {"576", true, 576},  {"0x2A0", true, 0x2A0},
                 {" $3E0 ", true, 0x3E0}, {"$24G", false, 0},  {"", false, 0},
                 {"$", false, 0},         {"70000", false, 0}, {"-1", false, 0}};
    for (const Case &c : cases) {
        uint16_t address = 0;
        EXPECT_EQ(ParseBoardAddress(c.text, address), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(address, c.address) << c.text;
        }
    }
}
