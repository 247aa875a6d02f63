// SPDX-License-Identifier: GPL-3.0-or-later
// The tools the application opens over the window: Setup > Keyboard configuration, Tools > Batch
// processing and Tools > File compare. Each opens its dialog through ToolDialogs, which the
// application implements, with the editor's font and the document's name; the references must
// outlive the object. GUI thread only.
#pragma once

#include "../commandarea.h"
#include "toolids.h"

namespace Mq::App {

class EditorBridge;
class IWindowShell;
class ToolDialogs;
struct FileSession;

class ToolCommands final : public CommandArea
{
public:
    ToolCommands(ToolDialogs &dialogs, const EditorBridge &editor, IWindowShell &shell,
                 const FileSession &session)
        : m_dialogs(dialogs), m_editor(editor), m_shell(shell), m_session(session)
    {}

    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();

private:
    void fileCompare();

    ToolDialogs &m_dialogs;
    const EditorBridge &m_editor;
    IWindowShell &m_shell; // the editor is stored before a compare
    const FileSession &m_session;
};

} // namespace Mq::App
