// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing.h"

#include <app/mainwindow/commands/fileids.h>
#include <app/mainwindow/editorcontrol.h>
#include <app/mainwindow/mainwindow.h>
#include <app/mainwindow/stage.h>
#include <app/startup/documentholder.h>
#include <core/memmanager.h>
#include <formats/print/widgets/printform.h>

#include <QWidget>

namespace Mq::App {

Printing::Printing(TForm1 &window, DocumentHolder &document, Core::TRegistryManager &store,
                   Platform::Prompts::Prompts &prompts)
    : m_window(window), m_document(document), m_store(store),
      m_form(new Formats::Print::Widgets::TPrintForm(prompts, &window))
{}

void Printing::prepare()
{
    m_window.Files().StoreEditor();
    Core::TMemManager &doc = m_document.current();
    m_form->SetPreferences(&m_store);
    m_form->SetDocument(&doc);
    QFont font = m_window.StageArea().editor()->widget()->font();
    font.setPointSize(16);
    m_form->SetPrinterFont(font);
    m_form->SetTitle(m_window.Session().FileName);
    m_form->SetSelection(doc.FirstSelected(), doc.LastSelected());
}

void Printing::Print()
{
    prepare();
    m_form->exec();
}

void Printing::Preview()
{
    prepare();
    m_form->Preview();
}

} // namespace Mq::App
