// SPDX-License-Identifier: GPL-3.0-or-later
// The file-name rules, the recent list and the auto-save policy, without a window.
#include <app/mainwindow/commands/autosave.h>
#include <app/mainwindow/commands/filenaming.h>
#include <app/startup/recentfiles.h>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Mq::App;
using namespace Mq::App::FileNaming;

// The whole last extension of the file-name part decides, as the format registry's does.
TEST(FileNaming, TheFileNamePartChoosesTheFormat)
{
    const struct
    {
        const char *name;
        FileKind kind;
        int openFilter;
    } cases[] = {
        {"/work/film.pac", FileKind::Pac, 2},         {"/work/FILM.RAC", FileKind::Rac, 3},
        {"/work/film.890", FileKind::Scantitling, 4}, {"/work/film.txt", FileKind::Text, 5},
        {"/work/film.stl", FileKind::SpruceStl, 6},   {"/work/film.usf", FileKind::Usf, 7},
        {"/work/film.pac.txt", FileKind::Text, 5},    {"/work/name.pac.usf", FileKind::Usf, 7},
        {"/work/film.usfx", FileKind::None, 1},       {"/work/film.txt.bak", FileKind::None, 1},
        {"/work/x.usf/film.txt", FileKind::Text, 5},  {"/work/x.pac/notes", FileKind::None, 1},
        {"/work/film.srt", FileKind::None, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(KindOfName(QString::fromUtf8(c.name)), c.kind) << c.name;
        EXPECT_EQ(OpenFilterOfKind(KindOfName(QString::fromUtf8(c.name))), c.openFilter) << c.name;
    }
}

TEST(FileNaming, SaveAsNamesKeepFoldersAndReplaceOnlyTheLastSuffix)
{
    const struct
    {
        const char *chosen;
        int filter;
        const char *saved;
    } cases[] = {
        {"/work/a.b.c", 4, "/work/a.b.txt"},
        {"/work/my.film", 1, "/work/my.pac"},
        {"/work/x.y/name", 7, "/work/x.y/name.usf"},
        {"/work/x.y/name.pac", 2, "/work/x.y/name.rac"},
        {"/work/film.backup", 3, "/work/film.890"},
        {"/work/.hidden", 6, "/work/.hidden.stl"},
        {"name", 5, "name.txt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SaveAsName(QString::fromUtf8(c.chosen), c.filter), QString::fromUtf8(c.saved))
            << c.chosen << " " << c.filter;
    EXPECT_EQ(SaveAsSuggestion(QStringLiteral("/work/x.y/film.v2.pac")),
              QStringLiteral("/work/x.y/film"));
    EXPECT_EQ(SaveAsSuggestion(QStringLiteral("Untitled")), QStringLiteral("Untitled"));
    EXPECT_EQ(NameForFilterChange(QStringLiteral("film.pac"), 7), QStringLiteral("film.usf"));
}

TEST(FileNaming, FilterIndexesMapBetweenTheDialogs)
{
    const int openToSave[][2] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 5}, {6, 6}, {7, 7}};
    for (const auto &m : openToSave)
        EXPECT_EQ(SaveFilterFromOpenFilter(m[0]), m[1]) << m[0];
    const int saveToOpen[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 4}, {5, 5}, {7, 7}};
    for (const auto &m : saveToOpen)
        EXPECT_EQ(OpenFilterFromSaveFilter(m[0]), m[1]) << m[0];
    EXPECT_EQ(OpenFilters().size(), 7);
    EXPECT_EQ(SaveFilters().size(), 7);
    EXPECT_EQ(SaveFilters()[TextWithCuesFilter - 1],
              QStringLiteral("Ansi text files with cues (*.txt)"));
    EXPECT_EQ(ExtensionOfSaveFilter(0), QString());
}

TEST(FileNaming, TheAutoSaveFolderIsFoundThroughLinksAndTrailingSlashes)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Autosave"));
    QDir().mkpath(folder);
    QFile::link(folder, dir.filePath(QStringLiteral("link")));
    EXPECT_TRUE(IsInFolder(folder + QStringLiteral("/a.pac"), folder + QLatin1Char('/')));
    EXPECT_TRUE(IsInFolder(dir.filePath(QStringLiteral("link/a.pac")), folder));
    EXPECT_FALSE(IsInFolder(dir.filePath(QStringLiteral("a.pac")), folder));
    EXPECT_FALSE(IsInFolder(dir.filePath(QStringLiteral("a.pac")), QString()));
}

