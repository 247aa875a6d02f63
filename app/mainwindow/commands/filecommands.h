// SPDX-License-Identifier: GPL-3.0-or-later
// The plain file commands: open into a fresh document that replaces the current one only on
// success, save through the writer the file name chooses (Save as for "Untitled" or a name no
// writer takes), the save question, and the close query. Every command that asks "Do you want to
// save" goes on only when the save really succeeded.
//
// The file dialogs are functions so that tests answer them. References must outlive the object.
// GUI thread only.
#pragma once

#include "../commandregistry.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace Mq::Core {
class TMemManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

class DocumentHolder;
class EditorBridge;
class IFileFormats;
class Preferences;
struct FileSession;
struct ModeFlags;

class FileCommands final : public QObject, public CommandArea
{
    Q_OBJECT

public:
    FileCommands(DocumentHolder &document, EditorBridge &editor, FileSession &session,
                 const ModeFlags &modes, IFileFormats &formats, Platform::Prompts::Prompts &prompts,
                 const Preferences &preferences, QStringList &recentFiles);

    // Reads fileName into document; false when it does not exist or no reader takes it. The
    // readers' warnings are shown; Modified is left alone.
    bool FileDoOpen(const QString &fileName, Core::TMemManager &document);
    // The same; reason gets why the file could not be read.
    bool FileDoOpen(const QString &fileName, Core::TMemManager &document, QString &reason);
    // "Error loading file!" with the reason under it.
    void ShowLoadError(const QString &reason);
    // Stores the editor into the current subtitle (not in display mode), so that what was typed
    // counts before Modified is tested or the document is written.
    void StoreEditor();
    void FileOpenClick();
    void OpenFile(const QString &fileName);
    void FileNewClick();
    // True when the file was written.
    bool FileSaveClick();
    bool FileSaveAsClick();
    // The name Save as offers: folder, the name up to its first "." and the extension of a
    // format we write (".pac" for "Untitled" or a name no writer takes).
    QString SaveAsSuggestion() const;
    // The save question of new, open and close: true when the command may go on (No, or Yes
    // and a successful save).
    bool SaveQuestion(bool always = false);
    // FormCloseQuery: true when the window may close.
    bool CloseQuery();

    // FileNew, FileOpen, FileSave, FileSaveAs and their buttons, FileExit (closes window), and
    // the Reopen menu, rebuilt from the recent files whenever they change.
    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    void RebuildReopenMenu();

    // Dialogs, one each (the application's file dialogs, or a test's answer): the chosen name,
    // empty when cancelled.
    std::function<QString()> ChooseOpenFile;
    std::function<QString(const QString &suggestion)> ChooseSaveFile;
    // Prepares each fresh document ("DefaultFirstOutCue" of the preferences); one, the window's.
    std::function<void(Core::TMemManager &)> PrepareFresh;

signals:
    // A document replaced the current one (caption, overview, editor reload).
    void documentLoaded();
    // The file name changed without a new document (Save as).
    void captionChanged();

private:
    bool save(const QString &fileName);

    CommandRegistry *m_commands = nullptr;
    QObject *m_context = nullptr;
    DocumentHolder &m_document;
    EditorBridge &m_editor;
    FileSession &m_session;
    const ModeFlags &m_modes;
    IFileFormats &m_formats;
    Platform::Prompts::Prompts &m_prompts;
    const Preferences &m_prefs;
    QStringList &m_recentFiles;
};

} // namespace Mq::App
