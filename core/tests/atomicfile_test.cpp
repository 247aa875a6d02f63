// SPDX-License-Identifier: GPL-3.0-or-later
#include <core/atomicfile.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Mq::Core;

namespace {

// The errno of a failed write, 0 for a successful one.
int errnoOf(const Result<void> &result)
{
    return result.ok() ? 0 : result.failure().code;
}

} // namespace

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

    ASSERT_EQ(errnoOf(WriteFileAtomically(path, "new contents")), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "new contents");
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(AtomicWrite, RefusesToReplaceAFolderAndReportsMissingFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("clip.peak"));
    EXPECT_EQ(errnoOf(WriteFileAtomically(dir.filePath("clip.peak"), "x")), EISDIR);
    EXPECT_EQ(errnoOf(WriteFileAtomically(dir.filePath("missing/clip.peak"), "x")), ENOENT);
    // A pipe or device at the name is no file either: a rename would put a file in its place.
    const QByteArray fifo = QFile::encodeName(dir.filePath("clip.fifo"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);
    EXPECT_EQ(errnoOf(WriteFileAtomically(dir.filePath("clip.fifo"), "x")), EISDIR);
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(fifo.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"clip.fifo", "clip.peak"}));
    EXPECT_TRUE(IsAccessError(EACCES));
    EXPECT_TRUE(IsAccessError(EROFS));
    EXPECT_FALSE(IsAccessError(ENOSPC));
}

