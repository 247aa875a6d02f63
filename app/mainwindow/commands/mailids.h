// SPDX-License-Identifier: GPL-3.0-or-later
// The ids of the commands mailcommands.cpp defines; each id's string is its QAction's object name.
// Code that only names one of them includes this header, not the area's class header.
#pragma once

#include "../commandids.h"

namespace Mq::App::Cmd {
inline constexpr CommandId TBItem2{"TBItem2"};
inline constexpr CommandId FileSendToNew{"FileSendToNew"};
} // namespace Mq::App::Cmd
