// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance marker shared by the editor and the setup program, in place of a named
// mutex: a lock file that every running editor holds with a shared lock; the setup program's
// exclusive probe fails while any editor runs. Locks end with the process, so a crashed editor
// leaves nothing behind. Thread: any.
#pragma once

#include <platform/result/result.h>

#include <QString>

#include <memory>

namespace Mq::Platform::Instance {

// "Marrowquill.exe.lock" in the user's runtime folder (the temporary folder when there is none).
QString defaultLockPath();

// Held by a running editor for its whole life. A second editor starts normally.
class EditorInstanceLock final
{
public:
    // The lock, held until it is destroyed; fails with the system's reason (for the log).
    static Result<std::unique_ptr<EditorInstanceLock>>
    acquire(const QString &path = defaultLockPath());
    ~EditorInstanceLock();
    EditorInstanceLock(const EditorInstanceLock &) = delete;
    EditorInstanceLock &operator=(const EditorInstanceLock &) = delete;

private:
    explicit EditorInstanceLock(int fd) : m_fd(fd) {}

    int m_fd;
};

// True while an editor holds the lock (the setup program then refuses to run).
bool editorIsRunning(const QString &path = defaultLockPath());

} // namespace Mq::Platform::Instance
