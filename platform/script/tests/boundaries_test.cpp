// SPDX-License-Identifier: GPL-3.0-or-later
// Boundary tables run through the engine: operators on equal and extreme operands, the range of
// every integer type, and string routines at index 0, past the end and on empty strings.
#include "harness.h"

#include <gtest/gtest.h>

using namespace Mq::Platform::Script;
using Mq::Platform::Script::Testing::Harness;

namespace {

// The six comparisons of x and y, printed as T/F in the order = <> < <= > >=.
struct Comparison
{
    // `type` is a script type name. `x` and `y` are source literals pasted into the script.
    // `expected` holds six T/F letters.
    const char *type, *x, *y, *expected;
};

class ScriptComparisons : public testing::TestWithParam<Comparison>
{
};

// Booleans cannot be concatenated, so helper B turns each comparison into 'T' or 'F' and one Print
// shows all six. The failure message names the row's type and operands.
TEST_P(ScriptComparisons, AgreeOnEveryOperator)
{
    const Comparison &c = GetParam();
    Harness h;
    const QString source =
        QStringLiteral(
            "function B(b: Boolean): string; begin if b then Result := 'T' else Result := 'F'; "
            "end;\n"
            "var x, y: %1;\nbegin x := %2; y := %3;\n"
            "Print(B(x = y) + B(x <> y) + B(x < y) + B(x <= y) + B(x > y) + B(x >= y)); end.")
            .arg(QLatin1String(c.type), QString::fromUtf8(c.x), QString::fromUtf8(c.y));
    EXPECT_EQ(h.run(source), QLatin1String(c.expected)) << c.type << ' ' << c.x << ' ' << c.y;
}

// Row notes: Cardinal 4294967295 must rank above 0, not wrap to -1. -0.0 equals 0.0. 'B' sorts
// below 'a' because strings compare case-sensitively by character code. #$263A sorts above 'z'.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptComparisons,
    testing::Values(
        Comparison{"Integer", "5", "5", "TFFTFT"}, Comparison{"Integer", "-1", "0", "FTTTFF"},
        Comparison{"Integer", "Low(Integer)", "High(Integer)", "FTTTFF"},
        Comparison{"Int64", "High(Int64)", "Low(Int64)", "FTFFTT"},
        Comparison{"Int64", "High(Int64)", "High(Int64)", "TFFTFT"},
        Comparison{"Cardinal", "4294967295", "0", "FTFFTT"},
        Comparison{"Byte", "255", "255", "TFFTFT"}, Comparison{"ShortInt", "-128", "127", "FTTTFF"},
        Comparison{"Word", "0", "65535", "FTTTFF"}, Comparison{"Double", "0.5", "0.5", "TFFTFT"},
        Comparison{"Double", "-0.0", "0.0", "TFFTFT"},
        Comparison{"Double", "1E-300", "0", "FTFFTT"}, Comparison{"Single", "0.1", "0.1", "TFFTFT"},
        Comparison{"Currency", "1.2345", "1.2345", "TFFTFT"},
        Comparison{"Extended", "2", "3", "FTTTFF"}, Comparison{"string", "'a'", "'a'", "TFFTFT"},
        Comparison{"string", "''", "''", "TFFTFT"}, Comparison{"string", "''", "'a'", "FTTTFF"},
        Comparison{"string", "'ab'", "'a'", "FTFFTT"}, Comparison{"string", "'B'", "'a'", "FTTTFF"},
        Comparison{"WideString", "'x'", "'x'", "TFFTFT"},
        Comparison{"WideString", "#$263A", "'z'", "FTFFTT"},
        Comparison{"Char", "'a'", "'a'", "TFFTFT"}, Comparison{"Char", "#0", "#255", "FTTTFF"},
        Comparison{"WideChar", "#$FFFF", "'a'", "FTFFTT"},
        Comparison{"Boolean", "False", "True", "FTTTFF"},
        Comparison{"Boolean", "True", "True", "TFFTFT"}, Comparison{"Variant", "3", "3", "TFFTFT"},
        Comparison{"Variant", "'a'", "'b'", "FTTTFF"}));

// On sets, <= means "is contained in" and >= means "contains". The empty set is contained in x but
// does not contain it, so the second line prints TTFF.
TEST(ScriptComparisons, SetsCompareByInclusion)
{
    Harness h;
    EXPECT_EQ(h.run(QStringLiteral("function B(b: Boolean): string; begin if b then Result := 'T' "
                                   "else Result := 'F'; end;\n"
                                   "type TS = set of 0..10; var x, y, e: TS;\n"
                                   "begin x := [1, 2]; y := [1, 2]; e := [];\n"
                                   "Print(B(x = y) + B(x <> y) + B(x <= y) + B(x >= y));\n"
                                   "Print(B(e = []) + B(e <= x) + B(e >= x) + B(x <= e)); end.")),
              QStringLiteral("TFTT|TTFF"));
}

