// SPDX-License-Identifier: GPL-3.0-or-later
// Test helpers shared by the media tests: files, foreign locks, a clock that moves only when
// slept on, and clips made with the ffmpeg CLI. Header only; tests only.
#pragma once

#include <media/fileio/filelock.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Mq::Media::Testing {

class StepClock final : public IRetryClock
{
public:
    int64_t NowMs() override { return now; }
    void SleepMs(int ms) override
    {
        now += ms;
        ++sleeps;
    }
    int64_t now = 0;
    int sleeps = 0;
};

inline void WriteTestFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

inline QByteArray ReadTestFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Holds a flock the way a second program would: through its own open file description.
class ForeignLock
{
public:
    ForeignLock(const QString &path, int op)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        m_locked = m_fd >= 0 && ::flock(m_fd, op | LOCK_NB) == 0;
    }
    ~ForeignLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Locked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

// Runs the ffmpeg CLI with "-v error" before the arguments; the empty string when ffmpeg is not
// installed (the caller skips), else the error output ("" on success is reported as "ok").
inline QString RunFfmpeg(const QStringList &args, QByteArray *output = nullptr)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return QString();
    QProcess p;
    p.start(ffmpeg, QStringList{QStringLiteral("-v"), QStringLiteral("error")} + args);
    if (!p.waitForFinished(120000))
        return QStringLiteral("ffmpeg timed out");
    if (output)
        *output = p.readAllStandardOutput();
    return p.exitCode() == 0 ? QStringLiteral("ok") : QString::fromUtf8(p.readAllStandardError());
}

} // namespace Mq::Media::Testing
