// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a whole file through a temporary file in the same folder and a rename, so a crash or a full
// disk never leaves a half-written file in place of the old one. Any thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace Mq::Core {

// 0 on success, else the errno of the step that failed (the old file is then untouched). A new file
// gets mode 0644; a replaced file keeps its mode.
int WriteFileAtomically(const QString &path, const QByteArray &bytes);

// EACCES, EPERM and EROFS: the folder is not writable for us (the "write access" messages).
bool IsAccessError(int errnoValue);

QString ErrnoText(int errnoValue);

} // namespace Mq::Core
