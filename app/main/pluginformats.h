// SPDX-License-Identifier: GPL-3.0-or-later
// Where the editor puts what plug-ins register: formats into the export and import windows (which
// put them into the format registry too, tools included), the progress of a plug-in's read or
// write where the built-in formats report theirs. The windows are the main window's children;
// once they are gone, entries go nowhere. The formats must outlive this. GUI thread only.
#pragma once

#include <formats/plugins/objectmodel.h>

#include <QPointer>

namespace Mq::Formats::Dialogs {
class TExportForm;
class TImportForm;
} // namespace Mq::Formats::Dialogs

namespace Mq::App {

class BuiltInFormats;

class PluginFormats final : public Formats::Plugins::PluginRegistrations
{
public:
    PluginFormats(const BuiltInFormats &formats, Formats::Dialogs::TExportForm &exportForm,
                  Formats::Dialogs::TImportForm &importForm);

    void AddExport(std::unique_ptr<Formats::Registry::TExportFile> entry) override;
    void AddImport(std::unique_ptr<Formats::Registry::TExportFile> entry) override;
    void FileStatus(int value) override;

private:
    const BuiltInFormats &m_formats;
    QPointer<Formats::Dialogs::TExportForm> m_exportForm;
    QPointer<Formats::Dialogs::TImportForm> m_importForm;
};

} // namespace Mq::App
