// SPDX-License-Identifier: GPL-3.0-or-later
// Expression nodes: variables, conversions, operators, calls.
#include "nodes.h"

#include "codepage.h"
#include "engine_p.h"

#include <cmath>

namespace Mq::Platform::Script::Internal {

// Treats the boxed pointer as an Aggregate without checking its type. An empty box, such as an
// unassigned array, is reported as Out of range.
Aggregate *aggregateOf(Exec &ex, const Value &v)
{
    auto *a = static_cast<Aggregate *>(v.p.get());
    if (!a)
        ex.fail(QStringLiteral("Out of range"), ErOutOfRange);
    return a;
}

// A nil reference and a freed object give different messages but share the same error code.
const ObjectBox *liveObject(Exec &ex, const Value &v)
{
    const auto *o = static_cast<const ObjectBox *>(v.p.get());
    if (!o)
        ex.fail(QStringLiteral("Access to a nil object"), ErNullPointerException);
    if (o->freed || !o->object)
        ex.fail(QStringLiteral("Access to a freed object"), ErNullPointerException);
    return o;
}

// Checks the script class chain first. If that fails, it falls back to the class's host-side
// isInstance predicate, if one is set. Precondition: o is not null.
bool objectIs(const ObjectBox *o, const ClassInfo *cls)
{
    if (o->cls && o->cls->inherits(cls))
        return true;
    return o->object && cls->isInstance && cls->isInstance(*o->object);
}

// Returns a copy of the host variable held in the registry at this slot.
Value HostVar::eval(Exec &ex) const
{
    return ex.registry->variableValues[size_t(slot)];
}

Value FieldExpr::eval(Exec &ex) const
{
    // When the record is addressable, the field is read through ref() so the whole record is not
    // copied. `keep` is passed only when the expression is not rooted, holding the containing box
    // alive during the read.
    if (rec->isLValue()) {
        std::shared_ptr<Box> keep;
        return *ref(ex, rooted ? nullptr : &keep);
    }
    // For a record produced by a call, r owns the aggregate until the field has been copied out.
    const Value r = rec->eval(ex);
    return aggregateOf(ex, r)->items[size_t(index)];
}

// The returned pointer points into the aggregate's items. It stays valid only while the box stored
// in `keep`, or the rooted variable, owns that aggregate.
Value *FieldExpr::ref(Exec &ex, std::shared_ptr<Box> *keep) const
{
    std::shared_ptr<Box> outer; // holds an array element's array while the field is reached
    Value *v = rec->ref(ex, rooted ? nullptr : &outer);
    Aggregate *a = aggregateOf(ex, *v);
    if (keep)
        *keep = v->p;
    return &a->items[size_t(index)];
}

Value *IndexExpr::element(Exec &ex, std::shared_ptr<Box> *keep) const
{
    // Rebases the index on the array's low bound. For array[5..9], index 7 becomes slot 2, while
    // the error message reports the original 7 (i + low).
    const int64_t i = intOf(index.get(), ex) - low;
    std::shared_ptr<Box> temporary;
    Aggregate *a = nullptr;
    if (base->isLValue()) {
        std::shared_ptr<Box> outer; // the array of arrays or record the base lies in
        Value *v = base->ref(ex, rooted ? nullptr : &outer);
        a = static_cast<Aggregate *>(v->p.get());
        if (keep)
            *keep = v->p;
    } else {
        // An array returned by a call: the caller's `keep` holds it while the element is used.
        temporary = base->eval(ex).p;
        a = static_cast<Aggregate *>(temporary.get());
        // A temporary base has no other owner, so without `keep` the returned pointer would point
        // into freed storage. That is why this path requires it.
        if (!keep)
            ex.fail(QStringLiteral("Internal error: element of a temporary array"),
                    ErInternalError);
        *keep = temporary;
    }
    // The null test also covers an empty dynamic array, whose box holds no aggregate.
    if (!a || i < 0 || uint64_t(i) >= a->items.size())
        ex.fail(QStringLiteral("Out of range"), ErOutOfRange, QString::number(i + low));
    return &a->items[size_t(i)];
}

Value IndexExpr::eval(Exec &ex) const
{
    if (base->isLValue()) {
        std::shared_ptr<Box> keep;
        return *element(ex, rooted ? nullptr : &keep);
    }
    const Value b = base->eval(ex);
    const int64_t i = intOf(index.get(), ex) - low;
    auto *a = static_cast<Aggregate *>(b.p.get());
    if (!a || i < 0 || uint64_t(i) >= a->items.size())
        ex.fail(QStringLiteral("Out of range"), ErOutOfRange, QString::number(i + low));
    return a->items[size_t(i)];
}

// Reads the integer field straight from the element instead of copying a whole Value, for
// addressable bases.
int64_t IndexExpr::evalInt(Exec &ex) const
{
    if (base->isLValue()) {
        std::shared_ptr<Box> keep;
        return element(ex, rooted ? nullptr : &keep)->i;
    }
    return eval(ex).i;
}

// Indexing is 1-based: for 'abc', index 1 gives 'a'. Narrow characters are read as unsigned bytes,
// so byte $E9 yields 233 rather than -23.
int64_t CharAtExpr::evalInt(Exec &ex) const
{
    const int64_t i = intOf(index.get(), ex);
    const auto at = [&](const Value &v) {
        const qsizetype n = wide ? v.w.size() : v.s.size();
        if (i < 1 || i > n)
            ex.fail(QStringLiteral("Out of string range"), ErOutOfRange, QString::number(i));
        return wide ? int64_t(v.w[qsizetype(i - 1)].unicode())
                    : int64_t(uint8_t(v.s[qsizetype(i - 1)]));
    };
    // Tries a direct variable first, then an addressable reference. Only a computed string is
    // evaluated into a copy.
    if (const Value *v = variableOf(str.get(), ex))
        return at(*v);
    if (str->isLValue()) { // no copy of the string
        std::shared_ptr<Box> keep;
        return at(*str->ref(ex, &keep));
    }
    return at(str->eval(ex));
}

// ---- conversions

int64_t currencyFromInteger(Exec *ex, int64_t n)
{
    // kMax keeps n * 10000 within Int64. With a null ex, an out-of-range input silently yields 0
    // instead of an error.
    constexpr int64_t kMax = INT64_MAX / 10000;
    if (n > kMax || n < -kMax) {
        if (ex)
            ex->fail(QStringLiteral("Out of range"), ErOutOfRange);
        return 0;
    }
    return n * 10000;
}

int64_t currencyFromReal(Exec *ex, double d)
{
    // Currency holds values scaled by 10,000. nearbyint rounds to the nearest unit in the current
    // rounding mode, so 2.5 becomes 25000. The 9.2e18 limit stays just below the Int64 maximum.
    const double scaled = std::nearbyint(d * 10000.0);
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) {
        if (ex)
            ex->fail(QStringLiteral("Out of range"), ErOutOfRange);
        return 0;
    }
    return int64_t(scaled);
}

