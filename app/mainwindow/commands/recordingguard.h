// SPDX-License-Identifier: GPL-3.0-or-later
// What waits while a recording runs: the commands that would stop, replace or re-route the clip
// being recorded, or change the window around its picture, are refused with one message, so a
// recording ends only through Stop (or through closing the editor, which asks). The command
// registry asks the guard before each command; windows of the editor that are no commands (the
// Play button's clip menu) ask it by name. Other commands (the file commands among them) work
// beside the recording.
//
// References must outlive the object. GUI thread only.
#pragma once

#include <QString>

namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

struct ModeFlags;

class RecordingGuard
{
public:
    RecordingGuard(const ModeFlags &modes, Platform::Prompts::Prompts &prompts);

    // True while a recording runs and the command of name waits for its end; the subtitler is
    // told which.
    bool Refuses(const QString &name) const;

private:
    bool refuse(const QString &what) const;

    const ModeFlags &m_modes;
    Platform::Prompts::Prompts &m_prompts;
};

} // namespace Mq::App
