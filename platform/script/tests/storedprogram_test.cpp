// SPDX-License-Identifier: GPL-3.0-or-later
// The stored program: round trip without the source file, and refusal of damaged bytes.
#include "harness.h"

#include <gtest/gtest.h>

using namespace Mq::Platform::Script;
using Mq::Platform::Script::Testing::Harness;

namespace {

// Main sets Counter to 10 and InitPlugin increments and prints it, so the printed number shows
// whether main ran and whether the globals were reset.
const char kPlugin[] =
    "var Counter: Integer;\n"
    "function InitPlugin: Boolean; begin Inc(Counter); Print('init ' + IntToStr(Counter));\n"
    "  Result := True; end;\n"
    "begin Counter := 10; Print('main'); end.";

// Compiles in one harness, keeps only the program() bytes, then loads them into a new harness that
// never sees the source.
TEST(ScriptStoredProgram, RunsAgainWithoutTheSource)
{
    QByteArray stored;
    {
        Harness h;
        ASSERT_TRUE(h.engine.compile(QString::fromUtf8(kPlugin)));
        stored = h.engine.program();
    }
    Harness h;
    ASSERT_TRUE(h.engine.loadProgram(stored));
    // A loaded program gives back exactly the bytes it was loaded from.
    EXPECT_EQ(h.engine.program(), stored);
    ASSERT_TRUE(h.engine.runMain());
    // Main has set Counter to 10, so this call prints 'init 11'.
    RunResult<QVariant> ok = h.engine.callFunction(QStringLiteral("InitPlugin"));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->toBool());
    // Loading again gives a fresh instance: globals start over.
    ASSERT_TRUE(h.engine.loadProgram(stored));
    // Main is not run after reloading, so Counter starts at 0 and InitPlugin prints 'init 1'.
    ASSERT_TRUE(h.engine.callFunction(QStringLiteral("InitPlugin")));
    EXPECT_EQ(h.output, (QStringList{QStringLiteral("main"), QStringLiteral("init 11"),
                                     QStringLiteral("init 1")}));
}

TEST(ScriptStoredProgram, DamagedOrForeignBytesAreRefused)
{
    Harness h;
    ASSERT_TRUE(h.engine.compile(QString::fromUtf8(kPlugin)));
    const QByteArray stored = h.engine.program();
    // Empty bytes, plain source text, a copy one byte short, a copy one byte long and 100 zero
    // bytes must each be refused.
    std::vector<QByteArray> bad = {QByteArray(), QByteArray("begin end."),
                                   stored.left(stored.size() - 1), stored + 'x',
                                   QByteArray(100, '\0')};
    // One copy per flip: the lowest bit of byte 0, 7, 14 and so on is inverted.
    for (qsizetype i = 0; i < stored.size(); i += 7) {
        QByteArray flipped = stored;
        flipped[i] = char(flipped[i] ^ 0x01);
        bad.push_back(flipped);
    }
    // A copy that differs only in byte 4, which is set to 2.
    QByteArray version = stored;
    version[4] = 2;
    bad.push_back(version);
    // Each refusal must also drop the program compiled above, so runMain fails, and each must
    // report an Error message.
    for (const QByteArray &bytes : bad) {
        EXPECT_FALSE(h.engine.loadProgram(bytes));
        EXPECT_FALSE(h.engine.hasProgram());
        EXPECT_FALSE(h.engine.runMain());
        EXPECT_EQ(h.engine.firstError().kind, CompilerMessage::Kind::Error);
    }
    // The refusals leave the engine usable.
    EXPECT_TRUE(h.engine.loadProgram(stored)); // the intact bytes still load
}

// The stored bytes name host routines, and those names are resolved again at load time against the
// loading engine's registry.
TEST(ScriptStoredProgram, IsCheckedAgainstTheCurrentDeclarations)
{
    QByteArray stored;
    {
        Harness h;
        ASSERT_TRUE(h.engine.compile(QStringLiteral("begin Print('x'); end.")));
        stored = h.engine.program();
    }
    ScriptEngine bare; // no Print routine registered
    EXPECT_FALSE(bare.loadProgram(stored));
    EXPECT_EQ(bare.firstError().text, QStringLiteral("Unknown identifier 'Print'"));
}

} // namespace
