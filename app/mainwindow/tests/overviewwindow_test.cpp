// SPDX-License-Identifier: GPL-3.0-or-later
// The Context window's dock on the offscreen main window: closed by the subtitler it turns the
// window off; hidden by anything else (exit, full screen) it does not.
#include "mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QSignalSpy>
#include <QTest>

using namespace Mq;
using namespace Mq::App;

namespace {

struct ShownWindow
{
    explicit ShownWindow(bool floating)
    {
        f.loadDocument(20);
        f.window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
        dock = f.window->findChild<QDockWidget *>(QStringLiteral("OverViewToolWindow"));
        dock->setFloating(floating);
        EXPECT_TRUE(dock->isVisible());
    }
    QAction *off() { return f.window->Commands().action("SetupOverViewWindow"); }
    bool storedOff()
    {
        f.window->SaveSettings();
        return f.store->OverViewWindowOff;
    }

    Testing::WindowFixture f;
    QDockWidget *dock = nullptr;
};

TEST(OverviewWindow, ClosingTheDockDisablesTheContextWindowUntilTheItemIsUnchecked)
{
    for (bool floating : {false, true}) {
        ShownWindow w(floating);
        if (floating) {
            // A floating dock is closed by the window manager's close button.
            w.dock->close();
        } else {
            auto *button =
                w.dock->findChild<QAbstractButton *>(QStringLiteral("qt_dockwidget_closebutton"));
            ASSERT_NE(button, nullptr);
            button->click();
        }
        EXPECT_FALSE(w.dock->isVisible()) << floating;
        EXPECT_TRUE(w.off()->isChecked()) << floating;
        EXPECT_TRUE(w.storedOff()) << floating;
        w.off()->trigger();
        EXPECT_TRUE(w.dock->isVisible()) << floating;
        EXPECT_FALSE(w.storedOff()) << floating;
    }
}

TEST(OverviewWindow, HidingItOtherwiseLeavesTheSettingAlone)
{
    for (bool floating : {false, true}) {
        ShownWindow w(floating);
        QSignalSpy hidden(w.dock, &QDockWidget::visibilityChanged);
        w.f.window->Commands().action("EditModesFullScreen")->trigger();
        EXPECT_FALSE(w.dock->isVisible()) << floating;
        EXPECT_FALSE(w.off()->isChecked()) << floating;
        w.f.window->Commands().action("EditModesFullScreen")->trigger();
        EXPECT_TRUE(w.dock->isVisible()) << floating;
        // The window closes at exit and takes a docked dock with it; a floating one goes when
        // the window is freed, after the settings were written.
        hidden.clear();
        ASSERT_TRUE(w.f.window->close());
        if (!floating) {
            EXPECT_FALSE(w.dock->isVisible());
            EXPECT_FALSE(hidden.isEmpty() || hidden.last().first().toBool());
        }
        EXPECT_FALSE(w.off()->isChecked()) << floating;
        EXPECT_FALSE(w.storedOff()) << floating;
    }
}

} // namespace
