// SPDX-License-Identifier: GPL-3.0-or-later
// Builds small WAV files for the tests, chunk by chunk, including malformed ones.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace Mq::Media::Testing {

// Little-endian: low byte first, as in every RIFF field.
inline void put16(QByteArray &out, uint16_t v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

// The low 16-bit half is written before the high half, so the bytes of v end up least significant
// first.
inline void put32(QByteArray &out, uint32_t v)
{
    put16(out, static_cast<uint16_t>(v));
    put16(out, static_cast<uint16_t>(v >> 16));
}

// The size field holds declared when given, otherwise the body size; the pad byte after an odd
// body is never counted in it, which mirrors RIFF.
inline QByteArray chunk(const char *id, const QByteArray &body,
                        std::optional<uint32_t> declared = std::nullopt)
{
    QByteArray out(id, 4);
    put32(out, declared.value_or(static_cast<uint32_t>(body.size())));
    out += body;
    if (body.size() % 2)
        out.append('\0');
    return out;
}

// The defaults describe a plain 16-bit stereo PCM file at 44100 Hz with a 16-byte format chunk.
struct WavSpec
{
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    uint16_t fmtSize = 16; // 16, 18 or 40 (extensible)
    QByteArray before;     // chunks between "WAVE" and "fmt "
    QByteArray between;    // chunks between "fmt " and "data"
    // Unset means the data chunk declares its real size; a value lets a test declare more data
    // than is present.
    std::optional<uint32_t> declaredData;
    // Added to the true RIFF size, so that non-zero values give a damaged header.
    int riffSizeError = 0;
};

// Byte rate and block align are derived from the other fields: for instance 44100 * 2 * 2 = 176400
// and 4 for 16-bit stereo.
inline QByteArray fmtBody(const WavSpec &s)
{
    QByteArray fmt;
    put16(fmt, s.fmtSize == 40 ? 0xFFFE : 1);
    put16(fmt, s.channels);
    put32(fmt, s.rate);
    put32(fmt, s.rate * s.channels * (s.bits / 8));
    put16(fmt, static_cast<uint16_t>(s.channels * (s.bits / 8)));
    put16(fmt, s.bits);
    // The extension size appears only in 18- and 40-byte chunks; 40 gives 22, and those 22 bytes
    // are filled with a filler value.
    if (s.fmtSize >= 18)
        put16(fmt, static_cast<uint16_t>(s.fmtSize - 18));
    fmt.append(QByteArray(s.fmtSize > 18 ? s.fmtSize - 18 : 0, '\x5A'));
    return fmt;
}

inline QByteArray makeWav(const WavSpec &s, const QByteArray &data)
{
    QByteArray body = "WAVE" + s.before + chunk("fmt ", fmtBody(s)) + s.between +
                      chunk("data", data, s.declaredData);
    QByteArray out("RIFF");
    // The RIFF size counts everything after its own 8-byte head, that is the "WAVE" id and all
    // chunks.
    put32(out, static_cast<uint32_t>(body.size() + s.riffSizeError)); // file size - 8
    return out + body;
}

// Each value is written as its two's-complement bits in little-endian order.
inline QByteArray samples16(const std::vector<int16_t> &values)
{
    QByteArray out;
    for (int16_t v : values)
        put16(out, static_cast<uint16_t>(v));
    return out;
}

} // namespace Mq::Media::Testing
