// SPDX-License-Identifier: GPL-3.0-or-later
#include "pluginformats.h"

#include "builtinformats.h"

#include <formats/dialogs/exportform.h>
#include <formats/dialogs/importform.h>

namespace Mq::App {

PluginFormats::PluginFormats(const BuiltInFormats &formats,
                             Formats::Dialogs::TExportForm &exportForm,
                             Formats::Dialogs::TImportForm &importForm)
    : m_formats(formats), m_exportForm(&exportForm), m_importForm(&importForm)
{}

void PluginFormats::AddExport(std::unique_ptr<Formats::Registry::TExportFile> entry)
{
    // The export window is held by QPointer: once the main window has deleted it, this check fails
    // and the unmoved entry is destroyed when the call returns.
    if (m_exportForm)
        m_exportForm->AddFormat(std::move(entry));
}

void PluginFormats::AddImport(std::unique_ptr<Formats::Registry::TExportFile> entry)
{
    // Import entries have the TExportFile type too and are dropped the same way once the import
    // window is gone.
    if (m_importForm)
        m_importForm->AddFormat(std::move(entry));
}

void PluginFormats::FileStatus(int value)
{
    // Forwarded to the built-in formats, so plug-in progress appears where the built-in reads and
    // writes report theirs.
    m_formats.FileStatus(value);
}

} // namespace Mq::App
