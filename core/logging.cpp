// SPDX-License-Identifier: GPL-3.0-or-later
#include "logging.h"
#include "mqassert.h"

#include "utils.h"

#include <QByteArray>
#include <QDir>

#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace Mq::Core {

namespace {

std::mutex g_mutex;
QString g_path; // empty until the first line of the run

// O_NOFOLLOW: a planted symbolic link must never make us truncate or append to another file.
int openLog(int extraFlags)
{
    const QByteArray native = QFile::encodeName(g_path);
    return ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | extraFlags,
                  0600);
}

void initLocked()
{
    QString folder;
    GetCommonDataFolder(folder);
    g_path = QDir(folder).filePath(QStringLiteral("LogInfo.txt"));
    const int fd = openLog(O_TRUNC);
    if (fd >= 0)
        ::close(fd);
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
    g_path.clear();
}

} // namespace Mq::Core
