// SPDX-License-Identifier: GPL-3.0-or-later
#include <media/widgets/videoarea.h>

#include <media/engine/avptr.h>
#include <media/engine/tests/clipfixtures.h>
#include <media/engine/videoengine.h>

#include <gtest/gtest.h>

#include <QApplication>

#include <atomic>
#include <thread>

namespace Mq::Media {
namespace {

// The tests make FFmpeg's frames themselves, from the first one on.
const testing::Environment *const ffmpegLoaded =
    testing::AddGlobalTestEnvironment(new Fixture::FfmpegLoaded);

// Made once and never destroyed: Qt's own globals may be gone by the time statics are destroyed.
void app()
{
    // QApplication keeps the argc and argv it is given, so both must outlive it; hence they are
    // static.
    static int argc = 1;
    static char name[] = "media_widgets_test";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// Black picture with a white 8x8 block at the top left and a white 4-pixel stripe in the middle.
AvFramePtr pattern(AVPixelFormat format, int width, int height)
{
    AvFramePtr f = makeFrame();
    f->format = format;
    f->width = width;
    f->height = height;
    // Allocation failure returns an empty pointer.
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return {};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool white = (x < 8 && y < 8) || (x >= width / 2 && x < width / 2 + 4);
            const uint8_t v = white ? 255 : 0;
            // Rows are stepped by linesize, which may exceed the visible width because of padding.
            uint8_t *row = f->data[0] + size_t(y) * f->linesize[0];
            if (format == AV_PIX_FMT_RGB24)
                row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = v;
            else if (format == AV_PIX_FMT_GRAY8)
                row[x] = v;
            else
                row[x] = white ? 235 : 16;
        }
    }
    // Both chroma planes are half size in 4:2:0 and are filled with neutral 128, so the picture
    // stays grey.
    if (format == AV_PIX_FMT_YUV420P) {
        for (int p = 1; p < 3; ++p)
            for (int y = 0; y < height / 2; ++y)
                memset(f->data[p] + size_t(y) * f->linesize[p], 128, size_t(width / 2));
    }
    return f;
}

int grey(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

// Starts at a quarter of the width to skip the 8×8 block. The `best < width/4` clause replaces the
// initial 0 with the first scanned column, and the strict `>` keeps the leftmost column on ties.
int brightestColumn(const QImage &image, int y)
{
    int best = 0;
    for (int x = image.width() / 4; x < image.width(); ++x) {
        if (grey(image, x, y) > grey(image, best, y) || best < image.width() / 4)
            best = x;
    }
    return best;
}

struct Case
{
    AVPixelFormat format;
    int width, height, areaWidth, areaHeight;
};

TEST(VideoArea, DrawsUprightUnshearedAndBilinearInSoftwareMode)
{
    app();
    // Only the GRAY8 case is enlarged (64 to 640), so only it runs the bilinear check below; the
    // others are halved or shown at their own size, with even and odd RGB24 widths.
    const Case cases[] = {
        {AV_PIX_FMT_YUV420P, 720, 576, 360, 288},
        {AV_PIX_FMT_RGB24, 350, 288, 350, 288},
        {AV_PIX_FMT_RGB24, 351, 288, 351, 288},
        {AV_PIX_FMT_GRAY8, 64, 48, 640, 480},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " -> " << c.areaWidth);
        for (RenderMode mode : {RenderMode::Software, RenderMode::Fast}) {
            VideoArea area;
            area.resize(c.areaWidth, c.areaHeight);
            area.setRenderMode(mode);
            // Software mode turns buffer drawing on and Fast mode turns it off.
            EXPECT_EQ(area.bufferDrawing(), mode == RenderMode::Software);
            AvFramePtr frame = pattern(c.format, c.width, c.height);
            area.present({frame.get(), 0, 0});
            const QImage shown = area.grab().toImage();
            ASSERT_EQ(shown.size(), QSize(c.areaWidth, c.areaHeight));
            // Upright: the block stays at the top left.
            EXPECT_GT(grey(shown, 1, 1), 200);
            // The bottom-left corner must stay dark; a flipped image would move the block there.
            EXPECT_LT(grey(shown, 1, c.areaHeight - 2), 50);
            // Unsheared: the stripe is in the same column on every row.
            const int column = brightestColumn(shown, c.areaHeight / 2);
            // Rows at a quarter, three quarters and the bottom must each find the stripe within
            // one column of the middle row.
            for (int y : {c.areaHeight / 4, 3 * c.areaHeight / 4, c.areaHeight - 1})
                EXPECT_NEAR(brightestColumn(shown, y), column, 1);
            if (c.areaWidth > c.width) {
                // Upscaled edges: greys in between only with bilinear scaling.
                int between = 0;
                for (int x = 0; x < c.areaWidth; ++x) {
                    const int g = grey(shown, x, c.areaHeight / 2);
                    // Counts mid-grey pixels along the middle row, which only interpolation
                    // produces.
                    between += g > 40 && g < 215;
                }
                if (mode == RenderMode::Software)
                    EXPECT_GT(between, 0);
                else
                    EXPECT_EQ(between, 0);
            }
        }
    }
}

TEST(VideoArea, KeepsTheFrameForResizesAndClears)
{
    app();
    VideoArea area;
    area.resize(320, 240);
    area.show();
    area.setRenderMode(RenderMode::Software);
    AvFramePtr frame = pattern(AV_PIX_FMT_YUV420P, 320, 240);
    area.present({frame.get(), 0, 0});
    // The picture checked after the resize shows that the area kept the frame once the test's
    // reference was dropped.
    frame.reset(); // the area holds its own reference
    area.resize(160, 120);
    QImage shown = area.picture();
    ASSERT_EQ(shown.size(), QSize(160, 120));
    EXPECT_GT(grey(shown, 1, 1), 200);
    area.setBufferDrawing(false);
    EXPECT_FALSE(area.bufferDrawing());
    // Clearing leaves a dark picture even though the frame was shown before.
    area.clear();
    EXPECT_LT(grey(area.picture(), 1, 1), 20);
}

// A still picture is shown as a frame is, colours kept (no channel swapped) and scaled to the area.
TEST(VideoArea, ShowsAStillPictureInItsOwnColours)
{
    app();
    VideoArea area;
    area.resize(200, 100);
    area.show();
    area.setRenderMode(RenderMode::Software);
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 20));
    for (int y = 0; y < 50; ++y)
        for (int x = 50; x < 100; ++x)
            picture.setPixel(x, y, qRgb(20, 60, 220));
    area.presentPicture(picture);
    const QImage shown = area.picture();
    ASSERT_EQ(shown.size(), QSize(200, 100));
    // In the 2× enlargement, x = 40 and x = 160 fall in the red and blue halves; checking red and
    // blue separately catches a swapped channel order.
    const QColor left = shown.pixelColor(40, 50), right = shown.pixelColor(160, 50);
    EXPECT_NEAR(left.red(), 200, 8);
    EXPECT_NEAR(left.blue(), 20, 8);
    EXPECT_NEAR(right.red(), 20, 8);
    EXPECT_NEAR(right.blue(), 220, 8);
}

