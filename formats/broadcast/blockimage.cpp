// SPDX-License-Identifier: GPL-3.0-or-later
#include "blockimage.h"

#include <core/timecode.h>

#include <algorithm>
#include <limits>

namespace Mq::Formats::Broadcast {

FrameFieldTimes::FrameFieldTimes()
{
    for (int frame = 0; frame < 256; ++frame)
        ms[size_t(frame)] = Core::ByteToMilisec(0, 0, 0, uint8_t(frame));
}

void BlockImage::clear(uint8_t defaultAlignment)
{
    for (auto &line : grid) {
        line.fill(' ');
        line[0] = 0;
    }
    alignment.fill(defaultAlignment);
    attribute.fill(3);
}

void BlockImage::clearLengths(uint8_t defaultAlignment)
{
    for (auto &line : grid)
        line[0] = 0;
    alignment.fill(defaultAlignment);
    attribute.fill(3);
}

int BlockImage::lineLength(int line) const
{
    const auto &cells = grid[size_t(line)];
    for (int column = std::min<int>(cells[0], MaxLineBytes); column >= 1; --column)
        if (cells[size_t(column)] != ' ')
            return column;
    return 0;
}

namespace {

// The byte form of a time, with a frame field that rounds up to the rate (980 ms and more at
// 25 fps) given as frame 0 of the next second: that frame field reads back as the next second,
// so a file read and saved again would not keep its cue words.
void putTime(int32_t ms, uint8_t *b)
{
    Core::MilisecToByte(ms, b[0], b[1], b[2], b[3]);
    if (ms > 0 && ms <= std::numeric_limits<int32_t>::max() - 1000 &&
        Core::FramesToMs(b[3]) >= 1000)
        Core::MilisecToByte(ms - ms % 1000 + 1000, b[0], b[1], b[2], b[3]);
}

} // namespace

void BlockImage::putCues(int32_t inCue, int32_t outCue)
{
    // A negative time other than "not set" has no byte form; write it as not set rather than
    // let the previous block's bytes stand.
    cues.fill(255);
    putTime(inCue, cues.data());
    putTime(outCue, cues.data() + 4);
}

namespace {

int32_t cueOf(const uint8_t *b, const FrameFieldTimes &times)
{
    if (b[0] == 255 && b[1] == 255 && b[2] == 255 && b[3] == 255)
        return -1;
    // Summed and narrowed as ByteToMilisec does.
    return static_cast<int32_t>(int64_t(b[0]) * 3600000 + int64_t(b[1]) * 60000 +
                                int64_t(b[2]) * 1000 + times.ms[b[3]]);
}

} // namespace

int32_t BlockImage::inCue(const FrameFieldTimes &times) const
{
    return cueOf(cues.data(), times);
}

int32_t BlockImage::outCue(const FrameFieldTimes &times) const
{
    return cueOf(cues.data() + 4, times);
}

void BlockImage::cueWords(int cue, uint16_t &first, uint16_t &second) const
{
    const uint8_t *b = cues.data() + 4 * cue;
    const bool unset = b[0] == 255 && b[1] == 255 && b[2] == 255 && b[3] == 255;
    first = unset ? 0xFFFF : uint16_t(b[0] * 100 + b[1]);
    second = unset ? 0 : uint16_t(b[2] * 100 + b[3]);
}

bool PlausibleCueWords(uint16_t first, uint16_t second)
{
    if (first == 0xFFFF)
        return true;
    return first / 100 <= 255 && first % 100 < 60 && second / 100 < 60;
}

void BlockImage::setCueWords(int cue, uint16_t first, uint16_t second)
{
    uint8_t *b = cues.data() + 4 * cue;
    if (first == 0xFFFF) {
        std::fill(b, b + 4, uint8_t(255));
        return;
    }
    // Hours are a byte in the image, as in every byte form of a time.
    b[0] = uint8_t(first / 100);
    b[1] = uint8_t(first % 100);
    b[2] = uint8_t(second / 100);
    b[3] = uint8_t(second % 100);
}

uint8_t AlignmentByte(uint8_t justification, uint8_t defaultByte)
{
    switch (justification) {
    case Core::subLeft:
        return 0x01;
    case Core::subCenter:
        return 0x02;
    case Core::subRight:
        return 0x00;
    case Core::subCenteredLeft:
        return 0x11;
    default:
        return defaultByte;
    }
}

uint8_t JustificationOfByte(uint8_t byte)
{
    if ((byte & 0x1F) == 0x11)
        return Core::subCenteredLeft;
    if (byte & 0x01)
        return Core::subLeft;
    if (byte & 0x02)
        return Core::subCenter;
    return Core::subRight;
}

uint8_t DefaultAlignmentByte(int formatMode)
{
    return formatMode == 1 ? 0x01 : formatMode == 2 ? 0x02 : 0x00;
}

} // namespace Mq::Formats::Broadcast
