// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a Screen PAC file (PU2000 or PU2020 by the first byte, answers from the
// second), checks the document and writes it back.
#include "fuzzcommon.h"

#include <formats/broadcast/pacformat.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Mq::Formats::Broadcast;
    Fuzz::FuzzBlockFormat(data, size, ReadPac, WritePac);
    return 0;
}
