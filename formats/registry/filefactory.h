// SPDX-License-Identifier: GPL-3.0-or-later
// The format registry: one ordered list of import and export entries. Entries added through Add
// (the dialogs' own formats, then plug-in formats) stand ahead of the built-in ones, which are
// appended after the plug-ins have loaded. Finds an entry by the file name's real extension, loads
// through the first importer that succeeds and saves through an exporter.
// Owned by the application object (tests make their own). Main thread only, filled at start-up and
// not changed afterwards; LoadFile and SaveFile through AnyThread entries also on worker threads,
// where the progress and cancel callbacks are not called and questions go to the main thread. The
// plug-in host and prompter are not owned and must outlive the factory.
#pragma once

#include "exportfile.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

namespace Mq::Formats::Registry {

// The built-in readers and writers. A routine left empty leaves its entry out, so formats whose
// code is not wired in are simply not offered.
struct BuiltInRoutines
{
    NativeFileFunction LoadPacFile, LoadRacFile, LoadScantitlingFile;
    NativeFileFunction SavePacFile, SaveRacFile, SaveScantitlingFile;
    NativeFileFunction LoadTextFile, LoadSpruceSTLFile, LoadUSFFile;
    NativeFileFunction SaveSpruceSTLFile, SaveUSFFile;
    // The routines may run on worker threads (TExportFile::AnyThread).
    bool AnyThread = false;
};

class TFileFactory final
{
public:
    explicit TFileFactory(FormatPrompter *prompter = nullptr) : m_prompter(prompter) {}
    TFileFactory(const TFileFactory &) = delete;
    TFileFactory &operator=(const TFileFactory &) = delete;

    // Keeps the host and appends the built-in entries in their fixed order: imports PAC, RAC, 890,
    // txt, stl, usf, then exports PAC, RAC, 890, stl, usf (there is no text export).
    void RegisterBuiltInFormats(const BuiltInRoutines &routines, IPluginHost *pluginHost);
    void SetPluginHost(IPluginHost *pluginHost) { m_pluginHost = pluginHost; }
    // The progress of every load and save (0..100); it ends with 0 also when the format fails or
    // throws, so a progress display never stays up. None: no progress is reported.
    void SetFileStatusCallBackProc(FormatOperation::ProgressCallback callback)
    {
        m_progress = std::move(callback);
    }
    // Whether the subtitler cancelled the load that runs; a cancelled load fails with the
    // warning "<caption>: Reading was cancelled.". None: loads are never cancelled.
    void SetCancelQuery(FormatOperation::CancelQuery query) { m_cancel = std::move(query); }
    // Appends; the registry owns the entry from then on.
    void Add(std::unique_ptr<TExportFile> entry);
    int Count() const { return int(m_entries.size()); }
    TExportFile *Items(int index) const;

    // The first entry of that kind whose extension matches the file name's (case ignored); null
    // when none does.
    TExportFile *FindByExtension(const QString &fileName, TPluginType pluginType) const;
    // Tries every matching importer in list order until one returns true; then the document's
    // metadata file name becomes fileName. The warnings of every attempt go to *warnings; a
    // failed load adds at least one reason (no reader for the type, or that the file could not
    // be read when the readers gave none).
    bool LoadFile(const QString &fileName, Core::TMemManager &document,
                  QStringList *warnings = nullptr);
    // Reads through this import entry only (the import dialog's chosen format), whatever the
    // file's extension; as LoadFile otherwise.
    bool LoadFileWith(const QString &fileName, const TExportFile *entry,
                      Core::TMemManager &document, QStringList *warnings = nullptr);
    // Only an export entry can save; anything else returns false and writes nothing. A failed
    // save, too, leaves at least one reason in *warnings.
    bool SaveFile(const QString &fileName, const TExportFile *entry, Core::TMemManager &document,
                  QStringList *warnings = nullptr);

    static bool ExtensionMatches(const QString &fileName, const TExportFile &entry);
    // Whether LoadFile of fileName, then SaveFile with entry, may run on a worker thread: every
    // reader LoadFile could try and the writer are AnyThread.
    bool ConvertsOnAnyThread(const QString &fileName, const TExportFile &entry) const;
    // Questions of formats on worker threads are asked once and their answers kept for the
    // others; a batch forgets them when it starts.
    void ForgetWorkerAnswers() { m_workerAnswers.clear(); }
    // The plug-in formats of one kind in list order, as file-dialog filters "Caption (*.ext)",
    // and their extensions (each once, lower case), for the Open and Save dialogs.
    QStringList PluginFileFilters(TPluginType pluginType) const;
    QStringList PluginFileTypes(TPluginType pluginType) const;
    // Whether the subtitler cancelled or stopped the last load or save run on the main thread
    // (a plug-in's busy dialog, a progress window's Stop): no error of the format's own.
    bool LastRunCancelled() const { return m_lastRunCancelled; }

private:
    bool run(const TExportFile &entry, const NativeFileFunction &native, const QString &fileName,
             Core::TMemManager &document, QStringList *warnings);

    std::vector<std::unique_ptr<TExportFile>> m_entries;
    FormatPrompter *m_prompter = nullptr;
    IPluginHost *m_pluginHost = nullptr;
    FormatOperation::ProgressCallback m_progress;
    FormatOperation::CancelQuery m_cancel;
    QHash<QString, bool> m_workerAnswers; // main thread only
    bool m_lastRunCancelled = false;      // main thread only
};

} // namespace Mq::Formats::Registry
