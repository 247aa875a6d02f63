// SPDX-License-Identifier: GPL-3.0-or-later
// Run-time side of the generic System routines.
#include "nodes.h"

#include "codepage.h"
#include "format.h"

#include <cmath>

namespace Mq::Platform::Script::Internal {

namespace {

// Drops every character whose code is at or below a space, control characters included, from the
// chosen ends: "\t a \n" gives "a".
QString trimmed(const QString &s, bool left, bool right)
{
    qsizetype b = 0, e = s.size();
    if (left)
        while (b < e && s[b].unicode() <= ' ')
            ++b;
    if (right)
        while (e > b && s[e - 1].unicode() <= ' ')
            --e;
    return s.mid(b, e - b);
}

// The same as the wide version, with bytes read unsigned so bytes above 127 are kept.
QByteArray trimmed(const QByteArray &s, bool left, bool right)
{
    qsizetype b = 0, e = s.size();
    if (left)
        while (b < e && uint8_t(s[b]) <= ' ')
            ++b;
    if (right)
        while (e > b && uint8_t(s[e - 1]) <= ' ')
            --e;
    return s.mid(b, e - b);
}

// Pascal Copy: a start before 1 counts from 1, a start past the end gives ''.
std::pair<qsizetype, qsizetype> copyRange(int64_t start, int64_t count, qsizetype length)
{
    // For example, Copy('abcdef', 0, 3) starts at 1 and gives 'abc', and Copy('abc', 2, 100)
    // clamps the count to 2 and gives 'bc'. The pair returned is a 0-based start and a count.
    if (start < 1)
        start = 1;
    if (count <= 0 || start > length)
        return {0, 0};
    count = std::min<int64_t>(count, length - start + 1);
    return {qsizetype(start - 1), qsizetype(count)};
}

QString errorKindText(int kind, const QString &param)
{
    switch (kind) {
    case ErNoError:
        return {};
    case ErOutOfRange:
        return QStringLiteral("Out of range");
    case ErDivideByZero:
        return QStringLiteral("Division by zero");
    case ErTypeMismatch:
        return QStringLiteral("Type mismatch");
    case ErOutOfMemory:
        return QStringLiteral("Out of memory");
    case ErNullPointerException:
        return QStringLiteral("Access to a nil object");
    case ErOutOfStackRange:
        return QStringLiteral("Out of stack range");
    case ErCouldNotCallProc:
        return QStringLiteral("Could not call procedure");
    case ErException:
        return param.isEmpty() ? QStringLiteral("Exception")
                               : QStringLiteral("Exception: ") + param;
    // Kinds not listed here, such as custom errors, use the parameter text itself.
    default:
        return param;
    }
}

char16_t asciiCase(char16_t c, bool up)
{
    // ASCII upper and lower case letters are 32 apart.
    if (up && c >= 'a' && c <= 'z')
        return char16_t(c - 32);
    if (!up && c >= 'A' && c <= 'Z')
        return char16_t(c + 32);
    return c;
}

// Every letter, one character for one (so 'ß' stays), as Windows' case mapping does.
QString letterCase(const QString &s, bool up)
{
    // The case map is one-to-one, so the length never changes. A pair is rewritten only if its
    // result also needs a pair, and a single unit only if its result fits in one.
    QString out = s;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < out.size() &&
            QChar::isLowSurrogate(out[i + 1].unicode())) {
            const char32_t u = QChar::surrogateToUcs4(c, out[i + 1].unicode());
            const char32_t m = up ? QChar::toUpper(u) : QChar::toLower(u);
            if (QChar::requiresSurrogates(m)) {
                out[i] = QChar(QChar::highSurrogate(m));
                out[i + 1] = QChar(QChar::lowSurrogate(m));
            }
            ++i;
            continue;
        }
        const char32_t m = up ? QChar::toUpper(char32_t(c)) : QChar::toLower(char32_t(c));
        if (!QChar::requiresSurrogates(m))
            out[i] = QChar(char16_t(m));
    }
    return out;
}

