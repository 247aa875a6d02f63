// SPDX-License-Identifier: GPL-3.0-or-later
#include "logging.h"
#include "mqassert.h"

#include "utils.h"

#include <QByteArray>
#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace Mq::Core {

namespace {

std::mutex g_mutex;
QString g_path; // empty until the first line of the run
// The log held open with a shared lock for the rest of the run: it tells a program starting
// beside this one (a second editor, test programs run side by side) that the file is in use.
int g_lockFd = -1;

// O_NOFOLLOW: a planted symbolic link must never make us truncate or append to another file.
int openLog(int extraFlags)
{
    const QByteArray native = QFile::encodeName(g_path);
    return ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | extraFlags,
                  0600);
}

int lockFile(int fd, int operation)
{
    int rc;
    do {
        rc = ::flock(fd, operation | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

void releaseLocked()
{
    if (g_lockFd >= 0)
        ::close(g_lockFd);
    g_lockFd = -1;
}

void initLocked()
{
    releaseLocked();
    QString folder;
    GetCommonDataFolder(folder);
    g_path = QDir(folder).filePath(QStringLiteral("LogInfo.txt"));
    const int fd = openLog(0);
    if (fd < 0)
        return;
    // The run's lines start an empty file only when no other running program writes to it;
    // otherwise they are added to that program's, which stay. Nobody ever waits for a lock.
    if (lockFile(fd, LOCK_EX) == 0) {
        // A file that cannot be emptied still takes the lines at its end.
        [[maybe_unused]] const int emptied = ::ftruncate(fd, 0);
    }
    // From the exclusive lock to the shared one another run may empty the file, which holds none
    // of this run's lines yet.
    lockFile(fd, LOCK_SH);
    g_lockFd = fd;
}

void appendLocked(const QByteArray &bytes)
{
    if (g_path.isEmpty())
        initLocked();
    const int fd = openLog(O_APPEND);
    if (fd < 0)
        return;
    QByteArray line = bytes;
    line.append("\r\n");
    const char *p = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n <= 0)
            break;
        p += n;
        left -= n;
    }
    ::close(fd);
}

} // namespace

void InitLogFile()
{
    std::lock_guard lock(g_mutex);
    initLocked();
}

void LogLine(const QString &line)
{
    std::lock_guard lock(g_mutex);
    appendLocked(line.toUtf8());
}

void LogException(const std::exception &e)
{
    std::lock_guard lock(g_mutex);
    appendLocked(QByteArray(e.what()));
}

QString LogFilePath()
{
    std::lock_guard lock(g_mutex);
    if (g_path.isEmpty())
        initLocked();
    return g_path;
}

void LogAssertFailure(const char *condition, const char *file, int line)
{
    LogLine(QStringLiteral("Assertion failed: %1 at %2:%3")
                .arg(QString::fromUtf8(condition), QString::fromUtf8(file))
                .arg(line));
}

void ResetLogForTests()
{
    std::lock_guard lock(g_mutex);
    releaseLocked();
    g_path.clear();
}

} // namespace Mq::Core
