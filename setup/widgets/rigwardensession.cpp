// SPDX-License-Identifier: GPL-3.0-or-later
#include "rigwardensession.h"

#include <platform/prompts/prompts.h>

#include <QDialog>
#include <QEventLoop>

namespace Mq::Setup {

void RigwardenSession::End(int status)
{
    if (m_ended)
        return;
    m_ended = true;
    m_status = status;
    // done() also leaves the loop of a page shown modally from the chooser.
    for (const QPointer<QDialog> &page : std::as_const(m_pages)) {
        if (page && page->isVisible())
            page->done(QDialog::Accepted);
    }
    // Only the program's own loop: quitting the application would also make every later modal
    // loop return at once.
    if (m_loop)
        m_loop->exit(status);
}

void RigwardenSession::ShowErrors(const QStringList &texts)
{
    for (const QString &text : texts)
        m_prompts.message(Platform::Prompts::Kind::Error, text, Platform::Prompts::Button::Ok);
}

} // namespace Mq::Setup
