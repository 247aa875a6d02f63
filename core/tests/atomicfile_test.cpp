// SPDX-License-Identifier: GPL-3.0-or-later
#include <core/atomicfile.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>

using namespace Mq::Core;

TEST(AtomicWrite, ReplacesKeepingModeAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.peak");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    ::chmod(QFile::encodeName(path).constData(), 0640);

    ASSERT_EQ(WriteFileAtomically(path, "new contents"), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "new contents");
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(AtomicWrite, RefusesToReplaceAFolderAndReportsMissingFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("clip.peak"));
    EXPECT_EQ(WriteFileAtomically(dir.filePath("clip.peak"), "x"), EISDIR);
    EXPECT_EQ(WriteFileAtomically(dir.filePath("missing/clip.peak"), "x"), ENOENT);
    EXPECT_TRUE(IsAccessError(EACCES));
    EXPECT_TRUE(IsAccessError(EROFS));
    EXPECT_FALSE(IsAccessError(ENOSPC));
}
