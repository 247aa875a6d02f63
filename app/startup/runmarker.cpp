// SPDX-License-Identifier: GPL-3.0-or-later
#include "runmarker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Mq::App {

namespace {

int openFile(const QString &path, int flags)
{
    // O_NOFOLLOW: a planted link must not make us lock or remove another file.
    return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
}

bool lockNow(int fd)
{
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

RunMarker::RunMarker(const QString &folder)
{
    const QDir dir(folder);
    if (!QDir().mkpath(folder))
        return;
    const QStringList patterns{QStringLiteral("run-*.lock"), QStringLiteral("starting-*")};
    for (const QString &name : dir.entryList(patterns, QDir::Files | QDir::Hidden)) {
        const QString path = dir.filePath(name);
        const int fd = openFile(path, O_RDWR);
        if (fd < 0)
            continue;
        // Free only when the run that made it holds it no more. A run that ended before its
        // marker was named had not started work yet.
        if (lockNow(fd)) {
            m_unclean = m_unclean || name.startsWith(QLatin1String("run-"));
            QFile::remove(path);
        }
        ::close(fd);
    }
    // Locked before it gets a marker's name, so no other editor ever finds it free; linked to
    // that name, which never replaces a marker of another run of the same moment.
    const QString stamp = QStringLiteral("%1-%2")
                              .arg(QCoreApplication::applicationPid())
                              .arg(QDateTime::currentMSecsSinceEpoch());
    const QString pending = dir.filePath(QStringLiteral("starting-") + stamp);
    const int fd = openFile(pending, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0)
        return;
    if (lockNow(fd)) {
        for (int n = 0; n < 100 && m_path.isEmpty(); ++n) {
            const QString path = dir.filePath(QStringLiteral("run-%1-%2.lock").arg(stamp).arg(n));
            if (::link(QFile::encodeName(pending).constData(),
                       QFile::encodeName(path).constData()) == 0)
                m_path = path;
            else if (errno != EEXIST)
                break;
        }
    }
    QFile::remove(pending);
    if (m_path.isEmpty())
        ::close(fd);
    else
        m_fd = fd;
}

RunMarker::~RunMarker()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so no other editor can take it for an ended run's.
    QFile::remove(m_path);
    ::close(m_fd);
}

} // namespace Mq::App
