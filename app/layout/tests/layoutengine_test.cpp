// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/layout/layoutengine.h>

#include <gtest/gtest.h>

using namespace Mq::App;

namespace {

LayoutInput input(int variant, QSize client = {1000, 700}, const char *ratio = "16:9")
{
    LayoutInput in;
    in.client = client;
    in.variant = variant;
    in.ratioText = QString::fromLatin1(ratio);
    return in;
}

} // namespace

TEST(LayoutEngine, VariantsPlaceTheVideoAreaAndTheSideColumn)
{
    // 1000 x 700 with both bands: rows 16, row height 41.75, running bar 24, the video area's
    // available height 507 from top 83.
    struct Case
    {
        int variant;
        QRect video;
        int cueLeft, labelsLeft, durationLeft;
    } cases[] = {
        {0, {90, 83, 820, 461}, 916, 0, 20},
        {1, {115, 83, 883, 497}, 6, 0, 20},
        {2, {2, 83, 901, 507}, 909, 909, 929},
        {3, {90, 83, 820, 461}, 916, 0, 916 + 40},
    };
    for (const Case &c : cases) {
        const LayoutResult r = ComputeLayout(input(c.variant));
        SCOPED_TRACE(c.variant);
        EXPECT_EQ(r.video, c.video);
        EXPECT_EQ(r.editor, r.video);
        EXPECT_EQ(r.runningbarHeight, 24);
        for (const QRect &box : r.cueBoxes)
            EXPECT_EQ(box.x(), c.cueLeft);
        EXPECT_EQ(r.counters[TextIndexLabel].x(), c.labelsLeft);
        EXPECT_EQ(r.counters[DurationBoxRect].x(), c.durationLeft);
        EXPECT_TRUE(r.sideColumnShown);
        // Preview boxes: two rows above the video area, two below the running bar.
        const int row = int(r.rowHeight);
        EXPECT_EQ(r.previewBoxes[1].bottom() + 1, r.video.y() - 2);
        EXPECT_EQ(r.previewBoxes[0].y(), r.video.y() - 2 - 2 * row);
        EXPECT_EQ(r.previewBoxes[2].y(), r.video.bottom() + 1 + 2 + r.runningbarHeight);
        EXPECT_EQ(r.previewBoxes[3].y(), r.previewBoxes[2].y() + row);
        for (const QRect &box : r.previewBoxes) {
            EXPECT_EQ(box.x(), r.video.x());
            EXPECT_EQ(box.width(), r.video.width());
        }
        // Counters stack under the running-time box.
        EXPECT_EQ(r.counters[TextIndexLabel].y(), r.cueBoxes[4].bottom() + 1 + 8);
        EXPECT_EQ(r.counters[MouseLockBox].y(), r.counters[TextTypeLabel].bottom() + 1 + 2);
    }
}

TEST(LayoutEngine, RatioTexts)
{
    struct Case
    {
        const char *ratio;
        QSize client;
        QSize video;
    } cases[] = {
        // 4:3 in a wide window: the height limits and the width follows it.
        {"4:3", {1600, 600}, {581, 436}},
        {"None", {1000, 700}, {883, 507}},
        {"wide", {1000, 700}, {883, 507}},                 // unparsable: the whole area
        {"Same as video source", {1000, 700}, {883, 507}}, // no clip: filled, never square
        {"2.35:1", {1000, 700}, {883, 376}},
        {"1.75:1 ", {1000, 700}, {883, 505}},
    };
    for (const Case &c : cases) {
        const LayoutResult r = ComputeLayout(input(1, c.client, c.ratio));
        EXPECT_EQ(r.video.size(), c.video) << c.ratio;
    }
    LayoutInput clip = input(1, {1000, 700}, "Same as video source");
    clip.clipAspect = 4.0 / 3.0;
    EXPECT_EQ(ComputeLayout(clip).video.size(), QSize(676, 507));
}

TEST(LayoutEngine, BothPreviewBandsOff)
{
    LayoutInput in = input(1, {1000, 700}, "None");
    in.upperOff = in.lowerOff = true;
    const LayoutResult r = ComputeLayout(in);
    // Rows 12: the video area starts at the top and ends above the capped running bar.
    EXPECT_EQ(r.runningbarHeight, 30);
    EXPECT_EQ(r.video.y(), 0);
    EXPECT_EQ(r.video.bottom() + 1, 700 + 6 - 30);
    // Cue boxes: TCEdit1 at the top of the area, TCEdit3 and TCEdit4 inside its bottom.
    EXPECT_EQ(r.cueBoxes[0].y(), 0);
    EXPECT_EQ(r.cueBoxes[3].bottom() + 1, r.video.bottom() + 1 - 5);
}

