// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's diagnostics: FFmpeg's own messages go to "GraphBuilderLog.txt" in the log folder,
// and the engine's step lines go to the program log. Any thread may log; lines are serialised.
#pragma once

#include <QString>

namespace Mq::Media {

inline const QString GraphLogFileName = QStringLiteral("GraphBuilderLog.txt");

// Routes FFmpeg's messages into folder/"GraphBuilderLog.txt", deleted and created anew. A folder
// that cannot be written only loses the log. Safe to call again (the file starts over).
void StartGraphLog(const QString &folder);
// FFmpeg's messages are dropped again and the file is closed.
void StopGraphLog();
QString GraphLogPath();

// The folder of the program log ("LogInfo.txt"), where the graph log goes too.
QString LogFolder();
// One line for the program log.
void EngineLog(const QString &line);

} // namespace Mq::Media
