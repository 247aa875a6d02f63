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

#include <QFileInfo>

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

bool FileCommands::FileDoOpen(const QString &fileName, Core::TMemManager &document)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    QStringList warnings;
    if (!m_formats.Open(fileName, document, warnings))
        return false;
    document.AlignTimesToFrames(&warnings);
    if (!warnings.isEmpty())
        m_prompts.message(Kind::Warning, warnings.join(QLatin1Char('\n')), Button::Ok);
    return true;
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
    if (!FileDoOpen(fileName, *fresh)) {
        m_prompts.message(Kind::Error, QStringLiteral("Error loading file!"), Button::Ok);
        return;
    }
    m_document.replace(std::move(fresh));
    m_session.FileName = fileName;
    m_session.Modified = false;
    AddRecentFile(m_recentFiles, fileName);
    if (DocumentLoaded)
        DocumentLoaded();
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
    if (DocumentLoaded)
        DocumentLoaded();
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
    if (!m_modes.DisplayMode)
        m_editor.GemTekst(m_document.current().GetCurrent());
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
    const QFileInfo current(m_session.FileName);
    const QString chosen = ChooseSaveFile(current.completeBaseName());
    if (chosen.isEmpty())
        return false;
    if (!m_modes.DisplayMode)
        m_editor.GemTekst(m_document.current().GetCurrent());
    const QString old = m_session.FileName;
    m_session.FileName = chosen;
    if (!m_formats.CanSave(chosen) || !save(chosen)) {
        m_prompts.message(Kind::Error, QStringLiteral("Error saving file! ") + chosen, Button::Ok);
        m_session.FileName = old;
        return false;
    }
    m_session.Modified = false;
    AddRecentFile(m_recentFiles, chosen);
    if (CaptionChanged)
        CaptionChanged();
    return true;
}

bool FileCommands::SaveQuestion(bool always)
{
    if (!always && (!m_prefs.ProgramPrompts || !m_session.Modified))
        return true;
    const Button answer =
        m_prompts.message(Kind::Confirmation,
                          QStringLiteral("Do you want to save: ") + m_session.FileName,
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
