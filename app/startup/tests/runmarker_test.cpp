// SPDX-License-Identifier: GPL-3.0-or-later
// The run marker: a marker nobody holds is an earlier run that ended uncleanly; a marker another
// running editor holds is not; a clean end leaves nothing behind.
#include <app/startup/runmarker.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

using Mq::App::RunMarker;

namespace {

QStringList markers(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(RunMarker, OnlyAMarkerNobodyHoldsTellsOfAnUncleanEnd)
{
    QTemporaryDir dir;
    // Nothing there yet: a first run.
    EXPECT_FALSE(RunMarker(dir.path()).EarlierRunEndedUncleanly());
    // That run ended cleanly: its marker went with it.
    EXPECT_TRUE(markers(dir).isEmpty());

    // Editors running side by side, started in the same moment: none is an ended run, and each
    // keeps a marker of its own.
    std::vector<std::unique_ptr<RunMarker>> side;
    for (int i = 0; i < 3; ++i) {
        side.push_back(std::make_unique<RunMarker>(dir.path()));
        EXPECT_FALSE(side.back()->EarlierRunEndedUncleanly());
    }
    side.pop_back();
    for (const auto &marker : side)
        ASSERT_TRUE(QFile::exists(marker->path())) << marker->path().toStdString();
    auto running = std::move(side.front());
    side.clear();

    // A killed run leaves its marker unheld; it is reported once and removed.
    QFile left(QDir(dir.path()).filePath(QStringLiteral("run-4242-1.lock")));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    {
        RunMarker next(dir.path());
        EXPECT_TRUE(next.EarlierRunEndedUncleanly());
        EXPECT_FALSE(left.exists());
        EXPECT_TRUE(QFile::exists(running->path()));
    }
    EXPECT_FALSE(RunMarker(dir.path()).EarlierRunEndedUncleanly());
    running.reset();
    EXPECT_TRUE(markers(dir).isEmpty());
}

// Markers of several kinds side by side: any marker of an ended run tells of an unclean end,
// whatever is found before or after it: a start marker left by a run that ended before it began
// its work, or the markers of editors still running. Only unheld markers go.
TEST(RunMarker, AnEndedRunsMarkerTellsOfAnUncleanEndWhateverLiesBesideIt)
{
    enum Kind { Stale, Held };
    struct Marker
    {
        const char *name;
        Kind kind;
    };
    const struct
    {
        const char *name;
        std::vector<Marker> markers; // made in this order
        bool unclean;
    } cases[] = {
        {"an ended run", {{"run-11-1.lock", Stale}}, true},
        {"a stale start", {{"starting-12-1", Stale}}, false},
        {"an ended run, then a stale start",
         {{"run-13-1.lock", Stale}, {"starting-13-2", Stale}},
         true},
        {"a stale start, then an ended run",
         {{"starting-14-2", Stale}, {"run-14-1.lock", Stale}},
         true},
        {"stale starts around an ended run",
         {{"starting-15-1", Stale}, {"run-15-2.lock", Stale}, {"starting-15-3", Stale}},
         true},
        {"two ended runs and two stale starts",
         {{"run-16-1.lock", Stale},
          {"run-16-2.lock", Stale},
          {"starting-16-3", Stale},
          {"starting-16-4", Stale}},
         true},
        {"a running editor and a stale start",
         {{"run-17-1.lock", Held}, {"starting-17-2", Stale}},
         false},
        {"a running editor, an ended run and a stale start",
         {{"run-18-1.lock", Held}, {"run-18-2.lock", Stale}, {"starting-18-3", Stale}},
         true},
        {"an ended run, then a running editor",
         {{"run-19-1.lock", Stale}, {"run-19-2.lock", Held}},
         true},
        {"an editor starting and an ended run",
         {{"starting-20-1", Held}, {"run-20-2.lock", Stale}},
         true},
        {"editors running and starting", {{"run-21-1.lock", Held}, {"starting-21-2", Held}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        std::vector<int> held; // the other editors' locks, kept until the row is done
        QStringList stay;
        for (const Marker &m : c.markers) {
            const QString path = QDir(dir.path()).filePath(QString::fromLatin1(m.name));
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0600);
            ASSERT_GE(fd, 0);
            if (m.kind == Held) {
                ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
                held.push_back(fd);
                stay << QString::fromLatin1(m.name);
            } else {
                ::close(fd);
            }
        }
        {
            RunMarker run(dir.path());
            EXPECT_EQ(run.EarlierRunEndedUncleanly(), c.unclean);
            QStringList left = markers(dir);
            left.removeOne(QFileInfo(run.path()).fileName());
            EXPECT_EQ(left, stay);
        }
        for (const int fd : held)
            ::close(fd);
    }
}
