// SPDX-License-Identifier: GPL-3.0-or-later
#include <platform/script/scriptengine.h>

#include <gtest/gtest.h>

using namespace Mq::Platform::Script;

// An empty main block is the smallest program; it must compile and then run without error.
TEST(ScriptEngine, RunsAnEmptyProgram)
{
    ScriptEngine e;
    ASSERT_TRUE(e.compile(QStringLiteral("begin end.")));
    EXPECT_TRUE(e.runMain());
}
