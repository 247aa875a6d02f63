// SPDX-License-Identifier: GPL-3.0-or-later
#include "filecommands.h"

#include "../editorbridge.h"
#include "../session.h"

#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <app/startup/fileformats.h>
#include <app/startup/recentfiles.h>
#include <core/metadata.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

namespace Mq::App {

using Platform::Prompts::Button;
using Platform::Prompts::Kind;

FileCommands::FileCommands(DocumentHolder &document, EditorBridge &editor, FileSession &session,
                           const ModeFlags &modes, IFileFormats &formats,
                           Platform::Prompts::Prompts &prompts, const Preferences &preferences,
                           QStringList &recentFiles)
    : m_document(document), m_editor(editor), m_session(session), m_modes(modes),
      m_formats(formats), m_prompts(prompts), m_prefs(preferences), m_recentFiles(recentFiles)
{}

void FileCommands::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    m_commands = &commands;
    m_context = context;
    commands.bind("FileNew", context, [this] { FileNewClick(); });
    commands.bind("FileOpen", context, [this] { FileOpenClick(); });
    commands.bind("ToolbarOpenButton", context, [this] { FileOpenClick(); });
    commands.bind("FileSave", context, [this] { FileSaveClick(); });
    commands.bind("ToolbarSaveButton", context, [this] { FileSaveClick(); });
    commands.bind("FileSaveAs", context, [this] { FileSaveAsClick(); });
    if (auto *window = qobject_cast<QWidget *>(context))
        commands.bind("FileExit", context, [window] { window->close(); });
    RebuildReopenMenu();
}

void FileCommands::RebuildReopenMenu()
{
    QMenu *menu = m_commands ? m_commands->menu(QStringLiteral("FileReopen")) : nullptr;
    if (!menu)
        return;
    // The clicked item may be among them (Reopen of a file): it goes once its signal returned.
    for (QAction *a : menu->actions()) {
        menu->removeAction(a);
        a->deleteLater();
    }
    for (qsizetype i = 0; i < m_recentFiles.size(); ++i) {
        const QString file = m_recentFiles[i];
        QAction *a =
            menu->addAction(QStringLiteral("&%1 %2").arg(i).arg(QFileInfo(file).fileName()));
        a->setToolTip(file);
        QObject::connect(a, &QAction::triggered, m_context, [this, file] {
            if (SaveQuestion())
                OpenFile(file);
        });
    }
}

bool FileCommands::FileDoOpen(const QString &fileName, Core::TMemManager &document)
{
    QString reason;
    return FileDoOpen(fileName, document, reason);
}

bool FileCommands::FileDoOpen(const QString &fileName, Core::TMemManager &document, QString &reason)
{
    reason.clear();
    const QFileInfo info(fileName);
    if (!info.exists()) {
        reason = QStringLiteral("The file does not exist: ") + fileName;
        return false;
    }
    if (!info.isFile()) {
        reason = QStringLiteral("Not a file: ") + fileName;
        return false;
    }
    QStringList warnings;
    if (!m_formats.Open(fileName, document, warnings)) {
        reason = warnings.join(QLatin1Char('\n'));
        return false;
    }
    // The editor always shows a subtitle of the document: a file without any gets the one empty
    // subtitle a new document has.
    if (document.Count() == 0)
        document.AddEmpty();
    document.AlignTimesToFrames(&warnings);
    if (!warnings.isEmpty())
        m_prompts.message(Kind::Warning, warnings.join(QLatin1Char('\n')), Button::Ok);
    return true;
}

void FileCommands::ShowLoadError(const QString &reason)
{
    QString text = QStringLiteral("Error loading file!");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    m_prompts.message(Kind::Error, text, Button::Ok);
}

void FileCommands::StoreEditor()
{
    if (!m_modes.DisplayMode)
        m_editor.GemTekst(m_document.current().GetCurrent());
}

void FileCommands::FileOpenClick()
{
    if (!SaveQuestion() || !ChooseOpenFile)
        return;
    const QString chosen = ChooseOpenFile();
    if (!chosen.isEmpty())
        OpenFile(chosen);
}

void FileCommands::OpenFile(const QString &fileName)
{
    auto fresh = DocumentHolder::fresh();
    QString reason;
    if (!FileDoOpen(fileName, *fresh, reason)) {
        ShowLoadError(reason);
        return;
    }
    m_document.replace(std::move(fresh));
    m_session.FileName = fileName;
    m_session.Modified = false;
    AddRecentFile(m_recentFiles, fileName);
    RebuildReopenMenu();
    emit documentLoaded();
}

void FileCommands::FileNewClick()
{
    if (!SaveQuestion(true))
        return;
    auto fresh = DocumentHolder::fresh();
    if (PrepareFresh)
        PrepareFresh(*fresh);
    m_document.replace(std::move(fresh));
    m_session.FileName = Untitled;
    m_session.Modified = false;
    emit documentLoaded();
}

bool FileCommands::save(const QString &fileName)
{
    QStringList warnings;
    const bool ok = m_formats.Save(fileName, m_document.current(), warnings);
    if (!warnings.isEmpty())
        m_prompts.message(Kind::Warning, warnings.join(QLatin1Char('\n')), Button::Ok);
    return ok;
}

bool FileCommands::FileSaveClick()
{
    StoreEditor();
    // A name no writer takes (after an import, say) is saved under a new name, never dropped.
    if (m_session.FileName == Untitled || !m_formats.CanSave(m_session.FileName))
        return FileSaveAsClick();
    if (!save(m_session.FileName)) {
        m_prompts.message(Kind::Error, QStringLiteral("Error saving file! ") + m_session.FileName,
                          Button::Ok);
        return false;
    }
    m_session.Modified = false;
    return true;
}

bool FileCommands::FileSaveAsClick()
{
    if (!ChooseSaveFile)
        return false;
    const QString chosen = ChooseSaveFile(SaveAsSuggestion());
    if (chosen.isEmpty())
        return false;
    StoreEditor();
    const QString old = m_session.FileName;
    m_session.FileName = chosen;
    if (!m_formats.CanSave(chosen) || !save(chosen)) {
        m_prompts.message(Kind::Error, QStringLiteral("Error saving file! ") + chosen, Button::Ok);
        m_session.FileName = old;
        return false;
    }
    m_session.Modified = false;
    AddRecentFile(m_recentFiles, chosen);
    RebuildReopenMenu();
    emit captionChanged();
    return true;
}

QString FileCommands::SaveAsSuggestion() const
{
    // The name up to its first "." with the extension of a format we write, so that accepting
    // the suggestion saves at once.
    const QFileInfo current(m_session.FileName);
    const QString name = current.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    QString extension = QStringLiteral(".pac");
    if (m_session.FileName != Untitled && m_formats.CanSave(m_session.FileName))
        extension = QLatin1Char('.') + current.suffix().toLower();
    if (m_session.FileName == Untitled || current.path() == QStringLiteral("."))
        return stem + extension;
    return current.dir().filePath(stem + extension);
}

bool FileCommands::SaveQuestion(bool always)
{
    // What was typed since the last store counts as a change.
    StoreEditor();
    if (!always && (!m_prefs.ProgramPrompts || !m_session.Modified))
        return true;
    const Button answer = m_prompts.message(
        Kind::Confirmation, QStringLiteral("Do you want to save: ") + m_session.FileName,
        Button::Yes | Button::No | Button::Cancel);
    if (answer == Button::Cancel)
        return false;
    if (answer == Button::Yes)
        return FileSaveClick() && !m_session.Modified;
    return true;
}

bool FileCommands::CloseQuery()
{
    return SaveQuestion();
}

} // namespace Mq::App
