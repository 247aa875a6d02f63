// SPDX-License-Identifier: GPL-3.0-or-later
// Routing of an analog capture card before preview or recording: the last composite input goes
// to the decoder, the tuner's sound to the card's sound input. Called on the main thread with the
// card the capture uses; the card stays owned by the caller.
#pragma once

#include <QString>

#include <functional>

namespace Mq::Media {

class IV4l2Io;

struct CaptureReporter
{
    std::function<void(const QString &)> log;     // the graph log
    std::function<void(const QString &)> message; // the subtitler (and the log)
};

// False when a route the card offers could not be made (the subtitler is told); a card with one
// input or none needs no routing and answers true.
bool RouteAnalogInputs(IV4l2Io &card, const CaptureReporter &report);

} // namespace Mq::Media
