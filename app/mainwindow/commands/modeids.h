// SPDX-License-Identifier: GPL-3.0-or-later
// The ids of the commands modecommands.cpp defines; each id's string is its QAction's object name.
// Code that only names one of them includes this header, not the area's class header.
#pragma once

#include "../commandids.h"

namespace Mq::App::Cmd {
inline constexpr CommandId EditModesEditmode{"EditModesEditmode"};
inline constexpr CommandId EditModesWordEdit{"EditModesWordEdit"};
inline constexpr CommandId ModesRecordmode{"ModesRecordmode"};
inline constexpr CommandId EditModesFullScreen{"EditModesFullScreen"};
inline constexpr CommandId FullscreenModeButton{"FullscreenModeButton"};
inline constexpr CommandId SetupOnOff{"SetupOnOff"};
inline constexpr CommandId SetupVideoSource{"SetupVideoSource"};
inline constexpr CommandId SetupVideoFormat{"SetupVideoFormat"};
inline constexpr CommandId SetupVideoDisplay{"SetupVideoDisplay"};
inline constexpr CommandId WordModeButton{"WordModeButton"};
} // namespace Mq::App::Cmd
