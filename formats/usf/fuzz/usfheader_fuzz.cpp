// SPDX-License-Identifier: GPL-3.0-or-later
// The backup list's metadata read on files from anywhere: never crashes or throws.
#include <formats/usf/usfreader.h>

#include <core/metadata.h>

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Mq;
    if (size > 1 << 16)
        return 0;
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Core::MetaData meta;
    Formats::FormatOperation op;
    Formats::Usf::ReadUSFHeader(buffer, meta, op);
    return 0;
}
