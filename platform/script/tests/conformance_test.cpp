// SPDX-License-Identifier: GPL-3.0-or-later
// What plug-ins compute must match what their authors get from the Delphi run time: Variants,
// number formatting and the System routines whose corner cases differ between libraries.
#include "harness.h"

#include <gtest/gtest.h>

using namespace Mq::Platform::Script;
using Mq::Platform::Script::Testing::Harness;

namespace {

using Case = Testing::ScriptCase;

// Each script declares `var v, w: Variant; i: Integer; s: string; d: Double;` first.
const Case kVariantCases[] = {
    {"real times integer stays real", "v := 2.5; Print(FloatToStr(v * 2));", "5"},
    {"real plus integer", "v := 1.5; Print(FloatToStr(v + 1));", "2.5"},
    {"numeric string to integer", "v := '12'; i := v; Print(IntToStr(i + 1));", "13"},
    {"integer to string", "v := 7; s := v; Print(s + '!');", "7!"},
    {"casts",
     "i := Variant('12'); s := Variant(7); Print(IntToStr(i) + s); "
     "Print(IntToStr(Integer(Variant('5'))));",
     "127|5"},
    {"comparison of two variants",
     "v := 7; w := 8; if v < w then Print('lt'); if w >= v then Print('ge');\n"
     "if v = 7 then Print('eq'); if not (v <> 7) then Print('not ne');",
     "lt|ge|eq|not ne"},
    {"string and number compare as numbers",
     "v := '10'; if v > 9 then Print('numeric'); v := 'b'; w := 'a';\n"
     "if v > w then Print('text');",
     "numeric|text"},
    {"string plus number adds",
     "v := '10'; Print(FloatToStr(v + 5)); v := 'a'; w := 'b'; Print(v + w);", "15|ab"},
    {"division, div and mod",
     "v := 7; w := 2; Print(FloatToStr(v / w)); Print(IntToStr(v div w)); Print(IntToStr(v mod "
     "w));",
     "3.5|3|1"},
    {"integer overflow widens", "v := MaxInt; v := v + 1; Print(IntToStr(v));", "2147483648"},
    {"real to integer rounds half to even",
     "v := 2.5; i := v; Print(IntToStr(i)); v := 3.5; i := v; Print(IntToStr(i));", "2|4"},
    {"booleans",
     "v := True; if v then Print('true'); Print(IntToStr(v + 1)); v := 0; if not v then "
     "Print('false');",
     "true|0|false"},
    {"unary minus and not",
     "v := 3; Print(IntToStr(-v)); v := 2.5; Print(FloatToStr(-v)); v := 6; Print(IntToStr(not "
     "v));",
     "-3|-2.5|-7"},
    {"unassigned acts as zero and empty",
     "Print(IntToStr(v + 3)); Print(v + 'x'); s := v; Print('[' + s + ']');\n"
     "if VarIsEmpty(v) then Print('empty'); i := v; Print(IntToStr(i));",
     "3|x|[]|empty|0"},
    {"null propagates and compares loosely",
     "v := Null; if VarIsNull(v + 1) then Print('null');\n"
     "if v = Null then Print('eq'); if v < 1 then Print('lt'); if not (v = 1) then Print('ne');",
     "null|eq|lt|ne"},
    {"real to string", "v := 0.5; s := v; Print(s); d := Variant('2.25'); Print(FloatToStr(d));",
     "0.5|2.25"},
    {"text that is no number", "v := 'abc'; i := v;",
     "run: Could not convert variant of type (String) into type (Integer)"},
    {"text that is no number in arithmetic", "v := 'abc'; v := v * 2;",
     "run: Could not convert variant of type (String) into type (Double)"},
    {"null to integer", "v := Null; i := v;",
     "run: Could not convert variant of type (Null) into type (Integer)"},
    {"wide text in a variant", "w := WideString('x'); v := 'y'; Print(w + v);", "xy"},
};

class ScriptVariants : public testing::TestWithParam<Case>
{
};

// Each run gets fresh variables, so v starts Unassigned. The "unassigned acts as zero and empty"
// case depends on that.
TEST_P(ScriptVariants, FollowDelphiRules)
{
    Harness h;
    const QString source =
        QStringLiteral("var v, w: Variant; i: Integer; s: string; d: Double;\nbegin\n%1\nend.")
            .arg(QString::fromUtf8(GetParam().source));
    EXPECT_EQ(h.run(source), QString::fromUtf8(GetParam().expected));
}

// Testing::ScriptCaseName supplies the instance names instead of gtest's numeric index.
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptVariants, testing::ValuesIn(kVariantCases),
                         Testing::ScriptCaseName<testing::TestParamInfo<Case>>);

