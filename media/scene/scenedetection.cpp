// SPDX-License-Identifier: GPL-3.0-or-later
#include "scenedetection.h"

#include <core/logging.h>

#include <QString>

#include <cmath>
#include <cstdlib>

namespace Mq::Media {

bool ISceneDetectionStrategy::Detect(const uint8_t *, int64_t, int32_t, double)
{
    return false;
}

uint32_t ISceneDetectionStrategy::TileAverage(const uint8_t *p, int32_t columns, int32_t rowStride,
                                              int32_t rows)
{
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
    const size_t tiles = static_cast<size_t>(m_width / 8) * static_cast<size_t>(m_height / 8);
    m_current.resize(tiles);
    m_previous.resize(tiles);
}

bool LuminusTilesDetectionStrategy::Detect(const uint8_t *pixels, int64_t size, int32_t stride,
                                           double time)
{
    const int64_t rowBytes = static_cast<int64_t>(m_width) * 3;
    const int64_t needed =
        m_height == 0 ? 0 : (m_height - 1) * static_cast<int64_t>(stride) + rowBytes;
    if (pixels == nullptr || stride < rowBytes || size < needed) {
        // A frame of another format (a resolution change mid-stream) is never read out of bounds.
        m_lastDifference = 0;
        return false;
    }

    const double ticks = std::nearbyint(time * 10000000.0);
    const int64_t t =
        std::isfinite(ticks) && std::fabs(ticks) < 9.0e18 ? static_cast<int64_t>(ticks) : 0;
    if (m_firstTime == -1 || m_firstTime > t) {
        m_firstTime = t;
        Core::LogLine(QStringLiteral("m_iFirstFrameTime: %1").arg(t));
    }
    int64_t index = m_frameDuration > 0 ? t / m_frameDuration : 0;
    if (index < 0)
        index = 0;

    const int32_t tilesX = m_width / 8;
    const int32_t tilesY = m_height / 8;
    size_t k = 0;
    for (int32_t ty = 0; ty < tilesY; ++ty) {
        // Tile rows are counted from the bottom of the picture.
        const uint8_t *row = pixels + static_cast<int64_t>(m_height - 8 - 8 * ty) * stride;
        for (int32_t tx = 0; tx < tilesX; ++tx, ++k) {
            const uint32_t c = TileAverage(row + static_cast<int64_t>(tx) * 24, 8, stride, 8);
            m_current[k] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                            static_cast<uint8_t>(c >> 16)};
        }
    }

    bool changed = false;
    bool flat = false;
    uint32_t diff = 0;
    if (m_previousIndex != -1) {
        const double n = static_cast<double>(m_current.size());
        const uint32_t cutLimit = static_cast<uint32_t>(CutFactor) * static_cast<uint32_t>(n);
        const double spreadLimit = static_cast<double>(SpreadFactor) * n;
        double sumY = 0, sumY2 = 0;
        for (size_t i = 0; i < m_current.size(); ++i) {
            const Tile &c = m_current[i];
            const Tile &p = m_previous[i];
            diff += static_cast<uint32_t>(19 * std::abs(c.b - p.b) + 183 * std::abs(c.g - p.g) +
                                          54 * std::abs(c.r - p.r)) /
                    256;
            const double y = (54 * c.r + 183 * c.g + 19 * c.b + 128) / 256;
            sumY += y;
            sumY2 += y * y;
        }
        // The tile count squared, as the detector always had it: in practice "flat" means black,
        // so only fades from black are caught, and users' thresholds rely on that.
        const double spread = std::sqrt(std::max(0.0, n * n * sumY2 - sumY * sumY));
        flat = spread < spreadLimit;
        if (m_previousFlat && !flat)
            changed = true;
        if (!changed && diff > cutLimit)
            changed = true;
    }

    bool result = changed;
    for (bool recent : m_history)
        if (recent)
            result = false;

    m_previousFlat = flat;
    m_history[m_historyPos] = changed;
    m_historyPos = (m_historyPos + 1) % 4;
    m_lastDifference = diff;
    m_current.swap(m_previous);
    m_previousIndex = index;
    return result;
}

} // namespace Mq::Media
