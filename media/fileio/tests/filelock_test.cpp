// SPDX-License-Identifier: GPL-3.0-or-later
#include <media/fileio/filelock.h>
#include <media/fileio/tests/fixtures.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Mq::Media;

using namespace Mq::Media::Testing;

// StepClock moves only when slept on, so the number of sleeps shows the retry loop exactly: no
// wait happens.
TEST(FileLock, TimesOutAfterTheGivenTimeWhileAnotherHolderLocks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.txt");
    WriteTestFile(path, "x");
    ForeignLock other(path, LOCK_EX);

    for (auto [mode, timeout] :
         {std::pair{FileLock::Mode::Read, 1000}, std::pair{FileLock::Mode::Write, 5000}}) {
        StepClock clock;
        FileLock lock;
        EXPECT_EQ(lock.Acquire(path, mode, {timeout, 10, &clock}), FileLock::Status::Busy);
        // A 1000 ms time-out at a 10 ms interval sleeps 100 times before now reaches the deadline;
        // 5000 ms sleeps 500 times.
        EXPECT_EQ(clock.sleeps, timeout / 10);
        EXPECT_EQ(clock.now, timeout);
    }
}

// Another holder's shared lock lets a reader in at once, but keeps a writer out.
TEST(FileLock, ReadersShareWritersDoNot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.txt");
    WriteTestFile(path, "abc");
    ForeignLock reader(path, LOCK_SH);
    StepClock clock;

    FileLock read;
    ASSERT_EQ(read.Acquire(path, FileLock::Mode::Read, {1000, 10, &clock}), FileLock::Status::Ok);
    QByteArray bytes;
    ASSERT_TRUE(read.ReadAll(bytes));
    EXPECT_EQ(bytes, "abc");
    // Success on the first try sleeps not at all.
    EXPECT_EQ(clock.sleeps, 0);

    FileLock write;
    // Both the foreign reader and the read lock above hold shared locks, so the exclusive one is
    // Busy after its 50 ms.
    EXPECT_EQ(write.Acquire(path, FileLock::Mode::Write, {50, 10, &clock}), FileLock::Status::Busy);
    // A missing file fails at open, before the clock or the lock is used.
    EXPECT_EQ(write.Acquire(dir.filePath("none.txt"), FileLock::Mode::Write, {50, 10, &clock}),
              FileLock::Status::Missing);
}
