// SPDX-License-Identifier: GPL-3.0-or-later
#include "tiffpicture.h"
#include "tiffforwards.h"

#include <QHash>

#include <tiffio.h>

#include <array>
#include <cstdarg>
#include <cstring>
#include <limits>

namespace Mq::Formats::Dvd {

namespace {

// The number of entries an 8-bit palette index can reach. IndexPicture adds no colour to the map
// once it holds this many.
constexpr int MapSize = 256;

// Squared RGB distance to each entry. The test `<` is strict, so a tie keeps the lower index, and
// an empty list gives 0. Example: with greens (0, x, 0) and the colour (250, 201, 3), x = 201
// gives 62500 + 0 + 9 = 62509, while x = 200 gives 62500 + 1 + 9 = 62510, so 201 wins.
int nearestEntry(const QList<QRgb> &colors, QRgb color)
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < colors.size(); ++i) {
        const int dr = qRed(colors[i]) - qRed(color);
        const int dg = qGreen(colors[i]) - qGreen(color);
        const int db = qBlue(colors[i]) - qBlue(color);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// A growing file in memory for libtiff's client interface.
struct MemoryFile
{
    // Grows on write. It holds the whole TIFF once libtiff has closed.
    QByteArray data;
    // May point past the end of data after a seek. The next write fills the gap with zero bytes.
    qint64 position = 0;
    // Only the first libtiff error is kept (see keepError).
    QString error;
};

MemoryFile &file(thandle_t handle)
{
    return *static_cast<MemoryFile *>(handle);
}

tmsize_t readMemory(thandle_t handle, void *buffer, tmsize_t size)
{
    MemoryFile &f = file(handle);
    // Clamped to the bytes left. A position at or past the end reads 0 bytes and leaves the
    // position unchanged.
    const qint64 n = std::max<qint64>(0, std::min<qint64>(size, f.data.size() - f.position));
    if (n > 0)
        std::memcpy(buffer, f.data.constData() + f.position, size_t(n));
    f.position += n;
    return tmsize_t(n);
}

tmsize_t writeMemory(thandle_t handle, void *buffer, tmsize_t size)
{
    MemoryFile &f = file(handle);
    // resize with '\0' also fills any gap between the old end and a position seeked beyond it.
    if (f.position + size > f.data.size())
        f.data.resize(f.position + size, '\0');
    std::memcpy(f.data.data() + f.position, buffer, size_t(size));
    f.position += size;
    return size;
}

// Any whence other than SEEK_CUR or SEEK_END counts from the start of the file. The new position
// is returned.
toff_t seekMemory(thandle_t handle, toff_t offset, int whence)
{
    MemoryFile &f = file(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = f.position;
    else if (whence == SEEK_END)
        base = f.data.size();
    f.position = base + qint64(offset);
    return toff_t(f.position);
}

// Nothing to release here: the buffer belongs to the MemoryFile in BitmapToTiff.
int closeMemory(thandle_t)
{
    return 0;
}

toff_t sizeOfMemory(thandle_t handle)
{
    return toff_t(file(handle).data.size());
}

// Returning 0 tells libtiff the file cannot be mapped, so it goes through readMemory and
// seekMemory.
int mapMemory(thandle_t, void **, toff_t *)
{
    return 0;
}

void unmapMemory(thandle_t, void *, toff_t) {}

// The message is cut at 511 characters. Only the first error is stored, and `user` must be the
// MemoryFile passed when the file was opened.
int keepError(TIFF *, void *user, const char *module, const char *format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    auto &f = *static_cast<MemoryFile *>(user);
    if (f.error.isEmpty())
        f.error = QString::fromLocal8Bit(module ? module : "TIFF") + QStringLiteral(": ") +
                  QString::fromLocal8Bit(text);
    return 1;
}

int dropWarning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

Core::Error failure(const QString &reason)
{
    return Core::Error{reason};
}

} // namespace

// Formats other than RGB32 and ARGB32 are converted to RGB32, so every scanline can be read as
// QRgb words.
IndexedPicture IndexPicture(const QImage &source)
{
    IndexedPicture picture;
    const QImage image =
        source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
            ? source
            : source.convertToFormat(QImage::Format_RGB32);
    picture.width = image.width();
    picture.height = image.height();
    picture.indexes.resize(qsizetype(picture.width) * picture.height);
    // Records every distinct colour seen so far, including colours that arrived after the map was
    // full. That way nearestEntry runs at most once per extra colour.
    QHash<QRgb, uchar> entries;
    QRgb last = 0;
    uchar lastIndex = 0;
    bool haveLast = false;
    char *out = picture.indexes.data();
    for (int y = 0; y < picture.height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < picture.width; ++x) {
            // RGB_MASK drops alpha, so colours that differ only in alpha share one entry.
            const QRgb color = row[x] & RGB_MASK;
            // Text pictures are long runs of one colour.
            if (!haveLast || color != last) {
                auto found = entries.constFind(color);
                if (found != entries.constEnd())
                    lastIndex = found.value();
                else if (picture.colors.size() < MapSize) {
                    lastIndex = uchar(picture.colors.size());
                    picture.colors.append(color);
                    entries.insert(color, lastIndex);
                } else {
                    // Example: once 256 greens fill the map, (250, 201, 3) maps to entry 201.
                    lastIndex = uchar(nearestEntry(picture.colors, color));
                    entries.insert(color, lastIndex);
                }
                last = color;
                haveLast = true;
            }
            *out++ = char(lastIndex);
        }
    }
    return picture;
}

Core::Result<QByteArray> BitmapToTiff(const QImage &image)
{
    // Fails before libtiff is loaded, so an empty picture never triggers the load.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return failure(QStringLiteral("The picture has no pixels."));
    }
    // Every use of libtiff starts here: the library is loaded with the first picture.
    if (const Core::Result<void> loaded = TiffLibrary().load(); !loaded)
        return failure(loaded.error());
    const IndexedPicture picture = IndexPicture(image);
    // Zero-initialised, so map entries past the picture's colours are black.
    std::array<uint16_t, MapSize> red{}, green{}, blue{};
    for (int i = 0; i < picture.colors.size(); ++i) {
        // × 256 moves the 8-bit component into the high byte of the 16-bit map value: 255 becomes
        // 0xFF00, not 0xFFFF.
        red[size_t(i)] = uint16_t(qRed(picture.colors[i]) * 256);
        green[size_t(i)] = uint16_t(qGreen(picture.colors[i]) * 256);
        blue[size_t(i)] = uint16_t(qBlue(picture.colors[i]) * 256);
    }

