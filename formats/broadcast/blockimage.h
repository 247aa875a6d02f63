// SPDX-License-Identifier: GPL-3.0-or-later
// The one-subtitle work area that PAC and RAC blocks go through in both directions: a grid of
// 12 lines by 200 byte cells (column 0 the length, 1..198 the line's bytes), an alignment and an
// attribute byte per line and the eight cue bytes. Plain value, reused block after block.
#pragma once

#include <core/mqtext.h>

#include <array>
#include <cstdint>

namespace Mq::Formats::Broadcast {

constexpr int GridColumns = 200;
constexpr int MaxLineBytes = 198;

// The milliseconds of each frame field at the frame rate of the moment they are made, rounded
// as ByteToMilisec rounds them: worked out once for a file rather than once a cue.
struct FrameFieldTimes
{
    FrameFieldTimes();
    std::array<int32_t, 256> ms;
};

struct BlockImage
{
    std::array<std::array<uint8_t, GridColumns>, Core::MaxLines> grid{}; // [line - 1][column]
    std::array<uint8_t, Core::MaxLines> alignment{};
    std::array<uint8_t, Core::MaxLines> attribute{};
    std::array<uint8_t, 8> cues{}; // in h, m, s, f, out h, m, s, f; 255 x 4 = not set
    uint16_t number = 0;

    // Spaces everywhere, lengths 0, every alignment byte the default, every attribute byte 3.
    void clear(uint8_t defaultAlignment);
    // As clear, but the cells keep what they held: only the lengths go to 0. For a reader that
    // fills each line from column 1 and decodes it without the PU2000 pass (which looks at every
    // cell), so that a block does not pay for clearing all 2,400 cells.
    void clearLengths(uint8_t defaultAlignment);
    // The last column among 1..198 that is not a space; 0 for an empty line. line is 0..11.
    // Whoever fills a line keeps column 0 at least as large as the last column it wrote.
    int lineLength(int line) const;
    void putCues(int32_t inCue, int32_t outCue);
    // What ByteToMilisec gives for the cue's bytes; -1 when not set.
    int32_t inCue(const FrameFieldTimes &times) const;
    int32_t outCue(const FrameFieldTimes &times) const;
    // The two file words of cue 0 (in) or 1 (out): hours x 100 + minutes, seconds x 100 +
    // frames; 0xFFFF and 0 when not set. Reading 0xFFFF as the first word unsets the cue.
    void cueWords(int cue, uint16_t &first, uint16_t &second) const;
    void setCueWords(int cue, uint16_t first, uint16_t second);
};

// Whether a cue's two file words can be a time as the writers write one (minutes and seconds
// below 60, hours in a byte) or the unset mark; random bytes seldom are.
bool PlausibleCueWords(uint16_t first, uint16_t second);

// The alignment byte written for a justification, and the justification read back from a byte.
uint8_t AlignmentByte(uint8_t justification, uint8_t defaultByte);
uint8_t JustificationOfByte(uint8_t byte);
// FormatMode 1 -> 0x01, 2 -> 0x02, any other -> 0x00.
uint8_t DefaultAlignmentByte(int formatMode);

} // namespace Mq::Formats::Broadcast