Value ConvExpr::eval(Exec &ex) const
{
    Value v;
    // Numeric conversions are computed by evalInt or evalReal, so eval only chooses which field of
    // the Value to fill.
    switch (op) {
    case Conv::IntToReal:
    case Conv::CurrToReal:
    case Conv::ToSingle:
        v.r = evalReal(ex);
        return v;
    case Conv::Wrap:
    case Conv::CharToWChar:
    case Conv::WCharToChar:
    case Conv::RealToCurr:
    case Conv::IntToCurr:
    case Conv::ToBool:
        v.i = evalInt(ex);
        return v;
    case Conv::CharToStr:
        v.s = QByteArray(1, char(src->evalInt(ex)));
        return v;
    case Conv::WCharToWStr:
        v.w = QString(QChar(char16_t(src->evalInt(ex))));
        return v;
    case Conv::CharToWStr:
        v.w = QString(QChar(ansiCharToWide(uint8_t(src->evalInt(ex)))));
        return v;
    case Conv::WCharToStr:
        v.s = QByteArray(1, char(wideCharToAnsi(char16_t(src->evalInt(ex)))));
        return v;
    case Conv::StrToWStr:
        v.w = ansiToWide(src->eval(ex).s);
        return v;
    case Conv::WStrToStr:
        v.s = wideToAnsi(src->eval(ex).w);
        return v;
    // The variant keeps the source's static type together with its value, so later conversions
    // know how to read it.
    case Conv::ToVariant: {
        auto box = std::make_shared<VariantBox>();
        box->type = src->type;
        box->value = src->eval(ex);
        v.p = std::move(box);
        return v;
    }
    case Conv::FromVariant: {
        return variantTo(&ex, src->eval(ex), type);
    }
    }
    return v;
}

