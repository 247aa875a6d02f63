// SPDX-License-Identifier: GPL-3.0-or-later
// The hashes of the file compare. HashLine: CRC-32 as standardised for ISO-HDLC and IEEE 802.3
// (reflected polynomial 0xEDB88320, start 0xFFFFFFFF, final complement) of a line's text.
// TextHash: a fast hash of a stream of UTF-16 text, eight bytes a step, for telling subtitles
// apart within one comparison; its values are not stored and not kept across versions. Any thread.
#pragma once

#include <QString>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Mq::Editing::Compare {

// 0 for an empty block.
uint32_t Crc32(const void *data, size_t length);
// The CRC-32 of the text's UTF-16 little-endian bytes (two per character), as a signed value.
int32_t HashLine(const QString &text);

// The value depends only on the characters added, in order, not on how they were cut into
// pieces: a subtitle's rows hash as the line they make.
class TextHash final
{
public:
    void add(const char16_t *text, qsizetype length)
    {
        m_length += uint64_t(length);
        while (m_pendingChars != 0 && length > 0) {
            addChar(*text++);
            --length;
        }
        for (; length >= 4; text += 4, length -= 4) {
            uint64_t word;
            std::memcpy(&word, text, sizeof word);
            mix(qFromLittleEndian(word));
        }
        while (length-- > 0)
            addChar(*text++);
    }
    void add(QStringView text) { add(text.utf16(), text.size()); }
    // Four characters' worth: v's bytes in little-endian order.
    void addWord(uint64_t v)
    {
        if (m_pendingChars == 0) {
            m_length += 4;
            mix(v);
            return;
        }
        for (int i = 0; i < 4; ++i)
            addCharCounted(char16_t(v >> (16 * i)));
    }
    int32_t result() const
    {
        uint64_t h = m_pendingChars != 0 ? step(m_state, m_pending) : m_state;
        h = step(h, m_length);
        // The final mix of MurmurHash3: every input bit reaches the low 32.
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 33;
        return int32_t(uint32_t(h));
    }

private:
    static uint64_t step(uint64_t h, uint64_t word)
    {
        const unsigned __int128 p =
            (unsigned __int128)(h ^ word ^ 0xa0761d6478bd642full) * 0xe7037ed1a0b428dbull;
        return uint64_t(p) ^ uint64_t(p >> 64);
    }
    void mix(uint64_t word) { m_state = step(m_state, word); }
    void addChar(char16_t c)
    {
        m_pending |= uint64_t(c) << (16 * m_pendingChars);
        if (++m_pendingChars == 4) {
            mix(m_pending);
            m_pending = 0;
            m_pendingChars = 0;
        }
    }
    void addCharCounted(char16_t c)
    {
        ++m_length;
        addChar(c);
    }

    uint64_t m_state = 0;
    uint64_t m_pending = 0;
    uint64_t m_length = 0;
    unsigned m_pendingChars = 0;
};

} // namespace Mq::Editing::Compare