TEST(VideoArea, TakesFramesFromAnotherThreadWhileResized)
{
    app();
    VideoArea area;
    area.resize(320, 240);
    area.show();
    std::atomic<bool> done{false};
    // Alternates two formats and sizes across 500 presents while the main thread keeps resizing
    // and processing events.
    std::thread worker([&] {
        AvFramePtr a = pattern(AV_PIX_FMT_YUV420P, 720, 576);
        AvFramePtr b = pattern(AV_PIX_FMT_RGB24, 351, 288);
        for (int i = 0; i < 500; ++i)
            area.present({(i % 2 ? a : b).get(), i, i});
        done = true;
    });
    for (int i = 0; !done; ++i) {
        area.resize(200 + i % 200, 150 + i % 100);
        QApplication::processEvents();
    }
    worker.join();
    QApplication::processEvents();
    // Once the events are processed, the picture must match the final widget size.
    EXPECT_EQ(area.picture().size(), area.size());
}

TEST(VideoArea, ShowsTheFrameTheEngineSoughtTo)
{
    app();
    VideoArea area;
    area.resize(640, 480);
    area.show();
    VideoEngine engine;
    engine.SetPreferences(&area, nullptr);
    engine.setAudioSinkFactory(
        [](int rate, bool *) { return std::make_unique<NullAudioSink>(AudioFormat{rate}); });
    engine.SetClipFile(Fixture::clipPath("h264.mp4"));
    ASSERT_TRUE(engine.InitializeFilePlayer());
    EXPECT_TRUE(area.bufferDrawing());
    // The seek order includes a backward jump from 249 to 12.
    for (int k : {0, 137, 249, 12}) {
        engine.SeekToFrame(k);
        const QImage shown = area.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(Fixture::readFrameNumber(shown.constBits(), int(shown.bytesPerLine()), 4,
                                           shown.width(), shown.height()),
                  k);
    }
    // Resizing while paused re-scales the held frame; nothing seeks.
    area.resize(200, 150);
    const QImage small = area.picture();
    EXPECT_EQ(Fixture::readFrameNumber(small.constBits(), int(small.bytesPerLine()), 4,
                                       small.width(), small.height()),
              12);
    // The resize re-scaled the held frame without moving the engine's position.
    EXPECT_EQ(engine.GetCurrentFrame(), 12);
    // Switching the renderer off also turns buffer drawing off.
    EXPECT_TRUE(engine.SetVideoRenderer(false));
    EXPECT_FALSE(area.bufferDrawing());
    engine.TearDownGraph();
    // Tearing down the graph leaves the area dark.
    EXPECT_LT(grey(area.picture(), 1, 1), 20);
}

} // namespace
} // namespace Mq::Media
