// SPDX-License-Identifier: GPL-3.0-or-later
// The position track bar as the engine sees it; the main window's slider implements it. Main
// thread only. Moves made here are the program's: they never seek (only the user's drags do, and
// the window reports those to VideoEngine::TrackBarChange).
#pragma once

namespace Mq::Media {

class TrackBar
{
public:
    virtual ~TrackBar() = default;
    virtual void setRange(int minimum, int maximum) = 0;
    virtual int position() const = 0;
    virtual void setPosition(int position) = 0;
};

} // namespace Mq::Media
