// SPDX-License-Identifier: GPL-3.0-or-later
#include <media/fileio/tests/fixtures.h>
#include <media/scene/scenedetection.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <functional>

using namespace Mq::Media;
using Mq::Media::Testing::RunFfmpeg;

namespace {

// This is one frame at 25 fps in 100-ns units: 0.04 s x 10^7.
constexpr int64_t Frame25 = 400000;

// A BGR24 frame, top-down, with optional padding at the end of each row.
struct Frame
{
    // The bytes start zeroed, so an unpainted Frame is black, padding included.
    Frame(int w, int h, int padding = 0) : width(w), height(h), stride(w * 3 + padding)
    {
        bytes.assign(static_cast<size_t>(stride) * h, 0);
    }
    Frame &fill(uint8_t b, uint8_t g, uint8_t r)
    {
        return paint([&](int, int, uint8_t *px) {
            px[0] = b;
            px[1] = g;
            px[2] = r;
        });
    }
    // Only picture pixels are visited and the row padding is never touched. The function returns
    // *this so calls chain.
    Frame &paint(const std::function<void(int x, int y, uint8_t *px)> &f)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                f(x, y, &bytes[static_cast<size_t>(y) * stride + x * 3]);
        return *this;
    }
    int width, height, stride;
    std::vector<uint8_t> bytes;
};

bool detect(LuminusTilesDetectionStrategy &d, const Frame &f, int index)
{
    // Frame i is given time i x 0.04 s, so with Frame25 its frame index in the detector is i.
    return d.Detect(f.bytes.data(), static_cast<int64_t>(f.bytes.size()), f.stride, index * 0.04);
}

} // namespace

TEST(SceneDetection, TileAverageRoundsEachChannelOverSixtyFourPixels)
{
    Frame f(8, 8);
    f.paint([](int x, int, uint8_t *px) {
        px[0] = x < 4 ? 1 : 0; // blue: 32 / 64 rounds up
        px[1] = 200;
        px[2] = 255;
    });
    // Blue rounds 32 / 64 up to 1, green is 200 (0xC8) and red is 255 (0xFF), which packs to
    // 0xFFC801.
    EXPECT_EQ(ISceneDetectionStrategy::TileAverage(f.bytes.data(), 8, f.stride, 8), 0xFFC801u);
}

TEST(SceneDetection, ReportsCutsAboveTheCutFactor)
{
    // 64 x 48 gives 8 x 6 = 48 tiles, so the default cut limit is 20 x 48 = 960.
    LuminusTilesDetectionStrategy d(64, 48, 24, Frame25);
    const int n = 8 * 6;
    Frame grey(64, 48);
    grey.fill(0, 0, 90);
    Frame green(64, 48);
    green.fill(0, 255, 90);

    EXPECT_FALSE(detect(d, grey, 0)); // the first frame only fills the tiles
    EXPECT_EQ(d.LastDifference(), 0u);
    EXPECT_FALSE(detect(d, grey, 1));
    EXPECT_EQ(d.LastDifference(), 0u);
    // Each tile differs by 183 * 255 / 256 = 182, and 48 x 182 = 8736 is far above 960.
    EXPECT_TRUE(detect(d, green, 2));
    EXPECT_EQ(d.LastDifference(), static_cast<uint32_t>(n * 182));

    LuminusTilesDetectionStrategy strict(64, 48, 24, Frame25);
    // The limit 182 x 48 equals the difference of 8736, and a cut needs strictly more than the
    // limit.
    strict.CutFactor = 182; // needs more than 182 per tile
    detect(strict, grey, 0);
    EXPECT_FALSE(detect(strict, green, 1));
}

TEST(SceneDetection, ReportsTheEndOfAFadeFromBlack)
{
    LuminusTilesDetectionStrategy d(64, 48, 24, Frame25);
    // The limit is 1000 x 48 = 48000, while the per-tile difference between dim and black is at
    // most 183 * 8 / 256 = 5.
    d.CutFactor = 1000; // only the fade rule can fire
    Frame black(64, 48);
    Frame dim(64, 48);
    // The tile columns get green levels 1 to 8, so the tiles' luma differs and the frame is not
    // flat.
    dim.paint([](int x, int, uint8_t *px) { px[1] = static_cast<uint8_t>(x / 8 + 1); });

    EXPECT_FALSE(detect(d, dim, 0));
    EXPECT_FALSE(detect(d, dim, 1)); // the first frame never counts as flat
    // The first black frame is flat, but the frame before it was not, so nothing fires. The second
    // black frame goes from flat to flat.
    EXPECT_FALSE(detect(d, black, 2));
    EXPECT_FALSE(detect(d, black, 3));
    EXPECT_TRUE(detect(d, dim, 4));
    EXPECT_LT(d.LastDifference(), 1000u);
}

