// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's state codes, on their own so that callers that only ask a handler for its state
// need not see the engine. The values are the ones the editor has always used (scripts and
// stored states rely on them).
#pragma once

#include <cstdint>

namespace Mq::Media {

enum EngineState : int32_t {
    StateNoGraph = -1,
    StateReady = 0, // playback graph ready or playing
    StateRecording = 1,
    StateSteppingForward = 2,
    StateSteppingBack = 3,
    StatePreview = 4,
    StateStopped = 5, // paused on a frame
    StateScanning = 6,
};

} // namespace Mq::Media
