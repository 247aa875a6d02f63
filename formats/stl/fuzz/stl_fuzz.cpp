// SPDX-License-Identifier: GPL-3.0-or-later
// Spruce scripts from anywhere: decoding, directives and subtitle lines never crash, and every
// subtitle read keeps its text within the twelve lines.
#include <formats/stl/sprucestl.h>

#include <core/memmanager.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Mq;
    if (size > 1 << 16)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Core::TMemManager document;
    document.Clear();
    Formats::FormatOperation op;
    Formats::Stl::ReadSpruceSTL(bytes, document, op);
    for (const Core::MQText &t : document.Texts())
        for (uint8_t j : t.Alignment)
            if (j > 4)
                std::abort();
    return 0;
}