TEST(SceneDetection, SuppressesChangesWithinFourFramesOfARawChange)
{
    Frame a(32, 32), b(32, 32);
    a.fill(10, 10, 10);
    b.fill(250, 250, 250);
    // The cut at frame 1 is reported. A return to a at frame 4 or 5 still has frame 1's raw change
    // in the four-frame history, while at frame 6 the history covers frames 2-5 only.
    for (auto [gap, reported] : {std::pair{3, false}, {4, false}, {5, true}}) {
        LuminusTilesDetectionStrategy d(32, 32, 24, Frame25);
        std::vector<int> changes;
        // Cut to b at frame 1, back to a `gap` frames later.
        for (int i = 0; i < 12; ++i)
            if (detect(d, i >= 1 && i < 1 + gap ? b : a, i))
                changes.push_back(i);
        const std::vector<int> expected =
            reported ? std::vector<int>{1, 1 + gap} : std::vector<int>{1};
        EXPECT_EQ(changes, expected) << gap;
    }
}

TEST(SceneDetection, IgnoresPartialTilesAtTheRightAndTopAndHonoursTheStride)
{
    // 20 x 20: two by two whole tiles; the partial ones are the 4 right columns and the 4 top rows.
    for (int padding : {0, 5}) {
        // 20 x 20 gives 2 x 2 tiles, and padding 5 makes the stride larger than the 60 pixel
        // bytes.
        LuminusTilesDetectionStrategy d(20, 20, 24, Frame25);
        Frame base(20, 20, padding);
        base.fill(40, 40, 40);
        Frame edges = base;
        edges.paint([](int x, int y, uint8_t *px) {
            // Only pixels outside the whole tiles change, so the difference must stay 0.
            if (x >= 16 || y < 4)
                px[0] = px[1] = px[2] = 255;
        });
        Frame bottomLeft = base;
        bottomLeft.paint([](int x, int y, uint8_t *px) {
            // This area is tile 0 of the bottom band: columns 0-7 and rows 12-19. Its green goes
            // from 40 to 240.
            if (x < 8 && y >= 12)
                px[1] = 240;
        });
        detect(d, base, 0);
        detect(d, edges, 1);
        EXPECT_EQ(d.LastDifference(), 0u) << padding;
        detect(d, bottomLeft, 2);
        // One tile with a green step of 200 gives 183 * 200 / 256 = 36600 / 256 = 142.
        EXPECT_EQ(d.LastDifference(), 183u * 200 / 256) << padding;
    }
}

TEST(SceneDetection, SkipsFramesThatDoNotFitTheFormat)
{
    LuminusTilesDetectionStrategy d(64, 48, 24, Frame25);
    Frame grey(64, 48);
    grey.fill(90, 90, 90);
    Frame white(64, 48);
    white.fill(255, 255, 255);
    Frame small(32, 24);
    small.fill(255, 255, 255);

    detect(d, grey, 0);
    // The 32 x 24 frame has a stride of 96, below the 192 bytes a 64-pixel row needs, so it is
    // refused.
    EXPECT_FALSE(
        d.Detect(small.bytes.data(), static_cast<int64_t>(small.bytes.size()), small.stride, 0.04));
    EXPECT_EQ(d.LastDifference(), 0u);
    // A stride of 64 is below the 192 row bytes, so the frame is refused although the buffer is
    // large enough.
    EXPECT_FALSE(d.Detect(white.bytes.data(), static_cast<int64_t>(white.bytes.size()), 64, 0.04));
    EXPECT_FALSE(d.Detect(nullptr, 0, white.stride, 0.04));
    // Nothing of the skipped frames was kept: the next frame compares with the grey one.
    EXPECT_TRUE(detect(d, white, 1));
    // Frame time 0.04 s at Frame25 gives index 1.
    EXPECT_EQ(d.PreviousIndex(), 1);
}

