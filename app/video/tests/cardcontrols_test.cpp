// SPDX-License-Identifier: GPL-3.0-or-later
// The settings' controls on an analog card: picture ranges and values, the standard by its stored
// name, and the generic properties list, on a fake card.
#include <app/video/cardcontrols.h>
#include <media/engine/capturedevices.h>
#include <media/engine/tests/fakecard.h>

#include <gtest/gtest.h>

#include <linux/videodev2.h>

namespace Mq::App::Video {
namespace {

using Media::Fixture::FakeCard;

// The fake card has Hue and Contrast ranges but no Brightness, PAL standards and one extra
// control; the test drives the card through CardControls and checks the fake's recorded state
// after each call.
TEST(CardControls, PictureStandardAndPropertiesReachTheCard)
{
    auto made = std::make_unique<FakeCard>();
    FakeCard &card = *made;
    card.ranges = {{Media::PictureControl::Hue, {-128, 127, 1, 0, 0}},
                   {Media::PictureControl::Contrast, {0, 127, 2, 64, 0}}};
    card.standards = V4L2_STD_PAL;
    card.extras = {{0x00980901 + 100, QStringLiteral("Chroma AGC"), {0, 1, 1, 1, 0}, 1}};
    CardControls controls(std::move(made));

    ControlRange range;
    ASSERT_TRUE(controls.QueryRange(PictureControl::Contrast, range));
    // Only the first four range fields are compared: minimum, maximum, step and default.
    EXPECT_EQ((std::array{range.minimum, range.maximum, range.step, range.defaultValue}),
              (std::array{0, 127, 2, 64}));
    EXPECT_FALSE(controls.QueryRange(PictureControl::Brightness, range)) << "the card lacks it";
    EXPECT_TRUE(controls.SetValue(PictureControl::Hue, -5));
    EXPECT_EQ(card.values[Media::PictureControl::Hue], -5);

    // Each row gives a stored name, whether it is accepted, and the standard the card then holds;
    // a refused name leaves the earlier choice, so every row expects PAL_I.
    const struct
    {
        const char *name;
        bool taken;
        uint64_t chosen;
    } standards[] = {{"PAL_I", true, V4L2_STD_PAL_I},
                     {"NTSC_M", false, V4L2_STD_PAL_I}, // the card has no NTSC
                     {"PAL", false, V4L2_STD_PAL_I}};   // not a stored name
    for (const auto &s : standards) {
        EXPECT_EQ(controls.ApplyStandard(QString::fromLatin1(s.name)), s.taken) << s.name;
        EXPECT_EQ(card.chosenStandard, s.chosen) << s.name;
    }

    // The list holds the card's picture controls that exist, in Hue, Brightness, Contrast order
    // without the missing Brightness, followed by the extras, and carries current values such as
    // Hue's -5.
    const QList<DeviceProperty> properties = controls.Properties();
    QStringList names;
    for (const DeviceProperty &p : properties)
        names << p.name;
    EXPECT_EQ(names, (QStringList{"Hue", "Contrast", "Chroma AGC"}));
    EXPECT_EQ(properties[0].value, -5);
    EXPECT_TRUE(controls.SetProperty(QStringLiteral("Chroma AGC"), 0));
    EXPECT_EQ(card.extras[0].value, 0);
    EXPECT_FALSE(controls.SetProperty(QStringLiteral("No such control"), 1));
    // From here on the fake refuses every control write.
    card.failControls = true;
    EXPECT_FALSE(controls.SetValue(PictureControl::Hue, 3)) << "a refusal is reported";
}

TEST(CardControls, OnlyAV4l2CardHasControls)
{
    // Neither the test device nor an unknown name yields controls.
    EXPECT_EQ(OpenCardControls(Media::TestVideoDeviceName), nullptr);
    EXPECT_EQ(OpenCardControls(QStringLiteral("No such card")), nullptr);
}

} // namespace
} // namespace Mq::App::Video
