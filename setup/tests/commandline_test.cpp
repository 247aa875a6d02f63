// SPDX-License-Identifier: GPL-3.0-or-later
#include <setup/commandline.h>

#include <gtest/gtest.h>

using namespace Mq::Setup;

TEST(RigwardenCommandLine, SwitchesAndTheChoosersFirstBoard)
{
    const QString program = QStringLiteral("/usr/bin/Rigwarden");
    struct Case
    {
        QStringList parameters;
        RigwardenSwitch expected;
        bool chooserOnAdrienne;
    } cases[] = {
        {{}, RigwardenSwitch::None, false},
        {{"/adrienne"}, RigwardenSwitch::Adrienne, false},
        {{"-ALPERMANNVELTE"}, RigwardenSwitch::AlpermannVelte, false},
        {{" MoveRegistry"}, RigwardenSwitch::MoveRegistry, false},
        {{"-moveregistry"}, RigwardenSwitch::MoveRegistry, false},
        // Without a switch character: the chooser, with the word matched in its case.
        {{"Adrienne"}, RigwardenSwitch::None, true},
        {{"adrienne"}, RigwardenSwitch::None, false},
        {{"AlpermannVelte"}, RigwardenSwitch::None, false},
        {{"Adrienne", "Alpermann"}, RigwardenSwitch::None, false},
        {{"Alpermann", "xAdriennex"}, RigwardenSwitch::None, true},
        // The switch must be the whole rest of the parameter, and one character in front only.
        {{"--Adrienne"}, RigwardenSwitch::None, true},
        {{"/Adrienne2"}, RigwardenSwitch::None, true},
        {{"\\Adrienne"}, RigwardenSwitch::None, true},
        {{""}, RigwardenSwitch::None, false},
        {{"-"}, RigwardenSwitch::None, false},
        // The order of the switches decides, not the order of the parameters.
        {{"/MoveRegistry", "/Adrienne"}, RigwardenSwitch::Adrienne, true},
        {{"/Adrienne", "/AlpermannVelte"}, RigwardenSwitch::AlpermannVelte, false},
    };
    for (const Case &c : cases) {
        const QStringList arguments = QStringList{program} + c.parameters;
        SCOPED_TRACE(arguments.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(FindRigwardenSwitch(arguments), c.expected);
        EXPECT_EQ(ChooserStartsOnAdrienne(arguments), c.chooserOnAdrienne);
    }
}

TEST(RigwardenCommandLine, TheProgramPathTakesPartInTheChoosersBoard)
{
    // The switch test skips the program path; the chooser's word test does not.
    EXPECT_EQ(FindRigwardenSwitch({QStringLiteral("/Adrienne")}), RigwardenSwitch::None);
    EXPECT_TRUE(ChooserStartsOnAdrienne({QStringLiteral("/opt/Adrienne/Rigwarden")}));
    EXPECT_FALSE(ChooserStartsOnAdrienne(
        {QStringLiteral("/opt/Adrienne/Rigwarden"), QStringLiteral("Alpermann")}));
}
