// SPDX-License-Identifier: GPL-3.0-or-later
// The subtitle formats as the main window's file commands need them: read a file into a document
// and write a document to a file, the reader or writer chosen by the file name. Readers and
// writers collect warnings and never show anything. Thread: main thread.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Mq::Core {
class TMemManager;
}

namespace Mq::App {

class IFileFormats
{
public:
    virtual ~IFileFormats() = default;
    virtual bool Open(const QString &fileName, Core::TMemManager &document,
                      QStringList &warnings) = 0;
    virtual bool Save(const QString &fileName, Core::TMemManager &document,
                      QStringList &warnings) = 0;
    // An automatic backup (USF) that names sourceFile as the file whose work it holds, so that
    // the recovery can say whose work it is and offer to save it there again.
    virtual bool SaveBackup(const QString &fileName, Core::TMemManager &document,
                            const QString &sourceFile, QStringList &warnings)
    {
        Q_UNUSED(sourceFile);
        return Save(fileName, document, warnings);
    }
    // The file a backup written by SaveBackup names as its work's source; empty when none.
    virtual QString BackupSource(const QString &backup)
    {
        Q_UNUSED(backup);
        return {};
    }
    // True when a writer exists for the file name.
    virtual bool CanSave(const QString &fileName) const = 0;
    // The plug-in formats' file-dialog filters, "Caption (*.ext)", which stand ahead of the
    // built-in ones.
    virtual QStringList PluginFilters(bool forSave) const
    {
        Q_UNUSED(forSave);
        return {};
    }
    // True when a reader exists for the file name (the plug-in formats' names included).
    virtual bool CanOpen(const QString &fileName) const
    {
        Q_UNUSED(fileName);
        return false;
    }
    // Where reads and writes report their progress (0..100) and ask whether to stop; empty
    // functions report nowhere. Set by the file commands, which own the bar and the dialog.
    virtual void ReportProgressTo(std::function<void(int)> status, std::function<bool()> cancelled)
    {
        Q_UNUSED(status);
        Q_UNUSED(cancelled);
    }
    // The plain-text writer, without or with cues (the save dialog's two text types).
    virtual bool SaveText(const QString &fileName, Core::TMemManager &document, bool withCues,
                          QStringList &warnings)
    {
        Q_UNUSED(document);
        Q_UNUSED(withCues);
        warnings << QStringLiteral("No text writer for ") + fileName;
        return false;
    }
};

} // namespace Mq::App
