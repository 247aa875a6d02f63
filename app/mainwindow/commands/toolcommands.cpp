// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolcommands.h"

#include "../commandregistry.h"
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
    commands.bind(Cmd::ToolsBatchprocessing, context, [this] { m_dialogs.BatchConvert(); });
    commands.bind(Cmd::ToolsFileCompare, context, [this] { m_dialogs.FileCompare(); });
}

} // namespace Mq::App