// Each row is one expression printed by the script.
struct Expression
{
    const char *expression;
    // The expected text is the run's whole output, including a "run:" error line.
    const char *expected;
};

class ScriptSystemRoutines : public testing::TestWithParam<Expression>
{
};

// The expression is pasted as Print's argument, so each row has to produce a string.
TEST_P(ScriptSystemRoutines, GiveDelphiResults)
{
    Harness h;
    EXPECT_EQ(
        h.run(
            QStringLiteral("begin Print(%1); end.").arg(QString::fromUtf8(GetParam().expression))),
        QString::fromUtf8(GetParam().expected));
}

// Fifteen significant digits are kept, which is why 0.1 + 0.2 prints 0.3 and 1/3 ends in a 3. A
// 16-digit integer is rounded into exponent form (1.23456789012346E15). 1E15 prints in exponent
// form, while 999999999999999 stays fixed.
INSTANTIATE_TEST_SUITE_P(
    FloatToStr, ScriptSystemRoutines,
    testing::Values(
        Expression{"FloatToStr(1E20)", "1E20"},
        // Fixed from 1E-5 on, exponent below it and beyond 15 digits.
        Expression{"FloatToStr(0.00001)", "0.00001"}, Expression{"FloatToStr(1E-5)", "0.00001"},
        Expression{"FloatToStr(-0.000015)", "-0.000015"}, Expression{"FloatToStr(1E-6)", "1E-6"},
        Expression{"FloatToStr(0.0000099)", "9.9E-6"},
        Expression{"FloatToStr(999999999999999)", "999999999999999"},
        Expression{"FloatToStr(1234567890123456)", "1.23456789012346E15"},
        Expression{"FloatToStr(0.0001)", "0.0001"},
        Expression{"FloatToStr(123456789012345)", "123456789012345"},
        Expression{"FloatToStr(1E15)", "1E15"}, Expression{"FloatToStr(1.5E15)", "1.5E15"},
        Expression{"FloatToStr(1/3)", "0.333333333333333"},
        Expression{"FloatToStr(2/3)", "0.666666666666667"},
        Expression{"FloatToStr(-1.5E-10)", "-1.5E-10"}, Expression{"FloatToStr(0)", "0"},
        Expression{"FloatToStr(0.1 + 0.2)", "0.3"}, Expression{"FloatToStr(100)", "100"},
        Expression{"FloatToStr(-1E100)", "-1E100"}));

INSTANTIATE_TEST_SUITE_P(BoolToStr, ScriptSystemRoutines,
                         testing::Values(Expression{"BoolToStr(True, True)", "True"},
                                         Expression{"BoolToStr(1 > 2, True)", "False"},
                                         Expression{"BoolToStr(True)", "-1"},
                                         Expression{"BoolToStr(False)", "0"},
                                         Expression{"BoolToStr(True, False)", "-1"}));

// Unlike FloatToStr, %e keeps trailing zeros and writes a signed exponent of at least three
// digits. The precision counts all significant digits, so '%.3e' of 12345.0 gives 1.23E+004. %g
// follows FloatToStr's shape, giving 1E20.
INSTANTIATE_TEST_SUITE_P(Format, ScriptSystemRoutines,
                         testing::Values(Expression{"Format('%e', [1234.5])",
                                                    "1.23450000000000E+003"},
                                         Expression{"Format('%.3e', [12345.0])", "1.23E+004"},
                                         Expression{"Format('%e', [0.0])", "0.00000000000000E+000"},
                                         Expression{"Format('%.2e', [-1.5E-10])", "-1.5E-010"},
                                         Expression{"Format('%g', [1E20])", "1E20"},
                                         Expression{"Format('%g', [0.5])", "0.5"},
                                         Expression{"Format('%.3g', [1234.5])", "1.23E3"}));

