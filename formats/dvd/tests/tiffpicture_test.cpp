// SPDX-License-Identifier: GPL-3.0-or-later
// Subtitle pictures as palettised TIFFs, read back through libtiff: the tags, the colour map in
// the order colours first appear, the pixel bytes, and pictures of more colours than the map holds.
#include "tiffread.h"

#include <formats/dvd/tiffpicture.h>

#include <QImage>

#include <gtest/gtest.h>

using namespace Mq::Formats::Dvd;
using Mq::Formats::Dvd::Testing::ReadTiff;

namespace {

// Black, with a white box from (3, 2) to the bottom right.
QImage twoColourPicture()
{
    QImage image(101, 37, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int y = 2; y < image.height(); ++y)
        for (int x = 3; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    return image;
}

TEST(TiffPicture, TwoColourPictureReadsBackWithItsTagsMapAndPixels)
{
    const QImage image = twoColourPicture();
    const Mq::Core::Result<QByteArray> written = BitmapToTiff(image);
    ASSERT_TRUE(written) << written.error().toStdString();
    const QByteArray &tiff = written.value();
    ASSERT_FALSE(tiff.isEmpty());
    EXPECT_EQ(tiff.left(4), QByteArray("II*\0", 4)); // little-endian

    const auto facts = ReadTiff(tiff);
    ASSERT_TRUE(facts.opened);
    EXPECT_EQ(facts.width, 101u);
    EXPECT_EQ(facts.height, 37u);
    EXPECT_EQ(facts.subfileType, 0u);
    EXPECT_EQ(facts.bitsPerSample, 8);
    EXPECT_EQ(facts.samplesPerPixel, 1);
    EXPECT_EQ(facts.compression, COMPRESSION_NONE);
    EXPECT_EQ(facts.photometric, PHOTOMETRIC_PALETTE);
    EXPECT_EQ(facts.rowsPerStrip, 37u);
    EXPECT_EQ(facts.resolutionUnit, RESUNIT_INCH);
    EXPECT_FLOAT_EQ(facts.xResolution, 87.7f);
    EXPECT_FLOAT_EQ(facts.yResolution, 87.7f);
    EXPECT_EQ(facts.software, "Pavok soft");

    // Entry 0 black (the top-left pixel), 1 white as component x 256, the rest unused.
    ASSERT_EQ(facts.red.size(), 256);
    EXPECT_EQ(facts.red[0] + facts.green[0] + facts.blue[0], 0);
    EXPECT_EQ(facts.red[1], 0xFF00);
    EXPECT_EQ(facts.green[1], 0xFF00);
    EXPECT_EQ(facts.blue[1], 0xFF00);
    for (int i = 2; i < 256; ++i)
        ASSERT_EQ(facts.red[i] + facts.green[i] + facts.blue[i], 0) << "entry " << i;

    ASSERT_EQ(facts.pixels.size(), 101 * 37);
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 101; ++x)
            ASSERT_EQ(facts.pixels[y * 101 + x], (x >= 3 && y >= 2) ? 1 : 0) << x << "," << y;
}

TEST(TiffPicture, MapFollowsFirstAppearanceAndIgnoresAlpha)
{
    QImage image(4, 2, QImage::Format_ARGB32);
    const QRgb row0[] = {qRgb(255, 255, 255), qRgba(200, 0, 0, 10), qRgb(0, 0, 0),
                         qRgb(255, 255, 255)};
    const QRgb row1[] = {qRgb(0, 0, 0), qRgb(200, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255)};
    for (int x = 0; x < 4; ++x) {
        image.setPixel(x, 0, row0[x]);
        image.setPixel(x, 1, row1[x]);
    }
    const IndexedPicture picture = IndexPicture(image);
    EXPECT_EQ(picture.colors, (QList<QRgb>{0xFFFFFF, 0xC80000, 0x000000, 0x0000FF}));
    EXPECT_EQ(picture.indexes, QByteArray("\x00\x01\x02\x00\x02\x01\x03\x03", 8));
}

// More colours than the map holds: the first 256 fill it, and a later colour takes the nearest
// entry, never entry 0 (which would cut black holes into glyphs).
TEST(TiffPicture, ColoursBeyondTheMapTakeTheNearestEntry)
{
    QImage image(300, 1, QImage::Format_RGB32);
    // 256 greens fill the map; then 44 pixels of a colour it does not hold.
    for (int x = 0; x < 256; ++x)
        image.setPixel(x, 0, qRgb(0, x, 0));
    for (int x = 256; x < 300; ++x)
        image.setPixel(x, 0, qRgb(250, 201, 3)); // nearest: green 201 (index 201)
    const IndexedPicture picture = IndexPicture(image);
    ASSERT_EQ(picture.colors.size(), 256);
    EXPECT_EQ(uchar(picture.indexes[256]), 201);
    EXPECT_EQ(uchar(picture.indexes[298]), 201);

    const auto facts = ReadTiff(BitmapToTiff(image).valueOr({}));
    ASSERT_TRUE(facts.opened);
    EXPECT_EQ(uchar(facts.pixels[256]), 201);
    EXPECT_EQ(facts.green[255], 255 * 256);
}

TEST(TiffPicture, PictureWithoutPixelsWritesNothingAndSaysWhy)
{
    const Mq::Core::Result<QByteArray> none = BitmapToTiff(QImage());
    EXPECT_FALSE(none);
    EXPECT_FALSE(none.error().isEmpty());
}

} // namespace
