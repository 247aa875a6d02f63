// SPDX-License-Identifier: GPL-3.0-or-later
// The ids of the commands cuecommands.cpp defines; each id's string is its QAction's object name.
// Code that only names one of them includes this header, not the area's class header.
#pragma once

#include "../commandids.h"

namespace Mq::App::Cmd {
inline constexpr CommandId EditSelectInCueBox{"EditSelectInCueBox"};
inline constexpr CommandId EditSelectOutCueBox{"EditSelectOutCueBox"};
inline constexpr CommandId FormatDeleteCurrentCues{"FormatDeleteCurrentCues"};
inline constexpr CommandId FormatCaptureincue1{"FormatCaptureincue1"};
inline constexpr CommandId FormatCaptureoutcue1{"FormatCaptureoutcue1"};
inline constexpr CommandId FormatCaptureOutIncue{"FormatCaptureOutIncue"};
inline constexpr CommandId FormatOverrideCaptureInCue{"FormatOverrideCaptureInCue"};
inline constexpr CommandId FormatOverrideCaptureOutCue{"FormatOverrideCaptureOutCue"};
inline constexpr CommandId FormatOverrideCaptureOutInCue{"FormatOverrideCaptureOutInCue"};
inline constexpr CommandId FormatFitOutToInCue{"FormatFitOutToInCue"};
inline constexpr CommandId FormatFitNextInToOutCue{"FormatFitNextInToOutCue"};
inline constexpr CommandId Textindent{"Textindent"};
} // namespace Mq::App::Cmd
