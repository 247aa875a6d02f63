// SPDX-License-Identifier: GPL-3.0-or-later
// One entry of the format registry: a built-in reader or writer, or a format a plug-in script
// described. Plain data; the registry owns its entries.
#pragma once

#include <formats/common/formatoperation.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QObject;

namespace Mq::Core {
class TMemManager;
}

namespace Mq::Formats::Registry {

// The script enumeration's values.
enum TPluginType : uint8_t { ptTool = 0, ptExportFile = 1, ptImportFile = 2 };

// A native reader or writer. It works on the document it is given and collects its warnings in op.
using NativeFileFunction =
    std::function<bool(const QString &fileName, Core::TMemManager &document, FormatOperation &op)>;

struct TExportFile
{
    QString Name;     // unique among the entries
    QString FileName; // the plug-in script that registered the entry; empty for built-ins
    QString Caption;
    QString FileType; // the extension without the dot
    NativeFileFunction OnSaveFile;
    NativeFileFunction OnLoadFile;
    QString ProcessFileFunction; // script function that reads or writes a file
    QString OnShowFunction;      // script function run when the format's page is shown
    // The format's property page and the dialog that adopted it; not owned, and only handed back
    // to the plug-in host (the registry itself needs no widgets).
    QObject *TabSheet = nullptr;
    QObject *Parent = nullptr;
    TPluginType PluginType = ptTool;
    // OnLoadFile and OnSaveFile may run on a worker thread, also side by side, each call with
    // its own document (a batch converts on every core). Plug-in formats never do.
    bool AnyThread = false;
    QByteArray ByteCode; // the compiled script of the plug-in

    static std::unique_ptr<TExportFile> Create(TPluginType type, const QString &name,
                                               const QString &caption, const QString &fileType);
};

// What the registry needs of the plug-in host. Calls come on the main thread.
class IPluginHost
{
public:
    virtual ~IPluginHost() = default;
    // Loads the entry's compiled script with its property page; false when it cannot run.
    virtual bool RunPluginByteCode(const TExportFile &entry) = 0;
    // Calls the entry's ProcessFileFunction with the file name on the document; its result.
    virtual bool CallPluginFunction(const TExportFile &entry, const QString &fileName,
                                    Core::TMemManager &document) = 0;
    // Whether the subtitler cancelled the last run (its busy dialog's Cancel).
    virtual bool LastRunCancelled() const { return false; }
};

} // namespace Mq::Formats::Registry
