// SPDX-License-Identifier: GPL-3.0-or-later
#include "hashunit.h"

#include <array>

namespace Mq::Editing::Compare {

namespace {

// Builds the table at compile time: entry n is n put through eight right shifts, each xoring in
// the reflected polynomial when the bit shifted out was 1.
constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> Table = makeTable();

inline uint32_t step(uint32_t crc, uint8_t byte)
{
    // Folds in one byte: the low byte of crc xor byte picks the entry, which is xored with the
    // upper 24 bits of crc shifted down.
    return Table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

} // namespace

uint32_t Crc32(const void *data, size_t length)
{
    // The early return means data is never read for an empty block.
    if (length == 0)
        return 0;
    const auto *p = static_cast<const uint8_t *>(data);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        crc = step(crc, p[i]);
    return ~crc;
}

int32_t HashLine(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // Byte by byte in little-endian order, whatever the machine's order.
    uint32_t crc = 0xFFFFFFFFu;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        crc = step(crc, uint8_t(u & 0xFF));
        crc = step(crc, uint8_t(u >> 8));
    }
    return int32_t(~crc);
}

} // namespace Mq::Editing::Compare