TEST(SceneDetection, FindsTheCutsOfAClipDecodedByFfmpeg)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath("scenes.avi");
    // 0-49 moving test picture, 50-99 colour bars, 100-124 black, 125-174 fade in from black,
    // 175-199 another test picture.
    const QString graph =
        QStringLiteral("testsrc2=s=320x240:r=25:d=2[a];smptebars=s=320x240:r=25:d=2[b];"
                       "color=black:s=320x240:r=25:d=1[c];"
                       "mandelbrot=s=320x240:r=25,trim=duration=2,fade=t=in:st=0:d=0.6[d];"
                       "rgbtestsrc=s=320x240:r=25:d=1[e];[a][b][c][d][e]concat=n=5:v=1:a=0");
    // The same cuts are expected from lossy mpeg4 and lossless ffv1.
    for (const QStringList &codec :
         {QStringList{"-c:v", "mpeg4", "-q:v", "3"}, QStringList{"-c:v", "ffv1"}}) {
        const QString run =
            RunFfmpeg(QStringList{"-y", "-f", "lavfi", "-i", graph} + codec + QStringList{clip});
        // RunFfmpeg returns an empty string when the tool cannot be run, and the test is skipped.
        if (run.isEmpty())
            GTEST_SKIP() << "ffmpeg CLI not installed";
        ASSERT_EQ(run, "ok");
        QByteArray raw;
        ASSERT_EQ(RunFfmpeg({"-i", clip, "-f", "rawvideo", "-pix_fmt", "bgr24", "-"}, &raw), "ok");
        const qsizetype frameSize = 320 * 240 * 3;
        // The five parts last 2 + 2 + 1 + 2 + 1 = 8 s, which is 200 frames at 25 fps.
        ASSERT_EQ(raw.size(), 200 * frameSize);

        LuminusTilesDetectionStrategy d(320, 240, 24, Frame25);
        // Tiles made apart (as a scan's workers make them) decide exactly as Detect does.
        LuminusTilesDetectionStrategy apart(320, 240, 24, Frame25);
        std::vector<uint8_t> tiles;
        std::vector<int> changes;
        std::vector<int> changesApart;
        for (int i = 0; i < 200; ++i) {
            const uint8_t *pixels =
                reinterpret_cast<const uint8_t *>(raw.constData()) + i * frameSize;
            if (d.Detect(pixels, frameSize, 320 * 3, i * 0.04))
                changes.push_back(i);
            ASSERT_TRUE(LuminusTilesDetectionStrategy::ComputeTiles(pixels, frameSize, 320 * 3, 320,
                                                                    240, tiles));
            if (apart.DetectTiles(tiles, i * 0.04))
                changesApart.push_back(i);
            // Each tile is TileAverage of its 8 x 8 pixels, rows counted from the bottom.
            for (size_t t = 0; i % 25 == 0 && t < tiles.size() / 3; t += 37) {
                const int tx = int(t % 40), ty = int(t / 40);
                const uint32_t c = ISceneDetectionStrategy::TileAverage(
                    pixels + (240 - 8 - 8 * ty) * 320 * 3 + tx * 24, 8, 320 * 3, 8);
                // Tiles store blue, green and red bytes, while TileAverage packs 0x00RRGGBB, so
                // the shifts rebuild the packed form.
                ASSERT_EQ(tiles[t * 3] | tiles[t * 3 + 1] << 8 | tiles[t * 3 + 2] << 16, c)
                    << "frame " << i << " tile " << t;
            }
            ASSERT_EQ(apart.LastDifference(), d.LastDifference()) << i;
        }
        EXPECT_EQ(changes, (std::vector<int>{50, 100, 126, 175})) << codec.join(' ').toStdString();
        EXPECT_EQ(changesApart, changes);
        // Tiles of another picture size are skipped, as Detect skips a frame that does not fit.
        ASSERT_TRUE(LuminusTilesDetectionStrategy::ComputeTiles(
            reinterpret_cast<const uint8_t *>(raw.constData()), frameSize, 320 * 3, 160, 120,
            tiles));
        EXPECT_FALSE(apart.DetectTiles(tiles, 8.0));
        EXPECT_EQ(apart.LastDifference(), 0u);
        // 100 bytes are far below the 239 * 960 + 960 bytes a 320 x 240 frame needs.
        EXPECT_FALSE(LuminusTilesDetectionStrategy::ComputeTiles(
            reinterpret_cast<const uint8_t *>(raw.constData()), 100, 320 * 3, 320, 240, tiles))
            << "a short buffer is never read past its end";
    }
}
