// SPDX-License-Identifier: GPL-3.0-or-later
// Constructs plug-in code commonly uses beyond the basics, and the growth of strings and arrays.
#include "harness.h"

#include <gtest/gtest.h>

using namespace Mq::Platform::Script;
using Mq::Platform::Script::Testing::Harness;

namespace {

using Case = Testing::ScriptCase;

// Runs each scripted construct through a fresh Harness and compares the result with the expected
// text. A passing script yields its Print lines joined by '|'. A failing one yields 'compile: ' or
// 'run: ' plus the message. kCases rows feed ScriptDialect, whose test names come from the row
// descriptions. Refused rows feed ScriptDialectErrors with a source and the exact first compiler
// error, including its row:column position. The cases cover typed and two-dimensional constant
// arrays, explicit enumeration values, array of const, appends through var parameters and record
// fields, and copies of dynamic arrays that grow after sharing.
const Case kCases[] = {
    {"statement starting with a parenthesis",
     "var o: TObject; begin o := TObject.Create; (o as TObject).Free; if not Assigned(o) then "
     "Print('freed');\n"
     "o := TObject.Create; (o).Free; end.",
     "freed"},
    {"typed array constants",
     "const A: array[0..2] of Integer = (1, 2, 3); N: array[1..2] of string = ('x', 'y');\n"
     "M: array[0..1, 0..1] of Byte = ((1, 2), (3, 4)); P: TPoint = (X: 5; Y: 6);\n"
     "var i, s: Integer; c: array[0..2] of Integer;\n"
     "begin s := 0; for i := Low(A) to High(A) do s := s + A[i]; Print(IntToStr(s)); Print(N[1] + "
     "N[2]);\n"
     "Print(IntToStr(M[1, 0] + M[0][1])); Print(IntToStr(P.X * P.Y)); c := A; c[0] := 9; "
     "Print(IntToStr(A[0] + c[0])); end.",
     "6|xy|5|30|10"},
    {"initialised array variables",
     "var g: array[0..1] of Double = (0.5, 1.5);\nbegin g[0] := g[0] + g[1]; "
     "Print(FloatToStr(g[0])); end.",
     "2"},
    {"enumerations with explicit values",
     "type TE = (eA = 1, eB = 5, eC, eD = 2);\nvar e: TE;\n"
     "begin Print(IntToStr(Ord(eA)) + ' ' + IntToStr(Ord(eB)) + ' ' + IntToStr(Ord(eC)) + ' ' + "
     "IntToStr(Ord(eD)));\n"
     "Print(IntToStr(Ord(Low(TE))) + ' ' + IntToStr(Ord(High(TE)))); e := eB; Inc(e); if e = eC "
     "then Print('next'); end.",
     "1 5 6 2|1 6|next"},
    {"array of const in script routines",
     "procedure Log(const Fmt: string; const Args: array of const);\n"
     "begin Print(Format(Fmt, Args)); Print(IntToStr(Length(Args)) + ' ' + IntToStr(High(Args))); "
     "end;\n"
     "function Sum(Args: array of const): Integer; var i: Integer;\n"
     "begin Result := 0; for i := 0 to High(Args) do Result := Result + Args[i]; end;\n"
     "begin Log('%d-%s', [1, 'x']); Log('none', []); Print(IntToStr(Sum([1, 2, 3]))); end.",
     "1-x|2 1|none|0 -1|6"},
    {"appends of any shape build the whole string",
     "var s, t: string; w: WideString; i: Integer;\n"
     "begin s := 'a'; for i := 1 to 3 do s := s + IntToStr(i) + ','; Print(s);\n"
     "t := s; s := s + s + '!'; Print(s); Print(t); w := 'x'; w := w + s + #$263A; Print(w); end.",
     "a1,2,3,|a1,2,3,a1,2,3,!|a1,2,3,|xa1,2,3,a1,2,3,!\u263a"},
    {"appends to var parameters and record fields",
     "type TR = record Text: string; end;\n"
     "procedure Add(var s: string; const x: string); begin s := s + x + ';'; end;\n"
     "var r: TR; s: string; begin Add(s, 'a'); Add(s, 'b'); Print(s); r.Text := 'r'; r.Text := "
     "r.Text + '1' + '2'; Print(r.Text); end.",
     "a;b;|r12"},
    {"arrays grow one by one and shared copies stay apart",
     "type TR = record X: Integer; end;\n"
     "var a, b: array of Integer; r, q: array of TR; i: Integer;\n"
     "begin for i := 0 to 999 do begin SetLength(a, Length(a) + 1); a[High(a)] := i; end;\n"
     "b := a; SetLength(a, Length(a) + 1); a[0] := -1; Print(IntToStr(Length(a)) + ' ' + "
     "IntToStr(a[999]) + ' ' + IntToStr(b[0]));\n"
     "SetLength(r, 1); q := r; SetLength(r, 2); r[0].X := 5; Print(IntToStr(q[0].X)); end.",
     "1001 999 0|0"},
    {"packed elements as var parameters",
     "procedure Bump(var n: Byte); begin n := n + 1; end;\n"
     "var a: array of Byte; d: array of Double; w: array[1..3] of Word; y, m, dd: Word;\n"
     "begin SetLength(a, 2); a[1] := 255; Bump(a[0]); Bump(a[1]); Inc(a[0], 10); "
     "Print(IntToStr(a[0]) + ' ' + IntToStr(a[1]));\n"
     "SetLength(d, 1); d[0] := 1.5; d[0] := d[0] * 2; Print(FloatToStr(d[0]));\n"
     "DecodeDate(EncodeDate(2024, 5, 17), w[1], w[2], w[3]); Print(IntToStr(w[1]) + IntToStr(w[2]) "
     "+ IntToStr(w[3])); end.",
     "11 0|3|2024517"},
    {"open array value parameters are the callee's copy",
     "procedure Z(a: array of Integer); begin a[0] := 9; end;\n"
     "var d: array of Integer; begin SetLength(d, 1); Z(d); Print(IntToStr(d[0])); end.",
     "0"},
    {"elements of returned arrays",
     "type TA = array of Integer;\nfunction F: TA; begin SetLength(Result, 2); Result[1] := 7; "
     "end;\n"
     "begin Print(IntToStr(F[1])); F[0] := 1; Print('ok'); end.",
     "7|ok"},
};

// Empty fixture that gtest needs to attach TEST_P to. Each parameter's expected field holds the
// whole joined output. In the enumeration row, eC follows eB = 5 and so is 6, while Low and High
// of TE give the smallest and largest ordinals, 1 and 6, rather than eA and eD in declaration
// order.
class ScriptDialect : public testing::TestWithParam<Case>
{
};

TEST_P(ScriptDialect, PrintsWhatItComputes)
{
    Harness h;
    // A new Harness per case means no program or output carries over between rows. run() clears
    // output, so a compile failure returns only the 'compile: ' line, and a run failure appends
    // the 'run: ' line after whatever was printed first.
    EXPECT_EQ(h.run(QString::fromUtf8(GetParam().source)), QString::fromUtf8(GetParam().expected));
}

// ScriptCaseName builds each test name by turning every non-alphanumeric character of the
// description into '_'. Descriptions must therefore stay distinct after that mapping, because
// gtest refuses duplicate parameterised names.
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptDialect, testing::ValuesIn(kCases),
                         Testing::ScriptCaseName<testing::TestParamInfo<Case>>);

