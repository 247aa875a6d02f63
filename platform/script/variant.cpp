// SPDX-License-Identifier: GPL-3.0-or-later
// Variants as Delphi treats them: arithmetic with numeric promotion, text converted to numbers
// where the other operand is a number, Null propagating through arithmetic and comparing as less
// than any value, Unassigned acting as 0 or '' and conversions that fail with "Could not convert
// variant of type (String) into type (Integer)".
#include "nodes.h"

#include "codepage.h"
#include "format.h"

#include <cmath>

namespace Mq::Platform::Script::Internal {

namespace {

// Operand categories after unpacking: Empty is Unassigned, Null is the Null variant, and Other
// covers every type that arithmetic and ordering refuse, such as objects, arrays and records.
enum class VClass { Empty, Null, Bool, Int, Real, Currency, Text, Other };

// An unpacked operand: its category, its static type and a copy of its payload.
struct Operand
{
    VClass c = VClass::Empty;
    const Type *t = nullptr; // null for Unassigned
    Value v;
};

// Maps a static type to its category; Enum joins Int, and all four text kinds join Text, so a Char
// and a WideString are concatenated and compared by the same rules.
Operand classify(const Type *t, const Value &v)
{
    Operand o;
    o.t = t;
    o.v = v;
    switch (t->kind) {
    case Kind::Integer:
    case Kind::Enum:
        o.c = VClass::Int;
        break;
    case Kind::Boolean:
        o.c = VClass::Bool;
        break;
    case Kind::Real:
        o.c = VClass::Real;
        break;
    case Kind::Currency:
        o.c = VClass::Currency;
        break;
    case Kind::String:
    case Kind::WideString:
    case Kind::Char:
    case Kind::WideChar:
        o.c = VClass::Text;
        break;
    default:
        o.c = VClass::Other;
        break;
    }
    return o;
}

// Opens a Variant's box: a Value with no box is Unassigned (Empty with a null type), and a box
// typed nullT is Null with its payload ignored; the static_cast relies on only Variant values
// arriving here.
Operand unpack(const Value &variant)
{
    const auto *box = static_cast<const VariantBox *>(variant.p.get());
    if (!box)
        return {};
    if (box->type == builtins().nullT) {
        Operand o;
        o.c = VClass::Null;
        o.t = box->type;
        return o;
    }
    return classify(box->type, box->value);
}

// Delphi's names of variant types, for the messages.
QString variantTypeName(const Type *t)
{
    // A null type is Unassigned, reported as Empty; kinds not named below fall back to typeName.
    if (!t)
        return QStringLiteral("Empty");
    switch (t->kind) {
    case Kind::Integer:
        switch (t->bits) {
        case 8:
            return t->isSigned ? QStringLiteral("ShortInt") : QStringLiteral("Byte");
        case 16:
            return t->isSigned ? QStringLiteral("Smallint") : QStringLiteral("Word");
        case 32:
            return t->isSigned ? QStringLiteral("Integer") : QStringLiteral("LongWord");
        default:
            return QStringLiteral("Int64");
        }
    case Kind::Enum:
        return QStringLiteral("Integer");
    case Kind::Boolean:
        return QStringLiteral("Boolean");
    case Kind::Real:
        // TDateTime is a 64-bit Real like Double, so only the pointer check reports it as Date.
        if (t == builtins().dateTimeT)
            return QStringLiteral("Date");
        return t->bits == 32 ? QStringLiteral("Single") : QStringLiteral("Double");
    case Kind::Currency:
        return QStringLiteral("Currency");
    case Kind::String:
    case Kind::Char:
        return QStringLiteral("String");
    case Kind::WideString:
    case Kind::WideChar:
        return QStringLiteral("OleStr");
    default:
        return typeName(t);
    }
}

// Builds the message from both type names, e.g. a String that will not parse going into Integer
// gives "(String) into type (Integer)"; a Null source is reported with ErNullVariantError instead
// of ErTypeMismatch.
[[noreturn]] void castError(Exec *ex, const Type *from, const Type *to)
{
    const QString text = QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                             .arg(variantTypeName(from), variantTypeName(to));
    ex->fail(text, from == builtins().nullT ? ErNullVariantError : ErTypeMismatch);
}

[[noreturn]] void invalidOperation(Exec &ex)
{
    ex.fail(QStringLiteral("Invalid variant operation"), ErTypeMismatch);
}

// Byte strings convert through ansiToWide and Char through ansiCharToWide; the default branch is
// WideChar, whose ordinal is used as a UTF-16 code unit.
QString textOf(const Operand &o)
{
    switch (o.t->kind) {
    case Kind::String:
        return ansiToWide(o.v.s);
    case Kind::WideString:
        return o.v.w;
    case Kind::Char:
        return QString(QChar(ansiCharToWide(uint8_t(o.v.i))));
    default:
        return QString(QChar(char16_t(o.v.i)));
    }
}

// Any wide side makes concatenation and comparison work on QString rather than on bytes.
bool isWideText(const Operand &o)
{
    return o.t && (o.t->kind == Kind::WideString || o.t->kind == Kind::WideChar);
}

int64_t roundHalfEven(Exec *ex, double d, const Type *from, const Type *to)
{
    // Under the default mode, 2.5 rounds to 2 and 3.5 rounds to 4.
    const double r = std::nearbyint(d); // the default rounding mode: half to even
    // Infinities, NaN and values of magnitude 9.2e18 or more fail as a conversion error rather
    // than reaching the cast to int64_t.
    if (!std::isfinite(r) || std::fabs(r) >= 9.2e18)
        castError(ex, from, to);
    return int64_t(r);
}

// Accepts only True or False in any case, with surrounding white space ignored; on success it
// writes *out and returns true through the comma expression.
bool boolFromText(const QString &s, bool *out)
{
    const QString t = s.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return *out = true, true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return *out = false, true;
    return false;
}

// The target type only feeds the error messages; True converts to -1.
int64_t toInt(Exec *ex, const Operand &o, const Type *to)
{
    switch (o.c) {
    case VClass::Empty:
        return 0;
    case VClass::Bool:
        return o.v.i ? -1 : 0;
    case VClass::Int:
        return o.v.i;
    case VClass::Real:
        return roundHalfEven(ex, o.v.r, o.t, to);
    case VClass::Currency:
        return roundHalfEven(ex, double(o.v.i) / 10000.0, o.t, to);
    // Text tries an integer first, then a real rounded half to even (so '2.5' gives 2), then True
    // or False as -1 or 0; anything else fails, naming the text's own type.
    case VClass::Text: {
        const QString s = textOf(o);
        int64_t n = 0;
        double d = 0;
        bool b = false;
        if (parseInteger(s, &n))
            return n;
        if (parseReal(s, &d))
            return roundHalfEven(ex, d, o.t, to);
        if (boolFromText(s, &b))
            return b ? -1 : 0;
        castError(ex, o.t, to);
    }
    default:
        castError(ex, o.t, to);
    }
}

double toReal(Exec *ex, const Operand &o, const Type *to)
{
    switch (o.c) {
    case VClass::Empty:
        return 0;
    case VClass::Bool:
        return o.v.i ? -1 : 0;
    case VClass::Int:
        // Signed and 64-bit integers convert from i as int64; the other unsigned widths convert
        // through uint64_t.
        return o.t->bits == 64 || o.t->isSigned ? double(o.v.i) : double(uint64_t(o.v.i));
    case VClass::Real:
        return o.v.r;
    case VClass::Currency:
        return double(o.v.i) / 10000.0;
    case VClass::Text: {
        double d = 0;
        bool b = false;
        // Text becomes a number when parseReal accepts it, otherwise True or False as -1 or 0; a
        // separate integer attempt is not needed here.
        if (parseReal(textOf(o), &d))
            return d;
        if (boolFromText(textOf(o), &b))
            return b ? -1 : 0;
        castError(ex, o.t, to);
    }
    default:
        castError(ex, o.t, to);
    }
}

// Unassigned, and anything not handled below, gives an empty string; Currency is unscaled before
// formatting, and TDateTime is formatted through dateTimeText rather than floatToText.
QString toText(const Operand &o)
{
    switch (o.c) {
    case VClass::Empty:
        return {};
    case VClass::Bool:
        return o.v.i ? QStringLiteral("True") : QStringLiteral("False");
    case VClass::Int:
        return QString::number(o.v.i);
    case VClass::Real:
        return o.t == builtins().dateTimeT ? dateTimeText(o.v.r) : floatToText(o.v.r);
    case VClass::Currency:
        return floatToText(double(o.v.i) / 10000.0);
    case VClass::Text:
        return textOf(o);
    default:
        return {};
    }
}

// Every result of these operations is a new VariantBox holding the type and the payload.
Value boxed(const Type *t, Value v)
{
    auto box = std::make_shared<VariantBox>();
    box->type = t;
    box->value = std::move(v);
    Value out;
    out.p = std::move(box);
    return out;
}

// Results within the 32-bit range come back as Integer and others as Int64; 3000000000, for
// example, becomes Int64.
Value intVariant(int64_t n)
{
    Value v;
    v.i = n;
    return boxed(n >= INT32_MIN && n <= INT32_MAX ? builtins().integerT : builtins().int64T, v);
}

Value realVariant(double d)
{
    Value v;
    v.r = d;
    return boxed(builtins().doubleT, v);
}

// Numbers only from here: text becomes a Double, Boolean an Integer (True is -1).
Operand numeric(Exec &ex, const Operand &o)
{
    // Text becomes a Double through toReal, so 'abc' fails here with the conversion message; Bool
    // and Empty become Integer; Null and Other are filtered out by both callers before this point.
    Operand n = o;
    if (o.c == VClass::Text) {
        n.c = VClass::Real;
        n.v.r = toReal(&ex, o, builtins().doubleT);
        n.t = builtins().doubleT;
    } else if (o.c == VClass::Bool || o.c == VClass::Empty) {
        n.c = VClass::Int;
        n.v.i = o.c == VClass::Bool && o.v.i ? -1 : 0;
        n.t = builtins().integerT;
    }
    return n;
}

Value arithmetic(Exec &ex, Op op, const Operand &x, const Operand &y)
{
    const BuiltinTypes &bt = builtins();
    // Other is checked before Null, so Null plus an object is still an error.
    if (x.c == VClass::Other || y.c == VClass::Other)
        invalidOperation(ex);
    // Null propagates: Null + 1 is Null.
    if (x.c == VClass::Null || y.c == VClass::Null)
        return nullVariant();
    const bool xText = x.c == VClass::Text, yText = y.c == VClass::Text;
    // Concatenation needs at least one Text side and no numeric side: '1' + '2' gives '12' and '1'
    // + Unassigned gives '1', but '1' + 2 falls through and gives the Double 3.
    if (op == Op::Add && (xText || yText) && (xText || x.c == VClass::Empty) &&
        (yText || y.c == VClass::Empty)) {
        Value v;
        // A wide side makes the result a WideString; otherwise the sides are joined as bytes
        // through wideToAnsi; checkLength sees the new length before the result is returned.
        if (isWideText(x) || isWideText(y)) {
            v.w = toText(x) + toText(y);
            ex.checkLength(v.w.size(), true);
            return boxed(bt.wideStringT, v);
        }
        // An Empty side adds nothing rather than being converted.
        v.s = (xText ? wideToAnsi(toText(x)) : QByteArray()) +
              (yText ? wideToAnsi(toText(y)) : QByteArray());
        ex.checkLength(v.s.size(), true);
        return boxed(bt.stringT, v);
    }
    // Two Booleans under and, or or xor stay Boolean; a Boolean mixed with a number goes numeric,
    // with True counting as -1.
    if (x.c == VClass::Bool && y.c == VClass::Bool &&
        (op == Op::And || op == Op::Or || op == Op::Xor)) {
        Value v;
        v.i = op == Op::And  ? (x.v.i && y.v.i)
              : op == Op::Or ? (x.v.i || y.v.i)
                             : (!x.v.i != !y.v.i);
        return boxed(bt.booleanT, v);
    }
    const Operand a = numeric(ex, x), b = numeric(ex, y);
    switch (op) {
    case Op::Div: {
        // / always yields a Double, so 7 / 2 gives 3.5; a zero divisor fails before any division.
        const double d = toReal(&ex, b, bt.doubleT);
        if (d == 0)
            ex.fail(QStringLiteral("Division by zero"), ErDivideByZero);
        return realVariant(toReal(&ex, a, bt.doubleT) / d);
    }
    case Op::IntDiv:
    case Op::Mod:
    case Op::And:
    case Op::Or:
    case Op::Xor:
    case Op::Shl:
    case Op::Shr: {
        // The integer-only operators convert both sides to Int64, rounding reals half to even: 7.5
        // div 2 becomes 8 div 2, which is 4.
        const int64_t p = toInt(&ex, a, bt.int64T), q = toInt(&ex, b, bt.int64T);
        switch (op) {
        case Op::IntDiv:
        case Op::Mod:
            if (q == 0)
                ex.fail(QStringLiteral("Division by zero"), ErDivideByZero);
            // A divisor of -1 is handled apart because INT64_MIN div -1 overflows; negating
            // through uint64 wraps that case back to INT64_MIN, and any value mod -1 is 0.
            if (q == -1)
                return intVariant(op == Op::IntDiv ? int64_t(0 - uint64_t(p)) : 0);
            return intVariant(op == Op::IntDiv ? p / q : p % q);
        case Op::And:
            return intVariant(p & q);
        case Op::Or:
            return intVariant(p | q);
        case Op::Xor:
            return intVariant(p ^ q);
        case Op::Shl:
            // Shift counts outside 0..63, negative ones included, give 0 rather than an undefined
            // shift; shifting a uint64 makes Shr logical, so -1 shr 60 is 15.
            return intVariant((q & ~int64_t(63)) ? 0 : int64_t(uint64_t(p) << q));
        default:
            return intVariant((q & ~int64_t(63)) ? 0 : int64_t(uint64_t(p) >> q));
        }
    }
    default:
        break;
    }
    // Any Real side, or Currency times Currency, is computed in Double; Currency * Currency goes
    // back through currencyFromReal (1.5 * 2.0 gives Currency 3), while Currency + Double stays a
    // Double.
    if (a.c == VClass::Real || b.c == VClass::Real ||
        (op == Op::Mul && a.c == VClass::Currency && b.c == VClass::Currency)) {
        const double p = toReal(&ex, a, bt.doubleT), q = toReal(&ex, b, bt.doubleT);
        const double r = op == Op::Add ? p + q : op == Op::Sub ? p - q : p * q;
        if (a.c == VClass::Currency && b.c == VClass::Currency) {
            Value v;
            v.i = currencyFromReal(&ex, r);
            return boxed(bt.currencyT, v);
        }
        return realVariant(r);
    }
    if (a.c == VClass::Currency || b.c == VClass::Currency) {
        // Both scaled by 10,000 for + and -; one scaled and one plain integer for *.
        const int64_t p = a.c == VClass::Currency
                              ? a.v.i
                              : (op == Op::Mul ? a.v.i : currencyFromInteger(&ex, a.v.i));
        const int64_t q = b.c == VClass::Currency
                              ? b.v.i
                              : (op == Op::Mul ? b.v.i : currencyFromInteger(&ex, b.v.i));
        // E.g. Currency 1.5 (15000) + Integer 2 adds 15000 + 20000 = 35000, which is 3.5; Currency
        // 1.5 * 3 multiplies 15000 by a plain 3, giving 45000, which is 4.5. Overflow of the
        // scaled value fails with Out of range.
        int64_t r = 0;
        const bool overflow = op == Op::Add   ? __builtin_add_overflow(p, q, &r)
                              : op == Op::Sub ? __builtin_sub_overflow(p, q, &r)
                                              : __builtin_mul_overflow(p, q, &r);
        if (overflow)
            ex.fail(QStringLiteral("Out of range"), ErOutOfRange);
        Value v;
        v.i = r;
        return boxed(bt.currencyT, v);
    }
    // Only integers remain here: INT64_MAX + 1 overflows and comes back as a Double, and 2 + 3
    // comes back as Integer 5.
    int64_t r = 0;
    const bool overflow = op == Op::Add   ? __builtin_add_overflow(a.v.i, b.v.i, &r)
                          : op == Op::Sub ? __builtin_sub_overflow(a.v.i, b.v.i, &r)
                                          : __builtin_mul_overflow(a.v.i, b.v.i, &r);
    if (overflow) // beyond Int64 the result is a Double
        return realVariant(op == Op::Add   ? double(a.v.i) + double(b.v.i)
                           : op == Op::Sub ? double(a.v.i) - double(b.v.i)
                                           : double(a.v.i) * double(b.v.i));
    return intVariant(r);
}

// Three-way comparison; Null is less than anything else, Unassigned is 0 or ''.
int compare(Exec &ex, const Operand &x, const Operand &y, bool equalityOnly)
{
    // Only = and <> accept Other operands: two objects are equal when they hold the same host
    // object and share the freed state, other boxes only when they are the same box, and operands
    // of different categories are unequal.
    if (x.c == VClass::Other || y.c == VClass::Other) {
        if (!equalityOnly)
            invalidOperation(ex);
        if (x.c != y.c)
            return 1;
        const auto *o = dynamic_cast<const ObjectBox *>(x.v.p.get());
        const auto *q = dynamic_cast<const ObjectBox *>(y.v.p.get());
        if (o && q)
            return o->object == q->object && o->freed == q->freed ? 0 : 1;
        return x.v.p == y.v.p ? 0 : 1;
    }
    // Null equals only Null and is less than anything else, so both Null < 0 and Null < '' hold.
    if (x.c == VClass::Null || y.c == VClass::Null)
        return x.c == y.c ? 0 : (x.c == VClass::Null ? -1 : 1);
    // Unassigned counts as '' against text, so Unassigned = '' is true.
    const bool xText = x.c == VClass::Text || (x.c == VClass::Empty && y.c == VClass::Text);
    const bool yText = y.c == VClass::Text || (y.c == VClass::Empty && x.c == VClass::Text);
    if (xText && yText) {
        // Two byte strings or Chars compare as raw bytes, a Char becoming a one-byte array.
        if (!isWideText(x) && !isWideText(y) && x.c == VClass::Text && y.c == VClass::Text) {
            const QByteArray p = x.t->kind == Kind::Char ? QByteArray(1, char(x.v.i)) : x.v.s;
            const QByteArray q = y.t->kind == Kind::Char ? QByteArray(1, char(y.v.i)) : y.v.s;
            const int c = p.compare(q);
            return c < 0 ? -1 : c > 0;
        }
        // Otherwise both sides compare as UTF-16 strings, case-sensitively.
        const int c = QString::compare(toText(x), toText(y));
        return c < 0 ? -1 : c > 0;
    }
    // Text against a number goes numeric, so '10' > 9 compares 10.0 with 9; two integers compare
    // exactly without passing through double, which matters above 2^53.
    const Operand a = numeric(ex, x), b = numeric(ex, y);
    if (a.c == VClass::Int && b.c == VClass::Int)
        return a.v.i < b.v.i ? -1 : a.v.i > b.v.i;
    const double p = toReal(&ex, a, builtins().doubleT), q = toReal(&ex, b, builtins().doubleT);
    return p < q ? -1 : p > q;
}

// A Variant-typed expression is unpacked by its payload's type; any other expression is classified
// by its static type, so a plain Integer beside a Variant follows the same rules.
Operand operandOf(Exec &ex, const Expr &e)
{
    if (e.type->kind == Kind::Variant)
        return unpack(e.eval(ex));
    return classify(e.type, e.eval(ex));
}

// Both operands are evaluated on each call, left first.
struct VariantBinary final : Expr
{
    Op op = Op::Add;
    ExprPtr a, b;
    // Returns 0 or 1; equalityOnly lets = and <> compare objects while ordering them fails, and
    // the default case is >=.
    int64_t evalInt(Exec &ex) const override
    {
        const Operand x = operandOf(ex, *a), y = operandOf(ex, *b);
        const int c = compare(ex, x, y, op == Op::Eq || op == Op::Ne);
        switch (op) {
        case Op::Eq:
            return c == 0;
        case Op::Ne:
            return c != 0;
        case Op::Lt:
            return c < 0;
        case Op::Le:
            return c <= 0;
        case Op::Gt:
            return c > 0;
        default:
            return c >= 0;
        }
    }
    Value eval(Exec &ex) const override
    {
        // Every Op from Eq onward is a comparison; its 0 or 1 is returned unboxed in i.
        if (op >= Op::Eq) {
            Value v;
            v.i = evalInt(ex);
            return v;
        }
        const Operand x = operandOf(ex, *a), y = operandOf(ex, *b);
        return arithmetic(ex, op, x, y);
    }
};

struct VariantUnary final : Expr
{
    ExprPtr a;
    bool isNot = false;
    // isNot selects not; otherwise the operator is unary minus.
    Value eval(Exec &ex) const override
    {
        const Operand x = operandOf(ex, *a);
        const BuiltinTypes &bt = builtins();
        switch (x.c) {
        case VClass::Null:
            return nullVariant();
        case VClass::Other:
            invalidOperation(ex);
        // not keeps a Boolean; minus treats True as -1, so -True gives Integer 1 and -False gives
        // 0.
        case VClass::Bool:
            if (isNot) {
                Value v;
                v.i = !x.v.i;
                return boxed(bt.booleanT, v);
            }
            return intVariant(x.v.i ? 1 : 0);
        case VClass::Real:
            if (!isNot)
                return realVariant(-x.v.r);
            // not on a real goes through Int64 rounding and flips every bit: not 2.5 rounds to 2
            // and gives -3.
            return intVariant(~toInt(&ex, x, bt.int64T));
        case VClass::Currency:
            if (!isNot) {
                Value v;
                // Negating through uint64 makes the most negative scaled value wrap instead of
                // overflowing.
                v.i = int64_t(0 - uint64_t(x.v.i));
                return boxed(bt.currencyT, v);
            }
            return intVariant(~toInt(&ex, x, bt.int64T));
        case VClass::Text:
            // -'3' gives the Double -3; a text that will not parse fails with the conversion
            // message.
            if (!isNot)
                return realVariant(-toReal(&ex, x, bt.doubleT));
            return intVariant(~toInt(&ex, x, bt.int64T));
        // Int and Empty end up here: -Unassigned gives 0 and not Unassigned gives -1; negating
        // through uint64 keeps INT64_MIN from overflowing.
        default: {
            const int64_t n = toInt(&ex, x, bt.int64T);
            return intVariant(isNot ? ~n : int64_t(0 - uint64_t(n)));
        }
        }
    }
};

} // namespace

// A fresh box typed nullT on each call; unpack recognizes Null by that pointer alone.
Value nullVariant()
{
    auto box = std::make_shared<VariantBox>();
    box->type = builtins().nullT;
    Value v;
    v.p = std::move(box);
    return v;
}

ExprPtr makeVariantBinary(Op op, ExprPtr a, ExprPtr b, const Type *result)
{
    auto e = std::make_unique<VariantBinary>();
    e->op = op;
    e->a = std::move(a);
    e->b = std::move(b);
    e->type = result;
    return e;
}

ExprPtr makeVariantUnary(bool isNot, ExprPtr a)
{
    auto e = std::make_unique<VariantUnary>();
    // The position is copied from the operand before the operand is moved away.
    e->row = a->row;
    e->col = a->col;
    e->isNot = isNot;
    e->a = std::move(a);
    e->type = builtins().variantT;
    return e;
}

// Converts a Variant to the static type `to`, failing through castError, or through fail for an
// object of the wrong class.
Value variantTo(Exec *ex, const Value &variant, const Type *to)
{
    // A Variant target receives the same Value, sharing its box.
    if (to->kind == Kind::Variant)
        return variant;
    const Operand o = unpack(variant);
    // Null converts to nothing and is reported with ErNullVariantError.
    if (o.c == VClass::Null)
        castError(ex, o.t, to);
    Value out;
    // Unassigned becomes the zero Value for ordinal, real, string and class targets: 0, 0.0, '' or
    // nil; any other target fails in the default case, because o.t is null.
    if (o.c == VClass::Empty &&
        (isOrdinal(to) || isRealType(to) || isStringType(to) || to->kind == Kind::Class))
        return out;
    switch (to->kind) {
    case Kind::Boolean:
        if (o.c == VClass::Text) {
            bool b = false;
            if (boolFromText(textOf(o), &b)) {
                out.i = b;
                return out;
            }
        }
        // Real and Currency are tested as reals, so 0.4 gives True rather than rounding to 0 and
        // giving False.
        out.i = o.c == VClass::Real || o.c == VClass::Currency ? toReal(ex, o, to) != 0
                                                               : toInt(ex, o, to) != 0;
        return out;
    case Kind::Char:
    case Kind::WideChar:
        if (o.c == VClass::Text) {
            const QString s = textOf(o);
            // Text must hold exactly one character, so 'ab' and '' fail; numbers are taken as
            // ordinals and wrapped, so 321 into Char gives 65.
            if (s.size() != 1)
                castError(ex, o.t, to);
            out.i = to->kind == Kind::Char ? wideCharToAnsi(s[0].unicode()) : s[0].unicode();
            return out;
        }
        out.i = wrapInteger(to, toInt(ex, o, to));
        return out;
    case Kind::Integer:
    case Kind::Enum:
        out.i = toInt(ex, o, to);
        // Enums are range-checked before wrapping, while integers are only wrapped, so 300 into
        // Byte gives 44.
        if (to->kind == Kind::Enum && (out.i < to->low || out.i > to->high))
            castError(ex, o.t, to);
        out.i = wrapInteger(to, out.i);
        return out;
    case Kind::Real:
        out.r = toReal(ex, o, to);
        // A Single target is rounded through float so that the value matches what a Single holds.
        if (to->bits == 32)
            out.r = double(float(out.r));
        return out;
    case Kind::Currency:
        // Currency is copied as is, integers and Booleans are scaled exactly, and everything else
        // goes through a real.
        if (o.c == VClass::Currency)
            out.i = o.v.i;
        else if (o.c == VClass::Int || o.c == VClass::Bool)
            out.i = currencyFromInteger(ex, toInt(ex, o, to));
        else
            out.i = currencyFromReal(ex, toReal(ex, o, to));
        return out;
    case Kind::String:
    case Kind::WideString:
        if (o.c == VClass::Other)
            castError(ex, o.t, to);
        // A byte string into string copies the bytes unchanged and skips the round trip through
        // UTF-16; every other case goes through toText.
        if (to->kind == Kind::String && o.c == VClass::Text && o.t->kind == Kind::String)
            out.s = o.v.s;
        else if (to->kind == Kind::String)
            out.s = wideToAnsi(toText(o));
        else
            out.w = toText(o);
        return out;
    case Kind::Class:
        // nil and freed objects pass through; a live object must satisfy objectIs for the target
        // class.
        if (o.t->kind == Kind::Class || o.t->kind == Kind::Nil) {
            // Variants can carry any object: only instances of the target class get through.
            const auto *obj = static_cast<const ObjectBox *>(o.v.p.get());
            if (obj && !obj->freed && !objectIs(obj, to->cls))
                ex->fail(QStringLiteral("Type mismatch"), ErTypeMismatch,
                         typeName(o.t) + QStringLiteral(" -> ") + typeName(to));
            return o.v;
        }
        castError(ex, o.t, to);
    default:
        // The remaining targets, such as records, arrays and sets, accept only a payload whose
        // type matches by sameType.
        if (o.t && sameType(o.t, to))
            return o.v;
        castError(ex, o.t, to);
    }
}

} // namespace Mq::Platform::Script::Internal