int64_t ConvExpr::evalInt(Exec &ex) const
{
    switch (op) {
    case Conv::Wrap:
        return wrapInteger(type, intOf(src.get(), ex));
    case Conv::CharToWChar:
        return ansiCharToWide(uint8_t(src->evalInt(ex)));
    case Conv::WCharToChar:
        return wideCharToAnsi(char16_t(src->evalInt(ex)));
    case Conv::IntToCurr:
        return currencyFromInteger(&ex, src->evalInt(ex));
    case Conv::RealToCurr:
        return currencyFromReal(&ex, src->evalReal(ex));
    case Conv::ToBool:
        return src->evalInt(ex) != 0;
    default:
        return eval(ex).i;
    }
}

double ConvExpr::evalReal(Exec &ex) const
{
    switch (op) {
    case Conv::IntToReal:
        return double(src->evalInt(ex));
    case Conv::CurrToReal:
        // Undoes the 10,000 scaling: a stored 12345 reads as 1.2345.
        return double(src->evalInt(ex)) / 10000.0;
    case Conv::ToSingle:
        // Rounds through float, so the result carries only single precision.
        return double(float(src->evalReal(ex)));
    default:
        return eval(ex).r;
    }
}

// ---- operators

namespace {

// Add, Sub and Mul work on unsigned copies so that overflow wraps without undefined behaviour.
// wrapInteger then fits the result to the result type.
template <Op O> struct IntOp final : BinaryExpr
{
    int64_t evalInt(Exec &ex) const override
    {
        const int64_t x = intOf(a.get(), ex);
        const int64_t y = intOf(b.get(), ex);
        const uint64_t ux = uint64_t(x), uy = uint64_t(y);
        int64_t r = 0;
        if constexpr (O == Op::Add)
            r = int64_t(ux + uy);
        else if constexpr (O == Op::Sub)
            r = int64_t(ux - uy);
        else if constexpr (O == Op::Mul)
            r = int64_t(ux * uy);
        else if constexpr (O == Op::IntDiv || O == Op::Mod) {
            // Dividing Int64's minimum by -1 would overflow. So -1 is handled apart: the quotient
            // is an unsigned negation, and the remainder is always 0.
            if (y == 0)
                ex.fail(QStringLiteral("Division by zero"), ErDivideByZero);
            if (y == -1)
                r = O == Op::IntDiv ? int64_t(0 - ux) : 0;
            else
                r = O == Op::IntDiv ? x / y : x % y;
        } else if constexpr (O == Op::And)
            r = x & y;
        else if constexpr (O == Op::Or)
            r = x | y;
        else if constexpr (O == Op::Xor)
            r = x ^ y;
        else if constexpr (O == Op::Shl)
            r = (y & ~int64_t(63)) ? 0 : int64_t(ux << y);
        else if constexpr (O == Op::Shr) {
            // Shifts work on the operand's unsigned width.
            const uint64_t mask =
                type->bits >= 64 ? ~uint64_t(0) : ((uint64_t(1) << type->bits) - 1);
            // Shift counts outside 0..63, negatives included, give 0. The mask limits the value to
            // the type's width first, so an 8-bit -1 shr 4 becomes $FF >> 4 = 15, not a
            // sign-filled value.
            r = (y & ~int64_t(63)) ? 0 : int64_t((ux & mask) >> y);
        } else if constexpr (O == Op::Eq)
            return x == y;
        else if constexpr (O == Op::Ne)
            return x != y;
        else if constexpr (O == Op::Lt)
            return x < y;
        else if constexpr (O == Op::Le)
            return x <= y;
        else if constexpr (O == Op::Gt)
            return x > y;
        else if constexpr (O == Op::Ge)
            return x >= y;
        // Comparisons returned earlier, so only arithmetic and bitwise results pass through
        // wrapInteger.
        return wrapInteger(type, r);
    }
    Value eval(Exec &ex) const override
    {
        Value v;
        v.i = evalInt(ex);
        return v;
    }
};

// Handles Real and Currency operands, both read through evalReal. The result is produced as a
// double, as a currency-scaled integer, or as a comparison flag.
struct RealOp final : BinaryExpr
{
    bool compare = false;
    bool currency = false; // result scaled by 10,000
    double real(Exec &ex) const
    {
        const double x = a->evalReal(ex), y = b->evalReal(ex);
        switch (op) {
        case Op::Add:
            return x + y;
        case Op::Sub:
            return x - y;
        case Op::Mul:
            return x * y;
        // Only zero divisors are rejected. Every other case gets the IEEE result.
        case Op::Div:
            if (y == 0)
                ex.fail(QStringLiteral("Division by zero"), ErDivideByZero);
            return x / y;
        default:
            return 0;
        }
    }
    int64_t evalInt(Exec &ex) const override
    {
        // A non-comparison evalInt means a currency result: the real value is rescaled, so 1.5
        // becomes 15000.
        if (!compare)
            return currencyFromReal(&ex, real(ex));
        const double x = a->evalReal(ex), y = b->evalReal(ex);
        switch (op) {
        case Op::Eq:
            return x == y;
        case Op::Ne:
            return x != y;
        case Op::Lt:
            return x < y;
        case Op::Le:
            return x <= y;
        case Op::Gt:
            return x > y;
        default:
            return x >= y;
        }
    }
    double evalReal(Exec &ex) const override
    {
        const double r = real(ex);
        // A 32-bit result type is rounded to single precision after every operation.
        return type->bits == 32 ? double(float(r)) : r;
    }
    Value eval(Exec &ex) const override
    {
        Value v;
        // Comparison and currency results live in the integer field, and real results in the real
        // field.
        if (compare || currency)
            v.i = evalInt(ex);
        else
            v.r = evalReal(ex);
        return v;
    }
};

struct BoolOp final : BinaryExpr // short-circuit and/or, xor
{
    int64_t evalInt(Exec &ex) const override
    {
        // The right operand is not evaluated when `and` sees False or `or` sees True. For the
        // ordering tests, False counts as less than True.
        const bool x = a->evalInt(ex) != 0;
        if (op == Op::And)
            return x && b->evalInt(ex) != 0;
        if (op == Op::Or)
            return x || b->evalInt(ex) != 0;
        const bool y = b->evalInt(ex) != 0;
        switch (op) {
        case Op::Xor:
        case Op::Ne:
            return x != y;
        case Op::Eq:
            return x == y;
        case Op::Lt:
            return x < y;
        case Op::Le:
            return x <= y;
        case Op::Gt:
            return x > y;
        default:
            return x >= y;
        }
    }
    Value eval(Exec &ex) const override
    {
        Value v;
        v.i = evalInt(ex);
        return v;
    }
};

struct StringOp final : BinaryExpr
{
    bool wide = false;
    Value eval(Exec &ex) const override
    {
        Value x = a->eval(ex);
        const Value y = b->eval(ex);
        Value v;
        // Concatenation checks the combined length before appending. The left copy is reused as
        // the result.
        if (op == Op::Add) {
            if (wide) {
                ex.checkLength(int64_t(x.w.size()) + y.w.size(), true);
                x.w += y.w;
            } else {
                ex.checkLength(int64_t(x.s.size()) + y.s.size(), true);
                x.s += y.s;
            }
            return x;
        }
        // Narrow strings compare byte by byte. Wide strings compare by UTF-16 code unit with case
        // kept.
        const int c = wide ? QString::compare(x.w, y.w) : x.s.compare(y.s);
        switch (op) {
        case Op::Eq:
            v.i = c == 0;
            break;
        case Op::Ne:
            v.i = c != 0;
            break;
        case Op::Lt:
            v.i = c < 0;
            break;
        case Op::Le:
            v.i = c <= 0;
            break;
        case Op::Gt:
            v.i = c > 0;
            break;
        default:
            v.i = c >= 0;
            break;
        }
        return v;
    }
};

// A set is a 32-byte bitmap of 256 bits; element e sits in byte e>>3, bit e&7. Add is union, Sub
// difference, Mul intersection; Le tests subset and Ge superset. One pass computes every flag.
struct SetOp final : BinaryExpr
{
    Value eval(Exec &ex) const override
    {
        Value x = a->eval(ex);
        const Value y = b->eval(ex);
        Value v;
        if (x.s.size() != 32 || y.s.size() != 32)
            ex.fail(QStringLiteral("Type mismatch"), ErTypeMismatch);
        bool equal = true, subset = true, superset = true;
        for (int k = 0; k < 32; ++k) {
            const uint8_t p = uint8_t(x.s[k]), q = uint8_t(y.s[k]);
            switch (op) {
            case Op::Add:
                x.s[k] = char(p | q);
                break;
            case Op::Sub:
                x.s[k] = char(p & ~q);
                break;
            case Op::Mul:
                x.s[k] = char(p & q);
                break;
            default:
                break;
            }
            equal = equal && p == q;
            subset = subset && (p & ~q) == 0;
            superset = superset && (q & ~p) == 0;
        }
        switch (op) {
        case Op::Eq:
            v.i = equal;
            return v;
        case Op::Ne:
            v.i = !equal;
            return v;
        case Op::Le:
            v.i = subset;
            return v;
        case Op::Ge:
            v.i = superset;
            return v;
        default:
            return x;
        }
    }
};

// Objects and procedure values compare by identity.
struct RefEqualOp final : BinaryExpr
{
    // A live object is identified by its host object, so two boxes for the same object are equal.
    // A freed object is identified by its box. A procedure uses its routine index + 1, so routine
    // 0 never matches nil's null pointer.
    static const void *identity(const Value &v)
    {
        if (const auto *o = dynamic_cast<const ObjectBox *>(v.p.get()))
            return o->freed ? static_cast<const void *>(o) : o->object.get();
        if (const auto *p = dynamic_cast<const ProcBox *>(v.p.get()))
            return reinterpret_cast<const void *>(intptr_t(p->routine + 1));
        return v.p.get();
    }
    Value eval(Exec &ex) const override
    {
        Value v;
        const bool same = identity(a->eval(ex)) == identity(b->eval(ex));
        v.i = op == Op::Eq ? same : !same;
        return v;
    }
};

struct UnaryOp final : Expr
{
    ExprPtr a;
    bool isNot = false;
    int64_t evalInt(Exec &ex) const override
    {
        const int64_t x = a->evalInt(ex);
        // On a Boolean, `not` is logical. Otherwise `not` is bitwise and minus is an unsigned
        // negation, and both are fitted to the result type.
        if (type->kind == Kind::Boolean)
            return x == 0;
        return wrapInteger(type, isNot ? ~x : int64_t(0 - uint64_t(x)));
    }
    double evalReal(Exec &ex) const override { return -a->evalReal(ex); }
    Value eval(Exec &ex) const override
    {
        Value v;
        if (type->kind == Kind::Real)
            v.r = evalReal(ex);
        else if (type->kind == Kind::Currency)
            v.i = int64_t(0 - uint64_t(a->evalInt(ex)));
        else
            v.i = evalInt(ex);
        return v;
    }
};

template <Op O> std::unique_ptr<BinaryExpr> intOp()
{
    return std::make_unique<IntOp<O>>();
}

} // namespace

