// SPDX-License-Identifier: GPL-3.0-or-later
// Typing of the generic System routines (Length, Copy, Inc, Format, ...).
#include "compiler.h"

namespace Mq::Platform::Script::Internal {

// Types a call to a built-in System routine and builds an IntrinsicExpr for it. Free and Format
// take their own paths. Every other routine has its parenthesised arguments parsed: a bare type
// name is recorded in typeArgs with a null slot in args. A per-routine case then checks the
// argument count, coerces arguments through the helper lambdas and sets the result type. High and
// Low on a type or static array, and Low on a string or array, become constants at once. Calls to
// a fixed list of routines whose arguments are all constant are handed to fold.
ExprPtr Compiler::compileIntrinsic(Item &item)
{
    const BuiltinTypes &bt = builtins();
    auto e = std::make_unique<IntrinsicExpr>();
    e->id = item.intrinsic;
    e->row = item.row;
    e->col = item.col;
    // Void is the default result, so routines with no result, such as SetLength, Delete, Inc and
    // Include, simply leave it unchanged.
    e->type = bt.voidT;
    const QString name = item.name;
    auto fail = [&](const QString &text) -> ExprPtr { errorAt(item.row, item.col, text); };

    // Free acts on the object expression already parsed before its name (item.expr), so it takes
    // no argument list; an empty "()" is accepted and skipped.
    if (e->id == Intrinsic::Free) {
        if (accept(Tok::LParen))
            expect(Tok::RParen, "')'");
        e->args.push_back(std::move(item.expr));
        return e;
    }
    // Format is checked against a fixed two-parameter signature (wide-string format, array of
    // const) through the ordinary argument parser, so it reports the usual count and coercion
    // errors.
    if (e->id == Intrinsic::Format) {
        Signature sig;
        sig.params = {{QStringLiteral("Fmt"), bt.wideStringT, ParamMode::Const, {}},
                      {QStringLiteral("Args"), bt.arrayOfConstT, ParamMode::Const, {}}};
        e->args = parseArgs(sig, name);
        e->type = bt.wideStringT;
        return e;
    }

    std::vector<ExprPtr> args;
    std::vector<const Type *> typeArgs;
    // An empty "()" leaves args empty, the same as writing no parentheses at all.
    if (accept(Tok::LParen) && !accept(Tok::RParen)) {
        do {
            const Symbol *s = tok().kind == Tok::Ident ? lookup(tok().lower) : nullptr;
            const Tok after = peekTok().kind;
            // An identifier counts as a type argument only when it names a type and makes up the
            // whole argument, followed directly by ')' or ','. "High(TFoo)" takes this branch,
            // while "High(TFoo(x))" is parsed as an expression. args and typeArgs stay the same
            // length, with exactly one entry of each pair set.
            if (s && s->kind == Symbol::TypeName && (after == Tok::RParen || after == Tok::Comma)) {
                typeArgs.push_back(s->type);
                args.push_back(nullptr);
                next();
            } else {
                typeArgs.push_back(nullptr);
                args.push_back(parseExpr());
            }
        } while (accept(Tok::Comma));
        expect(Tok::RParen, "')'");
    }
    // count checks inclusive bounds, then rejects a type argument in any slot except slot 0 of
    // High and Low, so Length(Integer) reports "Expression expected but type found".
    auto count = [&](size_t lo, size_t hi) {
        if (args.size() < lo)
            fail(QStringLiteral("Not enough actual parameters for '%1'").arg(name));
        if (args.size() > hi)
            fail(QStringLiteral("Too many actual parameters for '%1'").arg(name));
        for (size_t i = 0; i < args.size(); ++i)
            if (!args[i] && !((e->id == Intrinsic::High || e->id == Intrinsic::Low) && i == 0))
                fail(QStringLiteral("Expression expected but type found"));
    };
    auto lvalue = [&](size_t i) {
        if (!args[i]->isLValue())
            errorAt(args[i]->row, args[i]->col, QStringLiteral("Variable required"));
    };
    // text accepts any text type but widens a lone character to a string (Char to String, WideChar
    // to WideString), so the cases below see only string types.
    auto text = [&](size_t i) {
        if (!isTextType(args[i]->type))
            errorAt(args[i]->row, args[i]->col, QStringLiteral("Type mismatch: string expected"));
        if (args[i]->type->kind == Kind::Char)
            args[i] = coerce(std::move(args[i]), bt.stringT);
        else if (args[i]->type->kind == Kind::WideChar)
            args[i] = coerce(std::move(args[i]), bt.wideStringT);
    };
    // integer widens the argument to Int64, the form in which every count, index and step argument
    // is passed.
    auto integer = [&](size_t i) { args[i] = coerce(std::move(args[i]), bt.int64T); };
    auto ordinal = [&](size_t i) {
        if (!isOrdinal(args[i]->type))
            errorAt(args[i]->row, args[i]->col, QStringLiteral("Ordinal type required"));
    };

    switch (e->id) {
    case Intrinsic::Length: {
        count(1, 1);
        const Kind k = args[0]->type->kind;
        // A character argument becomes a one-character string through text, so Length('a') is
        // typed as a string length.
        if (isCharType(args[0]->type))
            text(0);
        else if (!isStringType(args[0]->type) && k != Kind::DynArray && k != Kind::StaticArray &&
                 k != Kind::OpenArray && k != Kind::ArrayOfConst)
            fail(QStringLiteral("Type mismatch: string or array expected"));
        e->type = bt.integerT;
        break;
    }
    case Intrinsic::SetLength: {
        count(2, 2);
        lvalue(0);
        const Kind k = args[0]->type->kind;
        if (k != Kind::String && k != Kind::WideString && k != Kind::DynArray)
            fail(QStringLiteral("Type mismatch: string or dynamic array expected"));
        integer(1);
        break;
    }
    case Intrinsic::High:
    case Intrinsic::Low: {
        count(1, 1);
        const bool high = e->id == Intrinsic::High;
        // A type argument, when present, takes priority over an expression's type.
        const Type *t = typeArgs[0] ? typeArgs[0] : args[0]->type;
        Value v;
        // For an ordinal type name the bound is a constant of that same type: High(Byte) yields
        // t->high typed as Byte.
        if (isOrdinal(t) && typeArgs[0]) {
            v.i = high ? t->high : t->low;
            return constant(t, v, item.row, item.col);
        }
        // A static array, whether named by type or by variable, folds to its declared bound. The
        // result is typed by its index type when one is recorded, and Integer otherwise.
        if (t->kind == Kind::StaticArray) {
            v.i = high ? t->high : t->low;
            return constant(t->index ? t->index : bt.integerT, v, item.row, item.col);
        }
        // Any other type argument, such as a record type, and any expression that is not a string,
        // dynamic, open or const array is rejected.
        if (typeArgs[0] || (!isStringType(t) && t->kind != Kind::DynArray &&
                            t->kind != Kind::OpenArray && t->kind != Kind::ArrayOfConst))
            fail(QStringLiteral("Type mismatch: array, string or ordinal type expected"));
        // Low of a string is 1, and of a dynamic, open or const array is 0, both known now. High
        // depends on the run-time length, so it stays a call returning Integer.
        if (!high) {
            v.i = isStringType(t) ? 1 : 0;
            return constant(bt.integerT, v, item.row, item.col);
        }
        e->type = bt.integerT;
        break;
    }
    case Intrinsic::Copy:
        count(2, 3);
        text(0);
        integer(1);
        if (args.size() == 3)
            integer(2);
        // The result has the source's type after text, so Copy applied to a WideChar yields
        // WideString.
        e->type = args[0]->type;
        break;
    case Intrinsic::Pos: {
        count(2, 2);
        text(0);
        text(1);
        // If either operand is WideString both are coerced to WideString; otherwise both go to
        // String. Pos('a', W) with W a WideString is compared as wide text.
        const bool wide =
            args[0]->type->kind == Kind::WideString || args[1]->type->kind == Kind::WideString;
        const Type *t = wide ? bt.wideStringT : bt.stringT;
        args[0] = coerce(std::move(args[0]), t);
        args[1] = coerce(std::move(args[1]), t);
        e->type = bt.integerT;
        break;
    }
    case Intrinsic::Delete:
        count(3, 3);
        lvalue(0);
        if (!isStringType(args[0]->type))
            fail(QStringLiteral("Type mismatch: string variable expected"));
        integer(1);
        integer(2);
        break;
    case Intrinsic::Insert:
        count(3, 3);
        // In Insert the target string is the second argument, and the first is coerced to that
        // string's type.
        lvalue(1);
        if (!isStringType(args[1]->type))
            fail(QStringLiteral("Type mismatch: string variable expected"));
        args[0] = coerce(std::move(args[0]), args[1]->type);
        integer(2);
        break;
    case Intrinsic::Inc:
    case Intrinsic::Dec:
        count(1, 2);
        lvalue(0);
        ordinal(0);
        if (args.size() == 2)
            integer(1);
        break;
    case Intrinsic::Ord:
    case Intrinsic::Odd:
        count(1, 1);
        ordinal(0);
        // Ord returns Int64 only for 64-bit ordinals and Integer otherwise; Odd always returns
        // Boolean.
        e->type = e->id == Intrinsic::Odd     ? bt.booleanT
                  : args[0]->type->bits == 64 ? bt.int64T
                                              : bt.integerT;
        break;
    case Intrinsic::Chr:
        count(1, 1);
        integer(0);
        e->type = bt.charT;
        break;
    case Intrinsic::Succ:
    case Intrinsic::Pred:
        count(1, 1);
        ordinal(0);
        e->type = args[0]->type;
        break;
    case Intrinsic::Assigned: {
        count(1, 1);
        const Kind k = args[0]->type->kind;
        // Nil is listed so that Assigned(nil) type-checks.
        if (k != Kind::Class && k != Kind::Proc && k != Kind::DynArray && k != Kind::Variant &&
            k != Kind::Nil)
            fail(QStringLiteral("Type mismatch: object, procedure or array expected"));
        e->type = bt.booleanT;
        break;
    }
    case Intrinsic::Trim:
    case Intrinsic::TrimLeft:
    case Intrinsic::TrimRight:
    case Intrinsic::UpperCase:
    case Intrinsic::LowerCase:
    case Intrinsic::AnsiUpperCase:
    case Intrinsic::AnsiLowerCase:
        count(1, 1);
        text(0);
        e->type = args[0]->type;
        break;
    case Intrinsic::StringOfChar:
        count(2, 2);
        // A string-typed argument is coerced to WideChar, which then makes the result WideString;
        // only a Char argument yields String.
        if (isStringType(args[0]->type))
            args[0] = coerce(std::move(args[0]), bt.wideCharT);
        if (!isCharType(args[0]->type))
            fail(QStringLiteral("Type mismatch: Char expected"));
        integer(1);
        e->type = args[0]->type->kind == Kind::Char ? bt.stringT : bt.wideStringT;
        break;
    case Intrinsic::Abs:
    case Intrinsic::Sqr:
        count(1, 1);
        // Integers are widened to Int64 and reals to Double, and the result takes the widened
        // type, so Abs of a Byte is typed Int64.
        if (isIntegerType(args[0]->type))
            args[0] = coerce(std::move(args[0]), bt.int64T);
        else if (isRealType(args[0]->type))
            args[0] = coerce(std::move(args[0]), bt.doubleT);
        else
            fail(QStringLiteral("Type mismatch: number expected"));
        e->type = args[0]->type;
        break;
    case Intrinsic::ExceptionParam:
    case Intrinsic::GetExceptionMessage:
        count(0, 0);
        e->type = bt.wideStringT;
        break;
    case Intrinsic::ExceptionType: {
        count(0, 0);
        // The result uses the type registered under this name if there is one, and Integer
        // otherwise.
        const Type *t = m_registry.findType(QStringLiteral("tifexception"));
        e->type = t ? t : bt.integerT;
        break;
    }
    case Intrinsic::ExceptionToString:
    case Intrinsic::RaiseException:
        count(2, 2);
        if (!isOrdinal(args[0]->type))
            fail(QStringLiteral("Type mismatch: error kind expected"));
        // Both routines take an ordinal error kind converted to Int64 plus a wide-string message.
        // RaiseException has no result, while ExceptionToString returns the text.
        args[0] = coerce(std::move(args[0]), bt.int64T, true);
        args[1] = coerce(std::move(args[1]), bt.wideStringT);
        e->type = e->id == Intrinsic::RaiseException ? bt.voidT : bt.wideStringT;
        break;
    case Intrinsic::IntToHex:
        count(2, 2);
        // The first argument is only checked for an integer type and keeps that type; the second
        // is widened to Int64.
        if (!isIntegerType(args[0]->type))
            errorAt(args[0]->row, args[0]->col, QStringLiteral("Type mismatch: integer expected"));
        integer(1);
        e->type = bt.stringT;
        break;
    case Intrinsic::Null:
    case Intrinsic::Unassigned:
        count(0, 0);
        e->type = bt.variantT;
        break;
    case Intrinsic::VarIsNull:
    case Intrinsic::VarIsEmpty:
        count(1, 1);
        args[0] = coerce(std::move(args[0]), bt.variantT);
        e->type = bt.booleanT;
        break;
    case Intrinsic::Include:
    case Intrinsic::Exclude:
        count(2, 2);
        lvalue(0);
        // Include and Exclude need an assignable set variable first and an ordinal element second.
        if (args[0]->type->kind != Kind::Set)
            fail(QStringLiteral("Type mismatch: set variable expected"));
        ordinal(1);
        break;
    default:
        fail(QStringLiteral("Unknown identifier '%1'").arg(name));
    }
    // packedTarget is set only when the Inc/Dec operand is a packed element; otherwise
    // dynamic_cast leaves it null.
    if (e->id == Intrinsic::Inc || e->id == Intrinsic::Dec)
        e->packedTarget = dynamic_cast<const PackedIndexExpr *>(args[0].get());
    // allConst is false for an empty list and for any null type-argument slot, so routines with no
    // arguments never fold.
    const bool allConst =
        !args.empty() &&
        std::all_of(args.begin(), args.end(), [](const ExprPtr &a) { return a && a->isConst(); });
    e->args = std::move(args);
    // Only these routines are folded. Routines that change variables or read run-time state always
    // stay as calls.
    const bool pure = e->id == Intrinsic::Ord || e->id == Intrinsic::Chr ||
                      e->id == Intrinsic::Length || e->id == Intrinsic::Succ ||
                      e->id == Intrinsic::Pred || e->id == Intrinsic::Abs ||
                      e->id == Intrinsic::UpperCase || e->id == Intrinsic::LowerCase ||
                      e->id == Intrinsic::AnsiUpperCase || e->id == Intrinsic::AnsiLowerCase ||
                      e->id == Intrinsic::IntToHex;
    if (pure && allConst)
        return fold(std::move(e));
    return e;
}

} // namespace Mq::Platform::Script::Internal
