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
    EXPECT_FALSE(editorIsRunning(path));
    auto first = std::make_unique<EditorInstanceLock>(path);
    ASSERT_TRUE(first->isHeld()) << first->errorText().toStdString();
    // A second editor starts normally.
    EditorInstanceLock second(path);
    EXPECT_TRUE(second.isHeld());
    EXPECT_TRUE(editorIsRunning(path));
    first.reset();
    EXPECT_TRUE(editorIsRunning(path));
}

TEST(InstanceLock, ReleasedWhenTheLastEditorEnds)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Marrowquill.exe.lock";
    {
        EditorInstanceLock editor(path);
        EXPECT_TRUE(editorIsRunning(path));
    }
    EXPECT_FALSE(editorIsRunning(path));
    // Private to the user; others cannot hold it to block the setup program.
    EXPECT_FALSE(QFile::permissions(path) &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

TEST(InstanceLock, ALinkInPlaceOfTheLockFileIsNotFollowed)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Marrowquill.exe.lock";
    ASSERT_TRUE(QFile::link(dir.path() + "/elsewhere", path));
    EditorInstanceLock editor(path);
    EXPECT_FALSE(editor.isHeld());
    EXPECT_FALSE(editor.errorText().isEmpty());
    EXPECT_FALSE(QFile::exists(dir.path() + "/elsewhere"));
}
