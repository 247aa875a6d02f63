// SPDX-License-Identifier: GPL-3.0-or-later
// Compiler messages with their positions, and run-time error records.
#include "harness.h"

#include <gtest/gtest.h>

using namespace Mq::Platform::Script;
using Mq::Platform::Script::Testing::Harness;

namespace {

// Checks how the script engine reports failure. A compile stops at the first error and gives its
// kind, text, row and column. Hints and warnings accompany a successful compile. A run-time error
// ends runMain with a RuntimeErrorRecord holding text, position and routine. Other tests cover
// source decoding, step and memory limits, the interrupt hook, calling script functions by name,
// and a rule that compile and loadProgram are refused while the program runs. Parameterised cases
// are plain structs passed through testing::Values; the rest drive Harness::engine directly and
// read Harness::output.
struct CompileCase
{
    const char *source;
    int row, column;
    const char *text;
};

class ScriptCompileErrors : public testing::TestWithParam<CompileCase>
{
};

// Every case must fail with exactly one message, which is an Error, and leave hasProgram false. So
// the compiler stops at the first error rather than collecting more, and a failed compile must not
// leave a runnable program.
TEST_P(ScriptCompileErrors, StopAtTheFirstErrorWithItsPosition)
{
    const CompileCase &c = GetParam();
    Harness h;
    EXPECT_FALSE(h.engine.compile(QString::fromUtf8(c.source)));
    const CompilerMessage m = h.engine.firstError();
    EXPECT_EQ(m.kind, CompilerMessage::Kind::Error);
    EXPECT_EQ(m.text, QString::fromUtf8(c.text));
    EXPECT_EQ(m.row, c.row);
    EXPECT_EQ(m.column, c.column);
    EXPECT_EQ(h.engine.messages().size(), 1);
    EXPECT_FALSE(h.engine.hasProgram());
}

// Columns point at the offending token. A statement missing its ';' is reported at the first token
// of the next statement, for example row 4, column 3 after the two-space indent. Division of
// constants ('10 div 0') is caught at compile time at column 15, where 'div' begins.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptCompileErrors,
    testing::Values(
        CompileCase{"begin\n  Foo := 1;\nend.", 2, 3, "Unknown identifier 'Foo'"},
        CompileCase{"var i: Integer;\nbegin i := 'xy'; end.", 2, 12,
                    "Type mismatch: Integer expected but string found"},
        CompileCase{"var s: string;\nbegin\n  s := 1 + 'a';\nend.", 3, 10,
                    "Type mismatch: operator not applicable to Integer and Char"},
        CompileCase{"begin\n  Print('a');\n", 3, 1, "'end' expected but end of file found"},
        CompileCase{"begin\n  if True then begin Print('a');\nend.", 3, 4,
                    "';' expected but symbol found"},
        // A statement that lost its ';' before the next one.
        CompileCase{"var x, y: Integer;\nbegin\n  x := 1\n  y := 2;\nend.", 4, 3,
                    "';' expected but 'y' found"},
        CompileCase{"var x: Integer;\nbegin\n  x := 1\n  if x > 0 then x := 2;\nend.", 4, 3,
                    "';' expected but 'if' found"},
        CompileCase{"var x: Integer;\nbegin\n  repeat x := 1\n  Print('a') until True;\nend.", 4, 3,
                    "';' expected but 'Print' found"},
        CompileCase{"begin Print; end.", 1, 12, "Not enough actual parameters for 'Print'"},
        CompileCase{"begin Print('a', 'b'); end.", 1, 18, "Too many actual parameters for 'Print'"},
        CompileCase{"procedure P(var i: Integer); begin end;\nbegin P(1 + 2); end.", 2, 11,
                    "Variable required"},
        CompileCase{"procedure P(var i: Integer); begin end;\nvar b: Byte;\nbegin P(b); end.", 3, 9,
                    "Types of actual and formal var parameters must be identical: Integer expected "
                    "but Byte found"},
        CompileCase{"type TR = record A: Integer; end; var r: TR;\nbegin r.Text := 1; end.", 2, 9,
                    "Unknown identifier 'Text'"},
        CompileCase{"uses Windows;\nbegin end.", 1, 6, "Unknown unit 'Windows'"},
        CompileCase{"begin\n  Print('open);\nend.", 2, 9, "Unterminated string"},
        CompileCase{"var a: Integer; a: string;\nbegin end.", 1, 17, "Duplicate identifier 'a'"},
        CompileCase{"begin Break; end.", 1, 7, "'Break' outside a loop"},
        CompileCase{"function F: Integer; forward;\nbegin end.", 1, 10,
                    "Unsatisfied forward declaration 'F'"},
        CompileCase{"var x: TUnknown;\nbegin end.", 1, 8, "Unknown type 'TUnknown'"},
        CompileCase{"begin { never closed\nend.", 1, 7, "Unterminated comment"},
        CompileCase{"var i: Integer;\nbegin i := 10 div 0; end.", 2, 15, "Division by zero"},
        CompileCase{"procedure P(const s: string); begin\n  s := 'x'; end;\nbegin end.", 2, 3,
                    "Left side cannot be assigned to"}));

