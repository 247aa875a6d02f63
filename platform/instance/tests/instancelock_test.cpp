// SPDX-License-Identifier: GPL-3.0-or-later
#include <platform/instance/instancelock.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Mq::Platform::Instance;

TEST(InstanceLock, SetupSeesAnEditorOnlyWhileOneRuns)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Marrowquill.exe.lock";
    // The probe creates the file and closes it again, so its own try-lock never counts as an
    // editor.
    EXPECT_FALSE(editorIsRunning(path));
    auto first = EditorInstanceLock::acquire(path);
    ASSERT_TRUE(first) << first.error().toStdString();
    // A second editor starts normally.
    const auto second = EditorInstanceLock::acquire(path);
    // Shared locks coexist, so two editors hold the file at once.
    EXPECT_TRUE(second);
    EXPECT_TRUE(editorIsRunning(path));
    first.value().reset();
    // The second editor's lock still stands after the first is destroyed, so the exclusive probe
    // still fails.
    EXPECT_TRUE(editorIsRunning(path));
}

TEST(InstanceLock, ReleasedWhenTheLastEditorEnds)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Marrowquill.exe.lock";
    {
        const auto editor = EditorInstanceLock::acquire(path);
        EXPECT_TRUE(editorIsRunning(path));
    }
    // The destructor's close dropped the only lock, so the probe's exclusive try-lock now
    // succeeds.
    EXPECT_FALSE(editorIsRunning(path));
    // Private to the user; others cannot hold it to block the setup program.
    EXPECT_FALSE(QFile::permissions(path) &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

TEST(InstanceLock, ALinkInPlaceOfTheLockFileIsNotFollowed)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Marrowquill.exe.lock";
    // A dangling link: following it would create "elsewhere", which the final check rules out.
    ASSERT_TRUE(QFile::link(dir.path() + "/elsewhere", path));
    const auto editor = EditorInstanceLock::acquire(path);
    EXPECT_FALSE(editor);
    EXPECT_FALSE(editor.error().isEmpty());
    EXPECT_FALSE(QFile::exists(dir.path() + "/elsewhere"));
}
