// SPDX-License-Identifier: GPL-3.0-or-later
// The owner of the program's frame rate and its only writer. Every change (a preference, a clip's
// rate adopted on play, a script, a test that needs a rate) goes through Set, and Changed tells
// whoever shows the rate or depends on it. GetFrameRate() in timecode.h stays the cheap read
// behind the conversions.
#pragma once

#include <QObject>

namespace Mq::Core {

class FrameRate final : public QObject
{
    Q_OBJECT

public:
    // Who asked for the change: a listener may act on one source only (a rate set in the
    // preferences regenerates the clip's time codes, the clip's own rate must not).
    enum class Source { Preferences, Clip, Script };
    Q_ENUM(Source)

    static FrameRate &Instance();

    // Refuses zero, negative, NaN and infinite rates: the old rate stays and the result is false.
    // A rate equal to the current one is accepted without an announcement.
    bool Set(double rate, Source source);

signals:
    void Changed(double rate, Mq::Core::FrameRate::Source source);

private:
    FrameRate() = default;
};

} // namespace Mq::Core
