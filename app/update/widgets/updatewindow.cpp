// SPDX-License-Identifier: GPL-3.0-or-later
#include "updatewindow.h"

#include <app/update/updatecheck.h>
#include <core/settings/registrymanager.h>
#include <core/utils.h>
#include <platform/http/httpclient.h>
#include <platform/prompts/prompts.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace Mq::App::Update {

using Platform::Prompts::Button;
using Platform::Prompts::Kind;

namespace {

// Both limits go to the HTTP client: MaxPageBytes (65536) to its constructor, and PageTimeoutMs to
// each get() that CheckNow makes.
constexpr qint64 MaxPageBytes = 64 * 1024;
constexpr int PageTimeoutMs = 20000;

// Each value label starts as a single space, the same blank text CheckNow writes back. It shows
// plain text, so whatever the page sends for product, author or e-mail is never read as rich-text
// markup.
QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral(" "), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// Timer1 is started here, before any settings store is set. Its ticks reach Timer1Timer every 10
// s, and Timer1Timer returns at once until SetPreferences has given it a store.
TFormUpdateWindow::TFormUpdateWindow(Platform::Prompts::Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_prompts(prompts),
      m_client(std::make_unique<Platform::Http::HttpClient>(MaxPageBytes))
{
    setObjectName(QStringLiteral("FormUpdateWindow"));
    setWindowTitle(QStringLiteral("Update Marrowquill"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    resize(352, 225);
    // OpenUrl is a public member, so it can be replaced before a check. CheckNow treats an empty
    // one as a failure to open the download address.
    OpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    auto *group = new QGroupBox(QStringLiteral("Component Update:"), this);
    auto *form = new QFormLayout(group);
    lbl_ProductName = valueLabel("lbl_ProductName", group);
    lbl_Author = valueLabel("lbl_Author", group);
    lbl_Email = valueLabel("lbl_Email", group);
    lbl_YourVersion = valueLabel("lbl_YourVersion", group);
    lbl_WebVersion = valueLabel("lbl_WebVersion", group);
    form->addRow(QStringLiteral("Product name:"), lbl_ProductName);
    form->addRow(QStringLiteral("Author:"), lbl_Author);
    form->addRow(QStringLiteral("e-mail:"), lbl_Email);
    form->addRow(QStringLiteral("Your version:"), lbl_YourVersion);
    form->addRow(QStringLiteral("Version at the web:"), lbl_WebVersion);
    lbl_File = valueLabel("lbl_File", this);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->hide(); // nothing is downloaded here: the browser fetches the new version
    btn_Update = new QPushButton(QStringLiteral("&Download"), this);
    btn_Exit = new QPushButton(QStringLiteral("&Exit"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Update);
    buttons->addWidget(btn_Exit);
    auto *all = new QVBoxLayout(this);
    all->addWidget(group);
    all->addWidget(lbl_File);
    all->addWidget(ProgressBar);
    all->addLayout(buttons);
    // Download runs the check with ShowDownloadErrors as it stands. That flag is true outside the
    // weekly tick, so errors from this check are told.
    connect(btn_Update, &QPushButton::clicked, this, [this] { CheckNow(); });
    connect(btn_Exit, &QPushButton::clicked, this, [this] {
        // Only a running check is cancelled. m_exited lets CheckNow recognise the failed reply
        // that follows and return Failed without an error message.
        if (m_busy) {
            // The subtitler ended the check: its "Cancelled." is no download error to tell.
            m_exited = true;
            m_client->cancel();
        }
        close();
    });

    // Once a tick finds a store, Timer1Timer stops this timer and nothing shown here starts it
    // again. The weekly decision is therefore made once per dialog.
    Timer1 = new QTimer(this);
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
}

TFormUpdateWindow::~TFormUpdateWindow() = default;

// Timer1Timer clears ShowDownloadErrors around its check, so a failing weekly check ends without
// any message.
void TFormUpdateWindow::downloadError(const QString &reason)
{
    if (ShowDownloadErrors)
        m_prompts.message(Kind::Error,
                          QStringLiteral("Cannot download data from the web!\n") + reason,
                          Button::Ok);
}

// A call made while a check runs returns Busy and leaves the labels alone. The check then marks
// itself busy, picks the page, fetches and parses it, and fills the labels. After that it compares
// versions, and only for a newer web version does it ask and open the download address.
CheckResult TFormUpdateWindow::CheckNow()
{
    if (m_busy)
        return CheckResult::Busy;
    m_busy = true;
    // A check the subtitler started says it is waiting for the server; the weekly one stays quiet.
    const bool asked = ShowDownloadErrors;
    if (asked)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // What an earlier check found is no longer news.
    lbl_File->setText(asked ? QStringLiteral("Looking for a newer version...")
                            : QStringLiteral(" "));
    // The guard runs on every return below, whatever the result. It blanks lbl_File only while it
    // still shows the waiting text, so a found download address stays on screen.
    const auto done = qScopeGuard([this, asked] {
        m_busy = false;
        if (asked)
            QApplication::restoreOverrideCursor();
        if (lbl_File->text() == QStringLiteral("Looking for a newer version..."))
            lbl_File->setText(QStringLiteral(" "));
    });
    // Without a store, or when the stored value is empty or only whitespace,
    // DefaultInformationPage is fetched.
    const QString setting =
        m_store ? m_store->Read(QStringLiteral("UpdateInformationPage")).trimmed() : QString();
    const QUrl page(setting.isEmpty() ? DefaultInformationPage : setting);
    // This is reset before each request, so an Exit from an earlier check cannot silence this
    // check's error.
    m_exited = false;
    const Platform::Http::HttpResult reply = m_client->get(page, PageTimeoutMs);
    if (!reply.ok && m_exited)
        return CheckResult::Failed;
    if (!reply.ok) {
        downloadError(reply.errorText);
        return CheckResult::Failed;
    }
    const Core::Result<UpdateInfo> parsed = ParseInformationPage(reply.text);
    if (!parsed) {
        downloadError(parsed.error());
        return CheckResult::Failed;
    }
    const UpdateInfo &info = parsed.value();
    QString own;
    Core::GetProgramVersionText(own);
    lbl_ProductName->setText(info.product);
    lbl_Author->setText(info.author);
    lbl_Email->setText(info.email);
    lbl_YourVersion->setText(own);
    lbl_WebVersion->setText(info.version);
    // A comparison that yields no value counts as 0, which is treated as no newer version. Only a
    // negative result goes on to offer the download.
    if (CompareVersions(own, info.version).value_or(0) >= 0)
        return CheckResult::NoNewerVersion;
    // An empty download address ends as Failed even though the web version compared as newer.
    if (info.download.isEmpty()) {
        downloadError(QStringLiteral("The update page names no secure (https) download address."));
        return CheckResult::Failed;
    }
    lbl_File->setText(QStringLiteral("The new version is at ") + info.download.toDisplayString());
    // The dialog is shown and raised before the question, even when the weekly check started with
    // it hidden, so the filled labels are visible while the user decides.
    show();
    raise();
    Platform::Prompts::Prompt question{
        Kind::Confirmation,
        {},
        QStringLiteral("You are using Marrowquill version %1, but version %2 is available to "
                       "\r\ndownload at the author's website.\r\nDo you want to update your "
                       "application now?")
            .arg(own, info.version),
        Button::Yes | Button::No,
        Button::None};
    // The weekly check may ask in the middle of typing: a key meant for the editor never answers.
    question.keysAnswer = asked;
    const bool goOn = m_prompts.ask(question) == Button::Yes;
    if (!goOn)
        return CheckResult::Declined;
    // If OpenUrl is unset or reports failure, the address is put in the error message so the user
    // still learns where the new version is.
    if (!OpenUrl || !OpenUrl(info.download)) {
        m_prompts.message(Kind::Error,
                          QStringLiteral("The download page could not be opened. The new version "
                                         "is at:\n") +
                              info.download.toDisplayString(),
                          Button::Ok);
        return CheckResult::Failed;
    }
    return CheckResult::Offered;
}

// With no store, the timer keeps running and a later tick tries again. Once a store exists, the
// timer is stopped before deciding whether a check is due.
void TFormUpdateWindow::Timer1Timer()
{
    if (!m_store)
        return;
    Timer1->stop();
    ShowDownloadErrors = false;
    // ShowDownloadErrors is restored on every return, including the early one when no check is
    // due.
    const auto restore = qScopeGuard([this] { ShowDownloadErrors = true; });
    const QDateTime now = Now();
    // The value passed with the setting name is the date eight days before now. The returned text
    // is what WeeklyCheckDue compares with today's date.
    const QString last = m_store->Update(LastCheckSetting, CheckDateText(now.addDays(-8)));
    if (!WeeklyCheckDue(last, now.date()))
        return;
    // The date is written after the check whatever its result, so a failed or declined weekly
    // check waits until WeeklyCheckDue allows the next one.
    CheckNow();
    m_store->Write(LastCheckSetting, CheckDateText(now));
}

} // namespace Mq::App::Update