// Picks the node class from the operand type, while `result` gives the node's own type; comparing
// two Integers has an Integer operand but a Boolean result. An operator with no integer form
// returns nullptr. Kinds not listed fall back to identity comparison.
ExprPtr makeBinary(Op op, ExprPtr a, ExprPtr b, const Type *operand, const Type *result)
{
    std::unique_ptr<BinaryExpr> e;
    switch (operand->kind) {
    case Kind::Integer:
    case Kind::Char:
    case Kind::WideChar:
    case Kind::Enum:
        switch (op) {
        case Op::Add:
            e = intOp<Op::Add>();
            break;
        case Op::Sub:
            e = intOp<Op::Sub>();
            break;
        case Op::Mul:
            e = intOp<Op::Mul>();
            break;
        case Op::IntDiv:
            e = intOp<Op::IntDiv>();
            break;
        case Op::Mod:
            e = intOp<Op::Mod>();
            break;
        case Op::And:
            e = intOp<Op::And>();
            break;
        case Op::Or:
            e = intOp<Op::Or>();
            break;
        case Op::Xor:
            e = intOp<Op::Xor>();
            break;
        case Op::Shl:
            e = intOp<Op::Shl>();
            break;
        case Op::Shr:
            e = intOp<Op::Shr>();
            break;
        case Op::Eq:
            e = intOp<Op::Eq>();
            break;
        case Op::Ne:
            e = intOp<Op::Ne>();
            break;
        case Op::Lt:
            e = intOp<Op::Lt>();
            break;
        case Op::Le:
            e = intOp<Op::Le>();
            break;
        case Op::Gt:
            e = intOp<Op::Gt>();
            break;
        case Op::Ge:
            e = intOp<Op::Ge>();
            break;
        default:
            return nullptr;
        }
        break;
    case Kind::Real:
    case Kind::Currency: {
        auto r = std::make_unique<RealOp>();
        // Relies on every comparison operator following Eq in the Op enumeration.
        r->compare = op >= Op::Eq;
        // Only arithmetic with a Currency result sets `currency`, so Real + Real stays a double.
        r->currency = !r->compare && result->kind == Kind::Currency;
        e = std::move(r);
        break;
    }
    case Kind::Boolean:
        e = std::make_unique<BoolOp>();
        break;
    case Kind::String:
    case Kind::WideString: {
        auto s = std::make_unique<StringOp>();
        s->wide = operand->kind == Kind::WideString;
        e = std::move(s);
        break;
    }
    case Kind::Set:
        e = std::make_unique<SetOp>();
        break;
    default:
        e = std::make_unique<RefEqualOp>();
        break;
    }
    e->op = op;
    e->a = std::move(a);
    e->b = std::move(b);
    e->type = result;
    return e;
}

