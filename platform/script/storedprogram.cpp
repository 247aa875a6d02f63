// SPDX-License-Identifier: GPL-3.0-or-later
#include "storedprogram.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QStringDecoder>

namespace Mq::Platform::Script::Internal {

namespace {
constexpr char kMagic[4] = {'M', 'Q', 'P', 'S'};
constexpr uint8_t kVersion = 1;
// Magic (4), version (1), three zero bytes and the 4-byte length.
constexpr qsizetype kHeader = 12;
constexpr qsizetype kHashSize = 32;
} // namespace

// The length is written least significant byte first, and the SHA-256 covers header and text: a
// 5-byte source gives 12 + 5 + 32 = 49 bytes.
QByteArray encodeStoredProgram(const QString &source)
{
    const QByteArray text = source.toUtf8();
    QByteArray out(kMagic, 4);
    out.append(char(kVersion));
    out.append(3, '\0');
    const uint32_t n = uint32_t(text.size());
    for (int i = 0; i < 4; ++i)
        out.append(char((n >> (8 * i)) & 0xFF));
    out.append(text);
    out.append(QCryptographicHash::hash(out, QCryptographicHash::Sha256));
    return out;
}

// Checks run in order: size and magic, version, zero bytes, declared length against actual size,
// hash, then UTF-8 decoding. Each failure returns its reason.
Result<StoredProgram> decodeStoredProgram(const QByteArray &bytes)
{
    auto refuse = [](const char *why) { return Error{QString::fromLatin1(why)}; };
    if (bytes.size() < kHeader + kHashSize || !bytes.startsWith(QByteArray(kMagic, 4)))
        return refuse("Not a stored program");
    if (uint8_t(bytes[4]) != kVersion)
        return refuse("Stored program of an unknown version");
    if (bytes[5] || bytes[6] || bytes[7])
        return refuse("Stored program is damaged");
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= uint32_t(uint8_t(bytes[8 + i])) << (8 * i);
    if (qsizetype(n) != bytes.size() - kHeader - kHashSize)
        return refuse("Stored program is damaged");
    const QByteArray body = bytes.left(bytes.size() - kHashSize);
    const QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Sha256);
    if (digest != bytes.right(kHashSize))
        return refuse("Stored program is damaged");
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(body.mid(kHeader));
    if (utf8.hasError())
        return refuse("Stored program is damaged");
    return StoredProgram{std::move(text), digest};
}

} // namespace Mq::Platform::Script::Internal
