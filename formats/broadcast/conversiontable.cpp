// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversiontable.h"

#include <platform/codepage/codepage.h>

#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <climits>
#include <optional>

namespace Mq::Formats::Broadcast {

using Platform::CodePage::CodePage;

namespace {

// Drops every space, tab and no-break space wherever it stands, not only at the ends, so "$E1 61"
// reads as "$E161"; every other character is kept in order.
QString withoutBlanks(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (QChar ch : s)
        if (ch != u' ' && ch != u'\t' && ch != QChar(0x00A0))
            out.append(ch);
    return out;
}

// Decimal, or hexadecimal after "$" or "0x"; no sign. Values above 32 bits are refused.
std::optional<uint32_t> parseNumber(const QString &s)
{
    // Example: "$E161" gives base 16 and the digits "E161", so the value is 0xE161; "0X1f" is also
    // read as hexadecimal because the prefix test ignores case.
    int base = 10;
    QStringView digits(s);
    if (digits.startsWith(u'$')) {
        base = 16;
        digits = digits.mid(1);
    } else if (digits.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    }
    // A sign is refused here explicitly, so "-1" or "+5" is dropped rather than read as a number.
    if (digits.isEmpty() || digits.front() == u'+' || digits.front() == u'-')
        return std::nullopt;
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, base);
    // Values that do not fit in 32 bits are refused, so the caller's range checks compare only
    // 32-bit values.
    if (!ok || value > 0xFFFFFFFFull)
        return std::nullopt;
    return uint32_t(value);
}

} // namespace