TEST(RecentList, NewestFirstWithoutDuplicatesAndAtMostTen)
{
    QStringList list;
    for (int i = 0; i < 11; ++i)
        AddRecentFile(list, QStringLiteral("/f/%1.pac").arg(i));
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.first(), QStringLiteral("/f/10.pac"));
    EXPECT_EQ(list.last(), QStringLiteral("/f/1.pac"));
    AddRecentFile(list, QStringLiteral("/F/5.PAC"));
    EXPECT_EQ(list.size(), 10);
    EXPECT_EQ(list.first(), QStringLiteral("/F/5.PAC"));
    EXPECT_EQ(list.count(QStringLiteral("/f/5.pac")), 0);
}

namespace {

struct FakeTimer final : ITickTimer
{
    int interval() const override { return ms; }
    void setInterval(int value) override { ms = value; }
    void start() override { active = true; }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    int ms = 10000;
    bool active = true;
};

} // namespace

// The timer at 10 s from start-up adopts the preference on its first tick without a backup, and
// the changes made before it are backed up on the next tick; later ticks back up only when the
// undo count moved since the last backup written; 0 minutes stops the timer for good until the
// preferences change again.
TEST(AutoSavePolicy, AdoptsTheIntervalThenBacksUpOnlyAfterChanges)
{
    FakeTimer timer;
    AutoSavePolicy policy(timer);
    AutoSavePolicy::Inputs in;
    // Every backup asked for is written.
    const auto tick = [&policy](const AutoSavePolicy::Inputs &now) {
        const bool due = policy.Tick(now);
        if (due)
            policy.BackedUp(now.undoCount);
        return due;
    };
    in.intervalMinutes = 10;
    in.undoCount = 3;
    EXPECT_FALSE(tick(in));
    EXPECT_EQ(timer.ms, 600000);
    EXPECT_TRUE(tick(in)); // the three changes of the first seconds
    EXPECT_FALSE(tick(in));
    in.undoCount = 4;
    EXPECT_TRUE(tick(in));
    EXPECT_FALSE(tick(in));
    in.undoCount = 2; // an undo also changes the count
    EXPECT_TRUE(tick(in));
    in.enabled = false;
    in.undoCount = 9;
    EXPECT_FALSE(tick(in));

    in.enabled = true;
    in.intervalMinutes = 0;
    EXPECT_FALSE(tick(in));
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(timer.ms, 0);
    in.intervalMinutes = 2;
    in.undoCount = 11;
    policy.PreferencesChanged(in);
    EXPECT_TRUE(timer.active);
    EXPECT_EQ(timer.ms, 120000);
    EXPECT_TRUE(tick(in)); // the changes made while the timer was stopped
    EXPECT_FALSE(tick(in));
    in.undoCount = 12;
    EXPECT_TRUE(tick(in));
}

// A backup that was not written is due again on every tick until one is, edits or not.
TEST(AutoSavePolicy, ABackupNotWrittenIsDueAgainOnTheNextTick)
{
    FakeTimer timer;
    AutoSavePolicy policy(timer);
    AutoSavePolicy::Inputs in;
    in.intervalMinutes = 1;
    EXPECT_FALSE(policy.Tick(in));
    in.undoCount = 5;
    EXPECT_TRUE(policy.Tick(in)); // the write fails
    EXPECT_TRUE(policy.Tick(in));
    in.undoCount = 6;
    EXPECT_TRUE(policy.Tick(in));
    policy.BackedUp(6);
    EXPECT_FALSE(policy.Tick(in));
}

TEST(AutoSavePolicy, BackupNumbersCycleThroughFileCountPlusOne)
{
    int nr = 0;
    QList<int> seen;
    for (int i = 0; i < 6; ++i) {
        seen << nr;
        nr = AutoSavePolicy::NextBackupNr(nr, 3);
    }
    EXPECT_EQ(seen, (QList<int>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(AutoSavePolicy::NextBackupNr(7, 3), 0); // a count lowered below the last number
    EXPECT_EQ(AutoSavePolicy::BackupName(QStringLiteral("/a/Autosave"), 2),
              QStringLiteral("/a/Autosave/MarrowquillBackup2.usf"));
}
