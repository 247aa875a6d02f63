// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolcommands.h"

#include "../commandregistry.h"
#include "../editorbridge.h"
#include "../session.h"
#include "../windowshell.h"
#include "dialogs.h"

namespace Mq::App {

std::span<const CommandDef> ToolCommands::Definitions()
{
    static constexpr CommandDef commands[] = {
        {Cmd::SetupKeyboardconfiguration, "&Keyboard configuration"},
        {Cmd::ToolsBatchprocessing, "Batch processing"},
        {Cmd::ToolsFileCompare, "File compare"},
    };
    return commands;
}

void ToolCommands::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    commands.bind(Cmd::SetupKeyboardconfiguration, context,
                  [this] { m_dialogs.ShowKeyboardConfiguration(); });
    commands.bind(Cmd::ToolsBatchprocessing, context,
                  [this] { m_dialogs.BatchConvert(m_editor.EditorFont()); });
    commands.bind(Cmd::ToolsFileCompare, context, [this] { fileCompare(); });
}

void ToolCommands::fileCompare()
{
    m_shell.StoreEditor();
    // Named as the window names it now: the file it was opened from may lie behind a Save as.
    m_dialogs.FileCompare(m_editor.EditorFont(), m_session.FileName);
}

} // namespace Mq::App
