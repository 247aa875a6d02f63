// SPDX-License-Identifier: GPL-3.0-or-later
// The Context and Notes docks on the offscreen main window: closed by the subtitler one turns its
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

TEST(OverviewWindow, ClosingADockTicksItsDisableItemUntilTheItemIsUnchecked)
{
    const struct
    {
        const char *dock, *item;
    } docks[] = {{"OverViewToolWindow", "SetupOverViewWindow"},
                 {"NotesToolWindow", "SetupNotesWindow"}};
    for (const auto &d : docks) {
        for (bool floating : {false, true}) {
            ShownWindow w(floating);
            auto *dock = w.f.window->findChild<QDockWidget *>(QString::fromLatin1(d.dock));
            dock->setFloating(floating);
            ASSERT_TRUE(dock->isVisible());
            QAction *item = w.f.window->Commands().action(d.item);
            ASSERT_FALSE(item->isChecked());
            if (floating) {
                // A floating dock is closed by the window manager's close button.
                dock->close();
            } else {
                auto *button =
                    dock->findChild<QAbstractButton *>(QStringLiteral("qt_dockwidget_closebutton"));
                ASSERT_NE(button, nullptr);
                button->click();
            }
            const std::string where = std::string(d.dock) + (floating ? " floating" : " docked");
            EXPECT_FALSE(dock->isVisible()) << where;
            EXPECT_TRUE(item->isChecked()) << where;
            EXPECT_EQ(w.storedOff(), dock == w.dock) << where;
            item->trigger();
            EXPECT_TRUE(dock->isVisible()) << where;
            EXPECT_FALSE(w.storedOff()) << where;
        }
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
