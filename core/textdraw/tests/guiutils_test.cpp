// SPDX-License-Identifier: GPL-3.0-or-later
#include <core/textdraw/guiutils.h>

#include <gtest/gtest.h>

using namespace Mq::Core;

// A leading "@" before the face name still finds the same file, and an unknown face or an empty
// name gives an empty path rather than an error.
TEST(GuiUtils, FontFileOfAFace)
{
    EXPECT_TRUE(GetFontFileName("DejaVu Sans").endsWith("/DejaVuSans.ttf"));
    EXPECT_TRUE(GetFontFileName("@Liberation Mono").endsWith("/LiberationMono-Regular.ttf"));
    EXPECT_TRUE(GetFontFileName("DejaVu Sans Bold").endsWith("/DejaVuSans-Bold.ttf"));
    EXPECT_EQ(GetFontFileName("No Such Face 12345"), "");
    EXPECT_EQ(GetFontFileName(""), "");
}

TEST(GuiUtils, UiFontAndDpi)
{
    QString name;
    int height = 0;
    // Only a non-empty family name and a positive height are checked, not a particular face or
    // size.
    GetUiFont(name, height);
    EXPECT_FALSE(name.isEmpty());
    EXPECT_GT(height, 0);
    // The offscreen screen has the reference DPI; scaling is then the identity.
    EXPECT_EQ(ScaleForDpi(81), 81);
    EXPECT_EQ(ScaleForDpi(0), 0);
}
