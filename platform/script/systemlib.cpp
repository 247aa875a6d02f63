// SPDX-License-Identifier: GPL-3.0-or-later
// The System library: generic routines the compiler types itself, and plain routines registered
// through the same declaration texts the host uses.
#include "engine_p.h"

#include "codepage.h"
#include "format.h"

#include <QtCore/QRandomGenerator>

#include <cmath>

namespace Mq::Platform::Script::Internal {

namespace {

// Fills the registry's intrinsic table, which maps a name to an Intrinsic id that the compiler
// types itself. Several names share one id, so WideFormat, WideTrim, WideUpperCase and
// WideLowerCase compile exactly as Format, Trim, AnsiUpperCase and AnsiLowerCase do.
void addIntrinsics(Registry &r)
{
    const std::pair<const char *, Intrinsic> list[] = {
        {"Length", Intrinsic::Length},
        {"SetLength", Intrinsic::SetLength},
        {"High", Intrinsic::High},
        {"Low", Intrinsic::Low},
        {"Copy", Intrinsic::Copy},
        {"Pos", Intrinsic::Pos},
        {"Delete", Intrinsic::Delete},
        {"Insert", Intrinsic::Insert},
        {"Inc", Intrinsic::Inc},
        {"Dec", Intrinsic::Dec},
        {"Ord", Intrinsic::Ord},
        {"Chr", Intrinsic::Chr},
        {"Succ", Intrinsic::Succ},
        {"Pred", Intrinsic::Pred},
        {"Assigned", Intrinsic::Assigned},
        {"Format", Intrinsic::Format},
        {"WideFormat", Intrinsic::Format},
        {"Trim", Intrinsic::Trim},
        {"TrimLeft", Intrinsic::TrimLeft},
        {"TrimRight", Intrinsic::TrimRight},
        {"WideTrim", Intrinsic::Trim},
        {"UpperCase", Intrinsic::UpperCase},
        {"LowerCase", Intrinsic::LowerCase},
        {"AnsiUpperCase", Intrinsic::AnsiUpperCase},
        {"AnsiLowerCase", Intrinsic::AnsiLowerCase},
        {"WideUpperCase", Intrinsic::AnsiUpperCase},
        {"WideLowerCase", Intrinsic::AnsiLowerCase},
        {"StringOfChar", Intrinsic::StringOfChar},
        {"IntToHex", Intrinsic::IntToHex},
        {"Null", Intrinsic::Null},
        {"Unassigned", Intrinsic::Unassigned},
        {"VarIsNull", Intrinsic::VarIsNull},
        {"VarIsEmpty", Intrinsic::VarIsEmpty},
        {"Abs", Intrinsic::Abs},
        {"Sqr", Intrinsic::Sqr},
        {"ExceptionParam", Intrinsic::ExceptionParam},
        {"ExceptionType", Intrinsic::ExceptionType},
        {"ExceptionToString", Intrinsic::ExceptionToString},
        {"GetExceptionMessage", Intrinsic::GetExceptionMessage},
        {"RaiseException", Intrinsic::RaiseException},
        {"Include", Intrinsic::Include},
        {"Exclude", Intrinsic::Exclude},
        {"Odd", Intrinsic::Odd}};
    // Keys are stored lower-cased, so a lookup only matches if it lower-cases the script's
    // identifier the same way. With that, "length", "LENGTH" and "Length" all reach
    // Intrinsic::Length.
    for (const auto &[name, id] : list)
        r.intrinsics.insert(QString::fromLatin1(name).toLower(), id);
}

// Val's rules for StrToInt and its kin, within Integer's range unless `wide`.
bool integerOf(const QString &text, bool wide, int64_t *out)
{
    // The range check runs only after a successful parse, and *out is written even when that check
    // fails, so callers must ignore it on false. Example: '2147483648' parses but exceeds
    // INT32_MAX, so StrToIntDef returns its default. '-2147483648' equals INT32_MIN and passes.
    // With `wide`, only the parse has to succeed.
    return parseInteger(text, out) && (wide || (*out >= INT32_MIN && *out <= INT32_MAX));
}

} // namespace

// Adds intrinsics, constants, types and host routines to one engine and registry. Order matters:
// TReplaceFlag has to exist before the set type that names it, and that set type has to exist
// before StringReplace's declaration text names it. A declaration naming an unknown type is
// refused.
void registerSystemLibrary(ScriptEngine &e, Registry &r)
{
    addIntrinsics(r);
    const BuiltinTypes &bt = builtins();
    // Boolean true is a Value whose integer field is 1. false is a default-constructed Value.
    r.constants.insert(QStringLiteral("true"), Constant{bt.booleanT, [] {
                                                            Value v;
                                                            v.i = 1;
                                                            return v;
                                                        }()});
    r.constants.insert(QStringLiteral("false"), Constant{bt.booleanT, Value()});
    // MaxInt is declared as Integer with INT32_MAX, so Copy(s, 2, MaxInt) and MaxInt + 1 on a
    // Variant see 2147483647.
    e.addConstant(QStringLiteral("MaxInt"), QStringLiteral("Integer"), INT32_MAX);
    QStringList kinds = errorKindNames();
    // Builds an enumeration text such as "(a, b, c)" from errorKindNames, joined with ", ". Each
    // kind's ordinal therefore follows the order that errorKindNames returns.
    e.addType(QStringLiteral("TIFException"),
              QLatin1Char('(') + kinds.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // StringReplace reads these ordinals: rfReplaceAll is 0 and rfIgnoreCase is 1. Reordering this
    // text changes how StringReplace reads its flags.
    e.addType(QStringLiteral("TReplaceFlag"), QStringLiteral("(rfReplaceAll, rfIgnoreCase)"));
    e.addType(QStringLiteral("TReplaceFlags"), QStringLiteral("set of TReplaceFlag"));

    // addFunction returns false for a declaration it cannot parse, for one naming an unknown type,
    // or for one clashing with a different earlier declaration of the same name. Q_ASSERT stops
    // debug builds on that. In release builds the (void) cast keeps `ok` from being reported
    // unused, and a refused routine is simply absent.
    auto add = [&e](const char *decl, HostFunction fn) {
        const bool ok = e.addFunction(QString::fromLatin1(decl), std::move(fn));
        Q_ASSERT(ok);
        (void)ok;
    };
    add("function IntToStr(Value: Int64): string",
        [](CallContext &c) { c.setResult(QString::number(c.toInt(0))); });
    // Throws a ScriptException carrying the original, untrimmed text. A script sees it as "'12 '
    // is not a valid integer value", because the trailing space makes the parse fail.
    add("function StrToInt(const S: WideString): Integer", [](CallContext &c) {
        int64_t n = 0;
        if (!integerOf(c.toString(0), false, &n))
            throw ScriptException(
                QStringLiteral("'%1' is not a valid integer value").arg(c.toString(0)));
        // The qlonglong cast selects setResult's integer overload for the int64_t.
        c.setResult(qlonglong(n));
    });
    add("function StrToInt64(const S: WideString): Int64", [](CallContext &c) {
        int64_t n = 0;
        if (!integerOf(c.toString(0), true, &n))
            throw ScriptException(
                QStringLiteral("'%1' is not a valid integer value").arg(c.toString(0)));
        c.setResult(qlonglong(n));
    });
    // Default is returned for any text integerOf rejects: empty text, trailing blanks, or values
    // outside Integer. Example: '2147483648' with default -1 gives -1.
    add("function StrToIntDef(const S: WideString; Default: Integer): Integer", [](CallContext &c) {
        int64_t n = 0;
        c.setResult(integerOf(c.toString(0), false, &n) ? qlonglong(n) : c.toInt(1));
    });
    add("function StrToInt64Def(const S: WideString; Default: Int64): Int64", [](CallContext &c) {
        int64_t n = 0;
        c.setResult(integerOf(c.toString(0), true, &n) ? qlonglong(n) : c.toInt(1));
    });
    // The var parameter, argument 1, is written only on success. On failure the caller's variable
    // keeps its old value and only False is returned.
    add("function TryStrToInt(const S: WideString; var Value: Integer): Boolean",
        [](CallContext &c) {
            int64_t n = 0;
            const bool ok = integerOf(c.toString(0), false, &n);
            if (ok)
                c.set(1, qlonglong(n));
            c.setResult(ok);
        });
    add("function StrToFloat(const S: WideString): Extended", [](CallContext &c) {
        bool ok = false;
        const double d = c.toString(0).trimmed().toDouble(&ok);
        if (!ok)
            throw ScriptException(
                QStringLiteral("'%1' is not a valid floating point value").arg(c.toString(0)));
        c.setResult(d);
    });
    add("function StrToFloatDef(const S: WideString; Default: Extended): Extended",
        [](CallContext &c) {
            bool ok = false;
            const double d = c.toString(0).trimmed().toDouble(&ok);
            c.setResult(ok ? d : c.toReal(1));
        });
    add("function TryStrToFloat(const S: WideString; var Value: Extended): Boolean",
        [](CallContext &c) {
            bool ok = false;
            const double d = c.toString(0).trimmed().toDouble(&ok);
            if (ok)
                c.set(1, d);
            c.setResult(ok);
        });
    // floatToText gives the Delphi-style text: at most 15 significant digits, fixed notation from
    // 1E-5 up, and an unsigned exponent such as "1E20" otherwise.
    add("function FloatToStr(Value: Extended): string",
        [](CallContext &c) { c.setResult(floatToText(c.toReal(0))); });
    // As Delphi: "-1" and "0" unless the Boolean texts are asked for.
    add("function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): string", [](CallContext &c) {
        // UseBoolStrs defaults to False, so toBool(1) is false for a one-argument call.
        // BoolToStr(True) then gives "-1".
        const bool b = c.toBool(0);
        c.setResult(c.toBool(1) ? (b ? QStringLiteral("True") : QStringLiteral("False"))
                                : (b ? QStringLiteral("-1") : QStringLiteral("0")));
    });
    add("function CompareText(const S1, S2: WideString): Integer", [](CallContext &c) {
        // QString::compare's result is passed through as is, so only its sign is meaningful, not a
        // fixed -1 or 1. Equal texts, including two empty ones, give 0.
        c.setResult(QString::compare(c.toString(0), c.toString(1), Qt::CaseInsensitive));
    });
    add("function CompareStr(const S1, S2: WideString): Integer", [](CallContext &c) {
        c.setResult(QString::compare(c.toString(0), c.toString(1), Qt::CaseSensitive));
    });
    add("function SameText(const S1, S2: WideString): Boolean", [](CallContext &c) {
        c.setResult(QString::compare(c.toString(0), c.toString(1), Qt::CaseInsensitive) == 0);
    });
    add("function QuotedStr(const S: WideString): WideString", [](CallContext &c) {
        QString s = c.toString(0);
        // Each embedded quote is doubled before wrapping. Example: it's becomes 'it''s'.
        s.replace(QLatin1Char('\''), QLatin1String("''"));
        c.setResult(QLatin1Char('\'') + s + QLatin1Char('\''));
    });
    add("function StringReplace(const S, OldPattern, NewPattern: WideString; Flags: "
        "TReplaceFlags): WideString",
        [](CallContext &c) {
            // The set arrives as a list of TReplaceFlag ordinals: 0 means rfReplaceAll and 1 means
            // rfIgnoreCase, in the order of the enumeration text registered above.
            const QVariantList flags = c.toVariant(3).toList();
            const bool all = flags.contains(0), ignoreCase = flags.contains(1);
            QString s = c.toString(0);
            const QString from = c.toString(1), to = c.toString(2);
            const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // An empty pattern returns S unchanged, so StringReplace('abc', '', 'x',
            // [rfReplaceAll]) yields 'abc'.
            if (from.isEmpty()) {
                c.setResult(s);
                return;
            }
            if (all) {
                s.replace(from, to, cs);
            } else if (const qsizetype at = s.indexOf(from, 0, cs); at >= 0) {
                s.replace(at, from.size(), to);
            }
            c.setResult(s);
        });
    add("function UpCase(C: WideChar): WideChar",
        [](CallContext &c) { c.setResult(c.toString(0).toUpper()); });
    // NaN, infinities and magnitudes from 9.2e18 upward raise an exception. That bound sits just
    // below 2^63 (about 9.223e18), so the qlonglong conversion stays in range. nearbyint uses the
    // current rounding mode, by default half to even, so 2.5 gives 2 and 3.5 gives 4.
    add("function Round(X: Extended): Int64", [](CallContext &c) {
        const double d = c.toReal(0);
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            throw ScriptException(QStringLiteral("Invalid floating point operation"));
        c.setResult(qlonglong(std::nearbyint(d)));
    });
    // Has the same guard as Round. std::trunc cuts toward zero, so -2.7 gives -2.
    add("function Trunc(X: Extended): Int64", [](CallContext &c) {
        const double d = c.toReal(0);
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            throw ScriptException(QStringLiteral("Invalid floating point operation"));
        c.setResult(qlonglong(std::trunc(d)));
    });
    // Int returns an Extended, so it needs no range guard. Frac keeps X's sign: -2.75 - (-2) =
    // -0.75.
    add("function Int(X: Extended): Extended",
        [](CallContext &c) { c.setResult(std::trunc(c.toReal(0))); });
    add("function Frac(X: Extended): Extended", [](CallContext &c) {
        const double d = c.toReal(0);
        c.setResult(d - std::trunc(d));
    });
    // Domain errors are not trapped. Sqrt of a negative number or Ln of zero returns the C
    // library's NaN or infinity instead of raising.
    add("function Sqrt(X: Extended): Extended",
        [](CallContext &c) { c.setResult(std::sqrt(c.toReal(0))); });
    add("function Sin(X: Extended): Extended",
        [](CallContext &c) { c.setResult(std::sin(c.toReal(0))); });
    add("function Cos(X: Extended): Extended",
        [](CallContext &c) { c.setResult(std::cos(c.toReal(0))); });
    add("function ArcTan(X: Extended): Extended",
        [](CallContext &c) { c.setResult(std::atan(c.toReal(0))); });
    add("function Exp(X: Extended): Extended",
        [](CallContext &c) { c.setResult(std::exp(c.toReal(0))); });
    add("function Ln(X: Extended): Extended",
        [](CallContext &c) { c.setResult(std::log(c.toReal(0))); });
    add("function Power(Base, Exponent: Extended): Extended",
        [](CallContext &c) { c.setResult(std::pow(c.toReal(0), c.toReal(1))); });
    add("function Pi: Extended", [](CallContext &c) { c.setResult(M_PI); });
    // bounded(n) returns 0 <= r < n. A Range of 0 or less returns 0 and never reaches bounded.
    add("function Random(Range: Integer): Integer", [](CallContext &c) {
        const qint64 n = c.toInt(0);
        c.setResult(n > 0 ? qlonglong(QRandomGenerator::global()->bounded(n)) : 0);
    });
    // Does nothing. Random draws from QRandomGenerator::global(), which Qt seeds itself, so the
    // sequence cannot be reseeded or repeated from a script.
    add("procedure Randomize", [](CallContext &) {});
    add("function ExtractFileName(const FileName: WideString): WideString", [](CallContext &c) {
        const QString s = c.toString(0);
        // Both separator kinds count, and whichever comes last wins. lastIndexOf gives -1 when
        // neither is present, and +1 turns that into 0. Example: 'C:\dir\a.txt' gives 'a.txt', and
        // 'a.txt' gives the whole text.
        c.setResult(
            s.mid(std::max(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\'))) + 1));
    });
    add("function ExtractFilePath(const FileName: WideString): WideString", [](CallContext &c) {
        const QString s = c.toString(0);
        // Keeps the trailing separator: 'C:\dir\a.txt' gives 'C:\dir\'. A name without a separator
        // gives left(0), the empty string.
        c.setResult(s.left(
            std::max(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\'))) + 1));
    });
    add("function ExtractFileExt(const FileName: WideString): WideString", [](CallContext &c) {
        const QString s = c.toString(0);
        const qsizetype dot = s.lastIndexOf(QLatin1Char('.'));
        const qsizetype sep =
            std::max(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\')));
        // A dot only counts if it follows the last separator. Example: 'dir.v1/readme' has its dot
        // at 3 and separator at 6, so it gives ''. 'a.tar.gz' gives '.gz'. With neither, -1 > -1
        // fails and the result is empty.
        c.setResult(dot > sep ? s.mid(dot) : QString());
    });
}

} // namespace Mq::Platform::Script::Internal