ExprPtr makeUnary(bool isNot, ExprPtr a, const Type *result)
{
    auto u = std::make_unique<UnaryOp>();
    u->isNot = isNot;
    u->a = std::move(a);
    u->type = result;
    return u;
}

int64_t InSetExpr::evalInt(Exec &ex) const
{
    const int64_t e = elem->evalInt(ex);
    const Value s = set->eval(ex);
    // Elements outside 0..255 are simply not members and give 0 instead of failing. Element 5 is
    // tested at byte 0, bit 5.
    if (e < 0 || e > 255 || s.s.size() != 32)
        return 0;
    return (uint8_t(s.s[qsizetype(e >> 3)]) >> (e & 7)) & 1;
}

Value SetCtorExpr::eval(Exec &ex) const
{
    Value v;
    v.s = QByteArray(32, '\0');
    // Each range is clipped to 0..255, and a reversed range such as 5..3 adds nothing. With no
    // `last`, a single element is set; for example, 10 sets byte 1, bit 2.
    for (const auto &[first, last] : ranges) {
        const int64_t lo = first->evalInt(ex);
        const int64_t hi = last ? last->evalInt(ex) : lo;
        for (int64_t e = std::max<int64_t>(lo, 0); e <= std::min<int64_t>(hi, 255); ++e)
            v.s[qsizetype(e >> 3)] = char(uint8_t(v.s[qsizetype(e >> 3)]) | (1 << (e & 7)));
    }
    return v;
}

