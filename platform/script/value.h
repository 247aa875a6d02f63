// SPDX-License-Identifier: GPL-3.0-or-later
// Run-time values of the script engine. The compiler knows every expression's static type, so a
// value carries no tag: ordinals, chars, enums, Boolean and Currency (scaled by 10,000) live in
// `i`, reals in `r`, byte strings and set bitmaps in `s`, wide strings in `w`, everything else in
// `p`.
#pragma once

#include "hostobject.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <cstring>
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

// How an array of a simple element type stores its elements: packed at the element's own size
// (one byte for Byte and Char), so large binary buffers cost what they hold.
enum class Pack : uint8_t { None, I8, U8, I16, U16, I32, U32, I64, F32, F64 };

struct PackedArray final : Box
{
    Pack pack = Pack::U8;
    uint8_t width = 1;
    bool valueSemantics = false; // static arrays
    std::vector<unsigned char> bytes;

    static uint8_t widthOf(Pack p)
    {
        switch (p) {
        case Pack::I16:
        case Pack::U16:
            return 2;
        case Pack::I32:
        case Pack::U32:
        case Pack::F32:
            return 4;
        case Pack::I64:
        case Pack::F64:
            return 8;
        default:
            return 1;
        }
    }
    size_t size() const { return bytes.size() / width; }
    bool isReal() const { return pack == Pack::F32 || pack == Pack::F64; }
    template <class T> T load(size_t i) const
    {
        T v;
        std::memcpy(&v, bytes.data() + i * sizeof(T), sizeof(T));
        return v;
    }
    template <class T> void store(size_t i, T v)
    {
        std::memcpy(bytes.data() + i * sizeof(T), &v, sizeof(T));
    }
    int64_t getInt(size_t i) const
    {
        switch (pack) {
        case Pack::I8:
            return load<int8_t>(i);
        case Pack::U8:
            return bytes[i];
        case Pack::I16:
            return load<int16_t>(i);
        case Pack::U16:
            return load<uint16_t>(i);
        case Pack::I32:
            return load<int32_t>(i);
        case Pack::U32:
            return load<uint32_t>(i);
        case Pack::I64:
            return load<int64_t>(i);
        default:
            return 0;
        }
    }
    double getReal(size_t i) const
    {
        return pack == Pack::F32 ? double(load<float>(i)) : load<double>(i);
    }
    void setInt(size_t i, int64_t v)
    {
        switch (pack) {
        case Pack::I8:
        case Pack::U8:
            bytes[i] = static_cast<unsigned char>(v);
            break;
        case Pack::I16:
        case Pack::U16:
            store(i, uint16_t(v));
            break;
        case Pack::I32:
        case Pack::U32:
            store(i, uint32_t(v));
            break;
        case Pack::I64:
            store(i, v);
            break;
        default:
            break;
        }
    }
    void setReal(size_t i, double v)
    {
        if (pack == Pack::F32)
            store(i, float(v));
        else
            store(i, v);
    }
    Value get(size_t i) const;
    void set(size_t i, const Value &v);
};

// One handle per object reference handed to scripts; copies of the reference share the handle.
struct ObjectBox final : Box
{
    std::shared_ptr<HostObject> object;
    const ClassInfo *cls = nullptr;
    bool scriptOwned = false;
    bool freed = false;
};

// A var, out or const-by-reference parameter: the target and the aggregate that holds it. An
// element of a packed array is passed through `temp` and written back when the call ends.
struct RefBox final : Box
{
    Value *target = nullptr;
    std::shared_ptr<Box> keep;
    std::shared_ptr<PackedArray> packed;
    size_t index = 0;
    ~RefBox() override;
    Value temp;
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

inline Value PackedArray::get(size_t i) const
{
    Value v;
    if (isReal())
        v.r = getReal(i);
    else
        v.i = getInt(i);
    return v;
}

inline void PackedArray::set(size_t i, const Value &v)
{
    if (isReal())
        setReal(i, v.r);
    else
        setInt(i, v.i);
}

inline RefBox::~RefBox()
{
    if (packed && index < packed->size())
        packed->set(index, temp);
}

inline void cloneIfValue(Value &v)
{
    if (auto *a = dynamic_cast<Aggregate *>(v.p.get()); a && a->valueSemantics)
        v.p = a->clone();
    else if (auto *p = dynamic_cast<PackedArray *>(v.p.get()); p && p->valueSemantics)
        v.p = std::make_shared<PackedArray>(*p);
}

inline std::shared_ptr<Aggregate> Aggregate::clone() const
{
    auto c = std::make_shared<Aggregate>(*this);
    for (Value &v : c->items)
        cloneIfValue(v);
    return c;
}

} // namespace Mq::Platform::Script::Internal
