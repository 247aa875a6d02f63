// SPDX-License-Identifier: GPL-3.0-or-later
// The character conversion tables of the broadcast formats ("PU2020ConversionTable.txt",
// "ScantitlingConversionTable.txt"): an ordered list of entries, each one or two file bytes for one
// Unicode character. File order is precedence: in both directions the first entry that can apply
// at a place wins, and a place an entry has converted is never converted again.
//
// Immutable after parsing except through setEntry; share it read-only between threads.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

namespace Mq::Platform::CodePage {
class CodePage;
}

namespace Mq::Formats::Broadcast {

struct ConversionEntry
{
    QByteArray bytes; // one or two bytes
    char32_t ch = 0;
};

class ConversionTable final
{
public:
    ConversionTable() { reindex(); }

    // Parses the text of a table file. A line holding "//" is a comment; blanks, tabs and no-break
    // spaces are ignored in both numbers. Lines whose left side is not one or two bytes or whose
    // right side is not one character are dropped; their 1-based numbers go to *dropped.
    static ConversionTable parse(QStringView text, QList<int> *dropped = nullptr);
    // The text of a table file: UTF-8 or UTF-16 with a byte-order mark, else UTF-8 when valid,
    // else the system ANSI page.
    static QString fileText(const QByteArray &bytes);

    const QList<ConversionEntry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // Gives the first entry for these bytes the character, or appends an entry.
    void setEntry(const QByteArray &bytes, char32_t ch);

    // The entries whose first byte is b, as bits in file order (entry i is bit i % 64 of word
    // i / 64), maskWords() words.
    const uint64_t *entryMaskStartingWith(uint8_t b) const
    {
        return m_firstMasks.data() + size_t(b) * size_t(m_maskWords);
    }
    qsizetype maskWords() const { return m_maskWords; }
    // The first entry for ch, -1 when none.
    int entryFor(char32_t ch) const { return m_byChar.value(ch, -1); }

    // Decoding, worked out once per table so that a line is one pass over its bytes.
    static constexpr char32_t NoChar = 0xFFFFFFFF;
    // The character of the first single-byte entry for b; NoChar when none.
    char32_t singleChar(uint8_t b) const { return m_single[b]; }
    // Whether some pair entry starts with b.
    bool startsPair(uint8_t b) const { return m_pairRow[b] >= 0; }
    // The character of the pair first, second where it converts: the first entry for the two
    // bytes, coming before the single entries of both. NoChar when it never converts. Exact
    // only while !pairsOverlap(); call only when startsPair(first).
    char32_t pairChar(uint8_t first, uint8_t second) const
    {
        return m_pairRows[size_t(m_pairRow[first])][second];
    }
    // Whether a byte both ends one pair and starts another, so that which pair converts at a
    // place depends on the entries' order and on the places around it.
    bool pairsOverlap() const { return m_pairsOverlap; }
    // Whether a single-byte entry gives a character outside the basic plane (two UTF-16 units).
    bool singlesWiden() const { return m_singlesWiden; }

private:
    void reindex();

    QList<ConversionEntry> m_entries;
    std::vector<uint64_t> m_firstMasks;
    qsizetype m_maskWords = 0;
    QHash<char32_t, int> m_byChar;
    std::array<char32_t, 256> m_single{};
    std::array<int16_t, 256> m_pairRow{};
    std::vector<std::array<char32_t, 256>> m_pairRows;
    bool m_pairsOverlap = false;
    bool m_singlesWiden = false;
};

// Text of one line or field to bytes and back through a table and the OEM and ANSI pages.
// Holds references: the table and pages must outlive it.
class TextCodec final
{
public:
    TextCodec(const ConversionTable &table, const Platform::CodePage::CodePage &ansi,
              const Platform::CodePage::CodePage &oem);

    // Bytes to text: table sequences first, then every other byte through the OEM page. With
    // colourCodes the bytes F1..F8 become the colour characters U+FFF1..U+FFF8.
    QString decode(QByteArrayView raw, bool colourCodes = false) const;
    // Text to bytes: table characters first, then each character through the ANSI and then the
    // OEM page; a character neither has becomes '?' and counts in lost. With colourCodes the
    // characters U+FFF0..U+FFF8 become the bytes 00, F1..F8.
    QByteArray encode(QStringView text, int &lost, bool colourCodes = false) const;

    static constexpr char16_t ColourBase = 0xFFF0;

private:
    // Every entry in file order over the whole line: for tables whose pairs overlap.
    QString decodeInFileOrder(QByteArrayView raw, bool colourCodes) const;
    char16_t byteChar(uint8_t b, bool colourCodes) const
    {
        return colourCodes && b >= 0xF1 && b <= 0xF8 ? char16_t(ColourBase + (b & 0x0F))
                                                     : m_oemChars[b];
    }

    const ConversionTable &m_table;
    const Platform::CodePage::CodePage &m_ansi;
    const Platform::CodePage::CodePage &m_oem;
    std::array<int16_t, 256> m_latin1{}; // byte for U+0000..U+00FF, -1 when none
    std::array<char16_t, 256> m_oemChars{};
};

// The warning for characters a write had to replace by '?', counted over the operation.
QString LostCharactersWarning(int count);

} // namespace Mq::Formats::Broadcast
