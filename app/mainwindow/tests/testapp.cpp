// SPDX-License-Identifier: GPL-3.0-or-later
// One QApplication for the whole test program (offscreen unless a platform is set).
#include <QApplication>

#include <gtest/gtest.h>

namespace {

class WidgetsEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "app_mainwindow_tests";
        static char *argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QApplication *m_app = nullptr;
};

const auto *registered = ::testing::AddGlobalTestEnvironment(new WidgetsEnvironment);

} // namespace
