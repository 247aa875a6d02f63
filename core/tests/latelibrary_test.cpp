// SPDX-License-Identifier: GPL-3.0-or-later
#include <core/latelibrary.h>

#include <gtest/gtest.h>

using Mq::Core::LateLibrary;

namespace {

// The C library's mathematics: on every system, and its functions give known answers.
constexpr const char *Maths = "libm.so.6";

TEST(LateLibrary, EachIndexReachesTheFunctionListedThere)
{
    LateLibrary maths("libm", Maths, {"sqrt", "floor", "fabs"});
    ASSERT_TRUE(maths.load()) << qPrintable(maths.load().error());
    using Function = double (*)(double);
    EXPECT_EQ(reinterpret_cast<Function>(maths.symbol(0))(16.0), 4.0);
    EXPECT_EQ(reinterpret_cast<Function>(maths.symbol(1))(2.5), 2.0);
    EXPECT_EQ(reinterpret_cast<Function>(maths.symbol(2))(-7.0), 7.0);
    // A forward reached before any use asked for the library loads it itself.
    LateLibrary unasked("libm", Maths, {"sqrt"});
    EXPECT_EQ(reinterpret_cast<Function>(unasked.symbol(0))(9.0), 3.0);
}

// A failure names the library and what is missing, keeps nothing, and the next load tries again:
// a library installed meanwhile (here: named right) is found.
TEST(LateLibrary, AFailureSaysWhatIsMissingAndTheNextLoadTriesAgain)
{
    LateLibrary lacking("libm", Maths, {"sqrt", "mq_no_such_function", "floor"});
    const auto lacks = lacking.load();
    ASSERT_FALSE(lacks);
    EXPECT_TRUE(lacks.error().startsWith(QStringLiteral("libm ("))) << qPrintable(lacks.error());
    EXPECT_TRUE(lacks.error().endsWith(QStringLiteral(") lacks mq_no_such_function")))
        << qPrintable(lacks.error());
    EXPECT_FALSE(lacking.load()); // still lacking, asked again

    LateLibrary maths("libm", "libm-not-installed.so.6", {"sqrt"});
    const auto missing = maths.load();
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().startsWith(QStringLiteral("libm cannot be loaded (")))
        << qPrintable(missing.error());
    EXPECT_TRUE(missing.error().contains(QStringLiteral("libm-not-installed.so.6")))
        << qPrintable(missing.error());
    EXPECT_EQ(maths.setFileName(QString::fromLatin1(Maths)),
              QStringLiteral("libm-not-installed.so.6"));
    ASSERT_TRUE(maths.load());
    EXPECT_EQ(reinterpret_cast<double (*)(double)>(maths.symbol(0))(25.0), 5.0);
    // Once loaded it stays so: a later name takes effect at no load.
    maths.setFileName(QStringLiteral("libm-not-installed.so.6"));
    EXPECT_TRUE(maths.load());
}

} // namespace