// Byte strings through the code page; a letter whose other case the code page lacks stays.
QByteArray letterCase(const QByteArray &s, bool up)
{
    QByteArray out = s;
    for (qsizetype i = 0; i < out.size(); ++i) {
        // Each byte goes through the code page to a wide character, is case-mapped, and is
        // converted back. It is replaced only if the new byte maps back to exactly that character.
        const char16_t c = ansiCharToWide(uint8_t(out[i]));
        const char32_t m = up ? QChar::toUpper(char32_t(c)) : QChar::toLower(char32_t(c));
        if (m == c || QChar::requiresSurrogates(m))
            continue;
        const uint8_t back = wideCharToAnsi(char16_t(m));
        if (ansiCharToWide(back) == m)
            out[i] = char(back);
    }
    return out;
}

int64_t lengthOf(const Value &v, const Type *t)
{
    switch (t->kind) {
    case Kind::String:
        return v.s.size();
    case Kind::WideString:
        return v.w.size();
    default:
        // Everything other than the two string kinds is measured by arrayLength.
        return arrayLength(v, t);
    }
}

void setLength(Exec &ex, const std::vector<ExprPtr> &args)
{
    const Kind kind = args[0]->type->kind;
    const int64_t n = args[1]->evalInt(ex);
    // The new length is checked before the target is resolved; dynamic arrays pass false as the
    // second argument.
    ex.checkLength(n, kind != Kind::DynArray);
    std::shared_ptr<Box> keep;
    // keep holds the owning box alive while t points into it.
    Value *t = args[0]->ref(ex, &keep);
    if (kind == Kind::String)
        t->s.resize(qsizetype(n), '\0');
    else if (kind == Kind::WideString)
        t->w.resize(qsizetype(n), QChar(0));
    else
        setArrayLength(ex, *t, args[0]->type, n);
}

} // namespace

// Handles the integer-valued intrinsics directly and falls back to eval(ex).i for the rest.
int64_t IntrinsicExpr::evalInt(Exec &ex) const
{
    switch (id) {
    case Intrinsic::SetLength:
        setLength(ex, args);
        return 0;
    case Intrinsic::Length:
    case Intrinsic::High:
        // ref gives a pointer to the stored value, so the length is read in place.
        if (args[0]->isLValue()) { // no copy of the string or array
            std::shared_ptr<Box> keep;
            const int64_t n = lengthOf(*args[0]->ref(ex, &keep), args[0]->type);
            // strings are 1-based, arrays 0-based
            return id == Intrinsic::High && !isStringType(args[0]->type) ? n - 1 : n;
        }
        break;
    case Intrinsic::Ord:
    case Intrinsic::Odd:
        return id == Intrinsic::Odd ? (args[0]->evalInt(ex) & 1) : args[0]->evalInt(ex);
    case Intrinsic::Inc:
    case Intrinsic::Dec: {
        // Inc(x) steps by 1 and Inc(x, n) by n.
        const int64_t n = args.size() > 1 ? args[1]->evalInt(ex) : 1;
        std::shared_ptr<Box> keep;
        // A packed array element has no Value to point at, so it is read and written by position
        // through the array.
        if (packedTarget) {
            size_t at = 0;
            PackedArray *a = packedTarget->locate(ex, &at, &keep);
            const int64_t old = a->getInt(at);
            // Adding in uint64 keeps the wrap-around defined; the result then goes through
            // wrapInteger with the target's type.
            const uint64_t v =
                id == Intrinsic::Inc ? uint64_t(old) + uint64_t(n) : uint64_t(old) - uint64_t(n);
            a->setInt(at, wrapInteger(args[0]->type, int64_t(v)));
            return 0;
        }
        Value *t = args[0]->ref(ex, &keep);
        const uint64_t v =
            id == Intrinsic::Inc ? uint64_t(t->i) + uint64_t(n) : uint64_t(t->i) - uint64_t(n);
        t->i = wrapInteger(args[0]->type, int64_t(v));
        return 0;
    }
    default:
        break;
    }
    return eval(ex).i;
}

