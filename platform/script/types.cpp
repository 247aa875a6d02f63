// SPDX-License-Identifier: GPL-3.0-or-later
#include "types.h"

namespace Mq::Platform::Script::Internal {

// Walks from this class up the parent chain, so a class inherits from itself; a null other never
// equals a live link and gives false.
bool ClassInfo::inherits(const ClassInfo *other) const
{
    for (const ClassInfo *c = this; c; c = c->parent)
        if (c == other)
            return true;
    return false;
}

// Searches from the most derived class upward, so a property declared again in a subclass hides
// the parent's; the caller must pass a lower-case name because the keys are stored that way.
const Property *ClassInfo::findProperty(const QString &lowerName) const
{
    for (const ClassInfo *c = this; c; c = c->parent)
        if (auto it = c->properties.constFind(lowerName); it != c->properties.cend())
            return it->get();
    return nullptr;
}

// Same lookup for methods: the first match going up the chain wins, and null means no class on the
// chain has it.
const Method *ClassInfo::findMethod(const QString &lowerName) const
{
    for (const ClassInfo *c = this; c; c = c->parent)
        if (auto it = c->methods.constFind(lowerName); it != c->methods.cend())
            return it->get();
    return nullptr;
}

// Each Type sits in its own heap block owned through a unique_ptr, so the pointers handed out stay
// valid as the vector grows.
Type *TypeArena::make(Kind kind, const QString &name)
{
    m_types.push_back(std::make_unique<Type>());
    Type *t = m_types.back().get();
    t->kind = kind;
    t->name = name;
    return t;
}

// Creates the ClassInfo and its Class-kind Type together, with the same name, and links them both
// ways so either can reach the other.
ClassInfo *TypeArena::makeClass(const QString &name)
{
    m_classes.push_back(std::make_unique<ClassInfo>());
    ClassInfo *c = m_classes.back().get();
    c->name = name;
    Type *t = make(Kind::Class, name);
    t->cls = c;
    c->type = t;
    return c;
}

// Built on the first call only: function-local statics are initialized once, even when several
// threads call at the same time.
const BuiltinTypes &builtins()
{
    // The arena is declared before the table, so it is destroyed after it and every pointer in the
    // table stays valid while the table lives.
    static TypeArena arena;
    static const BuiltinTypes b = [] {
        BuiltinTypes r;
        // Registers t under each of its names, lower-cased, and returns t so that the result can
        // be stored in the table directly.
        auto add = [&r](const Type *t, std::initializer_list<const char *> names) {
            for (const char *n : names)
                r.byName.insert(QString::fromLatin1(n).toLower(), t);
            return t;
        };
        // Integer types carry their width, signedness and inclusive bounds; wrapInteger and packOf
        // read bits and isSigned.
        auto integer = [&](const char *name, int bits, bool isSigned, int64_t low, int64_t high,
                           std::initializer_list<const char *> names) {
            Type *t = arena.make(Kind::Integer, QString::fromLatin1(name));
            t->bits = bits;
            t->isSigned = isSigned;
            t->low = low;
            t->high = high;
            return add(t, names);
        };
        r.byteT = integer("Byte", 8, false, 0, 255, {"Byte"});
        r.shortIntT = integer("ShortInt", 8, true, -128, 127, {"ShortInt"});
        r.smallIntT = integer("SmallInt", 16, true, -32768, 32767, {"SmallInt"});
        r.wordT = integer("Word", 16, false, 0, 65535, {"Word"});
        // LongInt is only an alias: it maps to the same Type object as Integer.
        r.integerT = integer("Integer", 32, true, INT32_MIN, INT32_MAX, {"Integer", "LongInt"});
        r.cardinalT =
            integer("Cardinal", 32, false, 0, UINT32_MAX, {"Cardinal", "LongWord", "DWord"});
        r.int64T = integer("Int64", 64, true, INT64_MIN, INT64_MAX, {"Int64"});
        // Boolean is an ordinal with bounds 0..1 and enum names False and True; ByteBool and
        // WordBool resolve to this same Type object.
        Type *boolean = arena.make(Kind::Boolean, QStringLiteral("Boolean"));
        boolean->high = 1;
        boolean->enumNames = {QStringLiteral("False"), QStringLiteral("True")};
        r.booleanT = add(boolean, {"Boolean", "ByteBool", "WordBool"});
        Type *longBool = arena.make(Kind::Boolean, QStringLiteral("LongBool"));
        longBool->high = 1;
        // LongBool is a separate Type, but sameType compares only the kind for Booleans, so it
        // still matches Boolean.
        longBool->bits = 32;
        r.longBoolT = add(longBool, {"LongBool"});
        Type *ch = arena.make(Kind::Char, QStringLiteral("Char"));
        ch->high = 255;
        r.charT = add(ch, {"Char", "AnsiChar"});
        Type *wch = arena.make(Kind::WideChar, QStringLiteral("WideChar"));
        wch->high = 65535;
        r.wideCharT = add(wch, {"WideChar"});
        auto real = [&](const char *name, int bits, std::initializer_list<const char *> names) {
            Type *t = arena.make(Kind::Real, QString::fromLatin1(name));
            t->bits = bits;
            return add(t, names);
        };
        r.singleT = real("Single", 32, {"Single"});
        r.doubleT = real("Double", 64, {"Double", "Real"});
        r.extendedT = real("Extended", 80, {"Extended"});
        // TDateTime and its aliases are a distinct 64-bit Real; sameType finds the kind, bits and
        // isSigned equal and so treats it as Double, and only a pointer comparison tells the two
        // apart.
        r.dateTimeT = real("TDateTime", 64, {"TDateTime", "TDate", "TTime"});
        r.currencyT = add(arena.make(Kind::Currency, QStringLiteral("Currency")), {"Currency"});
        r.stringT = add(arena.make(Kind::String, QStringLiteral("string")),
                        {"string", "AnsiString", "TbtString", "NativeString"});
        r.wideStringT = add(arena.make(Kind::WideString, QStringLiteral("WideString")),
                            {"WideString", "UnicodeString"});
        r.variantT = add(arena.make(Kind::Variant, QStringLiteral("Variant")), {"Variant"});
        // Null, nil, void, array of const and the Char set are never added to byName, so a lookup
        // by name cannot find them.
        r.nullT = arena.make(Kind::Variant, QStringLiteral("Null"));
        r.nilT = arena.make(Kind::Nil, QStringLiteral("nil"));
        r.voidT = arena.make(Kind::Void, QStringLiteral("void"));
        r.arrayOfConstT = arena.make(Kind::ArrayOfConst, QStringLiteral("array of const"));
        // TObject gets a ClassInfo with no parent.
        ClassInfo *obj = arena.makeClass(QStringLiteral("TObject"));
        r.tObjectT = add(obj->type, {"TObject"});
        // TPoint is a record of two Integer fields, X and Y, so initValue gives it two zero items.
        Type *point = arena.make(Kind::Record, QStringLiteral("TPoint"));
        point->fields = {{QStringLiteral("X"), r.integerT}, {QStringLiteral("Y"), r.integerT}};
        r.pointT = add(point, {"TPoint"});
        Type *charSet = arena.make(Kind::Set, QStringLiteral("set of Char"));
        charSet->elem = r.charT;
        r.charSetT = charSet;
        return r;
    }();
    return b;
}

// Enums, chars and Booleans count as ordinals; reals, Currency and strings do not.
bool isOrdinal(const Type *t)
{
    switch (t->kind) {
    case Kind::Integer:
    case Kind::Boolean:
    case Kind::Char:
    case Kind::WideChar:
    case Kind::Enum:
        return true;
    default:
        return false;
    }
}

bool isIntegerType(const Type *t)
{
    return t->kind == Kind::Integer;
}
bool isRealType(const Type *t)
{
    return t->kind == Kind::Real || t->kind == Kind::Currency;
}
bool isStringType(const Type *t)
{
    return t->kind == Kind::String || t->kind == Kind::WideString;
}
bool isCharType(const Type *t)
{
    return t->kind == Kind::Char || t->kind == Kind::WideChar;
}
bool isTextType(const Type *t)
{
    return isStringType(t) || isCharType(t);
}

// Pointer-equal types match first, so a record or enum type matches itself, and two null element
// types (two empty sets) match, while one null side never does.
bool sameType(const Type *a, const Type *b)
{
    if (a == b)
        return true;
    if (!a || !b) // the empty set has no element type
        return false;
    if (a->kind != b->kind)
        return false;
    // Integer against Cardinal differs in isSigned, and Single against Double differs in bits;
    // records, enums and every kind not listed here fall to the default case and match only by
    // identity.
    switch (a->kind) {
    case Kind::Integer:
    case Kind::Real:
        return a->bits == b->bits && a->isSigned == b->isSigned;
    case Kind::Boolean:
    case Kind::Char:
    case Kind::WideChar:
    case Kind::String:
    case Kind::WideString:
    case Kind::Variant:
    case Kind::Currency:
        return true;
    case Kind::DynArray:
    case Kind::OpenArray:
    case Kind::Set:
        return sameType(a->elem, b->elem);
    case Kind::StaticArray:
        // Static arrays also need equal index bounds: array[0..2] of Integer does not match
        // array[1..3] of Integer.
        return a->low == b->low && a->high == b->high && sameType(a->elem, b->elem);
    case Kind::Proc:
        return signaturesMatch(a->sig, b->sig);
    case Kind::Class:
    case Kind::ClassRef:
        // Classes match by ClassInfo identity only; inheritance is not considered here.
        return a->cls == b->cls;
    default:
        return false;
    }
}

// Compares the parameter count, whether there is a result, the result type, and for each parameter
// only whether it is by reference and its type; names and defaults are ignored, Value matches
// Const and Var matches Out.
bool signaturesMatch(const Signature &a, const Signature &b)
{
    if (a.params.size() != b.params.size() || bool(a.result) != bool(b.result))
        return false;
    if (a.result && !sameType(a.result, b.result))
        return false;
    for (size_t i = 0; i < a.params.size(); ++i) {
        if (a.params[i].byRef() != b.params[i].byRef() ||
            !sameType(a.params[i].type, b.params[i].type))
            return false;
    }
    return true;
}

// Named types return their name; unnamed ones are built from their parts, e.g. an unnamed static
// array of Integer with bounds 1..3 gives "array[1..3] of Integer".
QString typeName(const Type *t)
{
    if (!t)
        return QStringLiteral("?");
    // A set whose element type is null is the empty set literal.
    if (t->kind == Kind::Set && !t->elem)
        return QStringLiteral("empty set");
    if (!t->name.isEmpty())
        return t->name;
    switch (t->kind) {
    case Kind::DynArray:
        return QStringLiteral("array of ") + typeName(t->elem);
    case Kind::OpenArray:
        return QStringLiteral("array of ") + typeName(t->elem);
    case Kind::StaticArray:
        return QStringLiteral("array[%1..%2] of %3")
            .arg(t->low)
            .arg(t->high)
            .arg(typeName(t->elem));
    case Kind::Set:
        return QStringLiteral("set of ") + typeName(t->elem);
    case Kind::Record:
        return QStringLiteral("record");
    case Kind::Enum:
        return QStringLiteral("(") + t->enumNames.join(QStringLiteral(", ")) + ')';
    case Kind::Proc:
        return t->sig.result ? QStringLiteral("function") : QStringLiteral("procedure");
    case Kind::ClassRef:
        return QStringLiteral("class of ") + t->cls->name;
    default:
        return QStringLiteral("?");
    }
}

// Truncates to the type's storage by casting: 300 into Byte gives 44, -1 into Word gives 65535 and
// 128 into ShortInt gives -128; a Boolean becomes 0 or 1; 64-bit integers and other kinds pass
// through unchanged.
int64_t wrapIntegerSlow(const Type *t, int64_t v)
{
    switch (t->kind) {
    case Kind::Integer:
        switch (t->bits) {
        case 8:
            return t->isSigned ? int64_t(int8_t(v)) : int64_t(uint8_t(v));
        case 16:
            return t->isSigned ? int64_t(int16_t(v)) : int64_t(uint16_t(v));
        case 32:
            return t->isSigned ? int64_t(int32_t(v)) : int64_t(uint32_t(v));
        default:
            return v;
        }
    // Char keeps the low byte and WideChar the low 16 bits.
    case Kind::Char:
        return int64_t(uint8_t(v));
    case Kind::WideChar:
        return int64_t(uint16_t(v));
    case Kind::Boolean:
        return v != 0;
    default:
        return v;
    }
}

// Starts from an empty Value, discarding whatever v held: i is 0, the strings are empty and p is
// null, which is already the initial state for strings, dynamic arrays and object references.
void initValue(const Type *t, Value &v)
{
    v = Value();
    switch (t->kind) {
    // A record gets an Aggregate with value semantics and one item per field, each initialized
    // recursively, so nested records and arrays start fresh too.
    case Kind::Record: {
        auto a = std::make_shared<Aggregate>();
        a->valueSemantics = true;
        a->items.resize(t->fields.size());
        for (size_t i = 0; i < t->fields.size(); ++i)
            initValue(t->fields[i].type, a->items[i]);
        v.p = std::move(a);
        break;
    }
    case Kind::StaticArray: {
        // A static array of a packable element becomes a zeroed PackedArray; array[1..3] holds
        // high - low + 1 = 3 elements.
        if (packOf(t->elem) != Pack::None) {
            auto p = makePacked(t->elem, size_t(t->high - t->low + 1));
            p->valueSemantics = true;
            v.p = std::move(p);
            break;
        }
        auto a = std::make_shared<Aggregate>();
        a->valueSemantics = true;
        a->items.resize(size_t(t->high - t->low + 1));
        for (Value &e : a->items)
            initValue(t->elem, e);
        v.p = std::move(a);
        break;
    }
    case Kind::Set:
        // A set starts as 32 zero bytes, an empty bitmap.
        v.s = QByteArray(32, '\0');
        break;
    default:
        break;
    }
}

// Maps an element type to its packed storage; a null element gives None.
Pack packOf(const Type *elem)
{
    if (!elem)
        return Pack::None;
    switch (elem->kind) {
    case Kind::Integer:
        switch (elem->bits) {
        case 8:
            return elem->isSigned ? Pack::I8 : Pack::U8;
        case 16:
            return elem->isSigned ? Pack::I16 : Pack::U16;
        case 32:
            return elem->isSigned ? Pack::I32 : Pack::U32;
        // Integer widths other than 8, 16 and 32 are stored in 8 bytes.
        default:
            return Pack::I64;
        }
    case Kind::Boolean:
    case Kind::Char:
        // Booleans and Chars take one byte each.
        return Pack::U8;
    case Kind::WideChar:
        return Pack::U16;
    case Kind::Enum:
        // Enums whose bounds fit in 32 bits pack as I32; wider ones pack as I64.
        return elem->low >= INT32_MIN && elem->high <= INT32_MAX ? Pack::I32 : Pack::I64;
    case Kind::Real:
        // Only 32-bit reals use float; Double, Extended and TDateTime are stored as 8-byte
        // doubles.
        return elem->bits == 32 ? Pack::F32 : Pack::F64;
    case Kind::Currency:
        // Currency is kept as its scaled int64.
        return Pack::I64;
    default:
        return Pack::None;
    }
}

// The buffer holds count * width zero bytes; valueSemantics stays false, so a caller that needs
// static-array copies must set it, as initValue does.
std::shared_ptr<PackedArray> makePacked(const Type *elem, size_t count)
{
    auto p = std::make_shared<PackedArray>();
    p->pack = packOf(elem);
    p->width = PackedArray::widthOf(p->pack);
    p->bytes.resize(count * p->width);
    return p;
}

} // namespace Mq::Platform::Script::Internal
