// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfile.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Mq::Core {

namespace {

std::atomic<int> injectedFailure{0};

// Our temporary files are "." + the file's name + this + six letters or digits (mkostemp), and
// are locked while their write is running.
constexpr char TempInfix[] = ".mqtmp.";
constexpr int MaxLinkHops = 40;

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The file a chain of symbolic links ends at (the path itself when it is no link, also when it
// does not exist yet: a link to a missing file creates that file). Empty with err set when the
// chain cannot be followed.
QByteArray resolveLinks(QByteArray path, int &err)
{
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat st
        {
        };
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        if (n < 0 || n >= ssize_t(sizeof target)) {
            err = n < 0 ? errno : ENAMETOOLONG;
            return {};
        }
        const QByteArray link(target, n);
        path = link.startsWith('/') ? link : folderOf(path) + '/' + link;
    }
    err = ELOOP;
    return {};
}

bool isTempSuffix(const char *suffix)
{
    if (std::strlen(suffix) != 6)
        return false;
    for (const char *c = suffix; *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')))
            return false;
    return true;
}

// Removes temporary files of ours for this file whose writer is gone: a running write holds a
// lock on its file, so only files nobody locks are taken.
void removeStaleTemporaries(const QByteArray &folder, const QByteArray &name)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const QByteArray prefix = '.' + name + TempInfix;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.constData(), size_t(prefix.size())) != 0 ||
            !isTempSuffix(entry->d_name + prefix.size()))
            continue;
        const QByteArray stale = folder + '/' + entry->d_name;
        const int fd = ::open(stale.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st
        {
        };
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(stale.constData());
        ::close(fd);
    }
    ::closedir(dir);
}

// The path as the system resolves it: made absolute but not cleaned, because removing "x/.." by
// its text would go up from x's name and not from where a link named x leads.
QByteArray absolutePath(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    return name.startsWith('/') ? name : QFile::encodeName(QDir::currentPath()) + '/' + name;
}

// A new temporary file for name in folder, locked. The lock is taken after the file exists, so a
// sweep of another writer may have removed it in between: then the name no longer leads to the
// file opened, and another is made.
int createLockedTemporary(const QByteArray &folder, const QByteArray &name, QByteArray &temp)
{
    for (;;) {
        temp = folder + "/." + name + TempInfix + "XXXXXX";
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        // Waits while a sweep holds it for the moment between its lock and its unlink.
        while (::flock(fd, LOCK_EX) != 0)
            if (errno != EINTR) {
                const int err = errno;
                ::unlink(temp.constData());
                ::close(fd);
                errno = err;
                return -1;
            }
        struct stat opened
        {
        }, named{};
        if (::fstat(fd, &opened) == 0 && ::lstat(temp.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const QString &path)
{
    const QByteArray target = resolveLinks(absolutePath(path), m_err);
    if (target.isEmpty())
        return;
    const QByteArray folder = folderOf(target);
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1);

    mode_t mode = 0644;
    struct stat old
    {
    };
    if (::stat(target.constData(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            m_err = EISDIR; // never replace a folder or a device by a file
            return;
        }
        // The rename needs only the folder's permission; a file without write permission is
        // kept as a safe save keeps it (root's access() would allow it, the mode bits do not).
        if ((old.st_mode & 0222) == 0) {
            m_err = EACCES;
            return;
        }
        // access() says why (a read-only file system is EROFS, not a permission problem).
        if (::access(target.constData(), W_OK) != 0) {
            m_err = errno;
            return;
        }
        mode = old.st_mode & 07777;
    }

    removeStaleTemporaries(folder, name);
    // Its lock is held until the rename: it tells the sweeps of other writers that this one is
    // alive.
    m_fd = createLockedTemporary(folder, name, m_temp);
    if (m_fd < 0) {
        m_err = errno;
        return;
    }
    m_target = target;
    if (::fchmod(m_fd, mode) != 0)
        m_err = errno;
}

AtomicFileWriter::~AtomicFileWriter()
{
    discard();
}

bool AtomicFileWriter::write(const char *data, qsizetype size)
{
    if (m_err == 0 && m_fd < 0)
        m_err = EBADF; // committed already
    if (m_err == 0 && !writeAll(m_fd, data, size))
        m_err = errno;
    return m_err == 0;
}

Result<void> AtomicFileWriter::commit()
{
    if (m_err == 0 && m_fd < 0)
        m_err = EBADF;
    if (m_err == 0 && ::fsync(m_fd) != 0)
        m_err = errno;
    if (m_err == 0)
        m_err = injectedFailure.exchange(0);
    if (m_err == 0 && ::rename(m_temp.constData(), m_target.constData()) != 0)
        m_err = errno;
    if (m_err != 0) {
        discard();
        return Error{ErrnoText(m_err), 0, 0, m_err};
    }
    ::close(m_fd);
    m_fd = -1;
    return Success();
}

void AtomicFileWriter::discard()
{
    if (m_fd < 0)
        return;
    ::unlink(m_temp.constData());
    ::close(m_fd);
    m_fd = -1;
}

Result<void> WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    AtomicFileWriter writer(path);
    writer.write(bytes.constData(), bytes.size());
    return writer.commit();
}

bool IsAccessError(int errnoValue)
{
    return errnoValue == EACCES || errnoValue == EPERM || errnoValue == EROFS;
}

QString ErrnoText(int errnoValue)
{
    return QString::fromLocal8Bit(std::strerror(errnoValue));
}

void FailNextAtomicWriteForTests(int errnoValue)
{
    injectedFailure.store(errnoValue);
}

} // namespace Mq::Core
