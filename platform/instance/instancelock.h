// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance marker shared by the editor and the setup program, in place of a named
// mutex: a lock file that every running editor holds with a shared lock; the setup program's
// exclusive probe fails while any editor runs. Locks end with the process, so a crashed editor
// leaves nothing behind. Thread: any.
#pragma once

#include <QString>

namespace Mq::Platform::Instance {

// "Marrowquill.exe.lock" in the user's runtime folder (the temporary folder when there is none).
QString defaultLockPath();

// Held by a running editor for its whole life. A second editor starts normally.
class EditorInstanceLock final
{
public:
    explicit EditorInstanceLock(const QString &path = defaultLockPath());
    ~EditorInstanceLock();
    EditorInstanceLock(const EditorInstanceLock &) = delete;
    EditorInstanceLock &operator=(const EditorInstanceLock &) = delete;

    bool isHeld() const { return m_fd >= 0; }
    // Why the lock could not be taken (for the log); empty when held.
    const QString &errorText() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};

// True while an editor holds the lock (the setup program then refuses to run).
bool editorIsRunning(const QString &path = defaultLockPath());

} // namespace Mq::Platform::Instance
