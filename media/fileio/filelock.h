// SPDX-License-Identifier: GPL-3.0-or-later
// Advisory locks on the files that sit beside a clip (time-code side file, peak file). Linux has no
// share-mode locks, so two programs agree through flock: readers take a shared lock, writers an
// exclusive one, each retried at a fixed interval until a time-out. The clock is injectable so that
// tests do not wait for real.
#pragma once

#include <QString>

#include <cstdint>

namespace Mq::Media {

class IRetryClock
{
public:
    virtual ~IRetryClock() = default;
    virtual int64_t NowMs() = 0;
    virtual void SleepMs(int ms) = 0;
};

// The steady clock and a real sleep; shared, safe from any thread.
IRetryClock &SystemRetryClock();

struct RetryPolicy
{
    int timeoutMs = 1000;
    int intervalMs = 10;
    IRetryClock *clock = nullptr; // nullptr: SystemRetryClock()
};

// One open, locked file. Owns its descriptor; the lock goes with it on destruction. Not shared
// between threads.
class FileLock final
{
public:
    enum class Mode { Read, Write };
    enum class Status { None, Ok, Missing, Busy, Error };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Opens path read-only (also for Write: the lock guards the name while a new file replaces it
    // by rename) and locks it. Missing: the file does not exist; Busy: still locked by another
    // holder when the time-out passed; Error: see Errno().
    Status Acquire(const QString &path, Mode mode, const RetryPolicy &retry);
    void Release();

    int Fd() const { return m_fd; }
    int Errno() const { return m_errno; }
    // Reads the whole file from its start; false with Errno() set on a read error.
    bool ReadAll(QByteArray &out);

private:
    int m_fd = -1;
    int m_errno = 0;
};

} // namespace Mq::Media
