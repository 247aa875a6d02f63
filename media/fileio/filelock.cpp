// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelock.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace Mq::Media {

namespace {

// Real time for RetryPolicy when it names no clock; tests pass their own IRetryClock instead.
class SteadyRetryClock final : public IRetryClock
{
public:
    int64_t NowMs() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

} // namespace

IRetryClock &SystemRetryClock()
{
    // A function-local static is built once, thread-safely, on first use, and then shared by every
    // caller.
    static SteadyRetryClock clock;
    return clock;
}

FileLock::~FileLock()
{
    Release();
}

// Safe to call repeatedly: m_fd becomes -1, so a second call and the destructor do nothing.
void FileLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd); // drops the flock as well
    m_fd = -1;
}

FileLock::Status FileLock::Acquire(const QString &path, Mode mode, const RetryPolicy &retry)
{
    // A reused FileLock drops its previous file and lock first, and Errno() only ever describes
    // this attempt.
    Release();
    m_errno = 0;
    const QByteArray native = QFile::encodeName(path);
    // O_CLOEXEC keeps a started child from inheriting the descriptor, which would keep the flock
    // held after Release.
    m_fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0) {
        m_errno = errno;
        return m_errno == ENOENT ? Status::Missing : Status::Error;
    }
    IRetryClock &clock = retry.clock ? *retry.clock : SystemRetryClock();
    // LOCK_NB makes each attempt return at once; the loop does the waiting, so the clock decides
    // the time-out.
    const int op = (mode == Mode::Read ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const int64_t deadline = clock.NowMs() + retry.timeoutMs;
    for (;;) {
        if (::flock(m_fd, op) == 0)
            return Status::Ok;
        const int err = errno;
        if (err != EWOULDBLOCK && err != EINTR) {
            m_errno = err;
            Release();
            return Status::Error;
        }
        // The deadline is checked only after a failed attempt, so even a time-out of 0 tries once.
        if (clock.NowMs() >= deadline) {
            Release();
            return Status::Busy;
        }
        clock.SleepMs(retry.intervalMs);
    }
}

bool FileLock::ReadAll(QByteArray &out)
{
    out.clear();
    // The descriptor's offset may have moved in an earlier read, so reading restarts at byte 0.
    if (m_fd < 0 || ::lseek(m_fd, 0, SEEK_SET) < 0) {
        m_errno = m_fd < 0 ? EBADF : errno;
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_errno = errno;
            return false;
        }
        out.append(buffer, n);
    }
}

} // namespace Mq::Media
