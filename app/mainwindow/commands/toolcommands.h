// SPDX-License-Identifier: GPL-3.0-or-later
// The tools the application opens over the window: Setup > Keyboard configuration, Tools > Batch
// processing and Tools > File compare. Each opens its dialog through ToolDialogs, which the
// application implements; the dialogs must outlive the object. GUI thread only.
#pragma once

#include "../commandarea.h"
#include "toolids.h"

namespace Mq::App {

class ToolDialogs;

class ToolCommands final : public CommandArea
{
public:
    explicit ToolCommands(ToolDialogs &dialogs) : m_dialogs(dialogs) {}

    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();

private:
    ToolDialogs &m_dialogs;
};

} // namespace Mq::App
