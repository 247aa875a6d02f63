// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversiontable.h"

#include <platform/codepage/codepage.h>

#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>

namespace Mq::Formats::Broadcast {

using Platform::CodePage::CodePage;

namespace {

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
    int base = 10;
    QStringView digits(s);
    if (digits.startsWith(u'$')) {
        base = 16;
        digits = digits.mid(1);
    } else if (digits.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    }
    if (digits.isEmpty() || digits.front() == u'+' || digits.front() == u'-')
        return std::nullopt;
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, base);
    if (!ok || value > 0xFFFFFFFFull)
        return std::nullopt;
    return uint32_t(value);
}

} // namespace

ConversionTable ConversionTable::parse(QStringView text, QList<int> *dropped)
{
    ConversionTable table;
    int lineNo = 0;
    for (QStringView line : text.split(u'\n')) {
        ++lineNo;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.contains(u"//") || line.trimmed().isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        std::optional<uint32_t> left, right;
        if (eq > 0) {
            left = parseNumber(withoutBlanks(line.left(eq)));
            QStringView rest = line.mid(eq + 1);
            const qsizetype comma = rest.indexOf(u',');
            right = parseNumber(withoutBlanks(comma < 0 ? rest : rest.left(comma)));
        }
        const bool validLeft = left && *left <= 0xFFFF;
        const bool validRight = right && *right > 0 && *right <= 0x10FFFF
                                && !(*right >= 0xD800 && *right <= 0xDFFF);
        if (!validLeft || !validRight) {
            if (dropped)
                dropped->append(lineNo);
            continue;
        }
        ConversionEntry entry;
        if (*left < 256)
            entry.bytes.append(char(*left));
        else
            entry.bytes.append(char(*left >> 8)).append(char(*left & 0xFF));
        entry.ch = char32_t(*right);
        table.m_entries.append(entry);
    }
    table.reindex();
    return table;
}

QString ConversionTable::fileText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                             : QStringConverter::Utf16BE);
        return decoder.decode(QByteArrayView(bytes).sliced(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Platform::CodePage::systemAnsi().toUnicode(bytes);
}

void ConversionTable::setEntry(const QByteArray &bytes, char32_t ch)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const ConversionEntry &e) { return e.bytes == bytes; });
    if (it != m_entries.end())
        it->ch = ch;
    else
        m_entries.append({bytes, ch});
    reindex();
}

void ConversionTable::reindex()
{
    for (auto &list : m_byFirst)
        list.clear();
    m_byChar.clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        const ConversionEntry &e = m_entries[i];
        m_byFirst[uint8_t(e.bytes[0])].push_back(i);
        if (!m_byChar.contains(e.ch))
            m_byChar.insert(e.ch, i);
    }
}

TextCodec::TextCodec(const ConversionTable &table, const CodePage &ansi, const CodePage &oem)
    : m_table(table), m_ansi(ansi), m_oem(oem)
{
    for (int ch = 0; ch < 256; ++ch) {
        const auto viaAnsi = m_ansi.fromUnicode(char16_t(ch));
        const auto byte = viaAnsi ? m_oem.fromUnicode(char16_t(ch)) : std::nullopt;
        m_latin1[size_t(ch)] = byte ? int16_t(*byte) : int16_t(-1);
    }
}

QString TextCodec::decode(QByteArrayView raw, bool colourCodes) const
{
    const qsizetype size = raw.size();
    QVarLengthArray<uint8_t, 256> bytes(size);
    QVarLengthArray<char32_t, 256> chars(size);
    QVarLengthArray<bool, 256> done(size);
    bool present[256] = {};
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = uint8_t(raw[i]);
        done[i] = false;
        present[bytes[i]] = true;
    }
    // Only entries that can match here, in file order.
    QVarLengthArray<int, 64> candidates;
    for (int b = 0; b < 256; ++b)
        if (present[b])
            for (int index : m_table.entriesStartingWith(uint8_t(b)))
                candidates.append(index);
    std::sort(candidates.begin(), candidates.end());

    qsizetype n = size;
    for (int index : candidates) {
        const ConversionEntry &e = m_table.entries()[index];
        const uint8_t first = uint8_t(e.bytes[0]);
        const bool pair = e.bytes.size() == 2;
        for (qsizetype i = 0; i < n; ++i) {
            if (done[i] || bytes[i] != first)
                continue;
            if (pair) {
                if (i + 1 >= n || done[i + 1] || bytes[i + 1] != uint8_t(e.bytes[1]))
                    continue;
                // The sequence becomes one place, so the raw bytes stay aligned with the text.
                bytes.remove(i + 1);
                chars.remove(i + 1);
                done.remove(i + 1);
                --n;
            }
            chars[i] = e.ch;
            done[i] = true;
        }
    }
    QString text;
    text.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        if (done[i]) {
            const char32_t ch = chars[i];
            if (QChar::requiresSurrogates(ch))
                text.append(QChar(QChar::highSurrogate(ch))).append(QChar(QChar::lowSurrogate(ch)));
            else
                text.append(QChar(char16_t(ch)));
        } else if (colourCodes && bytes[i] >= 0xF1 && bytes[i] <= 0xF8) {
            text.append(QChar(char16_t(ColourBase + (bytes[i] & 0x0F))));
        } else {
            text.append(QChar(m_oem.toUnicode(bytes[i])));
        }
    }
    return text;
}

QByteArray TextCodec::encode(QStringView text, int &lost, bool colourCodes) const
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t ch = text[i].unicode();
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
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
    return QStringLiteral("%1 characters have no byte in the file's character set and were "
                          "written as '?'.")
        .arg(count);
}

} // namespace Mq::Formats::Broadcast
