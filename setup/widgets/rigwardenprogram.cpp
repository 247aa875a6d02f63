// SPDX-License-Identifier: GPL-3.0-or-later
#include "rigwardenprogram.h"

#include "choosetimecodeboard.h"
#include "setupadriennereader.h"
#include "setupalpermannreader.h"

#include <platform/instance/instancelock.h>
#include <platform/prompts/prompts.h>
#include <setup/commandline.h>

#include <QApplication>
#include <QEventLoop>

#include <array>

namespace Mq::Setup {

RigwardenProgram::RigwardenProgram(const QStringList &arguments, Platform::Registry::Hive &hive,
                                   Platform::Prompts::Prompts &prompts, const QString &lockPath)
    : m_arguments(arguments), m_lockPath(lockPath), m_hive(hive), m_session(hive, prompts)
{}

// Defined here, where the page types are complete, because the unique_ptr members need that to
// delete them.
RigwardenProgram::~RigwardenProgram() = default;

std::optional<int> RigwardenProgram::Start()
{
    // The lock check runs before the switch is read, so the settings move is refused too while an
    // editor runs.
    if (Platform::Instance::editorIsRunning(m_lockPath)) {
        m_session.prompts().showMessage(QStringLiteral("Close Marrowquill before running setup."));
        return 1;
    }
    const RigwardenSwitch choice = FindRigwardenSwitch(m_arguments);
    if (choice == RigwardenSwitch::MoveRegistry) {
        // The copy is all this run was asked for: no page follows it.
        if (const Core::Result<void> moved = MoveRegistry(m_hive); !moved) {
            m_session.ShowErrors({moved.error()});
            return 1;
        }
        return 0;
    }

    // The main window first, then each other page.
    const int mainPage = choice == RigwardenSwitch::AlpermannVelte ? 0
                         : choice == RigwardenSwitch::Adrienne     ? 1
                                                                   : 2;
    // Indexed by mainPage: 0 Alpermann, 1 Adrienne, 2 chooser. The main page is created first,
    // then the rest in index order. With the Adrienne switch, the order is Adrienne, Alpermann,
    // chooser. Each creator also registers its page with the session in that order.
    const std::array<void (RigwardenProgram::*)(), 3> creators = {
        &RigwardenProgram::createAlpermann, &RigwardenProgram::createAdrienne,
        &RigwardenProgram::createChooser};
    (this->*creators[mainPage])();
    for (int page = 0; page < 3; ++page) {
        if (page != mainPage)
            (this->*creators[page])();
    }
    // The chooser is always created, so it gets both pages even when one of them is the main
    // window.
    m_chooser->SetPages(m_alpermann.get(), m_adrienne.get());
    m_main = mainPage == 0   ? static_cast<THardwareTemplateForm *>(m_alpermann.get())
             : mainPage == 1 ? static_cast<THardwareTemplateForm *>(m_adrienne.get())
                             : static_cast<THardwareTemplateForm *>(m_chooser.get());
    // Closing the main window ends the program; a page shown from the chooser only returns to it.
    QObject::connect(m_main, &QDialog::finished, m_main, [this] { m_session.End(0); });
    m_main->show();
    return std::nullopt;
}

int RigwardenProgram::Exec()
{
    // The chooser hides while its page is shown; that must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // The session can end before any loop runs, for example when Back is clicked early. End then
    // has no loop to exit, so without this check, exec would never return.
    if (m_session.Ended())
        return m_session.ExitStatus();
    QEventLoop loop;
    // Registered so that End can exit this loop. It is cleared afterwards so End never reaches the
    // local loop once it is gone.
    m_session.SetLoop(&loop);
    loop.exec();
    m_session.SetLoop(nullptr);
    return m_session.ExitStatus();
}

void RigwardenProgram::createAlpermann()
{
    // Registered so that End can close it when the program ends.
    m_alpermann = std::make_unique<TSetupAlpermannReader>(m_session);
    m_session.AddPage(m_alpermann.get());
}

void RigwardenProgram::createAdrienne()
{
    m_adrienne = std::make_unique<TSetupAdrienneReader>(m_session);
    m_session.AddPage(m_adrienne.get());
}

void RigwardenProgram::createChooser()
{
    m_chooser = std::make_unique<TChooseTimeCodeBoard>(m_session, m_arguments);
    m_session.AddPage(m_chooser.get());
}

} // namespace Mq::Setup
