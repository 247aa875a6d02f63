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

// The same write for a file made piece by piece, so that it need not be held in memory: write()
// as often as needed, then commit(). Destroyed without a commit (a failure, a stop), it leaves the
// old file as it was and no temporary file. Not copyable; one thread at a time.
class AtomicFileWriter final
{
public:
    // Checks the target and opens the temporary file; a failure shows in write() and commit().
    explicit AtomicFileWriter(const QString &path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    // Appends; false once any step has failed.
    bool write(const char *data, qsizetype size);
    // Flushes to the disk and renames over the file, with the failure of the first step that
    // failed (as WriteFileAtomically). Once only.
    Result<void> commit();

private:
    void discard();

    QByteArray m_target;
    QByteArray m_temp;
    int m_fd = -1;
    int m_err = 0;
};

// EACCES, EPERM and EROFS: the folder is not writable for us (the "write access" messages).
bool IsAccessError(int errnoValue);

QString ErrnoText(int errnoValue);

// Tests only: the next write fails with errnoValue once its temporary file holds the data, as a
// full disk at the final flush would.
void FailNextAtomicWriteForTests(int errnoValue);

} // namespace Mq::Core
