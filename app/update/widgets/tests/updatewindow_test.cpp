// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/update/updatecheck.h>
#include <app/update/widgets/updatewindow.h>
#include <core/settings/registrymanager.h>
#include <core/utils.h>
#include <platform/http/tests/loopbackserver.h>
#include <platform/prompts/prompts.h>
#include <platform/registry/hive.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Mq::App::Update;
using Mq::Platform::Http::Testing::CannedAnswer;
using Mq::Platform::Http::Testing::LoopbackServer;
using Mq::Platform::Prompts::Button;
using Mq::Platform::Prompts::TestPrompts;

namespace {

const QString Latest = QStringLiteral("You are using the latest version of Marrowquill.");
// Fixed noon on the test day, so a completed check writes "2026-03-10T12:00:00".
const QDateTime Today(QDate(2026, 3, 10), QTime(12, 0));

// GetProgramVersionText fills its argument, so the expected texts follow the built program's
// version.
QString ownVersion()
{
    QString v;
    Mq::Core::GetProgramVersionText(v);
    return v;
}

QByteArray page(const QString &version, const QString &download)
{
    return QStringLiteral("<html><body><mxProduct>Marrowquill</mxProduct><mxVersion>%1</mxVersion>"
                          "<mxAuthor>Makers</mxAuthor><mxEmail>m@example.org</mxEmail>"
                          "<mxDownload>%2</mxDownload></body></html>")
        .arg(version, download)
        .toUtf8();
}

struct Updater
{
    Updater()
    {
        store.Write(QStringLiteral("UpdateInformationPage"),
                    server.url("/update/marrowquill/webupdate.htm").toString());
        window.SetPreferences(&store);
        window.Now = [this] { return now; };
        window.OpenUrl = [this](const QUrl &url) {
            opened << url;
            return true;
        };
        serve(page(QStringLiteral("99.0"), QStringLiteral("https://example.org/get")));
    }
    void serve(const QByteArray &body)
    {
        // The body is captured by value, so every later request gets the same 200 answer until
        // serve is called again.
        server.answer = [body](const QByteArray &) { return CannedAnswer{200, body, "text/html"}; };
    }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &p : prompts.asked())
            t << p.text;
        return t;
    }
    LoopbackServer server;
    std::unique_ptr<Mq::Platform::Registry::Hive> hive = Mq::Platform::Registry::Hive::inMemory();
    // Built on the in-memory hive, which is declared just before it and so already exists.
    Mq::Core::TRegistryManager store{*hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), false};
    TestPrompts prompts;
    // Declared after prompts, because the window takes the prompts by reference.
    TFormUpdateWindow window{prompts};
    QDateTime now = Today;
    QList<QUrl> opened;
};

// The first tick stops the timer whether or not a check is due. Only a due check asks the server
// once, writes today's date and asks its one queued question. A second tick does nothing. Null,
// unreadable and future dates count as due.
TEST(UpdateWindow, TheWeeklyCheckRunsOnceARunWhenSevenDaysHavePassed)
{
    const struct
    {
        const char *last; // null: never checked
        bool checks;
    } cases[] = {
        {nullptr, true},   {"2026-03-03T12:00:00", false}, {"2026-03-02T12:00:00", true},
        {"garbage", true}, {"2027-01-01T00:00:00", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.last ? c.last : "none");
        Updater u;
        if (c.last)
            u.store.Write(LastCheckSetting, QString::fromLatin1(c.last));
        u.prompts.queue(Button::No);
        EXPECT_TRUE(u.window.Timer1->isActive());
        u.window.Timer1Timer();
        EXPECT_FALSE(u.window.Timer1->isActive());
        EXPECT_EQ(u.server.targets.size(), c.checks ? 1 : 0);
        EXPECT_EQ(u.store.Read(LastCheckSetting),
                  c.checks ? QStringLiteral("2026-03-10T12:00:00") : QString::fromLatin1(c.last));
        u.window.Timer1Timer(); // stopped: a later tick is not the application's
        EXPECT_EQ(u.prompts.asked().size(), c.checks ? 1 : 0);
    }
}