// A script the compiler must reject, paired with the full expected Harness::run result: 'compile:
// ' followed by the formatted first error.
struct Refused
{
    const char *source, *error;
};

class ScriptDialectErrors : public testing::TestWithParam<Refused>
{
};

TEST_P(ScriptDialectErrors, NameTheConstruct)
{
    Harness h;
    // Positions count from 1 within the source. In the first refused case, the ')' closing a list
    // of two elements where three are declared sits at row 1, column 40.
    EXPECT_EQ(h.run(QString::fromUtf8(GetParam().source)), QString::fromUtf8(GetParam().error));
}

// All of these fail at compile time. A constant array must list exactly as many elements as its
// bounds allow, dynamic-array constants are refused, neither a constant nor a const open-array
// parameter can be assigned, and a set over an enumeration holding ordinal 300 is out of range.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptDialectErrors,
    testing::Values(
        Refused{"const A: array[0..2] of Integer = (1, 2);\nbegin end.",
                "compile: [Error] (1:40): ',' expected but ')' found"},
        Refused{"const A: array[0..1] of Integer = (1, 2, 3);\nbegin end.",
                "compile: [Error] (1:40): ')' expected but ',' found"},
        Refused{"const A: array of Integer = (1, 2);\nbegin end.",
                "compile: [Error] (1:29): Constants of dynamic array type are not supported"},
        Refused{"const A: array[0..1] of Integer = (1, 2);\nbegin A[0] := 5; end.",
                "compile: [Error] (2:7): Left side cannot be assigned to"},
        Refused{"procedure P(const a: array of Integer); begin a[0] := 1; end;\nbegin end.",
                "compile: [Error] (1:47): Left side cannot be assigned to"},
        Refused{"type TE = (eA = 300);\nvar s: set of TE;\nbegin end.",
                "compile: [Error] (2:8): Set base type out of range"}));

} // namespace
