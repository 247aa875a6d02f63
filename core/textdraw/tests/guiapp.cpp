// SPDX-License-Identifier: GPL-3.0-or-later
// Creates the one QGuiApplication these tests need before the first test runs (gtest_main owns
// main, so a global environment does it) and registers the test fonts.
#include "testfonts.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class GuiEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "core_textdraw_tests";
        static char *argv[] = {name, nullptr};
        m_app = std::make_unique<QGuiApplication>(argc, argv);
        ASSERT_TRUE(Mq::Core::TestFonts::LoadTestFonts());
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QGuiApplication> m_app;
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace
