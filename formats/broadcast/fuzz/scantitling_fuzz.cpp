// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a Scantitling file, checks the document and writes it back.
#include "fuzzcommon.h"

#include <formats/broadcast/scantitlingformat.h>

using namespace Mq::Formats::Broadcast;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Mq::Formats::FormatOperation operation;
    Mq::Core::TMemManager document;
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    uint8_t code = 0;
    ReadScantitling(input, document, operation, Fuzz::ScantitlingTable(), code);
    Fuzz::CheckDocument(document, size);
    BroadcastSettings settings;
    settings.scantitlingSkipText0 = code & 1;
    ScantitlingLanguage language;
    language.code = code;
    language.font1 = code % 17;
    WriteScantitling(document, settings, operation, Fuzz::ScantitlingTable(), language);
    return 0;
}
