// SPDX-License-Identifier: GPL-3.0-or-later
// The log file "LogInfo.txt": one UTF-8 line per call, no time stamp or level, emptied by the first
// line of each run unless another running program (a second editor) writes to it: then the run's
// lines follow that program's. Logging never fails its caller: a line that cannot be written is
// lost. Any thread may log; lines are serialised. Never log secrets (service keys, credentials).
#pragma once

#include <QString>

#include <exception>

namespace Mq::Core {

void LogLine(const QString &line);
void LogException(const std::exception &e);
// Works out the path and empties the file when no other program writes to it; run by the first
// line of the run.
void InitLogFile();
// The file the log writes to (worked out once per run).
QString LogFilePath();
// Tests: forget the path so that the next line starts a new run.
void ResetLogForTests();

} // namespace Mq::Core
