// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a Screen RAC file (PU2000 or PU2020 by the first byte, answers from the
// second), checks the document and writes it back.
#include "fuzzcommon.h"

#include <formats/broadcast/blockcodec.h>
#include <formats/broadcast/racformat.h>

using namespace Mq::Formats::Broadcast;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    BroadcastSettings settings;
    settings.pu2020 = data[0] & 1;
    settings.forceHyphen = data[0] & 2;
    settings.pushItalics = (data[0] >> 2) % 7 - 3;
    settings.formatMode = (data[0] >> 5) % 4;
    Fuzz::BitPrompter prompter(data[1]);
    Mq::Formats::FormatOperation operation({}, &prompter);
    Mq::Core::TMemManager document;
    const QByteArrayView input(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2));
    ReadRac(input, document, settings, operation, &Fuzz::Pu2020Table());
    Fuzz::CheckDocument(document, size);
    try {
        WriteRac(document, settings, operation, &Fuzz::Pu2020Table());
    } catch (const EPU2020FormatDetected &) {
    }
    return 0;
}
