// SPDX-License-Identifier: GPL-3.0-or-later
// One frame of a clip: its media time and the time code the subtitler works with.
#pragma once

#include <cstdint>

namespace Mq::Media {

struct TimeCodeSync
{
    enum Flag : int16_t { NotExamined = 0, Examined = 1, SceneChange = 2 };

    int32_t timeCode = -1;    // ms at the global frame rate; -1 = no time code
    int64_t mediaTime = 0;    // 100-ns units from the clip's start
    int64_t captureClock = 0; // recorded clips: ms from the first captured frame
    int64_t frameIndex = 0;   // index when generated; not kept in the side file
    int16_t flag = NotExamined;
    uint32_t difference = 0; // scene detector's difference to the frame before

    bool operator==(const TimeCodeSync &) const = default;
};

} // namespace Mq::Media
