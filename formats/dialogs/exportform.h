// SPDX-License-Identifier: GPL-3.0-or-later
// TExportForm, "Export": writes the current document in the Philips DVD format (the window's own
// entry, the registry's first) or in a plug-in export format. The DVD entry's writer is the
// function the program passes in.
// GUI thread only; see TFormatPagesForm for ownership.
#pragma once

#include "formatpagesform.h"

#include <formats/common/formatoperation.h>

namespace Mq::Formats::Dialogs {

class TExportForm final : public TFormatPagesForm
{
public:
    // The DVD package writer: fileName (a ".zip") from the document. The program draws the
    // pictures in the editor's font as it is when the writer runs (File > Export or the batch).
    using DvdExport = std::function<bool(const QString &fileName, Core::TMemManager &document,
                                         FormatOperation &op)>;

    // Creating the window adds the Philips DVD entry, written by exportDvd, to the registry.
    TExportForm(Registry::TFileFactory &registry, Platform::Prompts::Prompts &prompts,
                DvdExport exportDvd, QWidget *parent = nullptr);

    // The plug-in host, the document to write and where Browse starts; kept for the next showing.
    void SetPreferences(Plugins::PluginHost *host, Core::TMemManager *document,
                        const FolderPreferences &folders);

protected:
    bool Process(const QString &path, const Registry::TExportFile &entry,
                 Core::TMemManager &document, QStringList &warnings) override;
    QString ErrorPrefix() const override { return QStringLiteral("Error saving: "); }
    QString StoppedText(const QString &path) const override
    {
        return QStringLiteral("The export to %1 was stopped; nothing was written.").arg(path);
    }
    QString RunFileDialog(const QString &folder, const QString &filter) override;
    bool MayUse(const QString &path) override;

private:
    // Why path cannot take the export (a folder, a read-only file, a missing or closed folder);
    // empty when it can.
    static QString WhyNotWritable(const QString &path);

    DvdExport m_exportDvd;
};

} // namespace Mq::Formats::Dialogs
