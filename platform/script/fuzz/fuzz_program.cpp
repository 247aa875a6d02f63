// SPDX-License-Identifier: GPL-3.0-or-later
// Loads arbitrary bytes as a stored program (they must be refused or load cleanly), then wraps the
// same bytes in an intact container so that the loader, compiler and run time see them too.
#include "fuzzhost.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Mq::Platform::Script::ScriptEngine &e = Mq::Platform::Script::Fuzzing::fuzzEngine();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (e.loadProgram(bytes))
        (void)e.runMain();
    if (e.compile(QString::fromUtf8(bytes))) {
        const QByteArray stored = e.program();
        if (e.loadProgram(stored)) {
            (void)e.runMain();
            (void)e.callFunction(QStringLiteral("InitPlugin"));
        }
        // A damaged copy must be refused.
        QByteArray damaged = stored;
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5A);
        if (e.loadProgram(damaged))
            __builtin_trap();
    }
    return 0;
}
