// SPDX-License-Identifier: GPL-3.0-or-later
// The line hash of the file compare: CRC-32 as standardised for ISO-HDLC and IEEE 802.3
// (reflected polynomial 0xEDB88320, start 0xFFFFFFFF, final complement). Any thread.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace Mq::Editing::Compare {

// 0 for an empty block.
uint32_t Crc32(const void *data, size_t length);
// The CRC-32 of the text's UTF-16 little-endian bytes (two per character), as a signed value.
int32_t HashLine(const QString &text);

} // namespace Mq::Editing::Compare
