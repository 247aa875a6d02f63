// SPDX-License-Identifier: GPL-3.0-or-later
// Plain text files from anywhere: decoding and block parsing never crash, and every subtitle read
// has twelve lines with a justification of 1 to 4.
#include <formats/text/plaintext.h>
#include <formats/text/textfile.h>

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
    Formats::Text::ParseTextLines(
        Formats::Text::SplitLines(Formats::Text::DecodeText(bytes), false), document, op);
    for (const Core::MQText &t : document.Texts())
        for (uint8_t j : t.Alignment)
            if (j < 1 || j > 4)
                std::abort();
    return 0;
}
