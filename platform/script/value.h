// SPDX-License-Identifier: GPL-3.0-or-later
// Run-time values of the script engine. The compiler knows every expression's static type, so a
// value carries no tag: ordinals, chars, enums, Boolean and Currency (scaled by 10,000) live in `i`,
// reals in `r`, byte strings and set bitmaps in `s`, wide strings in `w`, everything else in `p`.
#pragma once

#include "hostobject.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace Mq::Platform::Script::Internal {

struct Type;
struct ClassInfo;

struct Box
{
    virtual ~Box() = default;
};

struct Value
{
    union {
        int64_t i = 0;
        double r;
    };
    QByteArray s;
    QString w;
    std::shared_ptr<Box> p;
};

// Records, static arrays (value semantics: cloned on assignment) and dynamic arrays (shared).
struct Aggregate final : Box
{
    std::vector<Value> items;
    bool valueSemantics = false;
    std::shared_ptr<Aggregate> clone() const;
};

// One handle per object reference handed to scripts; copies of the reference share the handle.
struct ObjectBox final : Box
{
    std::shared_ptr<HostObject> object;
    const ClassInfo *cls = nullptr;
    bool scriptOwned = false;
    bool freed = false;
};

// A var, out or const-by-reference parameter: the target and the aggregate that holds it.
struct RefBox final : Box
{
    Value *target = nullptr;
    std::shared_ptr<Box> keep;
};

struct Instance;

// A script routine taken as a value (`@Proc`), bound to the program instance that defines it.
struct ProcBox final : Box
{
    std::weak_ptr<Instance> instance;
    int routine = -1;
};

// Variants and the elements of `array of const`.
struct VariantBox final : Box
{
    const Type *type = nullptr;
    Value value;
};

inline void cloneIfValue(Value &v)
{
    if (auto *a = dynamic_cast<Aggregate *>(v.p.get()); a && a->valueSemantics)
        v.p = a->clone();
}

inline std::shared_ptr<Aggregate> Aggregate::clone() const
{
    auto c = std::make_shared<Aggregate>(*this);
    for (Value &v : c->items)
        cloneIfValue(v);
    return c;
}

} // namespace Mq::Platform::Script::Internal