// A successful compile still fills messages(). The unused-variable hint comes before the
// undefined-result warning even though the warning's row is earlier. G assigns its result through
// its own name, so only F draws the warning. With no error present, firstError() returns a message
// whose row is 0.
TEST(ScriptCompilerMessages, HintsAndWarningsFollowASuccessfulCompile)
{
    Harness h;
    ASSERT_TRUE(h.engine.compile(QStringLiteral(
        "function F(a: Integer): Integer;\nvar unused, used: Integer;\nbegin used := a; end;\n"
        "function G: Integer; begin G := 1; end;\nbegin end.")));
    QStringList texts;
    for (const CompilerMessage &m : h.engine.messages())
        texts.append(m.toString());
    EXPECT_EQ(
        texts,
        (QStringList{
            QStringLiteral("[Hint] (2:5): Variable 'unused' declared but never used"),
            QStringLiteral("[Warning] (1:10): Return value of function 'F' might be undefined")}));
    EXPECT_EQ(h.engine.firstError().row, 0);
}

// toString renders '[Kind] (row:column): text'. Only row, column and text are set here, so a
// default-constructed message renders as an Error.
TEST(ScriptCompilerMessages, FormatWithKindAndPosition)
{
    CompilerMessage m;
    m.row = 12;
    m.column = 7;
    m.text = QStringLiteral("Unknown identifier 'Text'");
    EXPECT_EQ(m.toString(), QStringLiteral("[Error] (12:7): Unknown identifier 'Text'"));
}

// compile also accepts raw bytes. Valid UTF-8 is decoded as UTF-8 and a leading UTF-8 byte-order
// mark is dropped; other bytes are read as Windows-1252. runMain is called directly instead of
// Harness::run, so output is never cleared and the three runs add one line each.
TEST(ScriptCompilerMessages, SourceBytesAreReadAsUtf8OrWindows1252)
{
    Harness h;
    ASSERT_TRUE(h.engine.compile(QByteArray("begin Print('caf\xC3\xA9'); end.")));
    (void)h.engine.runMain();
    ASSERT_TRUE(h.engine.compile(QByteArray("\xEF\xBB\xBF") + "begin Print('\xE2\x82\xAC'); end."));
    (void)h.engine.runMain();
    ASSERT_TRUE(h.engine.compile(QByteArray("begin Print('caf\xE9 \x80'); end.")));
    (void)h.engine.runMain();
    EXPECT_EQ(h.output,
              (QStringList{QStringLiteral("café"), QStringLiteral("€"), QStringLiteral("café €")}));
}

// One run-time failure: the expected message, the row and column of the failing statement, and the
// routine. The routine is 0 for the main body and 1 when the failure is inside the one procedure
// these scripts declare.
struct RunCase
{
    const char *source;
    const char *text;
    int row, column, routine;
};

class ScriptRunErrors : public testing::TestWithParam<RunCase>
{
};

TEST_P(ScriptRunErrors, StopTheRunAndFillTheRecord)
{
    const RunCase &c = GetParam();
    Harness h;
    // Lowered from the Harness default so the endless while loop case stops after 100000 steps.
    h.engine.setStepLimit(100000);
    ASSERT_TRUE(h.engine.compile(QString::fromUtf8(c.source)))
        << h.engine.firstError().toString().toStdString();
    const RunResult<void> run = h.engine.runMain();
    EXPECT_FALSE(run);
    // failure() is read only from a failed run. If the run wrongly succeeds, a default record
    // makes the field checks fail.
    const RuntimeErrorRecord r = run.ok() ? RuntimeErrorRecord() : run.failure();
    EXPECT_EQ(r.text, QString::fromUtf8(c.text));
    EXPECT_EQ(r.row, c.row);
    EXPECT_EQ(r.column, c.column);
    EXPECT_EQ(r.routine, c.routine);
    EXPECT_GT(r.offset, 0);
}

