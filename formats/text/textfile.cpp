// SPDX-License-Identifier: GPL-3.0-or-later
#include "textfile.h"

#include <platform/codepage/codepage.h>

#include <QStringDecoder>

namespace Mq::Formats::Text {

namespace CP = Mq::Platform::CodePage;

namespace {

bool startsWith(QByteArrayView bytes, const char *mark, qsizetype size)
{
    // False when the data is shorter than the mark.
    return bytes.size() >= size && bytes.first(size) == QByteArrayView(mark, size);
}

QString decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    QString out;
    out.reserve(bytes.size() / 2);
    // Bytes are taken in pairs; an odd last byte is dropped, and surrogate pairs pass through as
    // two code units.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = uint8_t(bytes[i]), b = uint8_t(bytes[i + 1]);
        out.append(QChar(bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a)));
    }
    return out;
}

// Strict UTF-8 with at least one multi-byte sequence: plain ASCII stays with the ANSI page, which
// reads it the same.
bool looksLikeUtf8(QByteArrayView bytes)
{
    bool multiByte = false;
    for (char c : bytes) {
        if (uint8_t(c) >= 0x80) {
            multiByte = true;
            break;
        }
    }
    // Data that is pure ASCII returns false, so it falls through to the ANSI page.
    if (!multiByte)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

// Marks are tried in order UTF-8, UTF-16LE, UTF-16BE and removed from the text; without one, valid
// UTF-8 with a multi-byte sequence such as "\xC3\xA9t\xC3\xA9" is read as UTF-8, and anything
// else, such as "\xE9t\xE9", goes through the system ANSI page.
QString DecodeText(QByteArrayView bytes, TextEncoding *found)
{
    TextEncoding encoding = TextEncoding::Ansi;
    QString text;
    if (startsWith(bytes, "\xEF\xBB\xBF", 3)) {
        encoding = TextEncoding::Utf8;
        text = QString::fromUtf8(bytes.sliced(3));
    } else if (startsWith(bytes, "\xFF\xFE", 2)) {
        encoding = TextEncoding::Utf16LE;
        text = decodeUtf16(bytes.sliced(2), false);
    } else if (startsWith(bytes, "\xFE\xFF", 2)) {
        encoding = TextEncoding::Utf16BE;
        text = decodeUtf16(bytes.sliced(2), true);
    } else if (looksLikeUtf8(bytes)) {
        encoding = TextEncoding::Utf8;
        text = QString::fromUtf8(bytes);
    } else {
        text = CP::systemAnsi().toUnicode(bytes);
    }
    if (found)
        *found = encoding;
    return text;
}

bool LooksBinary(QStringView text)
{
    qsizetype controls = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Any NUL character makes the text binary, but UTF-16 text decoded through its mark has no
        // NULs left.
        if (c == 0)
            return true;
        // Tab, LF, vertical tab, form feed, CR and the 0x1A end-of-file mark are not counted; DEL
        // is.
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != 0x0B && c != 0x0C && c != u'\r' &&
             c != 0x1A) ||
            c == 0x7F)
            ++controls;
    }
    // Binary when controls are more than one in twenty characters; empty text gives 0 > 0 and is
    // not binary.
    return controls * 20 > text.size();
}

QStringList SplitLines(const QString &text, bool unicodeSeparator)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        // CR LF counts as one break and a lone CR or LF as one each; consecutive breaks give an
        // empty line.
        if (ch == u'\r' || ch == u'\n' || (unicodeSeparator && ch == QChar(0x2028))) {
            lines.append(text.mid(start, i - start));
            if (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // Text after the last break is kept, but a final break adds no empty line.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QByteArray EncodeText(const QString &text, TextEncoding encoding, bool withBom, bool *lossless)
{
    // Set to true first so that only the ANSI case can report a loss.
    if (lossless)
        *lossless = true;
    QByteArray out;
    switch (encoding) {
    case TextEncoding::Ansi:
        return CP::systemAnsi().fromUnicode(text, lossless);
    case TextEncoding::Utf8:
        if (withBom)
            out = QByteArray("\xEF\xBB\xBF", 3);
        return out + text.toUtf8();
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const bool be = encoding == TextEncoding::Utf16BE;
        out.reserve(text.size() * 2 + 2);
        if (withBom)
            out.append(be ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2));
        for (QChar ch : text) {
            const char16_t u = ch.unicode();
            // Each UTF-16 code unit is written as two bytes in the chosen order; surrogates are
            // written unchanged.
            const char hi = char(u >> 8), lo = char(u & 0xFF);
            out.append(be ? hi : lo);
            out.append(be ? lo : hi);
        }
        return out;
    }
    }
    return out;
}

bool AnsiCanEncode(const QString &text)
{
    return CP::systemAnsi().canEncode(text);
}

} // namespace Mq::Formats::Text
