// SPDX-License-Identifier: GPL-3.0-or-later
// TImportForm, "Import": reads a file of a plug-in import format into the document it is given (a
// fresh one; the caller makes it the current document when the window returns Accepted).
// GUI thread only; see TFormatPagesForm for ownership.
#pragma once

#include "formatpagesform.h"

namespace Mq::Formats::Dialogs {

class TImportForm final : public TFormatPagesForm
{
public:
    TImportForm(Registry::TFileFactory &registry, Platform::Prompts::Prompts &prompts,
                QWidget *parent = nullptr);

    void SetPreferences(Plugins::PluginHost *host, Core::TMemManager *document,
                        const FolderPreferences &folders);

protected:
    bool Process(const QString &path, const Registry::TExportFile &entry,
                 Core::TMemManager &document, QStringList &warnings) override;
    QString ErrorPrefix() const override { return QStringLiteral("Error loading: "); }
    QString StoppedText(const QString &path) const override
    {
        return QStringLiteral("The import of %1 was cancelled; nothing was read.").arg(path);
    }
    QString RunFileDialog(const QString &folder, const QString &filter) override;
};

} // namespace Mq::Formats::Dialogs
