// SPDX-License-Identifier: GPL-3.0-or-later
#include "playbackrate.h"

#include <media/engine/videoengine.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <cmath>
#include <thread>

namespace Mq::Media::Fixture {

double playbackRate(const VideoEngine &engine, int startFrame, double seconds)
{
    const int64_t L = engine.frameDuration();
    // The clock holds where it stood until the pipeline has taken the Play command in.
    const int64_t started = startFrame * L - L / 2;
    struct Sample
    {
        int64_t position;
        int64_t clock;
        int64_t wallBefore; // 100-ns units, around the clock's reading
        int64_t wallAfter;
    };
    QElapsedTimer wall;
    wall.start();
    auto sample = [&] {
        Sample s;
        s.position = engine.GetCurrentPosition();
        s.wallBefore = wall.nsecsElapsed() / 100;
        s.clock = engine.GetClockTime();
        s.wallAfter = wall.nsecsElapsed() / 100;
        // Read before the clock: the frame was shown at or before this clock time.
        if (s.clock >= started) {
            EXPECT_LE(s.position, s.clock + L / 2) << "a frame was shown before its time";
        }
        return s;
    };
    auto caughtUp = [&](int64_t notBeforeClock) {
        QElapsedTimer deadline;
        deadline.start();
        Sample s = sample();
        while ((s.clock < notBeforeClock || s.clock - s.position > 2 * L) &&
               deadline.elapsed() < 20000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            s = sample();
        }
        EXPECT_GE(s.clock, notBeforeClock) << "the clock did not run";
        EXPECT_LE(s.clock - s.position, 2 * L) << "the picture fell behind the clock";
        return s;
    };
    const Sample from = caughtUp(started);
    const Sample to = caughtUp(from.clock + std::llround(seconds * 1e7));
    const int64_t clockRun = to.clock - from.clock;
    // A millisecond of slack for the readings themselves.
    EXPECT_GE(clockRun, to.wallBefore - from.wallAfter - 10000) << "the clock ran slow";
    EXPECT_LE(clockRun, to.wallAfter - from.wallBefore + 10000) << "the clock ran fast";
    return clockRun > 0 ? double(to.position - from.position) / double(clockRun) : 0.0;
}

} // namespace Mq::Media::Fixture
