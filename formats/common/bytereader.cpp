// SPDX-License-Identifier: GPL-3.0-or-later
#include "bytereader.h"

namespace Mq::Formats {

bool ByteReader::seek(qsizetype pos)
{
    // Seeking to size() is allowed; it leaves the reader at its end.
    if (pos < 0 || pos > m_data.size())
        return false;
    m_pos = pos;
    return true;
}

bool ByteReader::skip(qsizetype count)
{
    if (count < 0 || count > remaining())
        return false;
    m_pos += count;
    return true;
}

bool ByteReader::readU16LE(uint16_t &value)
{
    if (remaining() < 2)
        return false;
    // Low byte first: 01 02 reads as 0x0201.
    value = uint16_t(uint8_t(m_data[m_pos]) | uint8_t(m_data[m_pos + 1]) << 8);
    m_pos += 2;
    return true;
}

bool ByteReader::readU16BE(uint16_t &value)
{
    if (remaining() < 2)
        return false;
    value = uint16_t(uint8_t(m_data[m_pos]) << 8 | uint8_t(m_data[m_pos + 1]));
    m_pos += 2;
    return true;
}

bool ByteReader::readU32LE(uint32_t &value)
{
    if (remaining() < 4)
        return false;
    value = 0;
    // Runs from the last byte to the first, so byte 3 ends up in the top eight bits.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | uint8_t(m_data[m_pos + i]);
    m_pos += 4;
    return true;
}

bool ByteReader::readBytes(qsizetype count, QByteArray &out)
{
    if (count < 0 || count > remaining())
        return false;
    // toByteArray copies the bytes, so out stays valid after the viewed data is gone.
    out = m_data.sliced(m_pos, count).toByteArray();
    m_pos += count;
    return true;
}

} // namespace Mq::Formats
