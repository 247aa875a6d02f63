// SPDX-License-Identifier: GPL-3.0-or-later
// The PU2000 character table: accent-prefix pairs and single bytes of the old Screen character
// set, each standing for one character of OEM code page 850, and the pass that applies it to a
// block image in either direction.
#pragma once

#include "blockimage.h"

#include <cstdint>
#include <span>

namespace Mq::Formats::Broadcast {

struct Pu2000Entry
{
    uint8_t first;
    uint8_t second; // 0: a single byte
    uint8_t cp850;  // the character, as a byte of code page 850
};

std::span<const Pu2000Entry> Pu2000Table();

// The table with its characters moved to the system OEM page (identical under 850).
class Pu2000Pass final
{
public:
    Pu2000Pass();
    // Reading: accent pairs and single bytes become characters. Writing: characters become their
    // bytes; returns the number of lines whose last column was pushed out (0 when reading).
    int run(BlockImage &image, bool reading) const;

private:
    std::array<uint8_t, 62> m_chars{};
};

} // namespace Mq::Formats::Broadcast
