// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing.h"

#include <app/mainwindow/commands/dialogs.h>
#include <core/memmanager.h>
#include <formats/print/widgets/printform.h>

#include <QWidget>

namespace Mq::App {

// The main window is the print window's Qt parent and so owns it.
Printing::Printing(QWidget &window, Core::TRegistryManager &store,
                   Platform::Prompts::Prompts &prompts)
    : m_store(store), m_form(new Formats::Print::Widgets::TPrintForm(prompts, &window))
{}

void Printing::prepare(const PrintJob &job)
{
    // The window gets the job's document by address, so that document must stay alive while it
    // prints or previews.
    m_form->SetPreferences(&m_store);
    m_form->SetDocument(&job.document);
    m_form->SetPrinterFont(job.font);
    m_form->SetTitle(job.title);
    m_form->SetSelection(job.first, job.last);
}

void Printing::Print(const PrintJob &job)
{
    prepare(job);
    m_form->exec();
}

void Printing::Preview(const PrintJob &job)
{
    // Preview prepares afresh too, since either command may come first.
    prepare(job);
    m_form->Preview();
}

} // namespace Mq::App
