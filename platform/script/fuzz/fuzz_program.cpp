// SPDX-License-Identifier: GPL-3.0-or-later
// Loads arbitrary bytes as a stored program (they must be refused or load cleanly), then wraps the
// same bytes in an intact container so that the loader, compiler and run time see them too.
#include <platform/script/scriptengine.h>

#include <cstddef>
#include <cstdint>

using namespace Mq::Platform::Script;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ScriptEngine *engine = [] {
        auto *e = new ScriptEngine;
        e->setStepLimit(20000);
        e->setMemoryLimits(1 << 20, 1 << 16);
        return e;
    }();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (engine->loadProgram(bytes))
        engine->runMain();
    // Give the run time a valid container around the same text.
    ScriptEngine &e = *engine;
    if (e.compile(QString::fromUtf8(bytes))) {
        const QByteArray stored = e.program();
        if (e.loadProgram(stored)) {
            e.runMain();
            e.callFunction(QStringLiteral("InitPlugin"));
        }
        // A damaged copy must be refused.
        QByteArray damaged = stored;
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5A);
        if (e.loadProgram(damaged))
            __builtin_trap();
    }
    return 0;
}
