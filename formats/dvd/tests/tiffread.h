// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a TIFF file back through libtiff for the tests: its tags, colour map and pixel bytes.
// Test code only.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryFile>

#include <tiffio.h>

#include <cstdint>

namespace Mq::Formats::Dvd::Testing {

// What ReadTiff found in one file. A field keeps its default when libtiff could not give the tag.
// subfileType starts at 99 rather than 0, so a test expecting 0 can tell a written zero from a
// missing tag.
struct TiffFacts
{
    // True only once libtiff has opened the file. When it is false, every other field still holds
    // its default.
    bool opened = false;
    uint32_t width = 0, height = 0, rowsPerStrip = 0, subfileType = 99;
    uint16_t bitsPerSample = 0, samplesPerPixel = 0, compression = 0, photometric = 0;
    uint16_t resolutionUnit = 0;
    float xResolution = 0, yResolution = 0;
    QByteArray software;
    // Each list is either empty, when the file has no colour map, or exactly 256 entries long.
    QList<uint16_t> red, green, blue; // the whole map
    // Empty when any row fails to read. Otherwise it holds one byte per pixel, rows top to bottom.
    QByteArray pixels;                // width x height bytes
};

inline TiffFacts ReadTiff(const QByteArray &bytes)
{
    TiffFacts facts;
    // TIFFOpen reads from a path, so the bytes go through a temporary file. QTemporaryFile deletes
    // that file when `file` is destroyed at return, which is after TIFFClose.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/mq_tiff_XXXXXX.tif"));
    if (!file.open() || file.write(bytes) != bytes.size())
        return facts;
    // Closing pushes the written bytes to disk before libtiff opens the file by name.
    file.close();
    TIFF *tif = TIFFOpen(QFile::encodeName(file.fileName()).constData(), "r");
    if (!tif)
        return facts;
    facts.opened = true;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &facts.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &facts.height);
    TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &facts.subfileType);
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &facts.rowsPerStrip);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &facts.bitsPerSample);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &facts.samplesPerPixel);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &facts.compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &facts.photometric);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &facts.resolutionUnit);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &facts.xResolution);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &facts.yResolution);
    char *software = nullptr;
    if (TIFFGetField(tif, TIFFTAG_SOFTWARE, &software) && software)
        facts.software = software;
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b))
        for (int i = 0; i < 256; ++i) {
            facts.red << r[i];
            facts.green << g[i];
            facts.blue << b[i];
        }
    // Row by row: libtiff may read one large uncompressed strip as several.
    facts.pixels.resize(qsizetype(facts.width) * facts.height);
    for (uint32_t row = 0; row < facts.height; ++row)
        if (TIFFReadScanline(tif, facts.pixels.data() + qsizetype(row) * facts.width, row) != 1) {
            facts.pixels.clear();
            break;
        }
    TIFFClose(tif);
    return facts;
}

} // namespace Mq::Formats::Dvd::Testing