ConversionTable ConversionTable::parse(QStringView text, QList<int> *dropped)
{
    ConversionTable table;
    // Counts every line, comments and blanks included, so the numbers sent to *dropped are the
    // file's own 1-based line numbers.
    int lineNo = 0;
    for (QStringView line : text.split(u'\n')) {
        ++lineNo;
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A "//" anywhere makes the whole line a comment, even when a valid mapping stands before
        // it.
        if (line.contains(u"//") || line.trimmed().isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        std::optional<uint32_t> left, right;
        // With no '=', or with '=' as the first character, both sides stay empty, so the line is
        // dropped below.
        if (eq > 0) {
            left = parseNumber(withoutBlanks(line.left(eq)));
            QStringView rest = line.mid(eq + 1);
            const qsizetype comma = rest.indexOf(u',');
            // Only the text before the first comma after '=' is the character; anything after the
            // comma is ignored.
            right = parseNumber(withoutBlanks(comma < 0 ? rest : rest.left(comma)));
        }
        const bool validLeft = left && *left <= 0xFFFF;
        // The character must be a Unicode scalar value other than zero: 0, the surrogates
        // D800..DFFF and anything above 10FFFF are refused.
        const bool validRight =
            right && *right > 0 && *right <= 0x10FFFF && !(*right >= 0xD800 && *right <= 0xDFFF);
        if (!validLeft || !validRight) {
            if (dropped)
                dropped->append(lineNo);
            continue;
        }
        ConversionEntry entry;
        // A value below 256 is one byte, even when written as "$00E1". Otherwise it is the high
        // byte followed by the low byte: "$20E1=65" gives the bytes 20, E1 and the character 65.
        if (*left < 256)
            entry.bytes.append(char(*left));
        else
            entry.bytes.append(char(*left >> 8)).append(char(*left & 0xFF));
        entry.ch = char32_t(*right);
        table.m_entries.append(entry);
    }
    // The lookup structures are built once, after every entry has been appended in file order.
    table.reindex();
    return table;
}

QString ConversionTable::fileText(const QByteArray &bytes)
{
    // The byte-order mark decides the encoding and is not part of the text: 3 bytes are skipped
    // for UTF-8 and 2 for UTF-16.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                            : QStringConverter::Utf16BE);
        return decoder.decode(QByteArrayView(bytes).sliced(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // A stateless decoder reports any invalid UTF-8 sequence in the whole buffer. In that case the
    // complete buffer is decoded again through the system ANSI page, not just the part that
    // failed.
    if (!utf8.hasError())
        return text;
    return Platform::CodePage::systemAnsi().toUnicode(bytes);
}

void ConversionTable::setEntry(const QByteArray &bytes, char32_t ch)
{
    // Only the first entry with these bytes is changed, and it keeps its position and so its
    // precedence. New bytes are appended last, with the lowest precedence.
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const ConversionEntry &e) { return e.bytes == bytes; });
    if (it != m_entries.end())
        it->ch = ch;
    else
        m_entries.append({bytes, ch});
    // Every call rebuilds all indexes, so each call costs time in proportion to the number of
    // entries.
    reindex();
}

void ConversionTable::reindex()
{
    m_byChar.clear();
    m_singlesWiden = false;
    // The number of entries divided by 64, rounded up: 70 entries need 2 words, and 0 entries need
    // 0 words, which leaves every mask row empty.
    m_maskWords = (m_entries.size() + 63) / 64;
    m_firstMasks.assign(256 * size_t(m_maskWords), 0);
    for (int i = 0; i < m_entries.size(); ++i) {
        const ConversionEntry &e = m_entries[i];
        // Row of the first byte, then word i / 64, bit i % 64. Example: entry 65 with first byte
        // E1 and 2 words per row sets bit 1 of element 0xE1 * 2 + 1.
        m_firstMasks[size_t(uint8_t(e.bytes[0])) * size_t(m_maskWords) + size_t(i / 64)] |=
            uint64_t(1) << (i % 64);
        // Only the first entry for a character is kept, so encoding always writes the earliest
        // entry's bytes.
        if (!m_byChar.contains(e.ch))
            m_byChar.insert(e.ch, i);
    }

    // Where a single-byte entry comes first, it converts every place of its byte before a later
    // pair can, so such a pair never converts and is left out. Where pairs cannot overlap, the
    // pair a place starts is then the only thing that competes with the single entries of its
    // two bytes, and a line decodes left to right.
    std::array<int, 256> singleAt;
    // INT_MAX stands for no single-byte entry, so the test "i > singleAt[...]" never drops a pair
    // on account of such a byte.
    singleAt.fill(INT_MAX);
    m_single.fill(NoChar);
    for (int i = 0; i < m_entries.size(); ++i) {
        const ConversionEntry &e = m_entries[i];
        const uint8_t b = uint8_t(e.bytes[0]);
        // Only the first single-byte entry for a byte is kept; later ones for the same byte never
        // convert.
        if (e.bytes.size() == 1 && singleAt[b] == INT_MAX) {
            singleAt[b] = i;
            m_single[b] = e.ch;
            m_singlesWiden = m_singlesWiden || QChar::requiresSurrogates(e.ch);
        }
    }
    m_pairRow.fill(-1);
    m_pairRows.clear();
    std::array<bool, 256> ends{};
    for (int i = 0; i < m_entries.size(); ++i) {
        const ConversionEntry &e = m_entries[i];
        if (e.bytes.size() != 2)
            continue;
        const uint8_t first = uint8_t(e.bytes[0]), second = uint8_t(e.bytes[1]);
        // Example: with a single entry for 61 at index 0 and the pair E1 61 at index 1, the pair
        // is skipped because 1 > 0. The single entry converts every 61 first.
        if (i > singleAt[first] || i > singleAt[second])
            continue;
        // Rows are created only for bytes that start a kept pair. There are at most 256 rows, so
        // int16_t holds the row number, and -1 means no row.
        if (m_pairRow[first] < 0) {
            m_pairRow[first] = int16_t(m_pairRows.size());
            m_pairRows.emplace_back().fill(NoChar);
        }
        char32_t &ch = m_pairRows[size_t(m_pairRow[first])][second];
        if (ch == NoChar) // a later entry for the same bytes never converts
            ch = e.ch;
        ends[second] = true;
    }
    m_pairsOverlap = false;
    // Example: the pair E1 E1 alone makes this true, because E1 both ends and starts a pair. The
    // same holds for E1 61 together with 61 E1.
    for (int b = 0; b < 256; ++b)
        m_pairsOverlap = m_pairsOverlap || (ends[size_t(b)] && m_pairRow[size_t(b)] >= 0);
}

TextCodec::TextCodec(const ConversionTable &table, const CodePage &ansi, const CodePage &oem)
    : m_table(table), m_ansi(ansi), m_oem(oem)
{
    // A character below 256 gets an OEM byte only when the ANSI page also has that character;
    // otherwise it is -1, and encode turns it into '?'.
    for (int ch = 0; ch < 256; ++ch) {
        const auto viaAnsi = m_ansi.fromUnicode(char16_t(ch));
        const auto byte = viaAnsi ? m_oem.fromUnicode(char16_t(ch)) : std::nullopt;
        m_latin1[size_t(ch)] = byte ? int16_t(*byte) : int16_t(-1);
    }
    for (int b = 0; b < 256; ++b)
        m_oemChars[size_t(b)] = m_oem.toUnicode(uint8_t(b));
}

QString TextCodec::decode(QByteArrayView raw, bool colourCodes) const
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(raw.data());
    const qsizetype n = raw.size();
    // Even a table whose pairs overlap takes the fast path when no byte of this line starts a
    // pair, since then only single entries can apply.
    if (m_table.pairsOverlap() &&
        std::any_of(bytes, bytes + n, [&](uint8_t b) { return m_table.startsPair(b); }))
        return decodeInFileOrder(raw, colourCodes);

    // A pair gives at most two units for its two bytes; only a single byte can widen.
    qsizetype units = n;
    if (m_table.singlesWiden())
        for (qsizetype i = 0; i < n; ++i) {
            const char32_t ch = m_table.singleChar(bytes[i]);
            units += ch != ConversionTable::NoChar && QChar::requiresSurrogates(ch) ? 1 : 0;
        }
    QString text(units, Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *out = begin;
    for (qsizetype i = 0; i < n; ++i) {
        const uint8_t b = bytes[i];
        char32_t ch = ConversionTable::NoChar;
        // The pair is tried first, because pairChar already holds only the pairs that come before
        // the single entries of both their bytes. A pair-start byte at the end of the line falls
        // back to its single entry.
        if (m_table.startsPair(b) && i + 1 < n) {
            ch = m_table.pairChar(b, bytes[i + 1]);
            // The second byte is consumed only when the pair converts. Otherwise it is decoded on
            // its own in the next round.
            i += ch != ConversionTable::NoChar ? 1 : 0;
        }
        if (ch == ConversionTable::NoChar)
            ch = m_table.singleChar(b);
        // Bytes that no entry converts become a colour character or their OEM character, through
        // byteChar.
        if (ch == ConversionTable::NoChar) {
            *out++ = byteChar(b, colourCodes);
        } else if (QChar::requiresSurrogates(ch)) {
            *out++ = QChar::highSurrogate(ch);
            *out++ = QChar::lowSurrogate(ch);
        } else {
            *out++ = char16_t(ch);
        }
    }
    // Example: the bytes E1 61 41 with a pair entry for E1 61 and no entry for 41 give 2 units
    // from a buffer of 3.
    text.truncate(out - begin);
    return text;
}

QString TextCodec::decodeInFileOrder(QByteArrayView raw, bool colourCodes) const
{
    const qsizetype n = raw.size();
    QVarLengthArray<char32_t, 256> chars(n);
    // done: converted by an entry; gone: the second byte of a converted pair.
    QVarLengthArray<uint8_t, 256> done(n), gone(n);
    // Positions of each byte value, chained, so an entry only visits its own first byte.
    QVarLengthArray<int, 256> nextSame(n);
    int firstOf[256];
    std::fill(std::begin(firstOf), std::end(firstOf), -1);
    // The entries that may apply, as bits in table order (no sorting per line).
    const qsizetype words = m_table.maskWords();
    QVarLengthArray<uint64_t, 16> candidates(words);
    std::fill(candidates.begin(), candidates.end(), uint64_t(0));
    // Walking backwards leaves firstOf at the earliest position of each byte value, so each chain
    // through nextSame runs in ascending position order.
    for (qsizetype i = n - 1; i >= 0; --i) {
        const uint8_t b = uint8_t(raw[i]);
        // The flags are set to zero in this same pass, before anything reads them.
        done[i] = gone[i] = 0;
        // A byte value's mask is added only at the first place it is seen, so each value costs one
        // pass over the mask words.
        if (firstOf[b] < 0) {
            const uint64_t *mask = m_table.entryMaskStartingWith(b);
            for (qsizetype w = 0; w < words; ++w)
                candidates[w] |= mask[w];
        }
        nextSame[i] = firstOf[b];
        firstOf[b] = int(i);
    }

    qsizetype surrogates = 0;
    for (qsizetype word = 0; word < candidates.size(); ++word) {
        // "bits &= bits - 1" clears the lowest set bit, so entries are visited in increasing
        // index, which is file order. Example: a word of 0b1010 visits entry 1, then entry 3.
        for (uint64_t bits = candidates[word]; bits; bits &= bits - 1) {
            const ConversionEntry &e = m_table.entries()[word * 64 + std::countr_zero(bits)];
            const bool pair = e.bytes.size() == 2;
            // A pair whose second byte is nowhere in the line converts nothing.
            if (pair && firstOf[uint8_t(e.bytes[1])] < 0)
                continue;
            // Places are visited from left to right, and places an earlier entry converted are
            // skipped, so the earlier entry keeps them.
            for (int i = firstOf[uint8_t(e.bytes[0])]; i >= 0; i = nextSame[i]) {
                if (done[i])
                    continue;
                if (pair) {
                    // The place after a place not yet converted is never the gone half of a
                    // pair.
                    if (i + 1 >= n || done[i + 1] || raw[i + 1] != e.bytes[1])
                        continue;
                    // Example: the bytes E1 E1 E1 with the pair E1 E1. Place 0 takes places 0 and
                    // 1, place 1 is then done, and place 2 has no following byte, so it stays for
                    // byteChar.
                    done[i + 1] = gone[i + 1] = 1;
                }
                chars[i] = e.ch;
                done[i] = 1;
                // Counted so that the output buffer below can hold both units of each character
                // outside the basic plane.
                surrogates += QChar::requiresSurrogates(e.ch) ? 1 : 0;
            }
        }
    }
    // One UTF-16 unit a byte but for the pairs, written in place.
    QString text(n + surrogates, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    char16_t *const begin = out;
    for (qsizetype i = 0; i < n; ++i) {
        const uint8_t b = uint8_t(raw[i]);
        if (gone[i])
            continue;
        if (done[i]) {
            const char32_t ch = chars[i];
            if (QChar::requiresSurrogates(ch)) {
                *out++ = QChar::highSurrogate(ch);
                *out++ = QChar::lowSurrogate(ch);
            } else {
                *out++ = char16_t(ch);
            }
        } else {
            *out++ = byteChar(b, colourCodes);
        }
    }
    text.truncate(out - begin);
    return text;
}

QByteArray TextCodec::encode(QStringView text, int &lost, bool colourCodes) const
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t ch = text[i].unicode();
        // Only a well-formed surrogate pair is joined into one code point. A lone surrogate is
        // passed on as its own value.
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // The table wins over colour codes and over both code pages.
        const int entry = m_table.entryFor(ch);
        if (entry >= 0) {
            out.append(m_table.entries()[entry].bytes);
        } else if (colourCodes && ch >= ColourBase && ch <= ColourBase + 8) {
            out.append(ch == ColourBase ? '\0' : char(0xF0 + (ch - ColourBase)));
        } else if (ch < 256 && m_latin1[ch] >= 0) {
            out.append(char(m_latin1[ch]));
        } else if (ch >= 256 && ch <= 0xFFFF && m_ansi.fromUnicode(char16_t(ch))) {
            const auto byte = m_oem.fromUnicode(char16_t(ch));
            out.append(byte ? char(*byte) : CodePage::DefaultChar);
            // lost is only added to, never reset, so a caller can sum it over several calls.
            lost += byte ? 0 : 1;
        } else {
            out.append(CodePage::DefaultChar);
            ++lost;
        }
    }
    return out;
}

QString LostCharactersWarning(int count)
{
    // The count is only inserted into the text. The same wording is used for any count.
    return QStringLiteral("%1 characters have no byte in the file's character set and were "
                          "written as '?'.")
        .arg(count);
}

} // namespace Mq::Formats::Broadcast
