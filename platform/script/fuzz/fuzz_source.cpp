// SPDX-License-Identifier: GPL-3.0-or-later
// Compiles arbitrary source text; whatever compiles runs under a step limit.
#include "fuzzhost.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Mq::Platform::Script::ScriptEngine &e = Mq::Platform::Script::Fuzzing::fuzzEngine();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (e.compile(bytes)) {
        (void)e.runMain();
        (void)e.callFunction(QStringLiteral("InitPlugin"));
    }
    return 0;
}