// Without preferences the tick keeps the timer running and asks nothing. With a dead server the
// weekly check stays silent but still writes the date. The subtitler's own CheckNow reports the
// failure.
TEST(UpdateWindow, WithoutTheStoreTheTimerWaitsAndADeadServerIsSilentOnlyWeekly)
{
    Updater u;
    u.window.SetPreferences(nullptr);
    u.window.Timer1Timer();
    EXPECT_TRUE(u.window.Timer1->isActive());
    EXPECT_TRUE(u.server.targets.isEmpty());

    u.window.SetPreferences(&u.store);
    u.server.close();
    u.window.Timer1Timer();
    EXPECT_TRUE(u.prompts.asked().isEmpty());
    EXPECT_TRUE(u.window.ShowDownloadErrors);
    EXPECT_EQ(u.store.Read(LastCheckSetting), QStringLiteral("2026-03-10T12:00:00"));

    EXPECT_EQ(u.window.CheckNow(), CheckResult::Failed);
    EXPECT_EQ(u.texts(), QStringList{"Cannot download data from the web!\n"
                                     "The server could not be reached."});
}

// No gives Declined and opens nothing, but the labels still show the offer. Yes opens the offered
// address. The program's own version gives NoNewerVersion without a question.
TEST(UpdateWindow, ANewerVersionIsOfferedAndOpenedOnlyOnYes)
{
    Updater u;
    u.prompts.queue(Button::No);
    EXPECT_EQ(u.window.CheckNow(), CheckResult::Declined);
    EXPECT_TRUE(u.opened.isEmpty());
    EXPECT_EQ(u.texts(),
              QStringList{QStringLiteral("You are using Marrowquill version %1, but version 99.0 "
                                         "is available to \r\ndownload at the author's website."
                                         "\r\nDo you want to update your application now?")
                              .arg(ownVersion())});
    EXPECT_EQ(u.window.lbl_ProductName->text(), "Marrowquill");
    EXPECT_EQ(u.window.lbl_WebVersion->text(), "99.0");
    EXPECT_EQ(u.window.lbl_YourVersion->text(), ownVersion());

    u.prompts.queue(Button::Yes);
    EXPECT_EQ(u.window.CheckNow(), CheckResult::Offered);
    EXPECT_EQ(u.opened, QList<QUrl>{QUrl("https://example.org/get")});

    u.serve(page(ownVersion(), QStringLiteral("https://example.org/get")));
    u.prompts.clear();
    EXPECT_EQ(u.window.CheckNow(), CheckResult::NoNewerVersion);
    EXPECT_TRUE(u.prompts.asked().isEmpty());
}

// Each page either fails to parse or offers no https download. Every one must end as Failed with a
// single Ok-only download error and nothing opened.
TEST(UpdateWindow, AHostilePageRunsAndOpensNothing)
{
    const QByteArray hostile[] = {
        page("99.0", "file:///bin/sh"),
        page("99.0", "javascript:alert(1)"),
        page("99.0", "http://example.org/get.deb") +
            "<mxClientSideName>../../.profile</mxClientSideName>"
            "<mxRunParameters>; rm -rf ~</mxRunParameters>",
        "<mxProduct><img src=x onerror=alert(1)></mxProduct><mxVersion>99; rm -rf ~</mxVersion>",
        QByteArray(200 * 1024, 'A'),
        "\x00\x01\x02\xff garbage",
    };
    for (const QByteArray &body : hostile) {
        SCOPED_TRACE(body.left(60).toStdString());
        Updater u;
        u.serve(body);
        EXPECT_EQ(u.window.CheckNow(), CheckResult::Failed);
        EXPECT_TRUE(u.opened.isEmpty());
        ASSERT_EQ(u.prompts.asked().size(), 1);
        EXPECT_TRUE(u.texts().first().startsWith("Cannot download data from the web!\n"));
        EXPECT_EQ(u.prompts.asked().first().buttons, Button::Ok);
    }
}

