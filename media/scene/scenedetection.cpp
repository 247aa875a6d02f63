// SPDX-License-Identifier: GPL-3.0-or-later
#include "scenedetection.h"

#include <core/logging.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Mq::Media {

// The base detector reports no scene change for any frame and ignores every argument;
// LuminusTilesDetectionStrategy overrides it.
bool ISceneDetectionStrategy::Detect(const uint8_t *, int64_t, int32_t, double)
{
    return false;
}

uint32_t ISceneDetectionStrategy::TileAverage(const uint8_t *p, int32_t columns, int32_t rowStride,
                                              int32_t rows)
{
    // Each channel is summed over rows x columns pixels of three bytes, then divided by 64 with
    // rounding (+32). In the test's 8 x 8 block, 32 pixels of blue 1 give (32 + 32) / 64 = 1. The
    // & 0xFF keeps each channel in its own byte when a block larger than 8 x 8 makes a quotient
    // above 255.
    uint32_t b = 0, g = 0, r = 0;
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t *px = p + static_cast<int64_t>(y) * rowStride;
        for (int32_t x = 0; x < columns; ++x, px += 3) {
            b += px[0];
            g += px[1];
            r += px[2];
        }
    }
    b = (b + 32) / 64;
    g = (g + 32) / 64;
    r = (r + 32) / 64;
    return ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

LuminusTilesDetectionStrategy::LuminusTilesDetectionStrategy(int32_t width, int32_t height,
                                                             int32_t /*bitCount*/,
                                                             int64_t frameDuration)
    : m_width(width > 0 ? width : 0), m_height(height > 0 ? height : 0),
      m_frameDuration(frameDuration)
{
    // Only whole 8 x 8 tiles are kept and the partial ones are dropped. For example, 20 x 20 gives
    // 2 x 2 = 4 tiles and 12 bytes per buffer. A negative size was clamped to 0 above, so it gives
    // no tiles.
    const size_t tiles = static_cast<size_t>(m_width / 8) * static_cast<size_t>(m_height / 8);
    m_current.resize(tiles * 3);
    m_previous.resize(tiles * 3);
}

bool LuminusTilesDetectionStrategy::ComputeTiles(const uint8_t *pixels, int64_t size,
                                                 int32_t stride, int32_t width, int32_t height,
                                                 std::vector<uint8_t> &tiles)
{
    tiles.clear();
    width = std::max(width, 0);
    height = std::max(height, 0);
    const int64_t rowBytes = static_cast<int64_t>(width) * 3;
    // The last row needs only its pixel bytes, not a full stride, so a buffer without padding
    // after its final row still fits. For 64 x 48 with stride 192 this is 47 * 192 + 192 = 9216.
    const int64_t needed = height == 0 ? 0 : (height - 1) * static_cast<int64_t>(stride) + rowBytes;
    // A frame of another format (a resolution change mid-stream) is never read out of bounds.
    if (pixels == nullptr || stride < rowBytes || size < needed)
        return false;
    const int32_t tilesX = width / 8;
    const int32_t tilesY = height / 8;
    tiles.resize(static_cast<size_t>(tilesX) * static_cast<size_t>(tilesY) * 3);
    // TileAverage's sums, a band of eight rows at a time: the bytes of each column are summed
    // down the band first (contiguous, so the compiler vectorises it), then eight pixels across.
    const size_t bandBytes = static_cast<size_t>(tilesX) * 24;
    // A column sums at most 8 rows of 255, which is 2040 and fits uint16. A tile's eight columns
    // reach at most 16320, and (16320 + 32) / 64 = 255 still fits the byte.
    std::vector<uint16_t> columns(bandBytes);
    size_t k = 0;
    // k runs through bands first and tiles left to right within a band, so tile t sits at tx = t %
    // tilesX and ty = t / tilesX. With height 20, band 0 starts at row 12 and band 1 at row 4, so
    // rows 0-3 are never read.
    for (int32_t ty = 0; ty < tilesY; ++ty) {
        // Tile rows are counted from the bottom of the picture.
        const uint8_t *band = pixels + static_cast<int64_t>(height - 8 - 8 * ty) * stride;
        std::fill(columns.begin(), columns.end(), uint16_t(0));
        for (int32_t y = 0; y < 8; ++y) {
            const uint8_t *row = band + static_cast<int64_t>(y) * stride;
            for (size_t i = 0; i < bandBytes; ++i)
                columns[i] = static_cast<uint16_t>(columns[i] + row[i]);
        }
        for (int32_t tx = 0; tx < tilesX; ++tx, k += 3) {
            const uint16_t *c = columns.data() + static_cast<size_t>(tx) * 24;
            uint32_t b = 0, g = 0, r = 0;
            for (int x = 0; x < 24; x += 3) {
                b += c[x];
                g += c[x + 1];
                r += c[x + 2];
            }
            tiles[k] = static_cast<uint8_t>((b + 32) / 64);
            tiles[k + 1] = static_cast<uint8_t>((g + 32) / 64);
            tiles[k + 2] = static_cast<uint8_t>((r + 32) / 64);
        }
    }
    return true;
}

