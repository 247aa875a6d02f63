// SPDX-License-Identifier: GPL-3.0-or-later
// The language, one small script per feature: each prints what it computes.
#include "harness.h"

#include <gtest/gtest.h>

using namespace Mq::Platform::Script;
using Mq::Platform::Script::Testing::Harness;

namespace {

using Case = Testing::ScriptCase;

// Each row holds a description, a script and the expected output: the texts passed to Print, in
// order, joined by '|'. The expected values are worked out by hand, so a changed row must be
// recomputed. In the first row, 10 div 3 mod 2 groups left to right as (10 div 3) mod 2 = 3 mod 2
// = 1, so 2 + 12 - 1 = 13. There, -7 div 2 = -3 and -7 mod 2 = -1 show that division truncates
// toward zero and that the remainder takes the dividend's sign. In the integer row, Byte 250 + 10
// wraps to 260 - 256 = 4.
const Case kCases[] = {
    {"arithmetic and precedence",
     "begin Print(IntToStr(2 + 3 * 4 - 10 div 3 mod 2)); Print(IntToStr(-7 div 2)); "
     "Print(IntToStr(-7 mod 2)); Print(FloatToStr(7 / 2)); end.",
     "13|-3|-1|3.5"},
    {"integer kinds wrap at their width",
     "var b: Byte; s: ShortInt; w: Word; i: Integer; c: Cardinal; x: Int64;\n"
     "begin b := 250; b := b + 10; s := 127; Inc(s); w := 0; Dec(w); i := 2147483647; i := i + 1;\n"
     "c := 0; c := c - 1; x := 9223372036854775807; x := x + 1;\n"
     "Print(IntToStr(b)); Print(IntToStr(s)); Print(IntToStr(w)); Print(IntToStr(i));\n"
     "Print(IntToStr(c)); Print(IntToStr(x)); end.",
     "4|-128|65535|-2147483648|4294967295|-9223372036854775808"},
    {"shifts and bitwise operators",
     "var w: Word; begin w := $F0F0; Print(IntToStr(w shr 4)); Print(IntToStr(1 shl 10));\n"
     "Print(IntToStr($FF and $0F)); Print(IntToStr(5 or 2)); Print(IntToStr(5 xor 1));\n"
     "Print(IntToStr(not 0)); end.",
     "3855|1024|15|7|4|-1"},
    {"booleans short-circuit",
     "function Boom: Boolean; begin Print('boom'); Result := True; end;\n"
     "begin if False and Boom then Print('x'); if True or Boom then Print('ok');\n"
     "if not (1 > 2) xor False then Print('xor'); end.",
     "ok|xor"},
    {"reals, currency and rounding",
     "var s: Single; d: Double; c: Currency;\n"
     "begin s := 0.1; d := 0.1; c := 1.23456; Print(FloatToStr(d * 3));\n"
     "Print(IntToStr(Round(2.5))); Print(IntToStr(Round(3.5))); Print(IntToStr(Trunc(-2.7)));\n"
     "Print(FloatToStr(c)); Print(FloatToStr(Frac(1.25))); Print(FloatToStr(Int(-1.75)));\n"
     "Print(FloatToStr(Abs(-2.5))); Print(IntToStr(Abs(-4))); Print(FloatToStr(Sqrt(16)));\n"
     "if s <> d then Print('single differs'); end.",
     "0.3|2|4|-2|1.2346|0.25|-1|2.5|4|4|single differs"},
    {"byte strings are 1-based, writable and value-typed",
     "var s, t: string; begin s := 'hello'; t := s; s[1] := 'J'; Print(s); Print(t);\n"
     "Print(IntToStr(Length(s))); Print(s[5]); Print(Copy(s, 2, 3)); Print(Copy(s, 0, 2));\n"
     "Print(Copy(s, 9, 2) + '.'); Print(IntToStr(Pos('ll', s))); Delete(s, 2, 2); Print(s);\n"
     "Insert('XY', s, 2); Print(s); SetLength(s, 2); Print(s); end.",
     "Jello|hello|5|o|ell|Je|.|3|Jlo|JXYlo|JX"},
    {"wide strings keep characters beyond the code page",
     "var w: WideString; c: WideChar; begin w := 'Grüße ' + #$263A; c := w[7];\n"
     "Print(IntToStr(Length(w))); Print(IntToStr(Ord(c))); w[1] := 'g'; Print(w);\n"
     "Print(UpperCase(w)); Print(IntToStr(Pos(#$263A, w))); end.",
     "7|9786|grüße \u263a|GRüßE \u263a|7"},
    {"string kinds convert through the code page",
     "var s: string; w: WideString; begin w := #$20AC + 'x'; s := w; Print(IntToStr(Ord(s[1])));\n"
     "w := s; Print(w); s := #$263A; Print(s); end.",
     "128|\u20acx|?"},
    {"chars, ord, chr, succ, pred",
     "var c: Char; begin c := 'a'; Inc(c); Print(c); Print(Chr(Ord(c) + 1)); Print(Succ('x'));\n"
     "Print(Pred('b')); Print(StringOfChar('-', 3)); Print('it''s' + #33); end.",
     "b|c|y|a|---|it's!"},
    {"System string routines",
     "begin Print(Trim('  a b  ') + '|'); Print(TrimLeft('  a ') + '|'); Print(TrimRight(' a  ') + "
     "'|');\n"
     "Print(LowerCase('ABC')); Print(IntToHex(255, 4)); Print(QuotedStr('a''b'));\n"
     "Print(IntToStr(CompareText('abc', 'ABD'))); if SameText('x', 'X') then Print('same');\n"
     "Print(IntToStr(StrToIntDef('12x', -1))); Print(IntToStr(StrToInt('$1F')));\n"
     "Print(StringReplace('aXbXc', 'x', '-', [rfReplaceAll, rfIgnoreCase])); end.",
     "a b||a || a||abc|00FF|'a''b'|-1|same|-1|31|a-b-c"},
    {"Format with array of const",
     "var i: Integer; begin i := 42;\n"
     "Print(Format('%d|%5d|%-4d|%.3d', [i, i, i, 7])); Print(Format('%s=%x', ['k', 255]));\n"
     "Print(Format('%.2f %8.3f', [3.14159, 2.5])); Print(Format('%1:s %0:s', ['a', 'b']));\n"
     "Print(Format('%e', [1234.5])); Print(Format('%n', [1234567.891])); Print(Format('%%', []));\n"
     "Print(Format('%d %d', [Low(Int64), -5])); end.",
     "42|   42|42  |007|k=FF|3.14    2.500|b "
     "a|1.23450000000000E+003|1,234,567.89|%|-9223372036854775808 -5"},
    {"if, while, repeat, for, break, continue",
     "var i, s: Integer; begin s := 0; for i := 1 to 10 do begin if i = 3 then Continue;\n"
     "if i = 6 then Break; s := s + i; end; Print(IntToStr(s)); i := 0;\n"
     "while i < 5 do Inc(i, 2); Print(IntToStr(i)); repeat Dec(i) until i < 0; "
     "Print(IntToStr(i));\n"
     "for i := 3 downto 1 do Print(IntToStr(i)); for i := 2 to 1 do Print('never'); end.",
     "12|6|-1|3|2|1"},
    {"case on ordinals, ranges, chars and strings",
     "procedure T(i: Integer); begin case i of 1: Print('one'); 2..4, 6: Print('few');\n"
     "else Print('many'); end; end;\n"
     "var s: WideString; begin T(1); T(3); T(6); T(5);\n"
     "case 'q' of 'a'..'m': Print('low'); 'n'..'z': Print('high'); end;\n"
     "s := 'beta'; case s of 'alpha': Print('A'); 'beta', 'gamma': Print('B'); end; end.",
     "one|few|few|many|high|B"},
    {"procedures with var, const and out parameters",
     "procedure Swap(var a, b: Integer); var t: Integer; begin t := a; a := b; b := t; end;\n"
     "procedure Fill(out s: string; const n: Integer); begin s := StringOfChar('z', n); end;\n"
     "var x, y: Integer; s: string;\n"
     "begin x := 1; y := 2; Swap(x, y); Print(IntToStr(x) + IntToStr(y)); Fill(s, 3); Print(s); "
     "end.",
     "21|zzz"},
    {"functions return through Result, the name, and Exit",
     "function A: Integer; begin Result := 1; end;\n"
     "function B(n: Integer): Integer; begin B := n * 2; end;\n"
     "function C(n: Integer): string; begin Result := 'neg'; if n < 0 then Exit; Result := 'pos'; "
     "end;\n"
     "begin Print(IntToStr(A + B(4))); Print(C(-1)); Print(C(1)); end.",
     "9|neg|pos"},
    {"forward declarations and recursion",
     "function IsOdd(n: Integer): Boolean; forward;\n"
     "function IsEven(n: Integer): Boolean; begin if n = 0 then Result := True else Result := "
     "IsOdd(n - 1); end;\n"
     "function IsOdd(n: Integer): Boolean; begin if n = 0 then Result := False else Result := "
     "IsEven(n - 1); end;\n"
     "function Fib(n: Integer): Integer; begin if n < 2 then Result := n else Result := Fib(n-1) + "
     "Fib(n-2); end;\n"
     "begin if IsEven(10) then Print('even'); Print(IntToStr(Fib(15))); end.",
     "even|610"},
    {"records have value semantics; fields as var arguments",
     "type TPair = record A: Integer; B: string; end;\n"
     "procedure Bump(var n: Integer); begin Inc(n); end;\n"
     "var p, q: TPair; pt: TPoint;\n"
     "begin p.A := 1; p.B := 'x'; q := p; q.A := 2; Bump(p.A); Print(IntToStr(p.A) + p.B + "
     "IntToStr(q.A));\n"
     "pt.X := 3; pt.Y := 4; Print(IntToStr(pt.X * pt.Y)); end.",
     "2x2|12"},
    {"static arrays with bounds and value semantics",
     "var a, b: array[1..3] of Integer; m: array[0..1, 0..1] of Integer; i: Integer;\n"
     "begin for i := 1 to 3 do a[i] := i * i; b := a; b[1] := 100; m[1, 0] := 7; m[0][1] := 8;\n"
     "Print(IntToStr(a[1] + a[3])); Print(IntToStr(b[1])); Print(IntToStr(Low(a)) + "
     "IntToStr(High(a)));\n"
     "Print(IntToStr(m[1][0] + m[0, 1])); end.",
     "10|100|13|15"},
    {"dynamic arrays share storage and grow with SetLength",
     "type TInts = array of Integer;\n"
     "var a, b: TInts; i: Integer; bytes: array of Byte;\n"
     "begin SetLength(a, 3); for i := 0 to High(a) do a[i] := i + 1; b := a; b[0] := 9;\n"
     "Print(IntToStr(a[0])); SetLength(a, 5); Print(IntToStr(Length(a)) + IntToStr(a[4]));\n"
     "a[0] := 5; Print(IntToStr(b[0])); SetLength(bytes, 2); bytes[1] := 255; "
     "Print(IntToStr(bytes[1]));\n"
     "if Assigned(a) then Print('assigned'); SetLength(a, 0); if not Assigned(a) then "
     "Print('empty'); end.",
     "9|50|9|255|assigned|empty"},
    {"open array parameters",
     "function Sum(const v: array of Integer): Integer; var i: Integer;\n"
     "begin Result := 0; for i := 0 to High(v) do Result := Result + v[i]; end;\n"
     "procedure Zero(var v: array of Integer); var i: Integer; begin for i := Low(v) to High(v) do "
     "v[i] := 0; end;\n"
     "var d: array of Integer; s: array[1..2] of Integer;\n"
     "begin SetLength(d, 3); d[0] := 1; d[1] := 2; d[2] := 3; s[1] := 10; s[2] := 20;\n"
     "Print(IntToStr(Sum(d) + Sum(s))); Zero(d); Print(IntToStr(Sum(d))); end.",
     "36|0"},
    {"enumerations, subranges and sets",
     "type TColor = (Red, Green, Blue); TSmall = 1..5; TColors = set of TColor;\n"
     "var c: TColor; cs: TColors; ch: Char; n: TSmall;\n"
     "begin c := Green; Inc(c); if c = Blue then Print('blue'); Print(IntToStr(Ord(c)));\n"
     "cs := [Red, Blue]; if Green in cs then Print('bad'); Include(cs, Green); Exclude(cs, Red);\n"
     "if (Green in cs) and not (Red in cs) then Print('set ok'); if cs = [Green, Blue] then "
     "Print('eq');\n"
     "if [Green] <= cs then Print('subset'); cs := cs - [Blue] + [Red]; if Red in cs then "
     "Print('red');\n"
     "ch := '7'; if ch in ['0'..'9'] then Print('digit'); n := 5; Print(IntToStr(n));\n"
     "for c := Red to Blue do Print(IntToStr(Ord(c))); end.",
     "blue|2|set ok|eq|subset|red|digit|5|0|1|2"},
    {"constants, typed constants and initialised globals",
     "const N = 10 * 2; S = 'ab' + 'c'; F = 1.5; X: LongWord = 1024;\n"
     "var g: Integer = 7;\n"
     "begin Print(IntToStr(N) + S + FloatToStr(F) + IntToStr(X) + IntToStr(g)); "
     "Print(IntToStr(MaxInt)); end.",
     "20abc1.510247|2147483647"},
    {"with on records",
     "type TR = record A, B: Integer; end; var r: TR;\n"
     "begin with r do begin A := 1; B := A + 1; end; Print(IntToStr(r.A + r.B)); end.",
     "3"},
    {"try/except, try/finally and raise",
     "procedure Fail; begin RaiseException(erCustomError, 'bad thing'); end;\n"
     "var i: Integer;\n"
     "begin try Fail; Print('not here'); except Print('caught ' + ExceptionParam); end;\n"
     "try try Print('body'); finally Print('finally'); end; except end;\n"
     "try try i := 0; i := 10 div i; finally Print('cleanup'); end; except "
     "Print(GetExceptionMessage); end;\n"
     "try raise Exception.Create('custom'); except Print(ExceptionParam); end;\n"
     "try try Fail; except Print('inner'); raise; end; except Print('outer ' + ExceptionParam); "
     "end;\n"
     "for i := 1 to 3 do try if i = 2 then Break; finally Print('f' + IntToStr(i)); end; end.",
     "caught bad thing|body|finally|cleanup|Division by zero|custom|inner|outer bad thing|f1|f2"},
    {"variants at the boundary",
     "var v: Variant; i: Integer; begin v := 5; i := v; Print(IntToStr(i + 1)); v := 'text'; "
     "Print(v); end.",
     "6|text"},
    {"program and unit headers, uses and comments",
     "program Demo; uses SysUtils, Classes; { brace } (* paren *) // line\n"
     "begin Print('ok'); end.",
     "ok"},
    {"identifiers ignore case",
     "VAR Count: INTEGER; BEGIN count := 2; PRINT(inttostr(COUNT)); END.", "2"},
    {"date and time routines",
     "var d: TDateTime; y, m, dd, h, n, s, ms: Word;\n"
     "begin d := EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 250); DecodeDate(d, y, m, dd);\n"
     "DecodeTime(d, h, n, s, ms); Print(IntToStr(y) + '/' + IntToStr(m) + '/' + IntToStr(dd));\n"
     "Print(IntToStr(h) + ':' + IntToStr(n) + ':' + IntToStr(s) + '.' + IntToStr(ms));\n"
     "Print(FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz ddd mmm', d)); Print(DateToStr(d));\n"
     "Print(IntToStr(DayOfWeek(d))); Print(IntToStr(DateTimeToUnix(EncodeDate(1970, 1, 2))));\n"
     "Print(DateToStr(UnixToDateTime(86400 * 365))); Print(DateToStr(StrToDate('2001-02-03')));\n"
     "if not TryEncodeDate(2023, 2, 29, d) then Print('no leap'); end.",
     "2024/2/29|13:5:9.250|2024-02-29 13:05:09.250 Thu "
     "Feb|2024-02-29|5|86400|1971-01-01|2001-02-03|no leap"},
    {"every call starts with zeroed locals and result, after a raise and in recursion too",
     "function F(n: Integer; r: Double): Integer; var k: Integer; d: Double;\n"
     "begin if n > 0 then begin k := n; d := r; Result := k + Trunc(d);\n"
     "  if n = 9 then RaiseException(erCustomError, 'stop'); end\n"
     "else Result := Result + k + Trunc(d) + Trunc(r); end;\n"
     "function Fib(n: Integer): Integer;\n"
     "begin if n >= 2 then Result := Fib(n - 1) + Fib(n - 2) else Result := Result + n; end;\n"
     "begin Print(IntToStr(F(5, 1.5))); Print(IntToStr(F(0, 0)));\n"
     "try Print(IntToStr(F(9, 2.5))); except Print('caught'); end; Print(IntToStr(F(0, 0)));\n"
     "Print(IntToStr(Fib(15))); Print(IntToStr(F(0, 0))); end.",
     "6|0|caught|0|610|0"},
};

// Empty fixture that only ties the parameter type to Case. It holds no state, so each test
// instance depends only on its own row of kCases and on the Harness it builds.
class ScriptLanguage : public testing::TestWithParam<Case>
{
};

// One test body serves every row: it runs the row's script and compares the whole printed text at
// once, so a wrong value, a missing Print or an extra one all fail the same check. Rows also pin
// less obvious rules. Round(2.5) = 2 and Round(3.5) = 4 round halves to even, and DayOfWeek gives
// 5 for 2024-02-29, a Thursday, counting Sunday as 1. The last row expects F(0, 0) to print 0
// after F(5, 1.5), after the raising F(9, 2.5) and after Fib(15), which holds only if k, d and
// Result start at zero on every call.
TEST_P(ScriptLanguage, PrintsWhatItComputes)
{
    // A new Harness, with its own engine, for each row, so nothing a previous script left behind
    // can change this one's output and rows can run alone or in any order.
    Harness h;
    EXPECT_EQ(h.run(QString::fromUtf8(GetParam().source)), QString::fromUtf8(GetParam().expected));
}

// Creates one test per kCases row under the prefix Scripts and names each one with
// Testing::ScriptCaseName, so covering another feature needs only a new row in the table.
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptLanguage, testing::ValuesIn(kCases),
                         Testing::ScriptCaseName<testing::TestParamInfo<Case>>);

} // namespace
