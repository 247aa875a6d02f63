// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a check in a process of its own, started afresh, so that nothing an earlier test loaded
// (FFmpeg, a library loaded at first use) hides the path under test. The check returns what went
// wrong, or nothing; what it returns is printed in the test's output.
#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace Mq::Testing {

inline void ExpectNothingWrongInAFreshProcess(QString (*check)())
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const QString problem = check();
            std::fprintf(stderr, "%s\n", qPrintable(problem));
            std::_Exit(problem.isEmpty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace Mq::Testing