// A file without write permission is the subtitler's "do not touch": the rename would replace
// it all the same (even for root), so the write is refused and the file stays as it was.
TEST(AtomicWrite, RefusesToReplaceAReadOnlyFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("same.usf");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    ::chmod(QFile::encodeName(path).constData(), 0444);
    EXPECT_EQ(errnoOf(WriteFileAtomically(path, "replaced")), EACCES);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A file on a read-only file system is refused with that reason, not as a permission problem:
// the subtitler learns the medium is read-only, not that the file's rights are wrong. The file
// system is mounted read-only in a mount namespace of a child process; where the system allows
// no such namespace the test is skipped.
TEST(AtomicWrite, AReadOnlyFileSystemIsToldAsSuch)
{
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    // The child maps its own user to root of the new namespace, or it could create no file.
    const QByteArray uidMap = "0 " + QByteArray::number(::getuid()) + " 1";
    const QByteArray gidMap = "0 " + QByteArray::number(::getgid()) + " 1";
    const auto writeTo = [](const char *file, const QByteArray &text) {
        const int fd = ::open(file, O_WRONLY);
        const bool written =
            fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
        return fd >= 0 && ::close(fd) == 0 && written;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 77: no namespace here; 1: the write succeeded; otherwise 10 + the errno's verdict.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            !writeTo("/proc/self/setgroups", "deny") || !writeTo("/proc/self/uid_map", uidMap) ||
            !writeTo("/proc/self/gid_map", gidMap) ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", mountPoint.constData(), "tmpfs", 0, nullptr) != 0)
            ::_exit(77);
        const QByteArray file = mountPoint + "/film.usf";
        const int fd = ::open(file.constData(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0 || ::close(fd) != 0 ||
            ::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            ::_exit(77);
        const int replaced = errnoOf(WriteFileAtomically(QFile::decodeName(file), "new"));
        const int fresh =
            errnoOf(WriteFileAtomically(QFile::decodeName(mountPoint + "/new.usf"), "new"));
        if (replaced == 0 || fresh == 0)
            ::_exit(1);
        ::_exit(replaced == EROFS && fresh == EROFS ? 10 : 11);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace for a read-only file system here";
    EXPECT_EQ(WEXITSTATUS(status), 10) << "1: written; 11: not told as a read-only file system";
}

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QStringList hiddenFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

TEST(AtomicWrite, WritesThroughSymbolicLinksAndKeepsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    const QString target = dir.filePath("real/show.pac");
    QFile(target).open(QIODevice::WriteOnly);
    ::chmod(QFile::encodeName(target).constData(), 0600);
    // A relative link to a relative link, an absolute link, and a link to a file not there yet.
    ASSERT_TRUE(QFile::link("real/show.pac", dir.filePath("inner.pac")));
    ASSERT_EQ(::symlink("inner.pac", QFile::encodeName(dir.filePath("outer.pac")).constData()), 0);
    ASSERT_TRUE(QFile::link(target, dir.filePath("absolute.pac")));
    ASSERT_EQ(
        ::symlink("real/new.pac", QFile::encodeName(dir.filePath("dangling.pac")).constData()), 0);

    const struct
    {
        const char *link;
        const char *expectedTarget;
    } cases[] = {
        {"outer.pac", "real/show.pac"},
        {"absolute.pac", "real/show.pac"},
        {"dangling.pac", "real/new.pac"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        const QByteArray bytes = QByteArray("through ") + c.link;
        ASSERT_EQ(errnoOf(WriteFileAtomically(dir.filePath(c.link), bytes)), 0);
        EXPECT_TRUE(QFileInfo(dir.filePath(c.link)).isSymLink());
        EXPECT_EQ(contents(dir.filePath(c.expectedTarget)), bytes);
    }
    struct stat st
    {
    };
    ::stat(QFile::encodeName(target).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(hiddenFiles(dir.filePath("real")).size(), 2);

    ASSERT_EQ(::symlink("loop.pac", QFile::encodeName(dir.filePath("loop.pac")).constData()), 0);
    EXPECT_EQ(errnoOf(WriteFileAtomically(dir.filePath("loop.pac"), "x")), ELOOP);
}

TEST(AtomicWrite, NextWriteRemovesTemporaryFilesOfKilledWritesOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.pac");
    auto make = [&](const char *name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
        return dir.filePath(name);
    };
    make(".a.pac.mqtmp.Ab12Cd"); // killed write of this file
    make(".a.pac.mqtmp.zz9900"); // another one
    const QString running = make(".a.pac.mqtmp.Run123");
    make(".a.pac.mqtmp.toolong1"); // not our naming
    make(".a.pac.backup");         // the subtitler's own
    make(".b.pac.mqtmp.Ab12Cd");   // another file's
    const int lock = ::open(QFile::encodeName(running).constData(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0); // a write still running elsewhere

    ASSERT_EQ(errnoOf(WriteFileAtomically(path, "saved")), 0);
    ::close(lock);
    QStringList left = hiddenFiles(dir.path());
    left.sort();
    EXPECT_EQ(left, (QStringList{".a.pac.backup", ".a.pac.mqtmp.Run123", ".a.pac.mqtmp.toolong1",
                                 ".b.pac.mqtmp.Ab12Cd", "a.pac"}));
}

TEST(AtomicWrite, FailureAfterTheTemporaryFileExistsLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.peak");
    ASSERT_EQ(errnoOf(WriteFileAtomically(path, "old")), 0);
    FailNextAtomicWriteForTests(ENOSPC);
    EXPECT_EQ(errnoOf(WriteFileAtomically(path, "new")), ENOSPC);
    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(hiddenFiles(dir.path()), QStringList{"clip.peak"});
    // The failure is injected once.
    EXPECT_EQ(errnoOf(WriteFileAtomically(path, "new")), 0);
    EXPECT_EQ(contents(path), "new");

    // Nothing is left while the failed writer is still held either (its caller tells the
    // subtitler first), and a second commit fails the same way.
    AtomicFileWriter writer(path);
    EXPECT_TRUE(writer.write("newer", 5));
    FailNextAtomicWriteForTests(EIO);
    EXPECT_EQ(errnoOf(writer.commit()), EIO);
    EXPECT_EQ(hiddenFiles(dir.path()), QStringList{"clip.peak"});
    EXPECT_EQ(contents(path), "new");
    EXPECT_NE(errnoOf(writer.commit()), 0);
}

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

// A new file gets the usual mode whatever mode the temporary file was made with; a replaced one
// keeps exactly its own, special bits included.
TEST(AtomicWrite, NewFilesGetTheUsualModeAndReplacedOnesKeepTheirOwn)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath("new.usf");
    ASSERT_EQ(errnoOf(WriteFileAtomically(fresh, "x")), 0);
    EXPECT_EQ(modeOf(fresh), 0644u);

    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755), mode_t(02640)}) {
        SCOPED_TRACE(mode);
        const QString path = dir.filePath("kept.usf");
        ASSERT_EQ(errnoOf(WriteFileAtomically(path, "old")), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        ASSERT_EQ(errnoOf(WriteFileAtomically(path, "new")), 0);
        EXPECT_EQ(modeOf(path), mode);
        EXPECT_EQ(contents(path), "new");
    }
}

// A write through a link that fails half-way leaves the link a link, and the file it leads to
// with its old bytes and mode; no temporary file stays beside either.
TEST(AtomicWrite, FailureHalfWayThroughALinkLeavesLinkAndTargetAsTheyWere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    const QString target = dir.filePath("real/show.pac");
    ASSERT_EQ(errnoOf(WriteFileAtomically(target, "old")), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    const QString link = dir.filePath("show.pac");
    ASSERT_TRUE(QFile::link("real/show.pac", link));

    FailNextAtomicWriteForTests(EIO);
    EXPECT_EQ(errnoOf(WriteFileAtomically(link, "new")), EIO);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(hiddenFiles(dir.filePath("real")), QStringList{"show.pac"});
    EXPECT_EQ(hiddenFiles(dir.path()), QStringList{"show.pac"});

    // The next write goes through as usual.
    ASSERT_EQ(errnoOf(WriteFileAtomically(link, "new")), 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(modeOf(target), 0600u);
}

// A path through a link to a folder and ".." is where the system takes it (the folder above the
// link's target), not where removing "link/.." from the text would lead: what was opened under
// that name is what is saved, and the file beside the link is never touched.
TEST(AtomicWrite, DotDotAfterALinkedFolderGoesUpFromTheLinksTarget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("real/deep"));
    ASSERT_TRUE(QFile::link("real/deep", dir.filePath("sub")));
    const QString beside = dir.filePath("show.pac");
    const QString opened = dir.filePath("real/show.pac");
    ASSERT_EQ(errnoOf(WriteFileAtomically(beside, "the subtitler's other file")), 0);
    ASSERT_EQ(errnoOf(WriteFileAtomically(opened, "old")), 0);
    const QString path = dir.path() + QStringLiteral("/sub/../show.pac");
    ASSERT_EQ(contents(path), "old");

    ASSERT_EQ(errnoOf(WriteFileAtomically(path, "new")), 0);
    EXPECT_EQ(contents(path), "new");
    EXPECT_EQ(contents(opened), "new");
    EXPECT_EQ(contents(beside), "the subtitler's other file");

    // Relative to the working folder, the same.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const int err = errnoOf(WriteFileAtomically(QStringLiteral("sub/../show.pac"), "relative"));
    QDir::setCurrent(saved);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(contents(opened), "relative");
    EXPECT_EQ(contents(beside), "the subtitler's other file");
}

// Several writers saving one file at once (each sweeping the others' temporary files): every
// save succeeds, every read in between sees one whole version, and the last file is one whole
// version with no temporary file left.
TEST(AtomicWrite, ConcurrentSavesOfOneFileEachLandWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shared.usf");
    // Version v of writer w: a header naming it, then a body whose length and bytes depend on both.
    auto version = [](int w, int v) {
        const QByteArray head = QByteArray::number(w) + ':' + QByteArray::number(v) + ':';
        return head + QByteArray(1000 + (w * 7919 + v * 104729) % 60000, char('a' + (w + v) % 26));
    };
    auto whole = [&](const QByteArray &bytes) {
        const QList<QByteArray> parts = bytes.split(':');
        return parts.size() == 3 && version(parts[0].toInt(), parts[1].toInt()) == bytes;
    };
    ASSERT_EQ(errnoOf(WriteFileAtomically(path, version(0, 0))), 0);

    constexpr int Writers = 4, Saves = 150;
    std::atomic<int> failures{0}, torn{0}, writersLeft{Writers};
    std::vector<std::thread> threads;
    for (int w = 1; w <= Writers; ++w)
        threads.emplace_back([&, w] {
            for (int v = 1; v <= Saves; ++v)
                if (errnoOf(WriteFileAtomically(path, version(w, v))) != 0)
                    ++failures;
            --writersLeft;
        });
    threads.emplace_back([&] {
        while (writersLeft > 0)
            if (!whole(contents(path)))
                ++torn;
    });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_TRUE(whole(contents(path)));
    EXPECT_EQ(hiddenFiles(dir.path()), QStringList{"shared.usf"});
}

// A file written piece by piece replaces the old one only at its commit; a writer given up before
// (a stop, a failure) leaves the old file and no temporary file, and a refused target says so at
// the first write.
TEST(AtomicWrite, PieceByPieceReplacesOnlyAtTheCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("film.zip");
    ASSERT_EQ(errnoOf(WriteFileAtomically(path, "old")), 0);
    {
        AtomicFileWriter writer(path);
        EXPECT_TRUE(writer.write("ne", 2));
        EXPECT_EQ(contents(path), "old");
    }
    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(hiddenFiles(dir.path()), QStringList{"film.zip"});

    AtomicFileWriter writer(path);
    EXPECT_TRUE(writer.write("ne", 2));
    EXPECT_TRUE(writer.write("w", 1));
    EXPECT_EQ(errnoOf(writer.commit()), 0);
    EXPECT_EQ(contents(path), "new");
    EXPECT_EQ(hiddenFiles(dir.path()), QStringList{"film.zip"});
    EXPECT_EQ(errnoOf(writer.commit()), EBADF);

    ::chmod(QFile::encodeName(path).constData(), 0444);
    AtomicFileWriter refused(path);
    EXPECT_FALSE(refused.write("x", 1));
    EXPECT_EQ(errnoOf(refused.commit()), EACCES);
    EXPECT_EQ(contents(path), "new");
}
