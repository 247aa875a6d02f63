// SPDX-License-Identifier: GPL-3.0-or-later
// One subtitle picture as a palettised TIFF: the colour map built in the order colours first
// appear, one byte per pixel, one uncompressed strip, written through libtiff into memory.
// Any thread; nothing is shared between calls.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <core/result.h>

namespace Mq::Formats::Dvd {

// The picture as colour-map indexes. Colours compare by red, green and blue; the first 256
// distinct colours (rows top to bottom, pixels left to right) fill the map in that order, and a
// pixel of any later colour gets the map entry nearest to it, so that no glyph part turns black.
struct IndexedPicture
{
    int width = 0;
    int height = 0;
    QList<QRgb> colors; // at most 256, alpha ignored
    QByteArray indexes; // width x height bytes, rows top to bottom
};

IndexedPicture IndexPicture(const QImage &image);

// The TIFF file of the picture: little-endian, 8-bit palette, no compression, one strip, 87.7
// pixels per inch, software "Pavok soft". Fails with the reason for a picture without pixels or
// when libtiff fails.
Core::Result<QByteArray> BitmapToTiff(const QImage &image);

} // namespace Mq::Formats::Dvd
