// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/layout/layoutsettings.h>
#include <app/overview/rowlook.h>

#include <gtest/gtest.h>

using namespace Mq;
using namespace Mq::App::Overview;
using Mq::App::SettingsColor;

// Checks RowLookFor's colour precedence case by case, RowTextX's line start for each alignment
// with the alignment setting on and off, and that layout colours are read from blue-green-red
// integers into the colour set.
TEST(RowLook, ColourPrecedence)
{
    OverviewColors c;
    c.plain = Qt::white;
    c.teletext = Qt::cyan;
    c.noCues = Qt::lightGray;
    c.notes = Qt::darkGray;
    c.noCuesText = Qt::red;
    // Cues are either both set or both -1; the one-cue case is built by hand below.
    auto make = [](bool note, bool cues, bool teletext) {
        Core::MQText t = Core::InitMQText();
        t.Notes = note ? QStringLiteral("n") : QString();
        t.InCue = cues ? 0 : -1;
        t.OutCue = cues ? 1000 : -1;
        t.TextType = teletext ? Core::MQTextType::Teletext : Core::MQTextType::Normal;
        return t;
    };
    // The cases run down the precedence: each drops the state that won in the case before it.
    struct Case
    {
        bool selected, note, cues, teletext;
        RowLook look;
    } cases[] = {
        {true, true, false, true, {c.selected, Qt::white}},
        {false, true, false, true, {c.notes, Qt::red}}, // notes win over missing cues
        {false, false, false, true, {c.noCues, Qt::red}},
        {false, false, true, true, {c.teletext, Qt::black}},
        {false, false, true, false, {c.plain, Qt::black}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(RowLookFor(make(k.note, k.cues, k.teletext), k.selected, c), k.look);
    // One cue set is not "no cues".
    Core::MQText oneCue = make(false, false, false);
    oneCue.InCue = 40;
    EXPECT_EQ(RowLookFor(oneCue, false, c).background, c.plain);
}

TEST(RowLook, LineStart)
{
    struct Case
    {
        uint8_t alignment;
        int width, text;
        bool show;
        int x;
    } cases[] = {
        {Core::subLeft, 300, 100, true, 10},    {Core::subCenteredLeft, 300, 100, true, 10},
        {Core::subRight, 300, 100, true, 200},  {Core::subCenter, 300, 100, true, 100},
        {Core::subCenter, 300, 290, true, 10},  {Core::subRight, 300, 100, false, 10},
        {Core::subCenter, 300, 100, false, 10}, {Core::subDummy, 300, 100, true, 10},
    };
    // In a 300-pixel row, 100-pixel text starts at 200 when right aligned and at 100 when centred;
    // centred 290-pixel text would start at 5 and is held at 10, and with the setting off every
    // line starts at 10.
    for (const Case &k : cases)
        EXPECT_EQ(RowTextX(k.alignment, k.width, k.text, k.show), k.x) << int(k.alignment);
}

TEST(RowLook, SettingsColoursAreBlueGreenRed)
{
    // 10841658 is 0xA56E3A; with red in the low byte it reads as 3A, 6E, A5, the default selected
    // colour in OverviewColors.
    EXPECT_EQ(SettingsColor(10841658), QColor(0x3A, 0x6E, 0xA5));
    EXPECT_EQ(SettingsColor(App::ColorWindow), QColor(Qt::white));
    EXPECT_EQ(SettingsColor(App::ColorBtnText), QColor(Qt::black));
    App::LayoutSettings layout;
    // 0x0000FF sets only the low byte, which is red.
    layout.OverViewBackgroundColorNotes = 0x0000FF;
    layout.OverviewShowSubtitleAlignment = false;
    const OverviewColors c = ColorsFromLayout(layout);
    EXPECT_EQ(c.notes, QColor(Qt::red));
    EXPECT_FALSE(c.showAlignment);
}
