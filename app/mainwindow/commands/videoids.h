// SPDX-License-Identifier: GPL-3.0-or-later
// The ids of the commands videocommands.cpp defines; each id's string is its QAction's object name.
// Code that only names one of them includes this header, not the area's class header.
#pragma once

#include "../commandids.h"

namespace Mq::App::Cmd {
// Each string is looked up as a QAction's object name, so it must stay exactly as spelled here,
// capitals included; renaming one breaks the lookup for every caller that includes this header.
inline constexpr CommandId SetupVideoConfiguration{"SetupVideoConfiguration"};
inline constexpr CommandId VideoVideoPlay{"VideoVideoPlay"};
inline constexpr CommandId VideoStop{"VideoStop"};
inline constexpr CommandId VideoRecord{"VideoRecord"};
inline constexpr CommandId VideoLiveVideoInput{"VideoLiveVideoInput"};
// VideoFastRewind and VideoFastForward have button twins, VideoFastRewindButton and
// VideoFastForwardButton, that name separate actions.
inline constexpr CommandId VideoFastRewind{"VideoFastRewind"};
inline constexpr CommandId VideoFastForward{"VideoFastForward"};
inline constexpr CommandId VideoFramestepforward1{"VideoFramestepforward1"};
inline constexpr CommandId VideoFramestepback1{"VideoFramestepback1"};
inline constexpr CommandId VideoGotoNextSceneChange{"VideoGotoNextSceneChange"};
inline constexpr CommandId VideoGotopreviousscenechange{"VideoGotopreviousscenechange"};
inline constexpr CommandId VideoGotoNextUnchainedOutCue{"VideoGotoNextUnchainedOutCue"};
inline constexpr CommandId VideoJumpForward{"VideoJumpForward"};
inline constexpr CommandId VideoJumpBackward{"VideoJumpBackward"};
inline constexpr CommandId VideoChangeSpeedForward{"VideoChangeSpeedForward"};
inline constexpr CommandId VideoChangeSpeedBackward{"VideoChangeSpeedBackward"};
inline constexpr CommandId VideoGotoLastStop{"VideoGotoLastStop"};
inline constexpr CommandId VideoJumpToInCue{"VideoJumpToInCue"};
inline constexpr CommandId VideoJumpToOutCue{"VideoJumpToOutCue"};
inline constexpr CommandId VideoScanVideoContent{"VideoScanVideoContent"};
inline constexpr CommandId VideoCorrectCuesToScenechanges{"VideoCorrectCuesToScenechanges"};
// inline constexpr gives one shared object per id across every file that includes this header,
// with no separate definition needed.
inline constexpr CommandId VideoAdjustvideotimecode1{"VideoAdjustvideotimecode1"};
inline constexpr CommandId VideoVideofilemanager{"VideoVideofilemanager"};
inline constexpr CommandId VideoCheckForDroppedFrames{"VideoCheckForDroppedFrames"};
inline constexpr CommandId VideoCorrectEverything{"VideoCorrectEverything"};
inline constexpr CommandId VideoScanVideoAndAudioStreams{"VideoScanVideoAndAudioStreams"};
// The button ids are distinct from the menu ids above (VideoPlayButton and VideoVideoPlay), so
// each tool bar button names an action of its own.
inline constexpr CommandId VideoPlayButton{"VideoPlayButton"};
inline constexpr CommandId VideoStopButton{"VideoStopButton"};
inline constexpr CommandId VideoFastRewindButton{"VideoFastRewindButton"};
inline constexpr CommandId VideoFastForwardButton{"VideoFastForwardButton"};
inline constexpr CommandId VideoRecordButton{"VideoRecordButton"};
inline constexpr CommandId VideoLiveButton{"VideoLiveButton"};
// VideoVideoManagerButton is the tool bar's id for the clip manager, apart from the menu's
// VideoVideofilemanager.
inline constexpr CommandId VideoVideoManagerButton{"VideoVideoManagerButton"};
} // namespace Mq::App::Cmd