bool LuminusTilesDetectionStrategy::Detect(const uint8_t *pixels, int64_t size, int32_t stride,
                                           double time)
{
    // When ComputeTiles fails it has emptied m_current. The resize brings it back to the format's
    // size, and decide is not called. m_previous, the history and the indices stay as they were,
    // so the next good frame is compared with the last good one.
    if (!ComputeTiles(pixels, size, stride, m_width, m_height, m_current)) {
        m_current.resize(m_previous.size());
        m_lastDifference = 0;
        return false;
    }
    return decide(time);
}

bool LuminusTilesDetectionStrategy::DetectTiles(const std::vector<uint8_t> &tiles, double time)
{
    // m_previous keeps the size set at construction, because decide only swaps it with an
    // equal-sized buffer.
    if (tiles.size() != m_previous.size()) {
        m_lastDifference = 0;
        return false;
    }
    m_current.assign(tiles.begin(), tiles.end());
    return decide(time);
}

bool LuminusTilesDetectionStrategy::decide(double time)
{
    // Seconds are converted to rounded 100-ns ticks. Non-finite or out-of-range times become 0.
    // For example, 0.04 s gives 400000 ticks, which is index 1 at a frame duration of 400000.
    const double ticks = std::nearbyint(time * 10000000.0);
    const int64_t t =
        std::isfinite(ticks) && std::fabs(ticks) < 9.0e18 ? static_cast<int64_t>(ticks) : 0;
    // m_firstTime follows the earliest time seen so far, and it is logged each time it moves
    // earlier.
    if (m_firstTime == -1 || m_firstTime > t) {
        m_firstTime = t;
        Core::LogLine(QStringLiteral("m_iFirstFrameTime: %1").arg(t));
    }
    int64_t index = m_frameDuration > 0 ? t / m_frameDuration : 0;
    if (index < 0)
        index = 0;

    bool changed = false;
    bool flat = false;
    uint32_t diff = 0;
    // On the first frame there is nothing to compare with, so no change and no flat state are
    // recorded.
    if (m_previousIndex != -1) {
        const size_t count = m_current.size() / 3;
        const double n = static_cast<double>(count);
        // The cut limit scales with the tile count. For example, 64 x 48 gives 48 tiles, and the
        // default factor 20 gives 960.
        const uint32_t cutLimit = static_cast<uint32_t>(CutFactor) * static_cast<uint32_t>(n);
        const double spreadLimit = static_cast<double>(SpreadFactor) * n;
        double sumY = 0, sumY2 = 0;
        for (size_t i = 0; i < count * 3; i += 3) {
            const int cb = m_current[i], cg = m_current[i + 1], cr = m_current[i + 2];
            const int pb = m_previous[i], pg = m_previous[i + 1], pr = m_previous[i + 2];
            // Each tile adds its channel differences weighted 19/183/54 (blue/green/red), divided
            // by 256 and truncated. A green step of 255 gives 183 * 255 / 256 = 182 per tile.
            diff += static_cast<uint32_t>(19 * std::abs(cb - pb) + 183 * std::abs(cg - pg) +
                                          54 * std::abs(cr - pr)) /
                    256;
            // This is the same weighting applied to the tile's own colour, as an integer luma
            // rounded by +128.
            const double y = (54 * cr + 183 * cg + 19 * cb + 128) / 256;
            sumY += y;
            sumY2 += y * y;
        }
        // The tile count squared, as the detector always had it: in practice "flat" means black,
        // so only fades from black are caught, and users' thresholds rely on that.
        const double spread = std::sqrt(std::max(0.0, n * n * sumY2 - sumY * sumY));
        // An all-black frame gives spread 0, below SpreadFactor x tiles (4 x 48 = 192 for 64 x
        // 48), so it counts as flat.
        flat = spread < spreadLimit;
        // The fade rule fires on the first non-flat frame after a flat one, whatever the
        // difference.
        if (m_previousFlat && !flat)
            changed = true;
        if (!changed && diff > cutLimit)
            changed = true;
    }

    // A change is reported only when none of the last four frames had a raw change. A suppressed
    // change still enters the history, so it keeps later changes suppressed too.
    bool result = changed;
    for (bool recent : m_history)
        if (recent)
            result = false;

    m_previousFlat = flat;
    m_history[m_historyPos] = changed;
    m_historyPos = (m_historyPos + 1) % 4;
    m_lastDifference = diff;
    // After the swap the current tiles become the previous ones, and m_current holds stale data
    // until the next frame overwrites it.
    m_current.swap(m_previous);
    m_previousIndex = index;
    return result;
}

} // namespace Mq::Media
