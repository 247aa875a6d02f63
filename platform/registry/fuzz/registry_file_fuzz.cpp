// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a registry root file and writes the result back.
#include <platform/registry/hivetree.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (auto tree = Mq::Platform::Registry::Internal::parse(text))
        Mq::Platform::Registry::Internal::serialise(*tree, QStringLiteral("HKEY_LOCAL_MACHINE"));
    return 0;
}
