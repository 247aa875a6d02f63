// SPDX-License-Identifier: GPL-3.0-or-later
// What the video settings do on an analog card beyond its own calls: the standard by its stored
// name, and which capture devices have a card at all.
#include <media/engine/capturedevices.h>
#include <media/engine/capturetables.h>
#include <media/engine/tests/fakecard.h>

#include <gtest/gtest.h>

#include <linux/videodev2.h>

namespace Mq::Media {
namespace {

using Fixture::FakeCard;

TEST(CaptureCard, AStoredStandardReachesTheCardOnlyWhenItOffersIt)
{
    FakeCard card;
    card.standards = V4L2_STD_PAL;
    const struct
    {
        const char *name;
        bool taken;
        uint64_t chosen;
    } standards[] = {{"PAL_I", true, V4L2_STD_PAL_I},
                     {"NTSC_M", false, V4L2_STD_PAL_I}, // the card has no NTSC
                     {"PAL", false, V4L2_STD_PAL_I}};   // not a stored name
    for (const auto &s : standards) {
        EXPECT_EQ(ApplyBroadcastStandard(card, QString::fromLatin1(s.name)), s.taken) << s.name;
        EXPECT_EQ(card.chosenStandard, s.chosen) << s.name;
    }
    card.failStandard = true;
    EXPECT_FALSE(ApplyBroadcastStandard(card, QStringLiteral("PAL_B"))) << "a refusal is reported";
}

TEST(CaptureCard, OnlyAV4l2DeviceHasACard)
{
    EXPECT_EQ(OpenCaptureCard(TestVideoDeviceName), nullptr);
    EXPECT_EQ(OpenCaptureCard(QStringLiteral("No such card")), nullptr);
}

} // namespace
} // namespace Mq::Media