// IntToHex gives an Integer's 32-bit two's complement and an Int64's 64-bit one. Digits is only a
// minimum, so -1 with 2 digits still gives FFFFFFFF. StrToIntDef accepts a leading blank, a '+'
// sign, and '$' or '0x' hex, but falls back on a trailing blank, empty text or a value beyond
// Integer.
INSTANTIATE_TEST_SUITE_P(
    Integers, ScriptSystemRoutines,
    testing::Values(Expression{"IntToHex(-1, 8)", "FFFFFFFF"},
                    Expression{"IntToHex(-1, 2)", "FFFFFFFF"}, Expression{"IntToHex(255, 1)", "FF"},
                    Expression{"IntToHex(Int64(-1), 4)", "FFFFFFFFFFFFFFFF"},
                    Expression{"IntToStr(StrToIntDef('12 ', -1))", "-1"},
                    Expression{"IntToStr(StrToIntDef(' 12', -1))", "12"},
                    Expression{"IntToStr(StrToIntDef('$ff', -1))", "255"},
                    Expression{"IntToStr(StrToIntDef('0x1F', -1))", "31"},
                    Expression{"IntToStr(StrToIntDef('', -1))", "-1"},
                    Expression{"IntToStr(StrToIntDef('2147483648', -1))", "-1"},
                    Expression{"IntToStr(StrToIntDef('-2147483648', 0))", "-2147483648"},
                    Expression{"IntToStr(StrToIntDef('+5', 0))", "5"},
                    Expression{"IntToStr(StrToInt('12 '))",
                               "run: '12 ' is not a valid integer value"}));

// UpperCase and LowerCase change only ASCII letters, leaving ü and À alone. The Ansi and Wide
// variants change the other letters too, but ß stays ß. On a string, AnsiUpperCase turns ÿ into Ÿ
// and leaves µ unchanged.
INSTANTIATE_TEST_SUITE_P(LetterCase, ScriptSystemRoutines,
                         testing::Values(Expression{"UpperCase(WideString('grüße'))", "GRüßE"},
                                         Expression{"AnsiUpperCase(WideString('grüße'))", "GRÜßE"},
                                         Expression{"WideUpperCase(WideString('grüße'))", "GRÜßE"},
                                         Expression{"LowerCase(WideString('ÀB'))", "Àb"},
                                         Expression{"AnsiLowerCase(WideString('ÀB'))", "àb"},
                                         Expression{"UpperCase(string('é'))", "é"},
                                         Expression{"AnsiUpperCase(string('éÿ'))", "ÉŸ"},
                                         Expression{"AnsiUpperCase(string('µ'))", "µ"}));

} // namespace

namespace {

// Both factories return a plain HostObject, yet the names differ, so ClassName reports the class
// that Create was called on, not the variable's declared type.
TEST(ScriptObjects, ClassNameIsTheClassAnObjectWasMadeAs)
{
    Harness h;
    // TShape has to be registered before TSquare names it as a parent, since addClass refuses an
    // unknown parent.
    ASSERT_TRUE(h.engine.addClass(QStringLiteral("TShape"), QStringLiteral("TObject"),
                                  [] { return std::make_shared<HostObject>(); }));
    ASSERT_TRUE(h.engine.addClass(QStringLiteral("TSquare"), QStringLiteral("TShape"),
                                  [] { return std::make_shared<HostObject>(); }));
    EXPECT_EQ(h.run(QStringLiteral(
                  "var a: TShape; b: TObject; begin a := TSquare.Create; b := TShape.Create;\n"
                  "Print(a.ClassName); Print(b.ClassName); Print(TObject.Create.ClassName);\n"
                  "a.Free; b.Free; end.")),
              QStringLiteral("TSquare|TShape|TObject"));
}

} // namespace
