// SPDX-License-Identifier: GPL-3.0-or-later
// The engine behind ScriptEngine: registry, current program and instance, messages, error record.
#pragma once

#include "nodes.h"
#include "scriptengine.h"

namespace Mq::Platform::Script::Internal {

struct Engine
{
    ScriptEngine *q = nullptr;
    std::shared_ptr<Registry> registry;
    std::shared_ptr<const Program> program;
    std::shared_ptr<Instance> instance;
    QList<CompilerMessage> messages;
    Limits limits;
    std::function<bool()> interrupt;
    QByteArray stored;
    QHash<QByteArray, std::shared_ptr<const Program>> cache; // stored-program hash -> program
    Exec *active = nullptr;
    ValueStack stack;

    bool install(std::shared_ptr<const Program> prog, const QByteArray &storedBytes);
    RunResult<QVariant> runRoutine(const std::shared_ptr<Instance> &inst, int index,
                                   const QVariantList &args);
    static RuntimeErrorRecord record(const Fault &f);
    // Whether a registration under `key` is new, repeats the same text, or clashes.
    enum class Declaration { New, Repeat, Clash };
    Declaration declare(const QString &key, const QString &text) const;
    static QString normalize(const QString &declaration);

    static Value invokeHost(Exec &ex, const CallHostExpr &call);
    static Value fromVariant(const QVariant &v, const Type *t);
    static QVariant toVariant(const Value &v, const Type *t);
    static Value objectValue(std::shared_ptr<HostObject> object, const ClassInfo *cls,
                             Ownership ownership);
};

void registerSystemLibrary(ScriptEngine &engine, Registry &registry);
void registerDateTimeLibrary(ScriptEngine &engine);

} // namespace Mq::Platform::Script::Internal
