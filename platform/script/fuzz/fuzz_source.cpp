// SPDX-License-Identifier: GPL-3.0-or-later
// Compiles arbitrary source text; whatever compiles runs under a step limit.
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
    if (engine->compile(bytes)) {
        engine->runMain();
        engine->callFunction(QStringLiteral("InitPlugin"));
    }
    return 0;
}
