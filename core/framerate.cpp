// SPDX-License-Identifier: GPL-3.0-or-later
#include "framerate.h"

#include "timecode.h"

#include <atomic>

namespace Mq::Core {

namespace {

// Read by decode threads as well as the main thread; written only by FrameRate::Set.
std::atomic<double> g_frameRate{25.0};

} // namespace

double GetFrameRate()
{
    return g_frameRate.load();
}

FrameRate &FrameRate::Instance()
{
    static FrameRate owner;
    return owner;
}

bool FrameRate::Set(double rate, Source source)
{
    if (!IsValidFrameRate(rate))
        return false;
    const double before = g_frameRate.exchange(rate);
    if (rate != before)
        emit Changed(rate, source);
    return true;
}

} // namespace Mq::Core
