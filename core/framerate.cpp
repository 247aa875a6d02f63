// SPDX-License-Identifier: GPL-3.0-or-later
#include "framerate.h"

#include "timecode.h"

namespace Mq::Core {

FrameRate &FrameRate::Instance()
{
    static FrameRate owner;
    return owner;
}

bool FrameRate::Set(double rate, Source source)
{
    const double before = GetFrameRate();
    if (!SetFrameRate(rate))
        return false;
    if (rate != before)
        emit Changed(rate, source);
    return true;
}

} // namespace Mq::Core
