// SPDX-License-Identifier: GPL-3.0-or-later
// The ids of the commands formatcommands.cpp defines; each id's string is its QAction's object
// name. Code that only names one of them includes this header, not the area's class header.
#pragma once

#include "../commandids.h"

namespace Mq::App::Cmd {
// Each constant's string matches its identifier letter for letter, because the string is the
// QAction object name that other code looks up; a rename must change both together.
inline constexpr CommandId FormatToggleItalic{"FormatToggleItalic"};
inline constexpr CommandId FormatToggleJustification{"FormatToggleJustification"};
inline constexpr CommandId FormatToggleLineJustification{"FormatToggleLineJustification"};
inline constexpr CommandId FormatLineJustificationLeft{"FormatLineJustificationLeft"};
inline constexpr CommandId FormatLineJustificationCenter{"FormatLineJustificationCenter"};
inline constexpr CommandId FormatLineJustificationRight{"FormatLineJustificationRight"};
inline constexpr CommandId FormatToggleEmdash{"FormatToggleEmdash"};
// The eight font colour items, one for each of the eight FontColor entries; FontColorTag gives the
// tag text for a caption.
inline constexpr CommandId FormatColorWhite{"FormatColorWhite"};
inline constexpr CommandId FormatColorBlue{"FormatColorBlue"};
inline constexpr CommandId FormatColorCyan{"FormatColorCyan"};
inline constexpr CommandId FormatColorGreen{"FormatColorGreen"};
inline constexpr CommandId FormatColorMagenta{"FormatColorMagenta"};
inline constexpr CommandId FormatColorRed{"FormatColorRed"};
inline constexpr CommandId FormatColorYellow{"FormatColorYellow"};
inline constexpr CommandId FormatColorBlack{"FormatColorBlack"};
// Applies the remembered colour to every row of the subtitle instead of to the selection or caret.
inline constexpr CommandId FormatColorApplyToSubtitle{"FormatColorApplyToSubtitle"};
inline constexpr CommandId FormatColorRemoveColorTag{"FormatColorRemoveColorTag"};
inline constexpr CommandId FormatMoveLineUp{"FormatMoveLineUp"};
inline constexpr CommandId FormatMoveLineDown{"FormatMoveLineDown"};
inline constexpr CommandId FormatMoveLastWordDown{"FormatMoveLastWordDown"};
inline constexpr CommandId FormatMoveFirstWordUp{"FormatMoveFirstWordUp"};
inline constexpr CommandId FormatToggleTextType{"FormatToggleTextType"};
inline constexpr CommandId FormatSplit{"FormatSplit"};
inline constexpr CommandId FormatMerge{"FormatMerge"};
inline constexpr CommandId FormatDeletepreviousword{"FormatDeletepreviousword"};
inline constexpr CommandId FormatDeletenextword1{"FormatDeletenextword1"};
// The three format modes, left, centred and right, are what SetFormatMode switches between.
inline constexpr CommandId FormatModeLeft{"FormatModeLeft"};
inline constexpr CommandId FormatModeCentered{"FormatModeCentered"};
inline constexpr CommandId FormatModeRight{"FormatModeRight"};
// The button ids are kept apart from the menu item ids, so a toolbar button and a menu item never
// share an object name even when they run the same operation.
inline constexpr CommandId FormatToggleItalicButton{"FormatToggleItalicButton"};
inline constexpr CommandId FormatToggleJustificationButton{"FormatToggleJustificationButton"};
inline constexpr CommandId ColorSelectionFontButton{"ColorSelectionFontButton"};
inline constexpr CommandId FormatColorApplyToSubtitleButton{"FormatColorApplyToSubtitleButton"};
inline constexpr CommandId FormatColorRemoveColorTagButton{"FormatColorRemoveColorTagButton"};
} // namespace Mq::App::Cmd