// ---- calls

static void bindArgs(Exec &ex, const Signature &sig, const std::vector<ExprPtr> &args, Frame &frame)
{
    // Each argument i fills frame slot i using parameter i's mode, so there must be no more
    // arguments than parameters.
    for (size_t i = 0; i < args.size(); ++i) {
        const Param &p = sig.params[i];
        if (p.byRef() || p.type->kind == Kind::OpenArray) {
            // A packed element cannot be addressed directly. The RefBox instead holds the packed
            // array and the index, plus a working copy; an Out parameter starts that copy empty.
            if (const auto *packed = dynamic_cast<const PackedIndexExpr *>(args[i].get())) {
                // The element travels in the box and is written back when the call ends.
                auto ref = std::make_shared<RefBox>();
                std::shared_ptr<Box> keep;
                PackedArray *a = packed->locate(ex, &ref->index, &keep);
                ref->packed = std::static_pointer_cast<PackedArray>(keep);
                ref->temp = a->get(ref->index);
                if (p.mode == ParamMode::Out)
                    ref->temp = Value();
                ref->target = &ref->temp;
                frame[i].p = std::move(ref);
                continue;
            }
            // Var and Out arguments refer to the caller's storage, with ref->keep holding the
            // container alive. Out parameters other than open arrays are reset to their type's
            // initial value first.
            if (args[i]->isLValue() && p.mode != ParamMode::Value) {
                auto ref = std::make_shared<RefBox>();
                ref->target = args[i]->ref(ex, &ref->keep);
                if (p.mode == ParamMode::Out && p.type->kind != Kind::OpenArray)
                    initValue(p.type, *ref->target);
                frame[i].p = std::move(ref);
                continue;
            }
            // An open array passed by value or built from a value: the callee works on a
            // private copy.
            auto holder = std::make_shared<Aggregate>();
            holder->items.push_back(args[i]->eval(ex));
            // Only a by-value parameter copies the array payload, so the callee's changes stay
            // hidden from the caller. A non-value parameter built from a temporary shares the
            // payload.
            if (Value &copy = holder->items[0]; p.mode == ParamMode::Value && copy.p)
                copy.p = copyArray(copy.p);
            auto ref = std::make_shared<RefBox>();
            ref->target = &holder->items[0];
            ref->keep = holder;
            frame[i].p = std::move(ref);
            continue;
        }
        const Kind k = p.type->kind;
        // Ordinal and currency values go in the integer slot and reals in the real slot. Records
        // and static arrays passed by value are cloned so the callee gets its own copy.
        if (isOrdinal(p.type) || k == Kind::Currency) {
            frame[i].i = args[i]->evalInt(ex);
        } else if (k == Kind::Real) {
            frame[i].r = args[i]->evalReal(ex);
        } else {
            frame[i] = args[i]->eval(ex);
            if (p.mode == ParamMode::Value && (k == Kind::Record || k == Kind::StaticArray))
                cloneIfValue(frame[i]);
        }
    }
}