    MemoryFile memory;
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepError, &memory);
    TIFFOpenOptionsSetWarningHandlerExtR(options, dropWarning, nullptr);
    // Mode "wl" writes a little-endian file. The handlers keep &memory, which stays alive until
    // after TIFFClose.
    TIFF *tif = TIFFClientOpenExt("picture.tif", "wl", &memory, readMemory, writeMemory, seekMemory,
                                  closeMemory, sizeOfMemory, mapMemory, unmapMemory, options);
    TIFFOpenOptionsFree(options);
    if (!tif) {
        return failure(memory.error.isEmpty() ? QStringLiteral("libtiff could not start a picture.")
                                              : memory.error);
    }
    const auto width = uint32_t(picture.width);
    const auto height = uint32_t(picture.height);
    // The && chain stops at the first TIFFSetField that fails. ROWSPERSTRIP equal to the height
    // makes a single strip, so strip 0 below takes all width × height bytes.
    bool ok = TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(0)) &&
              TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width) &&
              TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height) &&
              TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8)) &&
              TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE)) &&
              TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_PALETTE)) &&
              TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1)) &&
              TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG)) &&
              TIFFSetField(tif, TIFFTAG_XRESOLUTION, 87.7) &&
              TIFFSetField(tif, TIFFTAG_YRESOLUTION, 87.7) &&
              TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH)) &&
              TIFFSetField(tif, TIFFTAG_SOFTWARE, "Pavok soft") &&
              TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    if (ok) {
        const tmsize_t bytes = tmsize_t(picture.indexes.size());
        ok = TIFFWriteEncodedStrip(tif, 0, const_cast<char *>(picture.indexes.constData()),
                                   bytes) == bytes;
    }
    // TIFFFlush writes out the file's directory. TIFFClose runs whether or not the steps before
    // succeeded.
    ok = ok && TIFFFlush(tif) == 1;
    TIFFClose(tif);
    if (!ok) {
        return failure(memory.error.isEmpty() ? QStringLiteral("libtiff could not write a picture.")
                                              : memory.error);
    }
    return memory.data;
}

} // namespace Mq::Formats::Dvd
