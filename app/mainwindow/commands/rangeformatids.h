// SPDX-License-Identifier: GPL-3.0-or-later
// The ids of the commands rangeformatcommands.cpp defines; each id's string is its QAction's object
// name. Code that only names one of them includes this header, not the area's class header.
#pragma once

#include "../commandids.h"

namespace Mq::App::Cmd {
inline constexpr CommandId EditDeleteRange{"EditDeleteRange"};
inline constexpr CommandId FormatRangeRecut{"FormatRangeRecut"};
inline constexpr CommandId FormatRangeTimeCodeInterval{"FormatRangeTimeCodeInterval"};
inline constexpr CommandId FormatRangeSortByIncue{"FormatRangeSortByIncue"};
inline constexpr CommandId FormatRangeItalic{"FormatRangeItalic"};
inline constexpr CommandId FormatCorrectItalic{"FormatCorrectItalic"};
inline constexpr CommandId FormatRangeUpperLowerCase{"FormatRangeUpperLowerCase"};
inline constexpr CommandId FormatRangeJustification{"FormatRangeJustification"};
inline constexpr CommandId FormatRangeDelete{"FormatRangeDelete"};
inline constexpr CommandId FormatRangeSetTextColor{"FormatRangeSetTextColor"};
inline constexpr CommandId FormatRangeChangeTextType{"FormatRangeChangeTextType"};
inline constexpr CommandId FormatRangeDeleteLine{"FormatRangeDeleteLine"};
inline constexpr CommandId EditDeleteRangeButton{"EditDeleteRangeButton"};
} // namespace Mq::App::Cmd