void CallScriptExpr::planArgs()
{
    // The fast path is allowed only when every argument is a by-value ordinal, currency or real,
    // and there are no more arguments than parameters. realArgs records which slots take doubles.
    numericArgs = args.size() <= routine->sig.params.size();
    realArgs.assign(args.size(), 0);
    for (size_t i = 0; numericArgs && i < args.size(); ++i) {
        const Param &p = routine->sig.params[i];
        const Kind k = p.type->kind;
        if (p.byRef() || !(isOrdinal(p.type) || k == Kind::Currency || k == Kind::Real))
            numericArgs = false;
        realArgs[i] = k == Kind::Real;
    }
}

void CallScriptExpr::run(Exec &ex, Frame &frame) const
{
    // The fast path writes argument values straight into frame slots and skips bindArgs'
    // per-argument dispatch.
    if (numericArgs) {
        for (size_t i = 0; i < args.size(); ++i) {
            if (realArgs[i])
                frame[i].r = args[i]->evalReal(ex);
            else
                frame[i].i = intOf(args[i].get(), ex);
        }
    } else {
        bindArgs(ex, routine->sig, args, frame);
    }
    runRoutineBody(ex, *routine, frame);
}

Value CallScriptExpr::eval(Exec &ex) const
{
    Frame frame(ex, size_t(routine->frameSize), routine->plainFrame);
    run(ex, frame);
    // A negative resultSlot marks a routine without a result. The caller then receives an empty
    // Value, or 0 from the numeric forms.
    return routine->resultSlot >= 0 ? std::move(frame[size_t(routine->resultSlot)]) : Value();
}

