// SPDX-License-Identifier: GPL-3.0-or-later
// The static type system shared by the compiler, the host registry and the run time. Types are
// owned by a TypeArena (the registry's or a program's) and never freed while a program that uses
// them is alive.
#pragma once

#include "value.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <functional>

namespace Mq::Platform::Script {
class CallContext;
using HostFunction = std::function<void(CallContext &)>;
} // namespace Mq::Platform::Script

namespace Mq::Platform::Script::Internal {

enum class Kind {
    Void,
    Integer,
    Boolean,
    Char,
    WideChar,
    Enum,
    Real,
    Currency,
    String,
    WideString,
    Set,
    StaticArray,
    DynArray,
    OpenArray,
    Record,
    Class,
    ClassRef,
    Proc,
    Variant,
    Nil,
    ArrayOfConst
};

enum class ParamMode { Value, Const, Var, Out };

struct Param
{
    QString name;
    const Type *type = nullptr;
    ParamMode mode = ParamMode::Value;
    // The value a call that leaves the parameter out passes ("B: Boolean = False").
    std::shared_ptr<const Value> defaultValue;
    bool byRef() const { return mode == ParamMode::Var || mode == ParamMode::Out; }
};

struct Signature
{
    std::vector<Param> params;
    const Type *result = nullptr; // null for a procedure
};

struct Field
{
    QString name;
    const Type *type = nullptr;
};

struct Type
{
    Kind kind = Kind::Void;
    QString name;
    int bits = 32; // integers and reals: storage width (80 for Extended)
    bool isSigned = true;
    int64_t low = 0, high = 0;       // ordinal bounds; static arrays: index bounds
    const Type *elem = nullptr;      // arrays and sets: element type
    const Type *index = nullptr;     // static arrays: index type
    std::vector<Field> fields;       // records
    QStringList enumNames;           // enumerations
    std::vector<int64_t> enumValues; // their ordinal values, in the same order
    const ClassInfo *cls = nullptr;  // classes and class references
    Signature sig;                   // procedural types
};

struct Property
{
    QString name;
    const Type *type = nullptr;
    std::vector<const Type *> indexTypes;
    HostFunction getter, setter;
};

struct Method
{
    QString name;
    Signature sig;
    HostFunction fn;
    bool constructor = false;
};

struct ClassInfo
{
    QString name;
    const ClassInfo *parent = nullptr;
    const Type *type = nullptr;
    QHash<QString, std::shared_ptr<Property>> properties; // keys in lower case
    QHash<QString, std::shared_ptr<Method>> methods;
    QString defaultProperty;
    std::function<std::shared_ptr<HostObject>()> factory;
    std::function<bool(const HostObject &)> isInstance;

    bool inherits(const ClassInfo *other) const;
    const Property *findProperty(const QString &lowerName) const;
    const Method *findMethod(const QString &lowerName) const;
};

// Owns types; pointers stay valid for the arena's lifetime.
class TypeArena
{
public:
    Type *make(Kind kind, const QString &name = {});
    ClassInfo *makeClass(const QString &name);

private:
    std::vector<std::unique_ptr<Type>> m_types;
    std::vector<std::unique_ptr<ClassInfo>> m_classes;
};

// The built-in types, created once and shared by every engine.
struct BuiltinTypes
{
    const Type *voidT, *byteT, *shortIntT, *smallIntT, *wordT, *integerT, *cardinalT, *int64T,
        *booleanT, *longBoolT, *charT, *wideCharT, *singleT, *doubleT, *extendedT, *currencyT,
        *dateTimeT, *stringT, *wideStringT, *variantT, *nilT, *arrayOfConstT, *tObjectT, *pointT,
        *charSetT;
    const Type *nullT; // the type a Null variant carries

    QHash<QString, const Type *> byName; // lower-case names, aliases included
};
const BuiltinTypes &builtins();

bool isOrdinal(const Type *t);
bool isIntegerType(const Type *t);
bool isRealType(const Type *t);   // Real and Currency
bool isStringType(const Type *t); // String and WideString
bool isCharType(const Type *t);
bool isTextType(const Type *t); // strings and chars
bool sameType(const Type *a, const Type *b);
bool signaturesMatch(const Signature &a, const Signature &b);
QString typeName(const Type *t);
int64_t wrapIntegerSlow(const Type *t, int64_t v);
inline int64_t wrapInteger(const Type *t, int64_t v)
{
    if (t->kind == Kind::Integer && t->bits == 32 && t->isSigned)
        return int64_t(int32_t(v));
    if (t->kind == Kind::Integer && t->bits == 64)
        return v;
    return wrapIntegerSlow(t, v);
}
void initValue(const Type *t, Value &v); // a fresh, zeroed value of type t
// How arrays of `elem` store their elements; Pack::None for elements that need a whole Value.
Pack packOf(const Type *elem);
std::shared_ptr<PackedArray> makePacked(const Type *elem, size_t count);

} // namespace Mq::Platform::Script::Internal
