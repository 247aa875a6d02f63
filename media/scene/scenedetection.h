// SPDX-License-Identifier: GPL-3.0-or-later
// Scene-change detectors fed frame by frame during a full-clip scan.
//
// Frames are BGR24 (blue, green, red bytes per pixel), top-down rows `stride` bytes apart. Tiles
// are counted from the picture's bottom row, so with heights that are not a multiple of 8 the
// partial tile row left out is the top one. A detector belongs to one scan and is called from one
// thread at a time; it keeps two tile buffers sized at creation, so a format change needs a new
// detector.
#pragma once

#include <cstdint>
#include <vector>

namespace Mq::Media {

class ISceneDetectionStrategy
{
public:
    virtual ~ISceneDetectionStrategy() = default;
    // True when a scene change starts at this frame. size is the frame's byte count; time is the
    // sample time in seconds.
    virtual bool Detect(const uint8_t *pixels, int64_t size, int32_t stride, double time);
    // The difference value of the last frame to the one before it.
    virtual uint32_t LastDifference() const { return 0; }

    // Mean colour of a block of pixels as 0x00RRGGBB; the divisor is 64 whatever the block size.
    static uint32_t TileAverage(const uint8_t *p, int32_t columns, int32_t rowStride, int32_t rows);
};

class LuminusTilesDetectionStrategy final : public ISceneDetectionStrategy
{
public:
    // bitCount is not used (frames are always 24-bit); frameDuration in 100-ns units.
    LuminusTilesDetectionStrategy(int32_t width, int32_t height, int32_t bitCount,
                                  int64_t frameDuration);

    // A frame whose size or stride does not fit the detector's format is skipped: false, difference
    // 0, and the detector's state stays as it was.
    bool Detect(const uint8_t *pixels, int64_t size, int32_t stride, double time) override;
    // The tile averages Detect compares, blue, green and red bytes per tile in Detect's order, for
    // a frame of width x height; false (tiles emptied) when the frame does not fit. Pure, so a
    // scan computes them on its worker threads.
    static bool ComputeTiles(const uint8_t *pixels, int64_t size, int32_t stride, int32_t width,
                             int32_t height, std::vector<uint8_t> &tiles);
    // Detect with tiles ComputeTiles made for this detector's format: the same result. Tiles of
    // another count are a frame that does not fit.
    bool DetectTiles(const std::vector<uint8_t> &tiles, double time);
    uint32_t LastDifference() const override { return m_lastDifference; }

    int32_t CutFactor = 20;
    int32_t SpreadFactor = 4;

    int64_t FirstTime() const { return m_firstTime; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int64_t PreviousIndex() const { return m_previousIndex; }

private:
    bool decide(double time);

    int32_t m_width;
    int32_t m_height;
    int64_t m_frameDuration;
    std::vector<uint8_t> m_current; // blue, green, red per tile
    std::vector<uint8_t> m_previous;
    bool m_previousFlat = false; // the first frame counts as not flat: no fade at frame two
    bool m_history[4] = {false, false, false, false};
    int m_historyPos = 0;
    uint32_t m_lastDifference = 0;
    int64_t m_previousIndex = -1;
    int64_t m_firstTime = -1;
};

} // namespace Mq::Media
