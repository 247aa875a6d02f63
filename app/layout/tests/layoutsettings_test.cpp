// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/layout/layoutsettings.h>

#include <core/settings/registrymanager.h>
#include <platform/registry/hive.h>

#include <QLocale>

#include <gtest/gtest.h>

using namespace Mq::App;

TEST(LayoutSettings, FirstRunWritesTheDefaultsAndASecondLoadReadsThem)
{
    // A fresh in-memory hive has no keys yet, so the first load has to create every one of them.
    auto hive = Mq::Platform::Registry::Hive::inMemory();
    Mq::Core::TRegistryManager store(*hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), false);
    LayoutSettings s;
    // Loading into a default-built struct on the empty store writes the defaults. The reads below
    // check the stored values, not the struct.
    LoadLayoutSettings(s, store);
    EXPECT_EQ(store.ReadInt("ViewPortLayout"), 1);
    EXPECT_EQ(store.Read("VideoWindowScalingVariable"), QStringLiteral("16:9"));
    EXPECT_EQ(store.ReadInt("GutterSizeSpinEdit"), 4);
    EXPECT_EQ(store.ReadInt("LineSpacingSpinEdit"), 2);
    EXPECT_EQ(store.ReadInt("VerticalOffset"), 99);
    EXPECT_EQ(store.ReadInt("OverViewFontSize"), 12);
    // This is the value of ColorBtnFace, the default DisplayModeColor.
    EXPECT_EQ(store.ReadInt("DisplayModeColor"), -16777201);
    EXPECT_EQ(store.ReadInt("OverViewBackgroundColorTeletext"), 15780518);

    s.ViewPortLayout = 3;
    s.VideoWindowScaling = QStringLiteral("4:3");
    s.Font = QStringLiteral("DejaVu Sans");
    // Save writes the changed fields and also hands the font to the store's FontName.
    SaveLayoutSettings(s, store);
    EXPECT_EQ(store.FontName, QStringLiteral("DejaVu Sans"));
    LayoutSettings again;
    // A new struct loaded from the same store gets the saved values instead of its own defaults.
    // The font comes back through FontName.
    LoadLayoutSettings(again, store);
    EXPECT_EQ(again.ViewPortLayout, 3);
    EXPECT_EQ(again.VideoWindowScaling, QStringLiteral("4:3"));
    EXPECT_EQ(again.Font, QStringLiteral("DejaVu Sans"));
}

TEST(LayoutSettings, VideoRatioTexts)
{
    // The decimal point is "." whatever the locale.
    QLocale::setDefault(QLocale(QLocale::German));
    struct Case
    {
        const char *text;
        bool ok;
        double w, h;
    } cases[] = {
        {"2.35:1", true, 2.35, 1},
        {"1.75:1 ", true, 1.75, 1},
        {"16:9", true, 16, 9},
        {"None", true, -1, -1},
        {"Same as video source", true, -1, -1},
        {"wide", false, 0, 0},
        {"4:", false, 0, 0},
        {"2,35:1", false, 0, 0},
        // A ratio of zero or less would divide the layout by zero.
        {"4:0", false, 0, 0},
        {"0:1", false, 0, 0},
        {"-4:3", false, 0, 0},
        {"16:9:3", false, 0, 0},
        {"inf:1", false, 0, 0},
    };
    // GetVideoRatio leaves the outputs at 0 when it returns false, so only the successful cases
    // compare them.
    for (const Case &c : cases) {
        double w = 0, h = 0;
        EXPECT_EQ(GetVideoRatio(QString::fromLatin1(c.text), w, h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(w, c.w) << c.text;
            EXPECT_DOUBLE_EQ(h, c.h) << c.text;
        }
    }
    // Restores the C locale so the German default set above does not leak into later tests.
    QLocale::setDefault(QLocale::c());
}
