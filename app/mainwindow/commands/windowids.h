// SPDX-License-Identifier: GPL-3.0-or-later
// The ids of the commands windowdefinitions.cpp defines; each id's string is its QAction's object
// name. Code that only names one of them includes this header, not the area's class header.
#pragma once

#include "../commandids.h"

namespace Mq::App::Cmd {
// Each string spells the same name as its constant. commandset.cpp finds a command's icon by
// comparing this string, so changing a string makes it a different command to that lookup.
inline constexpr CommandId FileEditFlipBidiMode{"FileEditFlipBidiMode"};
inline constexpr CommandId EditSelectall{"EditSelectall"};
inline constexpr CommandId SetupPreferences{"SetupPreferences"};
inline constexpr CommandId SetupLayoutConfiguration{"SetupLayoutConfiguration"};
// This and the three ids after it are the checkable "Disable ..." window items in the table.
inline constexpr CommandId SetupUpperWindow{"SetupUpperWindow"};
inline constexpr CommandId SetupLowerWindow{"SetupLowerWindow"};
inline constexpr CommandId SetupOverViewWindow{"SetupOverViewWindow"};
inline constexpr CommandId SetupNotesWindow{"SetupNotesWindow"};
inline constexpr CommandId SetupResetWindows{"SetupResetWindows"};
// The trailing 1 is part of the name and of the object name. This id, the next three and
// SetupShowFormattingTags are checkable toggles.
inline constexpr CommandId SetupShowviewsFilebar1{"SetupShowviewsFilebar1"};
inline constexpr CommandId SetupShowviewsMaintoolbar1{"SetupShowviewsMaintoolbar1"};
inline constexpr CommandId SetupShowviewsVideocachebar1{"SetupShowviewsVideocachebar1"};
inline constexpr CommandId SetupShowviewsFormatColorBar{"SetupShowviewsFormatColorBar"};
inline constexpr CommandId SetupShowFormattingTags{"SetupShowFormattingTags"};
// The Help "&Index" entry.
inline constexpr CommandId Index1{"Index1"};
inline constexpr CommandId HelpIndexsearch{"HelpIndexsearch"};
inline constexpr CommandId HelpViewChangelog{"HelpViewChangelog"};
inline constexpr CommandId HelpOpenLogfile{"HelpOpenLogfile"};
inline constexpr CommandId HelpInspectItem{"HelpInspectItem"};
// This list is in a different order from the table. Neither order matters for lookups, which go by
// the string.
inline constexpr CommandId HelpAbout{"HelpAbout"};
inline constexpr CommandId Test{"Test"};
// The four fixed window sizes each have their own command, captioned with the size.
inline constexpr CommandId HelpChangeSize1200x1000{"HelpChangeSize1200x1000"};
inline constexpr CommandId HelpChangeSize1024x768{"HelpChangeSize1024x768"};
inline constexpr CommandId HelpChangeSize800x600{"HelpChangeSize800x600"};
inline constexpr CommandId HelpChangeSize640x480{"HelpChangeSize640x480"};
} // namespace Mq::App::Cmd
