// SPDX-License-Identifier: GPL-3.0-or-later
// Web-service answers through the HTML decoder: any bytes, read as UTF-8 text.
#include <core/timecode.h>
#include <core/unicodeutils.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        const QString decoded = Mq::Core::HtmlDecode(text);
        if (decoded.size() > text.size())
            __builtin_trap();
    } catch (const Mq::Core::EConvertError &) {
        // Malformed entities are reported, never read past.
    }
    return 0;
}
