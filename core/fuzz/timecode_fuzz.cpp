// SPDX-License-Identifier: GPL-3.0-or-later
// Time-code and clock text from files and the clipboard: parsing never crashes, and whatever parses
// as a time code prints and parses back to a time.
#include <core/timecode.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Mq::Core;
    if (size > 64)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const int32_t ms = StringToMilisec(text);
    if (ms >= 0 && StringToMilisec(MilisecToString(ms)) < 0)
        std::abort();
    try {
        ConvertISOStrToMilisec(text);
    } catch (const EConvertError &) {
    }
    uint8_t h = 0, m = 0, s = 0, f = 0;
    MilisecToByte(ms, h, m, s, f);
    ConvertMilisecToISOStr(ms);
    return 0;
}
