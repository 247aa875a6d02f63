// SPDX-License-Identifier: GPL-3.0-or-later
#include "pluginformats.h"

#include <app/mainwindow/commands/fileids.h>
#include <app/mainwindow/mainwindow.h>
#include <formats/dialogs/exportform.h>
#include <formats/dialogs/importform.h>

namespace Mq::App {

PluginFormats::PluginFormats(TForm1 &window, Formats::Dialogs::TExportForm &exportForm,
                             Formats::Dialogs::TImportForm &importForm)
    : m_window(&window), m_exportForm(&exportForm), m_importForm(&importForm)
{}

void PluginFormats::AddExport(std::unique_ptr<Formats::Registry::TExportFile> entry)
{
    if (m_exportForm)
        m_exportForm->AddFormat(std::move(entry));
}

void PluginFormats::AddImport(std::unique_ptr<Formats::Registry::TExportFile> entry)
{
    if (m_importForm)
        m_importForm->AddFormat(std::move(entry));
}

void PluginFormats::FileStatus(int value)
{
    if (m_window)
        m_window->Files().FileStatusCallBackProc(value);
}

} // namespace Mq::App
