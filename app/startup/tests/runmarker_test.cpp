// SPDX-License-Identifier: GPL-3.0-or-later
// The run marker: a marker nobody holds is an earlier run that ended uncleanly; a marker another
// running editor holds is not; a clean end leaves nothing behind.
#include <app/startup/runmarker.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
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