// Low, High, High + 1 and Low - 1 of every integer type.
struct Range
{
    // `expected` holds five values: Low, High, High after Inc, Low after Dec, and High + 1 stored
    // back.
    const char *type, *expected;
};

class ScriptIntegerRanges : public testing::TestWithParam<Range>
{
};

// Checks both Inc/Dec and plain addition stored back into the variable. For Byte, High + 1
// assigned to x must wrap to 0 even if the sum is computed wider.
TEST_P(ScriptIntegerRanges, WrapAtTheirWidth)
{
    Harness h;
    const QString source =
        QStringLiteral(
            "var x: %1;\nbegin Print(IntToStr(Low(%1))); Print(IntToStr(High(%1)));\n"
            "x := High(%1); Inc(x); Print(IntToStr(x)); x := Low(%1); Dec(x); Print(IntToStr(x));\n"
            "x := High(%1); x := x + 1; Print(IntToStr(x)); end.")
            .arg(QLatin1String(GetParam().type));
    EXPECT_EQ(h.run(source), QLatin1String(GetParam().expected));
}

// Cardinal prints 4294967295 unsigned because IntToStr takes Int64. Int64's High + 1 must wrap to
// its Low.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptIntegerRanges,
    testing::Values(Range{"Byte", "0|255|0|255|0"}, Range{"ShortInt", "-128|127|-128|127|-128"},
                    Range{"SmallInt", "-32768|32767|-32768|32767|-32768"},
                    Range{"Word", "0|65535|0|65535|0"},
                    Range{"Integer", "-2147483648|2147483647|-2147483648|2147483647|-2147483648"},
                    Range{"LongInt", "-2147483648|2147483647|-2147483648|2147483647|-2147483648"},
                    Range{"Cardinal", "0|4294967295|0|4294967295|0"},
                    Range{"Int64", "-9223372036854775808|9223372036854775807|-9223372036854775808|"
                                   "9223372036854775807|-9223372036854775808"}));

// Expressions on the operators' and routines' edges; each prints one result.
struct Edge
{
    // `statements` run inside one program. `expected` holds each Print's output joined by '|',
    // with a run-time error appended as "run: message".
    const char *statements, *expected;
};

class ScriptEdges : public testing::TestWithParam<Edge>
{
};

TEST_P(ScriptEdges, Hold)
{
    Harness h;
    // The declared variables are the only ones a row may use. Rows can declare nothing of their
    // own.
    EXPECT_EQ(
        h.run(QStringLiteral("var s: string; w: WideString; i, j: Integer; a: array of Integer;\n"
                             "begin %1 end.")
                  .arg(QString::fromUtf8(GetParam().statements))),
        QString::fromUtf8(GetParam().expected));
}

// Low(Integer) div -1 wraps back to itself and mod gives 0. div truncates toward zero and mod
// takes the dividend's sign (-7 gives -3 and -1). shl 32 gives 0. -1 shr 28 is a logical 32-bit
// shift: $FFFFFFFF >> 28 = 15. Real division by an integer zero also raises.
INSTANTIATE_TEST_SUITE_P(
    Operators, ScriptEdges,
    testing::Values(
        Edge{"i := Low(Integer); j := -1; Print(IntToStr(i div j)); Print(IntToStr(i mod j));",
             "-2147483648|0"},
        Edge{"i := 7; j := 0; Print(IntToStr(i div j));", "run: Division by zero"},
        Edge{"i := -7; Print(IntToStr(i div 2) + ' ' + IntToStr(i mod 2));", "-3 -1"},
        Edge{"i := 1; Print(IntToStr(i shl 31) + ' ' + IntToStr(i shl 32) + ' ' + IntToStr(-1 shr "
             "28));",
             "-2147483648 0 15"},
        Edge{"i := 0; Print(FloatToStr(0.5 / i));", "run: Division by zero"}));

