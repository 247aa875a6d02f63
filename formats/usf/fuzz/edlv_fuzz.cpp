// SPDX-License-Identifier: GPL-3.0-or-later
// Edit lists from anywhere: never crash; values are only set when two or more were found.
#include <formats/usf/editlist.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    QString start = QStringLiteral("s"), stop = QStringLiteral("t");
    Mq::Formats::Usf::ReadEDLV(
        QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), start, stop);
    return 0;
}
