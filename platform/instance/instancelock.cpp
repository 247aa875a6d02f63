// SPDX-License-Identifier: GPL-3.0-or-later
#include "instancelock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Mq::Platform::Instance {

namespace {

int openLockFile(const QString &path)
{
    // O_NOFOLLOW: a planted link must not make us create or lock another file.
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                  0600);
}

} // namespace

QString defaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/Marrowquill.exe.lock");
}

Result<std::unique_ptr<EditorInstanceLock>> EditorInstanceLock::acquire(const QString &path)
{
    const auto systemError = [] {
        const int code = errno;
        return Error{QString::fromLocal8Bit(std::strerror(code)), 0, 0, code};
    };
    const int fd = openLockFile(path);
    if (fd < 0)
        return systemError();
    int rc;
    do {
        rc = ::flock(fd, LOCK_SH);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const Error failed = systemError();
        ::close(fd);
        return failed;
    }
    return std::unique_ptr<EditorInstanceLock>(new EditorInstanceLock(fd));
}

EditorInstanceLock::~EditorInstanceLock()
{
    ::close(m_fd); // releases the lock
}

bool editorIsRunning(const QString &path)
{
    const int fd = openLockFile(path);
    if (fd < 0)
        return false; // no lock file can be made, so no editor holds one
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace Mq::Platform::Instance