// Copy raises a start below 1 to 1 and cuts the count to what remains, so Copy(s, -5, 2) is 'ab'.
// A start past the end or a negative count gives ''. Pos is 1-based and returns 0 for an empty
// needle. Delete at 0 or past the end does nothing. Insert at 0 prepends and past the end appends.
// String and array indexing past either end raises.
INSTANTIATE_TEST_SUITE_P(
    Strings, ScriptEdges,
    testing::Values(
        Edge{"s := 'abc'; Print(Copy(s, -5, 2) + '|' + Copy(s, 0, 2) + '|' + Copy(s, 3, 5) + '|' + "
             "Copy(s, 4, 1) + '|'"
             " + Copy(s, 2, -1) + '|' + Copy(s, 2, MaxInt) + '|' + Copy('', 1, 1));",
             "ab|ab|c|||bc|"},
        Edge{"w := 'abc'; Print(Copy(w, 0, 1) + '|' + Copy(w, 3, 9) + '|' + Copy(w, 4, 1));",
             "a|c|"},
        Edge{"s := 'abc'; Print(IntToStr(Pos('', s)) + IntToStr(Pos(s, s)) + IntToStr(Pos('abcd', "
             "s))"
             " + IntToStr(Pos('a', '')) + IntToStr(Pos('', '')) + IntToStr(Pos('c', s)));",
             "010003"},
        Edge{"w := 'abc'; Print(IntToStr(Pos('', w)) + IntToStr(Pos(WideString('c'), w)));", "03"},
        Edge{"s := 'abc'; Delete(s, 0, 1); Print(s); Delete(s, 3, 10); Print(s); Delete(s, 3, 1); "
             "Print(s);"
             " Delete(s, 1, 0); Print(s); Delete(s, 1, -1); Print(s);",
             "abc|ab|ab|ab|ab"},
        Edge{"s := 'abc'; Insert('X', s, 0); Print(s); s := 'abc'; Insert('X', s, 4); Print(s);"
             " s := 'abc'; Insert('X', s, 10); Print(s); Insert('', s, 2); Print(s);",
             "Xabc|abcX|abcX|abcX"},
        Edge{"s := 'abc'; Print(s[3]); Print(s[0]);", "c|run: Out of string range"},
        Edge{"s := 'abc'; Print(s[4]);", "run: Out of string range"},
        Edge{"s := ''; Print(IntToStr(Length(s)) + '[' + Trim(s) + Trim('   ') + UpperCase(s) + "
             "StringOfChar('x', 0)"
             " + StringOfChar('x', -1) + ']');",
             "0[]"},
        Edge{"Print(IntToStr(CompareText('', '')) + ' ' + IntToStr(CompareStr('a', 'a')));", "0 0"},
        Edge{"Print(StringReplace('abc', '', 'x', [rfReplaceAll]));", "abc"},
        Edge{"SetLength(a, 2); Print(IntToStr(High(a)) + IntToStr(Low(a))); Print(IntToStr(a[2]));",
             "10|run: Out of range"},
        Edge{"SetLength(a, 0); Print(IntToStr(High(a)) + ' ' + IntToStr(Length(a)));", "-1 0"}));

// The first and the last element of a byte set are as much a part of it as the others.
TEST(ScriptSets, IncludeAndExcludeReachBothEndsOfAByteSet)
{
    Harness h;
    // b is never assigned before Include, so the script relies on a set variable starting empty.
    EXPECT_EQ(
        h.run(QStringLiteral("var b: set of Byte; begin Include(b, 0); Include(b, 255);\n"
                             "if (0 in b) and (255 in b) and not (254 in b) then Print('both');\n"
                             "Exclude(b, 255); if not (255 in b) then Print('last out');\n"
                             "Exclude(b, 0); if not (0 in b) then Print('first out'); end.")),
        QStringLiteral("both|last out|first out"));
}

// Both limits are inclusive: a 10-character string and a 4-element byte array are accepted, while
// one more character or element raises "Out of memory". The second run starts fresh and hits the
// array limit on its own.
TEST(ScriptLimits, MemoryLimitsAllowExactlyTheLimit)
{
    Harness h;
    h.engine.setMemoryLimits(10, 4);
    EXPECT_EQ(h.run(QStringLiteral(
                  "var s: string; a: array of Byte;\n"
                  "begin s := StringOfChar('x', 10); SetLength(a, 4); Print('at limit');\n"
                  "s := s + 'y'; end.")),
              QStringLiteral("at limit|run: Out of memory"));
    EXPECT_EQ(h.run(QStringLiteral("var a: array of Byte; begin SetLength(a, 5); end.")),
              QStringLiteral("run: Out of memory"));
}

TEST(ScriptLimits, StepLimitStopsAtExactlyTheLimit)
{
    Harness h;
    // The same Harness runs twice, and the second run again gets all five Prints, so the step
    // count starts over on each run. The enclosing begin..end uses no step of its own here.
    h.engine.setStepLimit(5);
    // Five statements run; the sixth is refused.
    EXPECT_EQ(h.run(QStringLiteral(
                  "begin Print('1'); Print('2'); Print('3'); Print('4'); Print('5'); end.")),
              QStringLiteral("1|2|3|4|5"));
    EXPECT_EQ(
        h.run(QStringLiteral(
            "begin Print('1'); Print('2'); Print('3'); Print('4'); Print('5'); Print('6'); end.")),
        QStringLiteral("1|2|3|4|5|run: Script stopped: step limit reached"));
}

} // namespace
