// SPDX-License-Identifier: GPL-3.0-or-later
#include "codepage.h"

#include <QtCore/QStringDecoder>

namespace Mq::Platform::Script::Internal {

namespace {
// 0x80..0x9F; the five unassigned positions keep their C1 code points so that they round-trip.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

// Only bytes 0x80..0x9F go through the table. Every other byte is its own code point, so 0x41
// gives U+0041 and 0xE9 gives U+00E9.
char16_t ansiCharToWide(uint8_t c)
{
    return (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : char16_t(c);
}

uint8_t wideCharToAnsi(char16_t c)
{
    // Code units below 0x80 or in 0xA0..0xFF map back directly. Other units are searched for among
    // the 32 table entries, and any that are missing become '?'.
    if (c < 0x80 || (c >= 0xA0 && c < 0x100))
        return uint8_t(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return uint8_t(0x80 + i);
    return '?';
}

QString ansiToWide(const QByteArray &bytes)
{
    // Each byte becomes exactly one UTF-16 unit, so the output has the same length and can be
    // filled directly.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = ansiCharToWide(uint8_t(bytes[i]));
    return out;
}

QByteArray wideToAnsi(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = char(wideCharToAnsi(text[i].unicode()));
    return out;
}

// A BOM is checked first and stripped. Next comes a strict UTF-8 decode, and only if that reports
// an error does the text fall back to the byte mapping, which cannot fail.
QString decodeSource(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return ansiToWide(bytes);
}

} // namespace Mq::Platform::Script::Internal
