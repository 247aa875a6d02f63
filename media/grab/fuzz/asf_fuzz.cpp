// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the Windows Media time-code reader, whole and with a probe's limit.
#include <media/grab/asftimecode.h>

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (int32_t limit : {0, 3}) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        const Mq::Media::AsfTimeCodes read = Mq::Media::ReadAsfTimeCodes(buffer, limit);
        for (const Mq::Media::AsfTimeCode &c : read.codes)
            Mq::Media::AsfTimeCodeToMs(c.timeCode);
    }
    return 0;
}
