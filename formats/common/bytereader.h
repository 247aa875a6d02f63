// SPDX-License-Identifier: GPL-3.0-or-later
// Reads binary file data from memory. Never reads past the end: a read that does not fit fails,
// leaves the position where it was and leaves the output untouched.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace Mq::Formats {

class ByteReader final
{
public:
    // The reader does not own the bytes; they must outlive it.
    explicit ByteReader(QByteArrayView data) : m_data(data) {}

    qsizetype size() const { return m_data.size(); }
    qsizetype pos() const { return m_pos; }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }
    bool seek(qsizetype pos);
    bool skip(qsizetype count);

    // Inline: readers of text blocks take most of their bytes one at a time.
    bool readU8(uint8_t &value)
    {
        if (m_pos >= m_data.size())
            return false;
        value = uint8_t(m_data[m_pos++]);
        return true;
    }
    bool readU16LE(uint16_t &value);
    bool readU16BE(uint16_t &value);
    bool readU32LE(uint32_t &value);
    bool readBytes(qsizetype count, QByteArray &out);
    // The byte at pos() + offset without moving; false past the end.
    bool peek(qsizetype offset, uint8_t &value) const
    {
        if (offset < 0 || offset >= remaining())
            return false;
        value = uint8_t(m_data[m_pos + offset]);
        return true;
    }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

} // namespace Mq::Formats
