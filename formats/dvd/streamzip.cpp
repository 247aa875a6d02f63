// SPDX-License-Identifier: GPL-3.0-or-later
#include "streamzip.h"

#include <zlib.h>

#include <QtEndian>

#include <algorithm>

#include <limits>

namespace Mq::Formats::Dvd {

namespace {

// zlib's default: a sixth of the time of its best level for a tenth more bytes on these pictures.
constexpr int DeflateLevel = 6;
constexpr quint16 NeededVersion = 20; // deflate
constexpr quint16 Zip64Version = 45;  // zip64 end records
constexpr quint16 MadeByDos = 0 << 8; // the external attributes are MS-DOS ones
constexpr quint16 Utf8Name = 1 << 11; // general purpose flag: the name is UTF-8
constexpr quint16 Deflated = 8;
constexpr quint16 EntryTime = 0;                       // 00:00:00
// A DOS date keeps the year after 1980 in bits 9 to 15, the month in bits 5 to 8 and the day in
// bits 0 to 4, so year 0, month 1, day 1 packs to 0x21.
constexpr quint16 EntryDate = (0 << 9) | (1 << 5) | 1; // 1 January 1980
// This is the MS-DOS archive bit, held in the low byte of the external attributes.
constexpr quint32 ArchiveAttribute = 0x20;
// Both limits are the largest field values, which zip reserves as markers that point readers to
// zip64 fields; so the checks below use >= rather than >.
constexpr quint64 Max16 = 0xFFFF;
constexpr quint64 Max32 = 0xFFFFFFFF;

// Keeps only the low 16 bits of value, so callers must check the range first.
void put16(QByteArray &out, quint64 value)
{
    char bytes[2];
    qToLittleEndian(quint16(value), bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint64 value)
{
    char bytes[4];
    qToLittleEndian(quint32(value), bytes);
    out.append(bytes, 4);
}

void put64(QByteArray &out, quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

// A name made only of bytes below 0x80 reads the same with or without the UTF-8 flag, so the flag
// is set only when a byte is 0x80 or above.
bool isAscii(const QByteArray &name)
{
    for (const char c : name)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

} // namespace

// One raw deflate stream, reset for each entry.
struct StreamZip::Deflater
{
    z_stream stream{};
    bool ready = false;

    Deflater()
    {
        // Negative window bits give raw deflate with no zlib header or checksum, which is what zip
        // method 8 stores.
        ready = deflateInit2(&stream, DeflateLevel, Z_DEFLATED, -MAX_WBITS, 8,
                             Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater()
    {
        if (ready)
            deflateEnd(&stream);
    }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    // The output is first sized to deflateBound, so a single Z_FINISH call must end the stream.
    // After the reset, total_out counts only this entry's bytes.
    bool deflate(const QByteArray &in, QByteArray &out)
    {
        if (!ready || deflateReset(&stream) != Z_OK)
            return false;
        out.resize(qsizetype(deflateBound(&stream, uLong(in.size()))));
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        stream.avail_in = uInt(in.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        if (::deflate(&stream, Z_FINISH) != Z_STREAM_END)
            return false;
        out.resize(qsizetype(stream.total_out));
        return true;
    }
};

StreamZip::StreamZip(Sink sink) : m_sink(std::move(sink)), m_deflater(std::make_unique<Deflater>())
{
    // The error is stored here so that every later add() and finish() refuses, through the m_error
    // checks.
    if (!m_deflater->ready)
        m_error = QStringLiteral(
            "The zip archive could not be started: zlib could not set up its compressor.");
}

StreamZip::~StreamZip() = default;

// Only the first reason is kept, so later failures never hide the cause.
bool StreamZip::fail(const QString &why)
{
    if (m_error.isEmpty())
        m_error = why;
    return false;
}

bool StreamZip::put(const QByteArray &bytes)
{
    if (!m_sink(bytes.constData(), bytes.size()))
        return fail(QStringLiteral("The zip archive could not be written."));
    // m_offset is the archive's length so far, which is also where the next local header begins.
    m_offset += quint64(bytes.size());
    return true;
}

Core::Result<void> StreamZip::outcome(bool ok) const
{
    if (ok)
        return Core::Success();
    return Core::Error{m_error};
}

Core::Result<void> StreamZip::add(const QString &name, const QByteArray &data)
{
    return outcome(addEntry(name, data));
}

Core::Result<void> StreamZip::finish()
{
    return outcome(writeEnd());
}

bool StreamZip::addEntry(const QString &name, const QByteArray &data)
{
    if (!m_error.isEmpty())
        return false;
    const QByteArray encoded = name.toUtf8();
    QByteArray packed;
    if (encoded.size() > qsizetype(Max16) || !m_deflater->deflate(data, packed))
        return fail(QStringLiteral("%1 could not be added to the zip archive.").arg(name));
    // Without zip64 extra fields, every size and offset of an entry must fit in 32 bits.
    if (quint64(data.size()) >= Max32 || quint64(packed.size()) >= Max32 || m_offset >= Max32)
        return fail(QStringLiteral("The zip archive would be larger than 4 GB."));
    // crc32_z(0, nullptr, 0) returns the CRC's starting value.
    const quint32 crc =
        quint32(crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef *>(data.constData()),
                        size_t(data.size())));
    const quint16 flags = isAscii(encoded) ? 0 : Utf8Name;

    QByteArray header;
    // The fixed part of a local header is 30 bytes, followed by the name.
    header.reserve(30 + encoded.size());
    put32(header, 0x04034b50);
    put16(header, NeededVersion);
    put16(header, flags);
    put16(header, Deflated);
    put16(header, EntryTime);
    put16(header, EntryDate);
    put32(header, crc);
    put32(header, quint64(packed.size()));
    put32(header, quint64(data.size()));
    put16(header, quint64(encoded.size()));
    put16(header, 0); // no extra field
    header += encoded;

    // The central record is added before the header is written. If the write then fails, m_error
    // blocks any further output anyway.
    QByteArray &entry = m_directory;
    put32(entry, 0x02014b50);
    put16(entry, MadeByDos | NeededVersion);
    put16(entry, NeededVersion);
    put16(entry, flags);
    put16(entry, Deflated);
    put16(entry, EntryTime);
    put16(entry, EntryDate);
    put32(entry, crc);
    put32(entry, quint64(packed.size()));
    put32(entry, quint64(data.size()));
    put16(entry, quint64(encoded.size()));
    put16(entry, 0); // extra field
    put16(entry, 0); // comment
    put16(entry, 0); // disk
    put16(entry, 0); // internal attributes
    put32(entry, ArchiveAttribute);
    // This is the local header's offset, read before put() moves m_offset past it.
    put32(entry, m_offset);
    entry += encoded;
    ++m_entries;
    // The sizes are known before writing, so no data descriptor follows the packed bytes.
    return put(header) && put(packed);
}

bool StreamZip::writeEnd()
{
    if (!m_error.isEmpty())
        return false;
    // The directory starts where the last entry ended, so its offset is read before put() moves
    // m_offset.
    const quint64 directoryOffset = m_offset;
    const quint64 directorySize = quint64(m_directory.size());
    if (!put(m_directory))
        return false;
    m_directory = QByteArray();
    // For example, 65,535 entries reach the 16-bit marker, and that alone switches to zip64.
    const bool zip64 = m_entries >= Max16 || directoryOffset >= Max32 || directorySize >= Max32;
    QByteArray end;
    if (zip64) {
        // The locator must point at the zip64 record, which starts right after the directory;
        // m_offset still holds that position because end has not been put yet.
        const quint64 recordOffset = m_offset;
        put32(end, 0x06064b50);
        // The fixed zip64 end record is 56 bytes; leaving out the signature and this field gives
        // 44.
        put64(end, 44); // the record's size after this field
        put16(end, MadeByDos | Zip64Version);
        put16(end, Zip64Version);
        put32(end, 0); // this disk
        put32(end, 0); // the directory's disk
        put64(end, m_entries);
        put64(end, m_entries);
        put64(end, directorySize);
        put64(end, directoryOffset);
        put32(end, 0x07064b50); // locator
        put32(end, 0);
        put64(end, recordOffset);
        put32(end, 1); // disks
    }
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    // With zip64, the counts saturate at the marker; 70,000 entries, for example, are written here
    // as 0xFFFF, and readers take the real count from the zip64 record.
    put16(end, std::min(m_entries, Max16));
    put16(end, std::min(m_entries, Max16));
    put32(end, std::min(directorySize, Max32));
    put32(end, std::min(directoryOffset, Max32));
    put16(end, 0); // comment
    return put(end);
}

} // namespace Mq::Formats::Dvd
