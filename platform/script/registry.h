// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the host (and the System library) declared to the compiler, with the run-time
// bindings. Owned by the engine through a shared pointer that every compiled program also holds,
// so host types outlive the programs that use them. Entries are only ever added.
#pragma once

#include "runtime.h"

#include <deque>

namespace Mq::Platform::Script::Internal {

struct HostRoutine
{
    QString name;
    Signature sig;
    HostFunction fn;
};

struct HostVariable
{
    QString name;
    const Type *type = nullptr;
};

struct Constant
{
    const Type *type = nullptr;
    Value value;
};

// Generic routines the compiler types itself (Length, Copy, Inc, Format...).
enum class Intrinsic;

struct Registry
{
    TypeArena arena;
    QHash<QString, const Type *> types; // lower-case names
    QHash<QString, Constant> constants;
    QHash<QString, int> functions;
    std::deque<HostRoutine> functionList; // stable addresses: programs point here
    QHash<QString, int> variables;
    std::vector<HostVariable> variableList;
    std::vector<Value> variableValues;
    QHash<QString, QString> declarations; // "kind:lowername" -> declaration text, for repeats
    QHash<QString, Intrinsic> intrinsics;

    const Type *findType(const QString &lower) const;
};

} // namespace Mq::Platform::Script::Internal
