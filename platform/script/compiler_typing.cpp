// SPDX-License-Identifier: GPL-3.0-or-later
// Typing rules: implicit and explicit conversions, operator operand and result types, folding.
#include "compiler.h"

#include "codepage.h"

namespace Mq::Platform::Script::Internal {

// Picks the common integer type for integer arithmetic and comparison. A 64-bit operand always
// gives int64T. A 32-bit unsigned operand gives cardinalT only when every other operand is
// unsigned too; otherwise it gives int64T, so both ranges fit. For example, Cardinal with Word
// gives cardinalT, Cardinal with a signed 32-bit type gives int64T, and two narrower types give
// integerT.
const Type *integerResult(const Type *a, const Type *b)
{
    const BuiltinTypes &bt = builtins();
    if (a->bits == 64 || b->bits == 64)
        return bt.int64T;
    // ca and cb mark an operand that is exactly 32 bits wide and unsigned.
    const bool ca = a->bits == 32 && !a->isSigned, cb = b->bits == 32 && !b->isSigned;
    if (ca || cb)
        return (ca || !a->isSigned) && (cb || !b->isSigned) ? bt.cardinalT : bt.int64T;
    return bt.integerT;
}

// Builds a literal leaf carrying the type, value and source position. fold and coerce use it to
// replace a subtree that is known at compile time.
ExprPtr Compiler::constant(const Type *t, const Value &v, int row, int col)
{
    auto c = std::make_unique<ConstExpr>();
    c->type = t;
    c->v = v;
    c->row = row;
    c->col = col;
    return c;
}

// Evaluates a constant subtree once, at compile time, and replaces it with a ConstExpr. An
// expression that is already constant is returned untouched. A Fault raised during evaluation,
// such as an overflow, is reported at the expression's own row and column.
ExprPtr Compiler::fold(ExprPtr e)
{
    if (e->isConst())
        return e;
    // One default Limits object is shared by every fold, so each fold runs under the same bounds.
    static const Limits limits;
    Exec ex;
    ex.limits = &limits;
    try {
        Value v = e->eval(ex);
        if (e->type->kind == Kind::String)
            v.w = ansiToWide(v.s); // string constants carry both spellings
        return constant(e->type, v, e->row, e->col);
    } catch (const Fault &f) {
        errorAt(e->row, e->col, f.text);
    }
}

// Wraps e in a ConvExpr that records the conversion op and target type. A constant source is
// folded straight away. Conversions into and out of Variant always stay runtime nodes, even for
// constants.
ExprPtr Compiler::conv(ExprPtr e, Conv op, const Type *to)
{
    // This is read before e is moved into the node, since e is empty after the move.
    const bool wasConst = e->isConst();
    auto c = std::make_unique<ConvExpr>();
    c->row = e->row;
    c->col = e->col;
    c->src = std::move(e);
    c->op = op;
    c->type = to;
    if (wasConst && op != Conv::ToVariant && op != Conv::FromVariant)
        return fold(std::move(c));
    return c;
}

// Converts e to type to, or reports a mismatch. Depending on the case it returns e unchanged, a
// ConvExpr, or a fresh constant for one-character literals. The switch dispatches on the target
// kind; cases that break out fall through to the Variant-source and sameType checks at the end.
// allowExplicit also admits ordinal-to-ordinal conversions and is set only by castTo.
ExprPtr Compiler::coerce(ExprPtr e, const Type *to, bool allowExplicit)
{
    const Type *from = e->type;
    const int row = e->row, col = e->col;
    auto mismatch = [&]() -> ExprPtr {
        errorAt(row, col,
                QStringLiteral("Type mismatch: %1 expected but %2 found")
                    .arg(typeName(to), typeName(from)));
    };
    // The same Type pointer needs no node; Void is checked after this.
    if (from == to)
        return e;
    if (from->kind == Kind::Void)
        errorAt(row, col, QStringLiteral("Expression has no value"));
    switch (to->kind) {
    case Kind::Integer:
        // Integer types with equal width and signedness share one representation, so no node is
        // built. Any other pair gets a Wrap conversion.
        if (from->kind == Kind::Integer)
            return from->bits == to->bits && from->isSigned == to->isSigned
                       ? std::move(e)
                       : conv(std::move(e), Conv::Wrap, to);
        if (allowExplicit && isOrdinal(from))
            return conv(std::move(e), Conv::Wrap, to);
        break;
    case Kind::Real:
        if (from->kind == Kind::Integer)
            return conv(std::move(e), Conv::IntToReal, to);
        if (from->kind == Kind::Currency)
            return conv(std::move(e), Conv::CurrToReal, to);
        // Narrowing to a 32-bit real needs ToSingle, e.g. Double to Single. Otherwise a constant
        // is relabelled with the target type in place, and a non-constant keeps its own real type.
        if (from->kind == Kind::Real) {
            if (to->bits == 32 && from->bits != 32)
                return conv(std::move(e), Conv::ToSingle, to);
            if (e->isConst()) {
                auto *c = static_cast<ConstExpr *>(e.get());
                c->type = to;
            }
            return e;
        }
        break;
    case Kind::Currency:
        if (from->kind == Kind::Integer)
            return conv(std::move(e), Conv::IntToCurr, to);
        if (from->kind == Kind::Real)
            return conv(std::move(e), Conv::RealToCurr, to);
        break;
    case Kind::Char:
        if (from->kind == Kind::WideChar)
            return conv(std::move(e), Conv::WCharToChar, to);
        // A constant string of exactly one character becomes a Char constant, via wideCharToAnsi
        // on its wide spelling. Longer or non-constant strings go on to the explicit or mismatch
        // paths.
        if (isStringType(from) && e->isConst()) {
            const QString s = static_cast<ConstExpr *>(e.get())->v.w;
            if (s.size() == 1) {
                Value v;
                v.i = wideCharToAnsi(s[0].unicode());
                return constant(to, v, row, col);
            }
        }
        if (allowExplicit && isOrdinal(from))
            return conv(std::move(e), Conv::Wrap, to);
        break;
    case Kind::WideChar:
        if (from->kind == Kind::Char)
            return conv(std::move(e), Conv::CharToWChar, to);
        // Same as the Char case, except the UTF-16 code unit is used as the value directly.
        if (isStringType(from) && e->isConst()) {
            const QString s = static_cast<ConstExpr *>(e.get())->v.w;
            if (s.size() == 1) {
                Value v;
                v.i = s[0].unicode();
                return constant(to, v, row, col);
            }
        }
        if (allowExplicit && isOrdinal(from))
            return conv(std::move(e), Conv::Wrap, to);
        break;
    case Kind::String:
        if (from->kind == Kind::String)
            return e;
        if (from->kind == Kind::Char)
            return conv(std::move(e), Conv::CharToStr, to);
        if (from->kind == Kind::WideChar)
            return conv(std::move(e), Conv::WCharToStr, to);
        if (from->kind == Kind::WideString)
            return conv(std::move(e), Conv::WStrToStr, to);
        break;
    case Kind::WideString:
        if (from->kind == Kind::WideString)
            return e;
        // A String literal becomes a WideString constant. w is filled from s only if it is empty.
        // A non-constant String reaches StrToWStr further down.
        if (from->kind == Kind::String && e->isConst()) {
            Value v = static_cast<ConstExpr *>(e.get())->v;
            if (v.w.isEmpty())
                v.w = ansiToWide(v.s);
            return constant(to, v, row, col); // literals keep their full text in `w`
        }
        if (from->kind == Kind::Char)
            return conv(std::move(e), Conv::CharToWStr, to);
        if (from->kind == Kind::WideChar)
            return conv(std::move(e), Conv::WCharToWStr, to);
        if (from->kind == Kind::String)
            return conv(std::move(e), Conv::StrToWStr, to);
        break;
    case Kind::Boolean:
        // Boolean types of different widths are converted with ToBool.
        if (from->kind == Kind::Boolean)
            return from->bits == to->bits ? std::move(e) : conv(std::move(e), Conv::ToBool, to);
        if (allowExplicit && isOrdinal(from))
            return conv(std::move(e), Conv::ToBool, to);
        break;
    case Kind::Enum:
        if (sameType(from, to))
            return e;
        if (allowExplicit && isOrdinal(from))
            return conv(std::move(e), Conv::Wrap, to);
        break;
    case Kind::Class:
        // nil is accepted for any class type without a node.
        if (from->kind == Kind::Nil)
            return e;
        // Up-casts need no node; the expression keeps its own (more derived) static type.
        if (from->kind == Kind::Class && from->cls->inherits(to->cls))
            return e;
        break;
    case Kind::Proc:
        if (from->kind == Kind::Nil ||
            (from->kind == Kind::Proc && signaturesMatch(from->sig, to->sig)))
            return e;
        break;
    case Kind::DynArray:
        if (from->kind == Kind::Nil ||
            (from->kind == Kind::DynArray && sameType(from->elem, to->elem)))
            return e;
        break;
    case Kind::Set:
        // Sets are compatible when either side has no element type, when the element types are the
        // same, or when both elements are ordinal and both or neither are char types. So set of
        // Byte and set of Integer match, but set of Char and set of Byte do not.
        if (from->kind == Kind::Set) {
            if (!from->elem || !to->elem || sameType(from->elem, to->elem) ||
                (isOrdinal(from->elem) && isOrdinal(to->elem) &&
                 isCharType(from->elem) == isCharType(to->elem)))
                return e;
        }
        break;
    case Kind::Variant:
        if (from->kind == Kind::Variant)
            return e;
        // Scalars, text, objects and nil are boxed into a Variant by a runtime node.
        if (isOrdinal(from) || isRealType(from) || isStringType(from) ||
            from->kind == Kind::Class || from->kind == Kind::Nil)
            return conv(std::move(e), Conv::ToVariant, to);
        break;
    default:
        if (sameType(from, to))
            return e;
        break;
    }
    // Reached when the target's case broke out. A Variant source is unboxed at run time into an
    // ordinal, real, string or class target.
    if (from->kind == Kind::Variant &&
        (isOrdinal(to) || isRealType(to) || isStringType(to) || to->kind == Kind::Class))
        return conv(std::move(e), Conv::FromVariant, to);
    // A last structural check catches distinct Type objects that describe the same type.
    if (sameType(from, to))
        return e;
    return mismatch();
}

// Handles an explicit cast T(e). A class-to-class cast becomes a ClassOpExpr Cast node, not a
// coerce, so down-casts are allowed. All other casts go through coerce with allowExplicit set.
ExprPtr Compiler::castTo(const Type *t, ExprPtr e)
{
    if (t->kind == Kind::Class && e->type->kind == Kind::Class) {
        auto c = std::make_unique<ClassOpExpr>();
        c->row = e->row;
        c->col = e->col;
        c->obj = std::move(e);
        c->cls = t->cls;
        c->op = ClassOp::Cast;
        c->type = t;
        return c;
    }
    // Only Integer ordinals may be cast to a real, so Real(True) and Real('a') are rejected, while
    // Real(5) becomes IntToReal.
    if (isRealType(t) && isOrdinal(e->type) && e->type->kind != Kind::Integer)
        errorAt(e->row, e->col, QStringLiteral("Invalid type cast"));
    return coerce(std::move(e), t, true);
}

// ---- operators

ExprPtr Compiler::binary(Op op, ExprPtr a, ExprPtr b, int row, int col)
{
    // Chooses an operand type and a result type, coerces both sides to the operand type, builds
    // the node and folds it when both sides are constant.
    const BuiltinTypes &bt = builtins();
    const Type *ta = a->type, *tb = b->type;
    auto fail = [&]() -> ExprPtr {
        errorAt(row, col,
                QStringLiteral("Type mismatch: operator not applicable to %1 and %2")
                    .arg(typeName(ta), typeName(tb)));
    };
    if (ta->kind == Kind::Void || tb->kind == Kind::Void)
        errorAt(row, col, QStringLiteral("Expression has no value"));
    // This relies on every comparison operator coming at or after Op::Eq in the enum.
    const bool compare = op >= Op::Eq;
    if (ta->kind == Kind::Variant || tb->kind == Kind::Variant) {
        auto scalar = [](const Type *t) {
            return t->kind == Kind::Variant || isOrdinal(t) || isRealType(t) || isTextType(t);
        };
        // When both sides are scalar or text, a dynamic Variant operation is built: Boolean for
        // comparisons, Variant otherwise.
        if (scalar(ta) && scalar(tb)) {
            ExprPtr e = makeVariantBinary(op, std::move(a), std::move(b),
                                          compare ? bt.booleanT : bt.variantT);
            e->row = row;
            e->col = col;
            return e;
        }
        // Objects and other references in a variant compare with their own kind.
        if (ta->kind == Kind::Variant)
            a = coerce(std::move(a), tb), ta = tb;
        else
            b = coerce(std::move(b), ta), tb = ta;
    }
    const Type *operand = nullptr;
    const Type *result = nullptr;

    // Text allows only + and comparisons. Comparing two chars keeps their type when the kinds
    // match and otherwise widens to WideChar. Any other mix becomes WideString if either side is
    // wide, else String; e.g. Char + Char gives String and Char + WideString gives WideString.
    if (isTextType(ta) && isTextType(tb) && (op == Op::Add || compare)) {
        if (compare && isCharType(ta) && isCharType(tb)) {
            operand = ta->kind == tb->kind ? ta : bt.wideCharT;
        } else {
            const bool wide = ta->kind == Kind::WideString || tb->kind == Kind::WideString ||
                              ta->kind == Kind::WideChar || tb->kind == Kind::WideChar;
            operand = wide ? bt.wideStringT : bt.stringT;
        }
        result = compare ? bt.booleanT : operand;
    } else if ((isIntegerType(ta) || isRealType(ta)) && (isIntegerType(tb) || isRealType(tb))) {
        // / always takes the real path, so 7 / 2 is real even with two integer operands.
        const bool real = op == Op::Div || isRealType(ta) || isRealType(tb);
        if (real) {
            // Integer-only operators are rejected as soon as either side is real.
            if (op == Op::IntDiv || op == Op::Mod || op == Op::And || op == Op::Or ||
                op == Op::Xor || op == Op::Shl || op == Op::Shr)
                return fail();
            // The result stays Currency only when Currency meets Integer or Currency under an
            // operator other than / and *. So Currency + Integer gives Currency, while Currency *
            // Integer gives a real.
            const bool currency = (ta->kind == Kind::Currency || tb->kind == Kind::Currency) &&
                                  ta->kind != Kind::Real && tb->kind != Kind::Real &&
                                  op != Op::Div && op != Op::Mul;
            // Reals are computed as Extended unless both sides are 32-bit Single.
            operand = bt.extendedT;
            if (ta->kind == Kind::Real && tb->kind == Kind::Real && ta->bits == 32 &&
                tb->bits == 32)
                operand = bt.singleT;
            result = compare ? bt.booleanT : (currency ? bt.currencyT : operand);
        } else {
            operand = integerResult(ta, tb);
            result = compare ? bt.booleanT : operand;
        }
    } else if (ta->kind == Kind::Boolean && tb->kind == Kind::Boolean) {
        if (!(compare || op == Op::And || op == Op::Or || op == Op::Xor))
            return fail();
        operand = bt.booleanT;
        result = bt.booleanT;
    } else if (isOrdinal(ta) && sameType(ta, tb) && compare) {
        operand = ta;
        result = bt.booleanT;
    } else if (ta->kind == Kind::Set && tb->kind == Kind::Set) {
        if (!(op == Op::Add || op == Op::Sub || op == Op::Mul || op == Op::Eq || op == Op::Ne ||
              op == Op::Le || op == Op::Ge))
            return fail();
        // The operand is whichever set has an element type, and both sides are coerced to it. This
        // path returns without folding.
        operand = ta->elem ? ta : tb;
        result = compare ? bt.booleanT : operand;
        b = coerce(std::move(b), operand);
        a = coerce(std::move(a), operand);
        return makeBinary(op, std::move(a), std::move(b), operand, result);
    } else if ((op == Op::Eq || op == Op::Ne) &&
               (ta->kind == Kind::Class || ta->kind == Kind::Nil || ta->kind == Kind::Proc ||
                ta->kind == Kind::DynArray) &&
               (tb->kind == Kind::Class || tb->kind == Kind::Nil || tb->kind == Kind::Proc ||
                tb->kind == Kind::DynArray)) {
        // Reference kinds only support = and <>. They are compared as they are, with no coercion.
        return makeBinary(op, std::move(a), std::move(b), ta, bt.booleanT);
    } else {
        return fail();
    }
    // For every operand type except 80-bit Extended, both sides are coerced directly. In the
    // Extended case, Integer and Currency sides become Double, and non-Currency arithmetic gives
    // Double. For example, Integer + Double yields Double, while Currency + Integer keeps
    // Currency.
    if (operand->kind != Kind::Real || operand->bits != 80) {
        a = coerce(std::move(a), operand);
        b = coerce(std::move(b), operand);
    } else {
        // Reals and currency are read through evalReal, which scales currency itself.
        if (a->type->kind == Kind::Integer || a->type->kind == Kind::Currency)
            a = coerce(std::move(a), bt.doubleT);
        if (b->type->kind == Kind::Integer || b->type->kind == Kind::Currency)
            b = coerce(std::move(b), bt.doubleT);
        if (!compare && result->kind != Kind::Currency)
            result = bt.doubleT;
    }
    // Constness is recorded before a and b are moved into the node.
    const bool bothConst = a->isConst() && b->isConst();
    ExprPtr e = makeBinary(op, std::move(a), std::move(b), operand, result);
    // makeBinary can return null for a pairing it cannot build, which is reported as an operator
    // mismatch.
    if (!e)
        return fail();
    e->row = row;
    e->col = col;
    return bothConst ? fold(std::move(e)) : std::move(e);
}

} // namespace Mq::Platform::Script::Internal
