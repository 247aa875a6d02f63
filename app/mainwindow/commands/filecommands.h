// SPDX-License-Identifier: GPL-3.0-or-later
// The File menu: new, open, reopen, append, read alternate file, recover a backup, save and save
// as (writer by file name, the dialogs' filters and indexes), dropped files, the readers' and
// writers' warnings in the "File warnings" balloon, the progress callback and the auto-save
// timer's rotating backups. Every read goes into a fresh unbound document that replaces the
// current one only on success; every command that asks "Do you want to save" goes on only when
// the save really succeeded.
//
// The file choices and the import, export and print windows are the dialogs it is given.
// References must outlive the object. GUI thread only.
#pragma once

#include "../commandarea.h"
#include "autosave.h"
#include "dialogs.h"
#include "fileids.h"

#include <core/result.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QProgressBar;
class QProgressDialog;
class QTimer;

namespace Mq::Core {
class TMemManager;
class TRegistryManager;
} // namespace Mq::Core
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

class DocumentHolder;
struct CommandLineOptions;
class EditorBridge;
class FormatCommands;
class IFileFormats;
class Preferences;
class WarningBalloon;
struct FileSession;
struct ModeFlags;

class FileCommands final : public QObject, public CommandArea
{
    Q_OBJECT

public:
    FileCommands(DocumentHolder &document, EditorBridge &editor, FileSession &session,
                 const ModeFlags &modes, IFileFormats &formats, Platform::Prompts::Prompts &prompts,
                 Preferences &preferences, Core::TRegistryManager &store, FileDialogs &dialogs,
                 FormatCommands &format);
    ~FileCommands() override;

    // Reads fileName into document; fails when it does not exist, no reader takes its file-name
    // part or the reader fails, with the reason (empty when the reader gave none). On success the
    // document's source file is set, cues are aligned to frames, the open filter follows the kind
    // read and the warnings are shown. Modified is left alone: the callers decide.
    Core::Result<void> FileDoOpen(const QString &fileName, Core::TMemManager &document);
    // "Error loading file!" with the reason under it.
    void ShowLoadError(const QString &reason);
    // Stores the editor into the current subtitle (not in display mode), so that what was typed
    // counts before Modified is tested or the document is written.
    void StoreEditor();

    // The start's document (the command-line file, else the remembered ones as the preferences
    // say) in place of the clean one; false when the clean one stays. A named file that failed is
    // said, remembered ones that fail are passed over, ignored arguments are told.
    bool OpenFirstDocument(const CommandLineOptions &commandLine);

    void FileNewClick();
    void FileOpenClick();
    // Opens fileName in place of the document (open, reopen, drop); false when it failed.
    bool OpenFile(const QString &fileName);
    void FileAppendfileClick();
    void FileReadalternatefileClick();
    void FileAutoSaveRecoveryClick();
    // The import asks about unsaved work first; a document it read replaces the current one.
    void FileImportClick();
    // Exports what the editor holds too; the warnings of a written file are shown.
    void FileExportClick();
    // True when the file was written. A file that changed on disk since it was read or last saved
    // here (another program's save) is replaced only after the user agreed.
    bool FileSaveClick();
    bool FileSaveAsClick();
    // Writes the document to fileName by its kind (text by the save dialog's filter).
    bool Savefile(const QString &fileName);
    // WMDropFiles: the subtitle files among files, in order; the save question once.
    void DropFiles(const QStringList &files);
    // Takes a document an import read from fileName in place of the current one, as Open does
    // with what it reads; the import's warnings are shown.
    void AdoptImported(std::unique_ptr<Core::TMemManager> document, const QString &fileName,
                       QStringList warnings);
    // The save question of new, open and close, asked only about changes: true when the command
    // may go on (nothing to ask, No, or Yes and a successful save).
    bool SaveQuestion();
    // FormCloseQuery: true when the window may close.
    bool CloseQuery();