// Positions name the statement, not the sub-expression. 'i := 5 mod i' reports column 3, where the
// assignment starts. Unbounded recursion in R reports the recursive call at row 1, column 32,
// inside routine 1. A Null variant, a bad StrToInt, a negative SetLength and High(Int64) into
// Currency each end the run with their own message.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptRunErrors,
    testing::Values(
        RunCase{"var a: array of Integer;\nbegin SetLength(a, 2);\n  a[2] := 1; end.",
                "Out of range", 3, 3, 0},
        RunCase{"var s: string;\nbegin s := 'ab';\n  s[3] := 'c'; end.", "Out of string range", 3,
                3, 0},
        RunCase{"var s: WideString; c: WideChar;\nbegin\n  c := s[1]; end.", "Out of string range",
                3, 3, 0},
        RunCase{"var a: array[1..2] of Integer; i: Integer;\nbegin i := 0;\n  a[i] := 1; end.",
                "Out of range", 3, 3, 0},
        RunCase{"procedure P;\nvar i: Integer;\nbegin i := 0;\n  i := 5 mod i; end;\nbegin P; end.",
                "Division by zero", 4, 3, 1},
        RunCase{"procedure R(n: Integer); begin R(n + 1); end;\nbegin R(0); end.",
                "Out of stack range", 1, 32, 1},
        RunCase{"begin\n  while True do ; end.", "Script stopped: step limit reached", 2, 3, 0},
        RunCase{"begin\n  RaiseException(erCustomError, 'stop here'); end.", "stop here", 2, 3, 0},
        RunCase{"var v: Variant; i: Integer;\nbegin v := Null;\n  i := v; end.",
                "Could not convert variant of type (Null) into type (Integer)", 3, 3, 0},
        RunCase{"var i: Integer;\nbegin\n  i := StrToInt('1z'); end.",
                "'1z' is not a valid integer value", 3, 3, 0},
        RunCase{"var s: string;\nbegin\n  SetLength(s, -1); end.", "Out of memory", 3, 3, 0},
        RunCase{"var c: Currency; i: Int64;\nbegin i := High(Int64);\n  c := i; end.",
                "Out of range", 3, 3, 0}));

// Builds n wrapped in 90 levels of '(1 + ...)', so each call computes n + 90 - 89 = n + 1. F(0)
// therefore recurses until n reaches 191 and returns 191, about 192 frames deep. Either that
// result or an 'Out of stack range' error is accepted.
TEST(ScriptRunErrors, DeepExpressionsInDeepRecursionStayWithinTheStack)
{
    Harness h;
    QString expr = QStringLiteral("n");
    for (int i = 0; i < 90; ++i)
        expr = QStringLiteral("(1 + %1)").arg(expr);
    ASSERT_TRUE(h.engine.compile(QStringLiteral("function F(n: Integer): Integer; begin if n > 190 "
                                                "then Result := n else Result := F(%1 - 89); end;\n"
                                                "begin Print(IntToStr(F(0))); end.")
                                     .arg(expr)))
        << h.engine.firstError().toString().toStdString();
    if (const RunResult<void> run = h.engine.runMain(); !run)
        EXPECT_EQ(run.error(), QStringLiteral("Out of stack range"));
    else
        EXPECT_EQ(h.output, QStringList{QStringLiteral("191")});
}

// The endless while loop sits inside try/except inside another endless loop. If the step-limit
// error could be caught, 'swallowed' would print and the loop would restart. The output must stay
// empty, and the run must end with the step-limit message.
TEST(ScriptRunErrors, StepLimitCannotBeCaughtByTheScript)
{
    Harness h;
    h.engine.setStepLimit(1000);
    ASSERT_TRUE(h.engine.compile(QStringLiteral(
        "begin repeat try while True do ; except Print('swallowed'); end; until False; end.")));
    const RunResult<void> run = h.engine.runMain();
    EXPECT_FALSE(run);
    EXPECT_TRUE(h.output.isEmpty());
    EXPECT_EQ(run.error(), QStringLiteral("Script stopped: step limit reached"));
}

TEST(ScriptRunErrors, InterruptHookStopsARunawayScript)
{
    Harness h;
    // A limit of 0 must mean no step limit. Otherwise the run would end with the step-limit
    // message before the third poll, and the test expects 'Script interrupted' instead.
    h.engine.setStepLimit(0);
    int polls = 0;
    // The hook is polled during the run and stops it by returning true. polls must end at exactly
    // 3, so the engine stops polling once interrupted.
    h.engine.setInterruptHook([&polls] { return ++polls == 3; });
    ASSERT_TRUE(h.engine.compile(QStringLiteral("begin while True do ; end.")));
    const RunResult<void> run = h.engine.runMain();
    EXPECT_FALSE(run);
    EXPECT_EQ(run.error(), QStringLiteral("Script interrupted"));
    EXPECT_EQ(polls, 3);
}

