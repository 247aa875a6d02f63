// SPDX-License-Identifier: GPL-3.0-or-later
// Slices of the main window's state that several controllers read: the file session (owned by
// the file commands) and the mode flags (held by EditModes, editmodes.h). Plain values.
#pragma once

#include <QString>

namespace Mq::App {

inline const QString Untitled = QStringLiteral("Untitled");

struct FileSession
{
    QString FileName = Untitled;
    bool Modified = false;
};

struct ModeFlags
{
    bool DisplayMode = false;
    bool VideoCacheMode = false;
    bool ClipPlayback = false;
    bool Recording = false;
    bool FullScreen = false;
    // The document is in the word processor; the editor holds nothing to store.
    bool WordMode = false;
};

} // namespace Mq::App