int64_t CallScriptExpr::evalInt(Exec &ex) const
{
    Frame frame(ex, size_t(routine->frameSize), routine->plainFrame);
    run(ex, frame);
    return routine->resultSlot >= 0 ? frame[size_t(routine->resultSlot)].i : 0;
}

double CallScriptExpr::evalReal(Exec &ex) const
{
    Frame frame(ex, size_t(routine->frameSize), routine->plainFrame);
    run(ex, frame);
    return routine->resultSlot >= 0 ? frame[size_t(routine->resultSlot)].r : 0;
}

Value CallProcValueExpr::eval(Exec &ex) const
{
    const Value pv = proc->eval(ex);
    const auto *box = static_cast<const ProcBox *>(pv.p.get());
    if (!box)
        ex.fail(QStringLiteral("Call of an unassigned procedure"), ErNullPointerException);
    // A procedure value holds its program instance only weakly. The call fails if that instance is
    // gone, is not the running one, or no longer has the routine index.
    const auto inst = box->instance.lock();
    if (!inst || inst.get() != ex.instance || box->routine < 0 ||
        size_t(box->routine) >= inst->program->routines.size())
        ex.fail(QStringLiteral("Call of a procedure from an unloaded program"), ErCouldNotCallProc);
    const Routine &r = *inst->program->routines[size_t(box->routine)];
    Frame frame(ex, size_t(r.frameSize));
    bindArgs(ex, r.sig, args, frame);
    return callRoutine(ex, r, frame);
}

Value CallHostExpr::eval(Exec &ex) const
{
    return Engine::invokeHost(ex, *this);
}

Value DefaultCreateExpr::eval(Exec &ex) const
{
    // Only a class's own factory makes its objects: an ancestor's would give the wrong kind.
    const ClassInfo *c = cls;
    // The class's own factory is used, never an inherited one. A missing factory, an exception
    // thrown by it, or a null result each becomes a script error.
    if (!c->factory)
        ex.fail(QStringLiteral("Class %1 cannot be created").arg(cls->name), ErCouldNotCallProc);
    std::shared_ptr<HostObject> obj;
    try {
        obj = c->factory();
    } catch (const std::exception &e) {
        ex.fail(QString::fromUtf8(e.what()), ErException, QString::fromUtf8(e.what()));
    }
    Value v;
    if (!obj)
        ex.fail(QStringLiteral("Class %1 cannot be created").arg(cls->name), ErCouldNotCallProc);
    auto box = std::make_shared<ObjectBox>();
    box->object = std::move(obj);
    box->cls = cls;
    // Objects made here are marked as owned by the script.
    box->scriptOwned = true;
    v.p = std::move(box);
    return v;
}

Value ProcValueExpr::eval(Exec &ex) const
{
    Value v;
    auto box = std::make_shared<ProcBox>();
    // weak_from_this requires the running instance to be owned by a shared_ptr.
    box->instance = ex.instance->weak_from_this();
    box->routine = routine;
    v.p = std::move(box);
    return v;
}

Value ClassOpExpr::eval(Exec &ex) const
{
    Value v = obj->eval(ex);
    const auto *o = static_cast<const ObjectBox *>(v.p.get());
    // `is` returns False for nil or freed objects instead of failing. `as` passes nil through
    // unchanged, rejects freed objects, and names both classes when the cast fails.
    if (op == ClassOp::Is) {
        Value r;
        r.i = o && !o->freed && o->object && objectIs(o, cls);
        return r;
    }
    if (!o)
        return v; // nil casts to any class
    liveObject(ex, v);
    if (!objectIs(o, cls))
        ex.fail(QStringLiteral("Invalid type cast"), ErTypeMismatch,
                QStringLiteral("%1 -> %2").arg(o->cls ? o->cls->name : QString(), cls->name));
    return v;
}

// Builds a fresh aggregate for each evaluation, so no call shares items with another.
Value ArrayOfConstExpr::eval(Exec &ex) const
{
    auto a = std::make_shared<Aggregate>();
    a->items.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        a->items[i] = items[i]->eval(ex); // each item is already boxed as a variant
    Value v;
    v.p = std::move(a);
    return v;
}

} // namespace Mq::Platform::Script::Internal