    // The name Save as offers (folder and name up to its first ".").
    QString SaveAsSuggestion() const;
    void CreateSubMenus();
    void RebuildReopenMenu() { CreateSubMenus(); }
    // Anchor 0: below the save button, 1: below the open button.
    void HandleFileRoutineWarnings(const QStringList &warnings, int anchor);
    void HandleGeneralWarnings(const QString &title, const QStringList &lines, QPoint at);
    // 0..100 on ProgressBar1 (0 when done). While a file is read, also a progress window with
    // Cancel once the read is expected to last longer than ProgressDelayMs; a click on Cancel
    // cancels the read (see ReadCancelRequested) and it reports "Reading was cancelled". The
    // formats' and the plug-in factory's callback.
    // Readers report after every subtitle: only a changed value is shown, on the status bar at
    // most every ProgressIntervalMs (the end, 0, always), so the reports cost nothing beside the
    // read.
    void FileStatusCallBackProc(int value);
    // The status bar's ProgressBar1.
    void SetProgressBar(QProgressBar *bar);
    int ProgressIntervalMs = 10;
    // True from a click on Cancel to the end of the read; the formats' cancel query.
    bool ReadCancelRequested() const { return m_reading && m_readCancelled; }
    int ProgressDelayMs = 500;
    // A backup that cannot be written is told in the balloon, once until a backup works again,
    // and tried again on the next tick under the same number.
    void AutoSaveTimerTimer();
    // After the preferences dialog: a changed "AutoSave every" applies at once.
    void AutoSavePreferencesChanged();
    QTimer *AutoSaveTimer() const { return m_autoSaveTimer; }
    const AutoSavePolicy &AutoSave() const { return *m_autoSave; }

    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();

    // The file choices' FilterIndex (1-based; the save dialog's is read as the starting filter
    // and set to the chosen one).
    int OpenFilterIndex = 1;
    int SaveFilterIndex = 1;

    // The balloon's last lines (tests).
    QStringList LastWarnings() const { return m_lastWarnings; }

signals:
    // A document replaced the current one (caption, overview, editor reload).
    void documentLoaded();
    // Subtitles were added to or changed in the document (overview refresh, editor reload).
    void documentChanged();
    // The file name changed without a new document (Save as).
    void captionChanged();
    // Emitted before a save or the save question: word edit mode is to be left, so that what
    // was typed in the word processor is in the document.
    void wordModeLeaveNeeded();
    // After Open (also cancelled) and Save as (also cancelled): the time-code reader is to be
    // resynchronised.
    void readerResyncDue();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a file held when it was last read or written here: another program's save shows as a
    // different size or content.
    struct DiskState
    {
        QString path; // empty: nothing known
        qint64 size = -1;
        QByteArray hash;
        bool operator==(const DiskState &) const = default;
    };
    // A set stop ends the reading early with no state.
    static DiskState diskState(const QString &fileName, const std::atomic<bool> *stop = nullptr);
    // Save's question before replacing a file that changed on disk: true to write.
    bool mayReplaceOnDisk();
    QPoint warningAnchor(int anchor) const;
    bool readWithProgress(const QString &fileName, Core::TMemManager &document,
                          QStringList &warnings);
    bool saveByKind(const QString &fileName, int textFilter, bool &chooseAgain);
    void adoptFresh(std::unique_ptr<Core::TMemManager> fresh, const QString &fileName);
    std::unique_ptr<Core::TMemManager> readScratch(QString &chosen);
    // Puts fileName on top of the recent-file list, stores the list and rebuilds the menu.
    void rememberFile(const QString &fileName);
    // What the print and its preview print: the editor stored first, its font at 16 points.
    PrintJob printJob();
    QWidget *window() const;

    CommandRegistry *m_commands = nullptr;
    QObject *m_context = nullptr;
    DocumentHolder &m_document;
    EditorBridge &m_editor;
    FileSession &m_session;
    const ModeFlags &m_modes;
    IFileFormats &m_formats;
    Platform::Prompts::Prompts &m_prompts;
    Preferences &m_prefs;
    // Its RecentFiles is the recent-file list, stored whenever it changes.
    Core::TRegistryManager &m_store;
    FileDialogs &m_dialogs;
    FormatCommands &m_format; // New writes its first subtitle in the checked format mode
    // The text format this document was last saved as (4 without, 5 with cues; 0 unknown).
    int m_textFilter = 0;
    // After a recovery until the next save as: the file whose work the backup held.
    QString m_recoveredSource;
    DiskState m_disk;               // the document's file as last read or written here
    DiskState m_lastRead;           // the file FileDoOpen read last
    bool m_autoSaveFailing = false; // the last backup was not written (already told)
    QTimer *m_autoSaveTimer = nullptr;
    std::unique_ptr<ITickTimer> m_tickTimer;
    std::unique_ptr<AutoSavePolicy> m_autoSave;
    QPointer<WarningBalloon> m_balloon;
    QPointer<QProgressDialog> m_progress;
    QPointer<QProgressBar> m_progressBar;
    QElapsedTimer m_lastProgress; // when a progress value was last shown
    int m_lastProgressValue = 0;
    bool m_reading = false;       // a read runs: its progress may show the dialog
    bool m_readCancelled = false; // the subtitler cancelled the read that runs or ran last
    QStringList m_lastWarnings;
};

} // namespace Mq::App