TEST(LayoutEngine, FullScreenCentresOnTheDesktopAndHidesTheSideColumn)
{
    LayoutInput in = input(1, {1920, 1080});
    in.fullScreen = true;
    in.desktopRect = QRect(0, 0, 1920, 1080);
    in.fullScreenRect = QRect(0, 0, 1920, 1080);
    const LayoutResult r = ComputeLayout(in);
    EXPECT_FALSE(r.sideColumnShown);
    // Centred on the desktop (the 2-pixel left margin stays on the left).
    const int leftGap = r.video.x();
    const int rightGap = 1920 - (r.video.x() + r.video.width());
    EXPECT_LE(std::abs(leftGap - rightGap), 2);
    EXPECT_GT(r.video.y(), 0);
    EXPECT_GE(r.counters[TextIndexLabel].x(), 1920);
}

TEST(LayoutEngine, FullScreenKeepsThePicturesProportionsAndCentresIt)
{
    const struct
    {
        const char *ratio;
        QSize screen, picture;
    } cases[] = {
        {"16:9", {1920, 1080}, {1920, 1080}},
        {"4:3", {1920, 1080}, {1440, 1080}},
        {"16:9", {1600, 1000}, {1600, 900}},
        {"2.35:1", {1600, 1000}, {1600, 681}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.ratio) + " on " + std::to_string(c.screen.width()));
        LayoutInput in = input(0, c.screen, c.ratio);
        in.fullScreen = true;
        in.desktopRect = in.fullScreenRect = QRect(QPoint(0, 0), c.screen);
        in.upperOff = in.lowerOff = true; // as the window lays out full screen
        const LayoutResult r = ComputeLayout(in);
        EXPECT_EQ(r.video.size(), c.picture);
        const int above = r.video.y(), below = c.screen.height() - (r.video.bottom() + 1);
        EXPECT_LE(std::abs(above - below), 1) << above << " above, " << below << " below";
        // Side to side as well (the 2-pixel left margin stays).
        const int left = r.video.x(), right = c.screen.width() - (r.video.right() + 1);
        EXPECT_LE(std::abs(left - right), 2) << left << " left, " << right << " right";
    }
}

TEST(LayoutEngine, ThumbnailBands)
{
    LayoutInput in = input(1);
    in.upperBoxesShown = false;
    in.thumbnails = 12;
    LayoutResult r = ComputeLayout(in);
    ASSERT_EQ(r.thumbnails.size(), 12);
    const int width = r.video.width() / 6;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r.thumbnails[i], QRect(r.video.x() + width * i, 0, width, r.video.y()));
        EXPECT_EQ(r.thumbnails[6 + i].x(), r.video.x() + width * i);
        EXPECT_GT(r.thumbnails[6 + i].y(), r.video.bottom());
    }
    // One control, or none: no division by zero, nothing shared.
    for (int n : {0, 1}) {
        in.thumbnails = n;
        r = ComputeLayout(in);
        EXPECT_EQ(r.thumbnails.size(), n);
        if (n == 1) {
            EXPECT_EQ(r.thumbnails[0].width(), r.video.width());
        }
    }
    // With the upper boxes shown, thumbnails stay hidden.
    in.upperBoxesShown = true;
    in.thumbnails = 4;
    for (const QRect &t : ComputeLayout(in).thumbnails)
        EXPECT_TRUE(t.isEmpty());
}

TEST(LayoutEngine, IndentsFromTheTrackBars)
{
    LayoutInput in = input(1);
    EXPECT_EQ(ComputeLayout(in).leftIndentPixels, -1);
    in.leftIndentPosition = 4;
    in.rightIndentPosition = 46;
    const LayoutResult r = ComputeLayout(in);
    EXPECT_EQ(r.leftIndentPixels, 883 * 4 / 100);
    EXPECT_EQ(r.rightIndentPixels, 883 * 4 / 100);
    EXPECT_EQ(r.leftIndentBar.x(), r.video.x());
    EXPECT_EQ(r.rightIndentBar.right(), r.video.right());
}
