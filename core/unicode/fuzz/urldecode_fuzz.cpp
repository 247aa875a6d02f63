// SPDX-License-Identifier: GPL-3.0-or-later
// Web-service answers through the URL decoder: any bytes, read as UTF-8 text.
#include <core/unicodeutils.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString decoded = Mq::Core::UrlDecodeUtf8(text);
    // Never longer than the input, and no surrogate without its other half.
    if (decoded.size() > text.size())
        __builtin_trap();
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        if (decoded[i].isHighSurrogate() && i + 1 < decoded.size() &&
            decoded[i + 1].isLowSurrogate())
            ++i;
        else if (decoded[i].isSurrogate())
            __builtin_trap();
    }
    Mq::Core::UrlEncodeUtf8(decoded, size % 2 == 0);
    return 0;
}
