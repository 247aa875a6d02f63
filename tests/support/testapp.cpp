// SPDX-License-Identifier: GPL-3.0-or-later
// Creates the one application object a test binary needs before its first test runs (gtest_main
// owns main, so a global environment does it) and makes the Debian test fonts the application font.
// Widget tests compile this file with MQ_TEST_WIDGETS for a QApplication.
#include <tests/support/testfonts.h>

#ifdef MQ_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

class ApplicationEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "mq_tests";
        static char *argv[] = {name, nullptr};
        m_app = std::make_unique<TestApplication>(argc, argv);
        // A failure here would only skip every test, and a run of skipped tests looks green.
        if (!Mq::Core::TestFonts::LoadTestFonts()) {
            std::fprintf(stderr, "The test fonts are missing: run scripts/bootstrap.sh\n");
            std::exit(1);
        }
        TestApplication::setFont(Mq::Core::TestFonts::SansFont(12));
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<TestApplication> m_app;
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace
