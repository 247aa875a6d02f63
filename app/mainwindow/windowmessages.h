// SPDX-License-Identifier: GPL-3.0-or-later
// The ids of the messages the main window takes from other windows (the clip manager, the
// recording status, the preferences, the spelling window). The values are the system's own.
#pragma once

#include <cstdint>

namespace Mq::App {

enum class WindowMessage : int32_t {
    StopVideo = 10000,
    RecordVideo = 10001,
    ResetVideoHandler = 10002,
    FrameRateChanged = 10003,
    InsertText = 10100,
};

} // namespace Mq::App
