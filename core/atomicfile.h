// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a whole file through a temporary file in the same folder and a rename, so a crash or a
// full disk never leaves a half-written file in place of the old one. A symbolic link is followed:
// the file it points to is replaced and the link stays. Temporary files left behind by a write that
// was killed are removed by the next write of the same file. Any thread.
#pragma once

#include "result.h"

#include <QByteArray>
#include <QString>

namespace Mq::Core {

// On failure the error's code is the errno of the step that failed and its text that errno's text
// (the old file is then untouched and no temporary file is left). A new file gets mode 0644; a
// replaced file keeps its mode. An existing file without write permission is not replaced
// (EACCES).
Result<void> WriteFileAtomically(const QString &path, const QByteArray &bytes);

// EACCES, EPERM and EROFS: the folder is not writable for us (the "write access" messages).
bool IsAccessError(int errnoValue);

QString ErrnoText(int errnoValue);

// Tests only: the next write fails with errnoValue once its temporary file holds the data, as a
// full disk at the final flush would.
void FailNextAtomicWriteForTests(int errnoValue);

} // namespace Mq::Core