TEST(ScriptRunErrors, MemoryLimitsStopRunawayGrowth)
{
    Harness h;
    // Under these limits the string grown ten characters at a time raises 'Out of memory', which
    // the script catches and prints. SetLength(a, 101) then exceeds a limit as well, and that
    // uncaught failure ends the run at row 3.
    h.engine.setMemoryLimits(1000, 100);
    ASSERT_TRUE(h.engine.compile(QStringLiteral(
        "var s: string; a: array of Integer;\n"
        "procedure Grow; begin s := ''; while True do s := s + 'xxxxxxxxxx'; end;\n"
        "begin try Grow; except Print(GetExceptionMessage); end; SetLength(a, 101); end.")));
    const RunResult<void> run = h.engine.runMain();
    EXPECT_FALSE(run);
    EXPECT_EQ(h.output, QStringList{QStringLiteral("Out of memory")});
    EXPECT_EQ(run.ok() ? 0 : run.failure().row, 3);
}

// Names are matched case-insensitively after runMain has set Calls to 1, so the first InitPlugin
// call raises it to 2 and returns true. Arguments are converted to the declared parameter types
// and the result back to a QVariant. An unknown name or a wrong argument count yields a failed
// result with a message.
TEST(ScriptCallByName, IgnoresCaseAndConvertsArgumentsAndResult)
{
    Harness h;
    ASSERT_TRUE(h.engine.compile(
        QStringLiteral("var Calls: Integer;\n"
                       "function InitPlugin: Boolean; begin Inc(Calls); Result := Calls = 2; end;\n"
                       "function Process(const FileName: WideString): Boolean;\n"
                       "begin Print(FileName); Result := Length(FileName) > 3; end;\n"
                       "function Twice(n: Integer): Integer; begin Result := n * 2; end;\n"
                       "begin Calls := 1; end.")));
    ASSERT_TRUE(h.engine.runMain());
    // value() is read only from a successful result; failures map to an invalid QVariant.
    const auto value = [](const RunResult<QVariant> &r) { return r.ok() ? r.value() : QVariant(); };
    RunResult<QVariant> result = h.engine.callFunction(QStringLiteral("initplugin"));
    EXPECT_TRUE(result);
    EXPECT_EQ(value(result), QVariant(true));
    result = h.engine.callFunction(QStringLiteral("PROCESS"), {QStringLiteral("a.srt")});
    EXPECT_TRUE(result);
    EXPECT_EQ(value(result), QVariant(true));
    result = h.engine.callFunction(QStringLiteral("Twice"), {21});
    EXPECT_TRUE(result);
    EXPECT_EQ(value(result).toInt(), 42);
    EXPECT_EQ(h.output, QStringList{QStringLiteral("a.srt")});

    result = h.engine.callFunction(QStringLiteral("Missing"));
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error(), QStringLiteral("Unknown procedure 'Missing'"));
    EXPECT_FALSE(value(result).isValid());
    result = h.engine.callFunction(QStringLiteral("Twice"));
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error(), QStringLiteral("Wrong number of parameters for 'Twice'"));
}

} // namespace

namespace {

// While runMain is on the stack, a host routine called by the script cannot compile a new program
// or load a stored one; both return false. It may still call into the running program through
// callFunction. After the run returns, compile succeeds again.
TEST(ScriptReEntry, TheProgramCannotBeReplacedWhileItRuns)
{
    Harness h;
    bool compiled = true, loaded = true;
    QByteArray stored;
    h.engine.addFunction(QStringLiteral("procedure Reload"), [&](CallContext &c) {
        compiled = c.engine().compile(QStringLiteral("begin end."));
        loaded = c.engine().loadProgram(stored);
        const RunResult<QVariant> r = c.engine().callFunction(QStringLiteral("Inner"));
        c.setResult(r.ok() ? r.value() : QVariant()); // calling in is fine
    });
    ASSERT_TRUE(h.engine.compile(QStringLiteral(
        "procedure Inner; begin Print('inner'); end;\nbegin Reload; Print('still here'); end.")));
    // stored holds the program actually compiled, so loadProgram is refused because the program is
    // running, not because of bad input.
    stored = h.engine.program();
    EXPECT_TRUE(h.engine.runMain());
    EXPECT_FALSE(compiled);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(h.output, (QStringList{QStringLiteral("inner"), QStringLiteral("still here")}));
    EXPECT_TRUE(h.engine.compile(QStringLiteral("begin end."))); // and afterwards it can
}

} // namespace
