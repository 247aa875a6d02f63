// SPDX-License-Identifier: GPL-3.0-or-later
// Sets the process-wide frame rate for one test and puts the old one back.
#pragma once

#include <core/framerate.h>
#include <core/timecode.h>

namespace Mq::Media::Testing {

class FrameRateScope
{
public:
    explicit FrameRateScope(double rate) : m_old(Core::GetFrameRate())
    {
        Core::FrameRate::Instance().Set(rate, Core::FrameRate::Source::Preferences);
    }
    ~FrameRateScope()
    {
        Core::FrameRate::Instance().Set(m_old, Core::FrameRate::Source::Preferences);
    }

private:
    double m_old;
};

} // namespace Mq::Media::Testing