// The first check is still waiting for the server when the 50 ms timer fires inside it. The nested
// CheckNow must return Busy at once while the outer one finishes normally.
TEST(UpdateWindow, ASecondCheckWhileOneRunsReturnsAtOnce)
{
    Updater u;
    u.server.answer = [](const QByteArray &) {
        return CannedAnswer{200, page(ownVersion(), "https://example.org/"), "text/html", 300};
    };
    CheckResult inner = CheckResult::Offered;
    // This only fires because CheckNow keeps handling events while it waits.
    QTimer::singleShot(50, [&] { inner = u.window.CheckNow(); });
    EXPECT_EQ(u.window.CheckNow(), CheckResult::NoNewerVersion);
    EXPECT_EQ(inner, CheckResult::Busy);
}

// After an offer, lbl_File names the address. While the server is asked it shows a waiting text
// under a wait cursor, and the cursor is restored afterwards. A later check that finds nothing
// newer or fails empties the address again.
TEST(UpdateWindow, TheWindowSaysWhatTheLatestCheckFoundAndThatASubtitlersCheckWaits)
{
    Updater u;
    u.prompts.queue(Button::No);
    EXPECT_EQ(u.window.CheckNow(), CheckResult::Declined);
    EXPECT_EQ(u.window.lbl_File->text(), "The new version is at https://example.org/get");

    // While the server is asked, the subtitler sees the program waiting.
    QString during;
    bool waitCursor = false;
    u.server.answer = [&](const QByteArray &) {
        during = u.window.lbl_File->text();
        waitCursor = QApplication::overrideCursor() &&
                     QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        return CannedAnswer{200, page(ownVersion(), "https://example.org/get"), "text/html"};
    };
    EXPECT_EQ(u.window.CheckNow(), CheckResult::NoNewerVersion);
    EXPECT_EQ(during, "Looking for a newer version...");
    EXPECT_TRUE(waitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The address of the version offered before is gone: nothing newer is offered now.
    EXPECT_EQ(u.window.lbl_File->text().trimmed(), "");

    u.serve(page("99.0", "https://example.org/get"));
    u.prompts.queue(Button::No);
    EXPECT_EQ(u.window.CheckNow(), CheckResult::Declined);
    u.server.close();
    EXPECT_EQ(u.window.CheckNow(), CheckResult::Failed);
    EXPECT_EQ(u.window.lbl_File->text().trimmed(), "");
}

// The first question comes from CheckNow and the second from the weekly tick. Only the first may
// be answered by a key press.
TEST(UpdateWindow, OnlyTheSubtitlersOwnCheckLetsAKeyAnswerItsQuestion)
{
    Updater u;
    u.prompts.queue(Button::No);
    u.window.CheckNow();
    u.window.Timer1Timer();
    ASSERT_EQ(u.prompts.asked().size(), 2);
    EXPECT_TRUE(u.prompts.asked()[0].keysAnswer);
    EXPECT_FALSE(u.prompts.asked()[1].keysAnswer); // the weekly check, maybe in mid-typing
}

// The server's answer keeps the check waiting until Exit is clicked at 100 ms. The check then ends
// as Failed well within 5 s, the window is hidden and no error is shown. A later failure of the
// check's own still shows the error.
TEST(UpdateWindow, ExitEndsARunningCheckAndClosesTheWindow)
{
    Updater u;
    u.server.answer = [](const QByteArray &) {
        return CannedAnswer{200, {}, "text/html", 0, -1, {}, true};
    };
    u.window.show();
    QTimer::singleShot(100, [&] { u.window.btn_Exit->click(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(u.window.CheckNow(), CheckResult::Failed);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(u.window.isVisible());
    // The subtitler ended it: no download error follows the closed window.
    EXPECT_TRUE(u.texts().isEmpty()) << u.texts().join('\n').toStdString();
    // A check that fails on its own still says so.
    u.server.close();
    EXPECT_EQ(u.window.CheckNow(), CheckResult::Failed);
    EXPECT_EQ(u.texts(), QStringList{"Cannot download data from the web!\n"
                                     "The server could not be reached."});
}

} // namespace
