// SPDX-License-Identifier: GPL-3.0-or-later
// Rigwarden's program block: refuses to run while an editor holds the instance lock, follows the
// command line's switch (a page as the main window, the settings move, or the chooser), creates
// the main window first and then the other pages, and runs until the main window closes.
// The hive and prompts are not owned and must outlive the program. Thread: GUI thread, after the
// QApplication exists.
#pragma once

#include <setup/widgets/rigwardensession.h>

#include <QStringList>

#include <memory>
#include <optional>

namespace Mq::Setup {

class TChooseTimeCodeBoard;
class TSetupAlpermannReader;
class TSetupAdrienneReader;
class THardwareTemplateForm;

class RigwardenProgram final
{
public:
    // arguments: the command line with the program path first; lockPath: the editors' lock file.
    RigwardenProgram(const QStringList &arguments, Platform::Registry::Hive &hive,
                     Platform::Prompts::Prompts &prompts, const QString &lockPath);
    ~RigwardenProgram();

    // Everything before the message loop. The exit status when the program already ended (an
    // editor runs: 1; the settings move: 0, or 1 after its error message); otherwise nothing, and
    // the main window is shown.
    std::optional<int> Start();
    // The message loop until the main window closes or a page ends the program; the status.
    int Exec();

    THardwareTemplateForm *MainWindow() const { return m_main; }
    TChooseTimeCodeBoard *Chooser() const { return m_chooser.get(); }
    TSetupAlpermannReader *AlpermannPage() const { return m_alpermann.get(); }
    TSetupAdrienneReader *AdriennePage() const { return m_adrienne.get(); }
    RigwardenSession &Session() { return m_session; }

private:
    void createAlpermann();
    void createAdrienne();
    void createChooser();

    QStringList m_arguments;
    QString m_lockPath;
    Platform::Registry::Hive &m_hive;
    RigwardenSession m_session;
    std::unique_ptr<TChooseTimeCodeBoard> m_chooser;
    std::unique_ptr<TSetupAlpermannReader> m_alpermann;
    std::unique_ptr<TSetupAdrienneReader> m_adrienne;
    THardwareTemplateForm *m_main = nullptr;
};

} // namespace Mq::Setup
