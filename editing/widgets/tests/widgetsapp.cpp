// SPDX-License-Identifier: GPL-3.0-or-later
// Creates the one QApplication these tests need before the first test runs (gtest_main owns main,
// so a global environment does it) and registers the test fonts.
#include <core/textdraw/tests/testfonts.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WidgetsEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "editing_widgets_tests";
        static char *argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
        ASSERT_TRUE(Mq::Core::TestFonts::LoadTestFonts());
        QApplication::setFont(Mq::Core::TestFonts::SansFont(12));
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new WidgetsEnvironment);

} // namespace
