// SPDX-License-Identifier: GPL-3.0-or-later
// Limits that must hold whatever the script does: the interrupt hook is consulted during slow
// statements and long built-in routines, recursion depth is the host's choice, and arrays of
// simple types take their elements' size.
#include "harness.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Mq::Platform::Script;
using Mq::Platform::Script::Testing::Harness;

namespace {

// A hook that asks to stop from the first time it is consulted.
struct StopAtOnce : Harness
{
    int polls = 0;
    StopAtOnce()
    {
        engine.setStepLimit(0);
        engine.setInterruptHook([this] { return ++polls > 0; });
    }
};

TEST(ScriptInterrupt, IsConsultedDuringFewSlowStatements)
{
    StopAtOnce h;
    // Far fewer statements than any step-count poll interval, each busy for milliseconds.
    EXPECT_EQ(
        h.run(QStringLiteral("var s, t: string; i: Integer;\n"
                             "begin s := StringOfChar('x', 8000000);\n"
                             "for i := 1 to 200 do t := UpperCase(s); Print('finished'); end.")),
        QStringLiteral("run: Script interrupted"));
    EXPECT_GT(h.polls, 0);
}

TEST(ScriptInterrupt, IsConsultedInsideLongBuiltInRoutines)
{
    StopAtOnce h;
    EXPECT_EQ(h.run(QStringLiteral(
                  "var a: array of string;\nbegin SetLength(a, 6000000); Print('finished'); end.")),
              QStringLiteral("run: Script interrupted"));
}

TEST(ScriptInterrupt, IsConsultedFromLongHostRoutines)
{
    StopAtOnce h;
    bool returned = false;
    h.engine.addFunction(QStringLiteral("procedure Work"), [&returned](CallContext &c) {
        for (;;)
            c.checkInterrupt();
        returned = true;
    });
    EXPECT_EQ(h.run(QStringLiteral("begin try Work; except Print('swallowed'); end; end.")),
              QStringLiteral("run: Script interrupted"));
    EXPECT_FALSE(returned);
}

TEST(ScriptLimits, RecursionDepthIsAHostSetting)
{
    Harness h;
    const QString source = QStringLiteral("function Depth(n: Integer): Integer; begin if n = 0 "
                                          "then Result := 0 else Result := Depth(n - 1) + 1; end;\n"
                                          "begin Print(IntToStr(Depth(%1))); end.");
    h.engine.setRecursionLimit(50);
    EXPECT_EQ(h.run(source.arg(48)), QStringLiteral("48"));
    EXPECT_EQ(h.run(source.arg(50)), QStringLiteral("run: Out of stack range"));
    // Raised again: deeper than the first limit, well inside the native stack of every build.
    h.engine.setRecursionLimit(200);
    EXPECT_EQ(h.run(source.arg(150)), QStringLiteral("150"));
}

TEST(ScriptLimits, SetLengthRefusesBeforeAllocating)
{
    Harness h; // the default limits: asking for far more fails at once, without trying
    EXPECT_EQ(h.run(QStringLiteral("var a: array of string; s: string;\n"
                                   "begin SetLength(a, 2000000000); end.")),
              QStringLiteral("run: Out of memory"));
}

// mallinfo2 sees glibc's heap only; the sanitizers' allocator reports nothing there.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
TEST(ScriptMemory, ArraysOfSimpleTypesArePacked)
{
    struct Row
    {
        const char *type;
        size_t elementBytes;
    };
    for (const Row &row : {Row{"Byte", 1}, Row{"Char", 1}, Row{"Integer", 4}, Row{"Double", 8}}) {
        Harness h;
        ASSERT_TRUE(
            h.engine.compile(QStringLiteral("var a: array of %1;\n"
                                            "procedure Grow; begin SetLength(a, 5000000); end;\n"
                                            "begin end.")
                                 .arg(QLatin1String(row.type))));
        ASSERT_TRUE(h.engine.runMain());
        // Large blocks are mapped separately (hblkhd); small ones come from the heap (uordblks).
        const auto allocated = [] {
            const struct mallinfo2 m = mallinfo2();
            return m.uordblks + m.hblkhd;
        };
        const size_t before = allocated();
        ASSERT_TRUE(h.engine.callFunction(QStringLiteral("Grow")));
        const size_t used = allocated() - before;
        EXPECT_LT(used, 5000000 * row.elementBytes + 1024 * 1024) << row.type;
        EXPECT_GE(used, 5000000 * row.elementBytes) << row.type;
    }
}

TEST(ScriptMemory, GrowthStopsAtTheLimitWithoutOvershooting)
{
    // The run-away loop of a plug-in: the array grows by 100,000 elements a step until the
    // length limit stops it. What is allocated at that moment stays near the limit's worth.
    Harness h;
    h.engine.setMemoryLimits(1 << 20, 2000000);
    size_t atFailure = 0;
    const auto allocated = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    h.engine.addFunction(QStringLiteral("procedure Measure"),
                         [&](CallContext &) { atFailure = allocated(); });
    const size_t before = allocated();
    EXPECT_EQ(h.run(QStringLiteral("var a: array of Integer;\n"
                                   "begin try while True do SetLength(a, Length(a) + 100000);\n"
                                   "except Measure; Print(GetExceptionMessage + ' at ' + "
                                   "IntToStr(Length(a))); end; end.")),
              QStringLiteral("Out of memory at 2000000"));
    EXPECT_LT(atFailure - before, size_t(2 * 2000000 * 4 + (1 << 20)));
}
#endif

} // namespace
