// SPDX-License-Identifier: GPL-3.0-or-later
#include "wavfile.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Mq::Media {

namespace {

uint16_t le16(const uchar *p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t le32(const uchar *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A short read counts as failure, so callers never parse a partly filled buffer.
bool readExactly(QIODevice &d, uchar *out, qint64 size)
{
    return d.read(reinterpret_cast<char *>(out), size) == size;
}

} // namespace

TWAVFile::~TWAVFile()
{
    Close();
}

// Open and OpenDevice call this first, so a failed open leaves a closed object with zero sizes and
// no device.
void TWAVFile::Close()
{
    m_device.reset();
    m_loaded = false;
    m_dataStart = 0;
    m_dataSize = 0;
    m_readPos = 0;
    m_format = {};
}

bool TWAVFile::Open(const QString &fileName, QStringList *warnings)
{
    Close();
    auto file = std::make_unique<QFile>(fileName);
    if (!file->exists() || !file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    return OpenDevice(std::move(file), fileName, warnings);
}

bool TWAVFile::OpenDevice(std::unique_ptr<QIODevice> device, const QString &fileName,
                          QStringList *warnings)
{
    Close();
    if (!device || !device->isReadable())
        return false;
    QIODevice &d = *device;
    // The real size is used to check the RIFF size, to bound chunk jumps and to cut the data size.
    const qint64 fileSize = d.size();

    uchar head[12];
    if (!readExactly(d, head, 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    // A wrong RIFF size only warns: with 10 extra declared bytes, loading continues and the one
    // warning is added when a list was passed.
    if (static_cast<qint64>(le32(head + 4)) + 8 != fileSize && warnings)
        warnings->append(QStringLiteral("Warning, ") + fileName +
                         QStringLiteral(" is damaged, loading may not work correctly."));

    // Walk the chunks (sizes padded to even) until the format and then the data are found.
    bool haveFormat = false;
    for (;;) {
        uchar chunk[8];
        if (!readExactly(d, chunk, 8))
            return false;
        const uint32_t size = le32(chunk + 4);
        const qint64 body = d.pos();
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Zero-filled so that a 16-byte format chunk leaves extraSize at 0.
            uchar record[18] = {};
            // At most 18 bytes are read; any longer part (such as the 22 bytes of a 40-byte chunk)
            // is passed over by the seek at the bottom of the loop.
            const qint64 wanted = std::min<qint64>(size, 18);
            if (!readExactly(d, record, wanted))
                return false;
            m_format.formatTag = le16(record);
            m_format.channels = le16(record + 2);
            m_format.samplesPerSec = le32(record + 4);
            m_format.avgBytesPerSec = le32(record + 8);
            m_format.blockAlign = le16(record + 12);
            m_format.bitsPerSample = le16(record + 14);
            m_format.extraSize = le16(record + 16);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return false;
            m_dataStart = body;
            // A truncated or still-growing file declares more than it holds.
            m_dataSize = static_cast<uint32_t>(std::clamp<qint64>(fileSize - body, 0, size));
            break;
        }
        // An odd size is followed by one pad byte; a jump beyond the end of the file is refused,
        // so a broken size cannot send the walk past the data.
        const qint64 next = body + size + (size & 1);
        if (next > fileSize || !d.seek(next))
            return false;
    }

    // Zero channels or bits, or a rate below 100 Hz, would divide by zero further on.
    const WavFormat &f = m_format;
    if (f.channels == 0 || f.bitsPerSample < 8 || f.bitsPerSample % 8 != 0 || f.samplesPerSec < 100)
        return false;
    // The device is kept only on success; on any earlier return it is destroyed with the argument.
    m_device = std::move(device);
    m_readPos = 0;
    m_loaded = true;
    return true;
}

int64_t TWAVFile::Read(char *buffer, int64_t count)
{
    if (!m_loaded || count <= 0)
        return 0;
    // The count is bounded by the data bytes left, so reads never run into chunks that follow the
    // data.
    count = std::min<int64_t>(count, static_cast<int64_t>(m_dataSize) - m_readPos);
    // Every read seeks to the data start plus the bytes already read, so it does not depend on
    // where the device was left.
    if (count <= 0 || !m_device->seek(m_dataStart + m_readPos))
        return 0;
    const qint64 n = m_device->read(buffer, count);
    if (n <= 0)
        return 0;
    m_readPos += n;
    return n;
}

uint32_t TWAVFile::SampleCount() const
{
    // Bytes divided by bytes per sample, over all channels: 176400 bytes at 16 bits give 88200.
    return m_loaded ? m_dataSize / (m_format.bitsPerSample / 8u) : 0;
}

int32_t TWAVFile::DurationMs() const
{
    if (!m_loaded)
        return 0;
    // For example 176400 bytes / 2 bytes / 2 channels * 1000 / 44100 Hz = 1000 ms; the checks in
    // OpenDevice keep every divisor non-zero.
    const double ms = static_cast<double>(m_dataSize) / (m_format.bitsPerSample / 8) /
                      m_format.channels * 1000.0 / m_format.samplesPerSec;
    // Limited to the int32 maximum before the conversion.
    return static_cast<int32_t>(std::min(std::nearbyint(ms), 2147483647.0));
}

} // namespace Mq::Media
