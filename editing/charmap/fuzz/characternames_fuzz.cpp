// SPDX-License-Identifier: GPL-3.0-or-later
// The names file sits in the data folder, where a broken or replaced copy may hold anything:
// parsing never crashes, and every name it keeps is bounded and found again by its code.
#include <editing/charmap/characternames.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Mq::Editing::Charmap;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const CharacterNames names = CharacterNames::Parse(bytes);
    QString name;
    for (int code : {0, 0x41, 0xE9, 0xFFFD, 0x10FFFF, -1}) {
        if (names.GetCharInfo(code, name) && (name.isEmpty() || name.size() > 200))
            std::abort();
        if (!CharacterInfoText(code, names).endsWith(QLatin1Char(')')))
            std::abort();
    }
    return 0;
}
