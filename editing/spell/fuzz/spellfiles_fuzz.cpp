// SPDX-License-Identifier: GPL-3.0-or-later
// The personal word list and "Spell.cfg" come from the user's folder and may hold anything:
// parsing never crashes, and what was parsed writes and parses back to the same.
#include <editing/spell/spellfiles.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Mq::Editing::Spell;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList words = ParseWordList(bytes);
    if (ParseWordList(FormatWordList(words)) != words)
        std::abort();
    const SpellConfig config = ParseSpellConfig(bytes);
    const SpellConfig again = ParseSpellConfig(FormatSpellConfig(config));
    if (again.mainDictionary != config.mainDictionary || !(again.options == config.options))
        std::abort();
    return 0;
}
