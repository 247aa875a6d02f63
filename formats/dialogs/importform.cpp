// SPDX-License-Identifier: GPL-3.0-or-later
#include "importform.h"

#include <platform/help/helptopics.h>

#include <formats/registry/filefactory.h>

#include <QFileDialog>

namespace Mq::Formats::Dialogs {

// Passing ptImportFile makes the shared window list only import entries; entries of any other kind
// reach the registry alone.
TImportForm::TImportForm(Registry::TFileFactory &registry, Platform::Prompts::Prompts &prompts,
                         QWidget *parent)
    : TFormatPagesForm(Registry::ptImportFile, registry, prompts, parent)
{
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(QStringLiteral("Import"));
    // F1 pressed in any child control of this window resolves to this topic.
    Mq::Platform::Help::setTopic(this, Mq::Platform::Help::TopicImport);
}

void TImportForm::SetPreferences(Plugins::PluginHost *host, Core::TMemManager *document,
                                 const FolderPreferences &folders)
{
    SetPluginHost(host);
    SetDocument(document);
    SetFolders(folders);
}

bool TImportForm::Process(const QString &path, const Registry::TExportFile &entry,
                          Core::TMemManager &document, QStringList &warnings)
{
    // Reads with the entry chosen in the list, whatever the path's extension says; the reasons
    // left in warnings follow the "Error loading: " prompt.
    return m_registry.LoadFileWith(path, &entry, document, &warnings);
}

QString TImportForm::RunFileDialog(const QString &folder, const QString &filter)
{
    // An empty string comes back when the subtitler cancels the dialog.
    return QFileDialog::getOpenFileName(this, windowTitle(), folder, filter);
}

} // namespace Mq::Formats::Dialogs
