// SPDX-License-Identifier: GPL-3.0-or-later
// TFormUpdateWindow ("Update Marrowquill", stays on top): looks on the update server's information
// page for a newer version, once a week by itself (Timer1, 10 s after start, once per run) and
// whenever Help > Update program asks. When one is offered it shows what the page says, asks, and
// on Yes opens the page's https download location in the browser; it never downloads, installs or
// runs anything itself.
//
// The page address is "UpdateInformationPage" in the settings store when set, else the built-in
// one. Messages go through the prompts given. GUI thread only.
#pragma once

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Platform::Http {
class HttpClient;
}
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App::Update {

enum class CheckResult {
    NoNewerVersion,
    Declined,
    Failed,  // the page could not be read or offered nothing usable
    Busy,    // a check was already running
    Offered, // the user was sent to the download location
};

class TFormUpdateWindow final : public QDialog
{
public:
    explicit TFormUpdateWindow(Platform::Prompts::Prompts &prompts, QWidget *parent = nullptr);
    ~TFormUpdateWindow() override;

    // The settings store; until it is given the weekly check waits.
    void SetPreferences(Core::TRegistryManager *store) { m_store = store; }
    Core::TRegistryManager *Store() const { return m_store; }

    CheckResult CheckNow();
    // The weekly check (Timer1's tick).
    void Timer1Timer();

    QTimer *Timer1;
    // Download errors are told only while this is set (not during the weekly check).
    bool ShowDownloadErrors = true;
    // The clock of the weekly check.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // Hands an https address to the desktop's browser.
    std::function<bool(const QUrl &)> OpenUrl;

    QLabel *lbl_ProductName;
    QLabel *lbl_Author;
    QLabel *lbl_Email;
    QLabel *lbl_YourVersion;
    QLabel *lbl_WebVersion;
    QLabel *lbl_File;
    QProgressBar *ProgressBar;
    QPushButton *btn_Update;
    QPushButton *btn_Exit;

private:
    void downloadError(const QString &reason);

    Platform::Prompts::Prompts &m_prompts;
    std::unique_ptr<Platform::Http::HttpClient> m_client;
    Core::TRegistryManager *m_store = nullptr;
    bool m_busy = false;
    bool m_exited = false; // Exit ended the running check
};

} // namespace Mq::App::Update
