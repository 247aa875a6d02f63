// SPDX-License-Identifier: GPL-3.0-or-later
// The ids of the commands searchcommands.cpp defines; each id's string is its QAction's object
// name. Code that only names one of them includes this header, not the area's class header.
#pragma once

#include "../commandids.h"

namespace Mq::App::Cmd {
inline constexpr CommandId FileProperties{"FileProperties"};
inline constexpr CommandId SearchFind{"SearchFind"};
inline constexpr CommandId SearchReplace{"SearchReplace"};
inline constexpr CommandId SearchSearchagain{"SearchSearchagain"};
inline constexpr CommandId SearchGotoTextnumber{"SearchGotoTextnumber"};
inline constexpr CommandId SearchGotoNextNote{"SearchGotoNextNote"};
inline constexpr CommandId SearchGotoPreviousNote{"SearchGotoPreviousNote"};
inline constexpr CommandId SearchFindinfiles{"SearchFindinfiles"};
inline constexpr CommandId SearchIncrementalsearch{"SearchIncrementalsearch"};
} // namespace Mq::App::Cmd
