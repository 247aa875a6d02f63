// SPDX-License-Identifier: GPL-3.0-or-later
// The window's command areas, whose definitions the registry places by the menu list. A new area
// adds its table here; a new command only touches its area and the menu list.
#include "commandicons.h"
#include "commandregistry.h"
#include "commands/checkcommands.h"
#include "commands/cuecommands.h"
#include "commands/editcommands.h"
#include "commands/filecommands.h"
#include "commands/formatcommands.h"
#include "commands/mailcommands.h"
#include "commands/modecommands.h"
#include "commands/rangeformatcommands.h"
#include "commands/searchcommands.h"
#include "commands/spellcommands.h"
#include "commands/timingcommands.h"
#include "commands/toolcommands.h"
#include "commands/undocommands.h"
#include "commands/videocommands.h"
#include "commands/webcommands.h"
#include "commands/windowdefinitions.h"

#include <vector>

namespace Mq::App {

std::span<const CommandDef> CommandDefinitions()
{
    // The lambda runs once, on the first call. Every later call returns a span over the same
    // vector.
    static const std::vector<CommandDef> all = [] {
        std::vector<CommandDef> commands;
        // The areas are appended in this order. iconOf takes the first match, so a duplicate id in
        // a later area is never found.
        for (std::span<const CommandDef> area :
             {FileCommands::Definitions(), MailCommands::Definitions(), UndoCommands::Definitions(),
              EditCommands::Definitions(), RangeFormatCommands::Definitions(),
              SearchCommands::Definitions(), FormatCommands::Definitions(),
              SpellCommands::Definitions(), CheckCommands::Definitions(),
              CueCommands::Definitions(), ModeCommands::Definitions(),
              TimingCommands::Definitions(), VideoCommands::Definitions(),
              WebCommands::Definitions(), ToolCommands::Definitions(), WindowCommandDefinitions()})
            commands.insert(commands.end(), area.begin(), area.end());
        return commands;
    }();
    return all;
}

namespace {

// A linear search over every definition on each call.
CommandIconInfo iconOf(const QString &command)
{
    for (const CommandDef &def : CommandDefinitions()) {
        if (def.id.Name() == command)
            return def.icon;
    }
    // A name no area defines gets a default-constructed CommandIconInfo.
    return {};
}

} // namespace

QString CommandIconName(const QString &command)
{
    // The theme field is read as Latin-1 text.
    return QString::fromLatin1(iconOf(command).theme);
}

QIcon FallbackCommandIcon(const QString &command)
{
    // The lookup by name is all that happens here. The CommandIconInfo overload builds the icon,
    // as it does for CommandIcon below.
    return FallbackCommandIcon(iconOf(command));
}

QIcon CommandIcon(const QString &command)
{
    return CommandIcon(iconOf(command));
}

} // namespace Mq::App
