// SPDX-License-Identifier: GPL-3.0-or-later
// The splash window: shown at start for the splash time counted from its creation, never longer,
// skipped with "nologo", centred even on a screen narrower than itself.
#include "../application.h"

#include <app/mainwindow/logoform.h>
#include <app/mainwindow/mainwindow.h>
#include <platform/prompts/prompts.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Mq::App;

namespace {

// Starts and stops the editor with arguments; returns how long the start took.
struct SplashRun
{
    explicit SplashRun(const QStringList &arguments)
    {
        qputenv("MARROWQUILL_REGISTRY_DIR", settings.path().toUtf8());
        qputenv("MARROWQUILL_TCBOARD", "sim-pcl");
        app = std::make_unique<Application>(arguments, prompts);
        QElapsedTimer clock;
        clock.start();
        app->start();
        startMs = clock.elapsed();
    }
    ~SplashRun()
    {
        app->stop();
        qunsetenv("MARROWQUILL_TCBOARD");
    }
    bool logoWasShown() const { return app->logo()->wasShown(); }
    QTemporaryDir settings;
    Mq::Platform::Prompts::TestPrompts prompts;
    std::unique_ptr<Application> app;
    qint64 startMs = 0;
};

} // namespace

TEST(Splash, ShownAtStartUntilItsTimeIsOverThenHidden)
{
    SplashRun run({QStringLiteral("Marrowquill")});
    TLogoForm *logo = run.app->logo();
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(run.logoWasShown());
    EXPECT_FALSE(logo->isVisible());
    EXPECT_FALSE(logo->isTimerActive());
    EXPECT_GE(run.startMs, TLogoForm::SplashMs);
    EXPECT_TRUE(run.app->window()->isVisible());
}

TEST(Splash, NologoNeverShowsItAndItsTimerStillRunsOut)
{
    SplashRun run({QStringLiteral("Marrowquill"), QStringLiteral("-nologo")});
    TLogoForm *logo = run.app->logo();
    EXPECT_FALSE(run.logoWasShown());
    EXPECT_TRUE(QTest::qWaitFor([logo] { return !logo->isTimerActive(); }, 20000));
    EXPECT_FALSE(run.logoWasShown());
}

TEST(Splash, ASlowStartIsNotDelayedFurther)
{
    TLogoForm logo;
    EXPECT_TRUE(logo.isTimerActive());
    // The start-up work before the splash step took the whole splash time.
    ASSERT_TRUE(QTest::qWaitFor([&logo] { return !logo.isTimerActive(); }, 20000));
    QElapsedTimer clock;
    clock.start();
    logo.showAndWait();
    EXPECT_LT(clock.elapsed(), TLogoForm::SplashMs);
    EXPECT_FALSE(logo.wasShown());
}

TEST(Splash, CentredOnTheScreenEvenWhenNarrower)
{
    const QSize window(TLogoForm::Width, TLogoForm::Height);
    struct Case
    {
        QSize screen;
        QPoint at;
    } cases[] = {{{1920, 1080}, {789, 364}}, {{341, 351}, {0, 0}}, {{300, 200}, {-20, -75}}};
    for (const Case &c : cases)
        EXPECT_EQ(CentredOn(c.screen, window), c.at) << c.screen.width();
}
