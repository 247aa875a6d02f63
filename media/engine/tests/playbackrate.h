// SPDX-License-Identifier: GPL-3.0-or-later
// Playing in real time, measured against the engine's own clock, which a busy machine cannot
// speed up or slow down (a wall-clock measure fails whenever the pipeline thread waits for a
// processor at one end of it and catches up at the other).
#pragma once

namespace Mq::Media {
class VideoEngine;
}

namespace Mq::Media::Fixture {

// Called right after Play from `startFrame`. Checks that the clock runs at the steady clock's
// pace and that the picture is never ahead of it, and returns how far the picture advanced per
// clock second over at least `seconds` of clock time, measured between two moments where the
// picture had caught up with the clock (to within two frames; each awaited for up to 20 s).
double playbackRate(const VideoEngine &engine, int startFrame, double seconds);

} // namespace Mq::Media::Fixture
