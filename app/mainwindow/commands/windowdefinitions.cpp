// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowdefinitions.h"

#include "../commandregistry.h"

namespace Mq::App {

// The window, not this function, binds the handlers for these ids.
std::span<const CommandDef> WindowCommandDefinitions()
{
    // Checkable entries pass nullptr for the two fields between the caption and the flags; an & in
    // a caption marks the next letter as the menu mnemonic, as in Qt action text. The registry
    // places commands by the menu list, so their order here does not set their order in the menus.
    static constexpr CommandDef commands[] = {
        {Cmd::FileEditFlipBidiMode, "Flip bidi mode"},
        {Cmd::EditSelectall, "Select all"}, // every row of the overview list
        {Cmd::SetupPreferences, "&Preferences"},
        {Cmd::SetupLayoutConfiguration, "&Layout configuration"},
        {Cmd::SetupUpperWindow, "Disable &upper window", nullptr, nullptr, Checkable},
        {Cmd::SetupLowerWindow, "Disable &lower window", nullptr, nullptr, Checkable},
        {Cmd::SetupOverViewWindow, "Disable &context window", nullptr, nullptr, Checkable},
        {Cmd::SetupNotesWindow, "Disable &Notes window", nullptr, nullptr, Checkable},
        {Cmd::SetupResetWindows, "Reset windows"},
        {Cmd::SetupShowviewsFilebar1, "File bar", nullptr, nullptr, Checkable},
        {Cmd::SetupShowviewsMaintoolbar1, "Main toolbar", nullptr, nullptr, Checkable},
        {Cmd::SetupShowviewsVideocachebar1, "Video cache bar", nullptr, nullptr, Checkable},
        {Cmd::SetupShowviewsFormatColorBar, "Color format bar", nullptr, nullptr, Checkable},
        {Cmd::SetupShowFormattingTags, "Show formatting tags", nullptr, nullptr, Checkable},
        {Cmd::Index1, "&Index"},
        {Cmd::HelpIndexsearch, "Index &search"},
        {Cmd::HelpViewChangelog, "View &changelog"},
        {Cmd::HelpOpenLogfile, "View logfile"},
        {Cmd::HelpInspectItem, "InspectItem"},
        {Cmd::HelpChangeSize1200x1000, "1200 x 1000"},
        {Cmd::HelpChangeSize1024x768, "1024 x 768"},
        {Cmd::HelpChangeSize800x600, "800 x 600"},
        {Cmd::HelpChangeSize640x480, "640 x 480"},
        {Cmd::HelpAbout, "&About"},
        {Cmd::Test, "Test"},
    };
    // The span views the static array and is never left dangling.
    return commands;
}

} // namespace Mq::App
