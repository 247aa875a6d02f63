// SPDX-License-Identifier: GPL-3.0-or-later
// The clip's time-code list as the engine's transport needs it (lookups only). The engine's own
// TimeCodeList implements it (tests may put a fake in its place); main thread only.
#pragma once

#include <cstdint>

namespace Mq::Media {

class TimeCodeSource
{
public:
    virtual ~TimeCodeSource() = default;
    virtual int32_t count() const = 0;
    // Index of the entry whose frame holds media time mt, or -1.
    virtual int32_t findFrameByTime(int64_t mediaTime) const = 0;
    // Index of the entry carrying time code ms, or -1.
    virtual int32_t findByTimecode(int32_t ms) const = 0;
    virtual int32_t timeCodeOf(int32_t index) const = 0;
    virtual int64_t mediaTimeOf(int32_t index) const = 0;
};

} // namespace Mq::Media
