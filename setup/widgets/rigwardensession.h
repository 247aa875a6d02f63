// SPDX-License-Identifier: GPL-3.0-or-later
// What Rigwarden's pages share for one run: the board keys, the message sink, and the end of the
// program. Ending closes every registered page (also one shown modally) and leaves the program's
// event loop with the status. The hive and prompts are not owned and must outlive the session;
// pages are not owned either. Thread: GUI thread.
#pragma once

#include <setup/boardkeys.h>

#include <QDialog>
#include <QList>
#include <QPointer>

class QEventLoop;

namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::Setup {

class RigwardenSession final
{
public:
    RigwardenSession(Platform::Registry::Hive &hive, Platform::Prompts::Prompts &prompts)
        : m_keys(hive), m_prompts(prompts)
    {}

    ReaderBoardKeys &keys() { return m_keys; }
    Platform::Prompts::Prompts &prompts() { return m_prompts; }

    void AddPage(QDialog *page) { m_pages.append(page); }
    // The loop End leaves; not owned, null while none runs.
    void SetLoop(QEventLoop *loop) { m_loop = loop; }
    // The first call counts; later ones (a closing main window) change nothing.
    void End(int status);
    bool Ended() const { return m_ended; }
    int ExitStatus() const { return m_status; }

    // An error box for each text.
    void ShowErrors(const QStringList &texts);

private:
    ReaderBoardKeys m_keys;
    Platform::Prompts::Prompts &m_prompts;
    QList<QPointer<QDialog>> m_pages;
    QEventLoop *m_loop = nullptr;
    bool m_ended = false;
    int m_status = 0;
};

} // namespace Mq::Setup