Value IntrinsicExpr::eval(Exec &ex) const
{
    Value r;
    auto kind = [&](size_t i) { return args[i]->type->kind; };
    switch (id) {
    case Intrinsic::Length:
        r.i = lengthOf(args[0]->eval(ex), args[0]->type);
        return r;
    case Intrinsic::High: // strings are 1-based, arrays 0-based
        // High('abc') is 3, and High of a three-element array is 2.
        r.i = lengthOf(args[0]->eval(ex), args[0]->type) - (isStringType(args[0]->type) ? 0 : 1);
        return r;
    case Intrinsic::SetLength:
        setLength(ex, args);
        return r;
    case Intrinsic::Copy: {
        const Value v = args[0]->eval(ex);
        const int64_t start = args[1]->evalInt(ex);
        // Without a count, Copy runs to the end.
        const int64_t count = args.size() > 2 ? args[2]->evalInt(ex) : INT64_MAX;
        if (kind(0) == Kind::WideString) {
            const auto [b, n] = copyRange(start, count, v.w.size());
            r.w = v.w.mid(b, n);
        } else {
            const auto [b, n] = copyRange(start, count, v.s.size());
            r.s = v.s.mid(b, n);
        }
        return r;
    }
    case Intrinsic::Pos: {
        const Value sub = args[0]->eval(ex);
        const Value s = args[1]->eval(ex);
        // An empty substring gives 0. indexOf's -1 for "not found" also becomes 0, and a found
        // 0-based index becomes 1-based.
        if (kind(0) == Kind::WideString)
            r.i = sub.w.isEmpty() ? 0 : s.w.indexOf(sub.w) + 1;
        else
            r.i = sub.s.isEmpty() ? 0 : s.s.indexOf(sub.s) + 1;
        return r;
    }
    case Intrinsic::Delete: {
        const int64_t start = args[1]->evalInt(ex);
        const int64_t count = args[2]->evalInt(ex);
        std::shared_ptr<Box> keep;
        Value *t = args[0]->ref(ex, &keep);
        const qsizetype len = kind(0) == Kind::WideString ? t->w.size() : t->s.size();
        // An out-of-range start or non-positive count deletes nothing, and the count is clamped:
        // Delete of 'abcde' from 4 for 10 removes 'de'.
        if (start < 1 || start > len || count <= 0)
            return r;
        const qsizetype n = qsizetype(std::min<int64_t>(count, len - start + 1));
        if (kind(0) == Kind::WideString)
            t->w.remove(qsizetype(start - 1), n);
        else
            t->s.remove(qsizetype(start - 1), n);
        return r;
    }
    case Intrinsic::Insert: {
        const Value src = args[0]->eval(ex);
        int64_t at = args[2]->evalInt(ex);
        std::shared_ptr<Box> keep;
        Value *t = args[1]->ref(ex, &keep);
        const bool wide = kind(1) == Kind::WideString;
        const qsizetype len = wide ? t->w.size() : t->s.size();
        // The combined length is checked before anything is inserted.
        ex.checkLength(int64_t(len) + (wide ? src.w.size() : src.s.size()), true);
        // The position is clamped, so 0 prepends and anything past the end appends.
        at = std::clamp<int64_t>(at, 1, len + 1);
        if (wide)
            t->w.insert(qsizetype(at - 1), src.w);
        else
            t->s.insert(qsizetype(at - 1), src.s);
        return r;
    }
    case Intrinsic::Inc:
    case Intrinsic::Dec:
    case Intrinsic::Ord:
    case Intrinsic::Odd:
        r.i = evalInt(ex);
        return r;
    case Intrinsic::Chr:
        // Only the low eight bits are kept: Chr(321) is 65.
        r.i = uint8_t(args[0]->evalInt(ex));
        return r;
    case Intrinsic::Succ:
    case Intrinsic::Pred:
        r.i = wrapInteger(type, args[0]->evalInt(ex) + (id == Intrinsic::Succ ? 1 : -1));
        return r;
    case Intrinsic::Assigned: {
        const Value v = args[0]->eval(ex);
        const auto *o = dynamic_cast<const ObjectBox *>(v.p.get());
        // False for nil and also for a handle whose object a script has freed.
        r.i = v.p && !(o && o->freed);
        return r;
    }
    case Intrinsic::Free: {
        const Value v = args[0]->eval(ex);
        auto *o = static_cast<ObjectBox *>(v.p.get());
        // Freeing nil does nothing, while freeing twice or freeing a host-owned object is an
        // error.
        if (!o)
            return r;
        if (o->freed)
            ex.fail(QStringLiteral("Access to a freed object"), ErNullPointerException);
        if (!o->scriptOwned)
            ex.fail(QStringLiteral("Object of class %1 belongs to the host and cannot be freed")
                        .arg(o->cls ? o->cls->name : QString()),
                    ErCustomError);
        // The box is marked freed, so every handle sharing it sees it as freed. The object is then
        // told of the script's Free before the box drops its reference.
        o->freed = true;
        if (o->object)
            o->object->freedByScript();
        o->object.reset();
        return r;
    }
    case Intrinsic::Format: {
        const Value fmt = args[0]->eval(ex);
        const Value list = args[1]->eval(ex);
        r.w = formatText(ex, fmt.w, static_cast<const Aggregate *>(list.p.get()));
        return r;
    }
    case Intrinsic::Trim:
    case Intrinsic::TrimLeft:
    case Intrinsic::TrimRight: {
        // Trim cuts both ends, TrimLeft only the start and TrimRight only the end.
        const bool left = id != Intrinsic::TrimRight, right = id != Intrinsic::TrimLeft;
        const Value v = args[0]->eval(ex);
        if (kind(0) == Kind::WideString)
            r.w = trimmed(v.w, left, right);
        else
            r.s = trimmed(v.s, left, right);
        return r;
    }
    case Intrinsic::UpperCase:
    case Intrinsic::LowerCase: {
        // ASCII letters only, as Delphi's UpperCase and LowerCase do.
        const bool up = id == Intrinsic::UpperCase;
        // v is an evaluated copy, so its text can be moved out and changed in place.
        Value v = args[0]->eval(ex);
        if (kind(0) == Kind::WideString) {
            r.w = std::move(v.w);
            char16_t *p = reinterpret_cast<char16_t *>(r.w.data());
            for (qsizetype i = 0; i < r.w.size(); ++i)
                p[i] = asciiCase(p[i], up);
        } else {
            r.s = std::move(v.s);
            char *p = r.s.data();
            for (qsizetype i = 0; i < r.s.size(); ++i)
                p[i] = char(asciiCase(uint8_t(p[i]), up));
        }
        return r;
    }
    case Intrinsic::AnsiUpperCase:
    case Intrinsic::AnsiLowerCase: {
        const bool up = id == Intrinsic::AnsiUpperCase;
        const Value v = args[0]->eval(ex);
        if (kind(0) == Kind::WideString)
            r.w = letterCase(v.w, up);
        else
            r.s = letterCase(v.s, up);
        return r;
    }
    case Intrinsic::IntToHex: {
        // An Integer prints its 32 bits, an Int64 its 64: IntToHex(-1, 8) is FFFFFFFF.
        const int64_t n = args[0]->evalInt(ex);
        const uint64_t bits = args[0]->type->bits == 64 ? uint64_t(n) : uint64_t(uint32_t(n));
        // The digit count is a minimum; rightJustified only pads, so IntToHex(255, 1) gives "FF".
        const int64_t digits = std::clamp<int64_t>(args[1]->evalInt(ex), 0, 64);
        r.s =
            QByteArray::number(quint64(bits), 16).toUpper().rightJustified(qsizetype(digits), '0');
        return r;
    }
    case Intrinsic::Null:
        return nullVariant();
    case Intrinsic::Unassigned:
        return r;
    case Intrinsic::VarIsNull:
    case Intrinsic::VarIsEmpty: {
        const Value v = args[0]->eval(ex);
        const auto *box = static_cast<const VariantBox *>(v.p.get());
        // An empty variant has no box at all, while Null is a box whose type is the null type.
        r.i = id == Intrinsic::VarIsEmpty ? !box : (box && box->type == builtins().nullT);
        return r;
    }
    case Intrinsic::StringOfChar: {
        const int64_t c = args[0]->evalInt(ex);
        // A negative count gives an empty string.
        const int64_t n = std::max<int64_t>(0, args[1]->evalInt(ex));
        ex.checkLength(n, true);
        if (kind(0) == Kind::Char)
            r.s = QByteArray(qsizetype(n), char(c));
        else
            r.w = QString(qsizetype(n), QChar(char16_t(c)));
        return r;
    }
    case Intrinsic::Abs:
    case Intrinsic::Sqr:
        if (kind(0) == Kind::Real) {
            const double x = args[0]->evalReal(ex);
            r.r = id == Intrinsic::Abs ? std::fabs(x) : x * x;
        } else {
            const int64_t x = args[0]->evalInt(ex);
            // Negating in uint64 keeps Abs of the minimum value defined, and Sqr wraps modulo
            // 2^64.
            r.i = id == Intrinsic::Abs ? (x < 0 ? int64_t(0 - uint64_t(x)) : x)
                                       : int64_t(uint64_t(x) * uint64_t(x));
        }
        return r;
    case Intrinsic::ExceptionParam:
        // Outside an exception handler, handling is null, so these give an empty text and
        // ErNoError.
        r.w = ex.handling ? ex.handling->param : QString();
        return r;
    case Intrinsic::GetExceptionMessage:
        r.w = ex.handling ? ex.handling->text : QString();
        return r;
    case Intrinsic::ExceptionType:
        r.i = ex.handling ? ex.handling->kind : ErNoError;
        return r;
    case Intrinsic::ExceptionToString:
        r.w = errorKindText(int(args[0]->evalInt(ex)), args[1]->eval(ex).w);
        return r;
    case Intrinsic::RaiseException: {
        const int64_t k = args[0]->evalInt(ex);
        const QString text = args[1]->eval(ex).w;
        // ErException and ErCustomError use the given text as the message, and other kinds the
        // standard text from errorKindText. A kind outside the range is raised as ErCustomError,
        // and the text is always passed as the parameter.
        ex.fail(k == ErException || k == ErCustomError ? text : errorKindText(int(k), text),
                k >= ErNoError && k <= ErCustomError ? int(k) : ErCustomError, text);
    }
    case Intrinsic::Include:
    case Intrinsic::Exclude: {
        const int64_t e = args[1]->evalInt(ex);
        std::shared_ptr<Box> keep;
        Value *t = args[0]->ref(ex, &keep);
        // A set is a 32-byte string holding 256 bits. Element 10, for instance, is bit 2 of byte
        // 1. Elements outside 0..255 or a value of any other size are ignored.
        if (e < 0 || e > 255 || t->s.size() != 32)
            return r;
        const uint8_t bit = uint8_t(1 << (e & 7));
        uint8_t byte = uint8_t(t->s[qsizetype(e >> 3)]);
        byte = id == Intrinsic::Include ? (byte | bit) : (byte & ~bit);
        t->s[qsizetype(e >> 3)] = char(byte);
        return r;
    }
    default:
        // Any intrinsic without a case here is reported as not available.
        ex.fail(QStringLiteral("Routine not available"), ErCouldNotCallProc);
    }
}

} // namespace Mq::Platform::Script::Internal
