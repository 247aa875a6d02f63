// SPDX-License-Identifier: GPL-3.0-or-later
#include <formats/recovery/backuplist.h>

#include <core/memmanager.h>
#include <formats/testsupport/documentfixtures.h>
#include <formats/usf/usfwriter.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Mq;
using namespace Mq::Formats;
using namespace Mq::Formats::Recovery;

namespace {

// Writes a random document of count subtitles with the given title as USF at path, then sets its
// modification time to when, so the test controls the date order.
void writeBackup(const QString &path, const QString &title, int count, const QDateTime &when)
{
    TestSupport::RandomDocumentOptions o;
    o.count = count;
    auto doc = TestSupport::MakeRandomDocument(o);
    doc->GetMetaData().Title = title;
    FormatOperation op;
    QByteArray bytes = Usf::BuildUSFDocument(*doc, path, {}, op);
    if (title.isEmpty()) // the writer would put the file name in
        bytes.replace("<title>" + QFileInfo(path).fileName().toUtf8() + "</title>",
                      "<title></title>");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.flush();
    // Set after the bytes are flushed, so that no later write changes the time again.
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

TEST(BackupList, ListsReadsAndSortsByDateWhicheverColumn)
{
    QTemporaryDir dir;
    // Backup2 is at base, Backup0 at +60 s, Backup1 at +120 s and the broken file at -60 s, so the
    // date order differs from the name order.
    const QDateTime base(QDate(2024, 1, 10), QTime(12, 0));
    writeBackup(dir.filePath(QStringLiteral("MarrowquillBackup0.usf")), QStringLiteral("/x/b.usf"),
                3, base.addSecs(60));
    // The upper-case ".USF" checks that the suffix match ignores case, and the empty title checks
    // the "()" text.
    writeBackup(dir.filePath(QStringLiteral("MarrowquillBackup1.USF")), QString(), 5,
                base.addSecs(120));
    writeBackup(dir.filePath(QStringLiteral("MarrowquillBackup2.usf")), QStringLiteral("c"), 1,
                base);
    QFile broken(dir.filePath(QStringLiteral("broken.usf")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Not XML, so its header cannot be read and the entry must be marked unreadable.
    broken.write("not xml at all");
    broken.flush();
    ASSERT_TRUE(broken.setFileTime(base.addSecs(-60), QFileDevice::FileModificationTime));
    broken.close();
    // Neither the text file nor the folder named "folder.usf" may be listed, which leaves four
    // entries.
    QFile(dir.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir(QStringLiteral("folder.usf"));

    QList<BackupEntry> entries = ListBackupFiles(dir.path());
    ASSERT_EQ(entries.size(), 4);
    std::vector<int> progress;
    ReadBackupHeaders(entries, [&](int done) { progress.push_back(done); });
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4}));

    BackupListModel model;
    model.setEntries(entries);
    // Sorting on the name column still orders by date, later first.
    model.sort(BackupListModel::FileNameColumn, Qt::DescendingOrder);
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.entry(row).fileName;
    EXPECT_EQ(names, (QStringList{"MarrowquillBackup1.USF", "MarrowquillBackup0.usf",
                                  "MarrowquillBackup2.usf", "broken.usf"}));
    model.sort(BackupListModel::StatisticsColumn, Qt::AscendingOrder);
    // Ascending, the broken file comes first because it has the earliest time.
    EXPECT_EQ(model.entry(0).fileName, QStringLiteral("broken.usf"));

    // After the ascending sort the rows are broken, Backup2, Backup0, Backup1, so row 2 is
    // Backup0.
    const BackupEntry &b = model.entry(2); // Backup0, titled with a folder
    EXPECT_EQ(BackupListModel::fileNameText(b), QStringLiteral("MarrowquillBackup0.usf\n (b.usf)"));
    EXPECT_EQ(BackupListModel::statisticsText(b),
              QStringLiteral("Subtitles: 3\nFile size: ") + QString::number(b.size));
    EXPECT_EQ(BackupListModel::fileNameText(model.entry(3)),
              QStringLiteral("MarrowquillBackup1.USF\n ()"));
    EXPECT_FALSE(model.entry(0).readable);
    EXPECT_TRUE(
        BackupListModel::fileNameText(model.entry(0)).contains(QStringLiteral("cannot be read")));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Date"));
}

// An empty folder, a missing folder and an empty path all give an empty list.
TEST(BackupList, EmptyOrMissingFolderListsNothing)
{
    QTemporaryDir dir;
    EXPECT_TRUE(ListBackupFiles(dir.path()).isEmpty());
    EXPECT_TRUE(ListBackupFiles(dir.filePath(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(ListBackupFiles(QString()).isEmpty());
}

TEST(BackupList, ABackupIsNamedByTheFileItWasTakenFromBeforeItsTitle)
{
    const struct
    {
        const char *title, *source, *shown;
    } cases[] = {
        {"Episode twelve", "/work/episode 12.pac", "episode 12.pac"},
        {"Episode twelve", "", "Episode twelve"},
        {"/work/draft.usf", "", "draft.usf"},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        auto doc = TestSupport::MakeRandomDocument({});
        doc->GetMetaData().Title = QString::fromUtf8(c.title);
        Usf::UsfWriteSettings settings;
        settings.SourceFile = QString::fromUtf8(c.source);
        FormatOperation op;
        // The same name is overwritten on each round, so the folder always holds exactly one
        // backup.
        const QString path = dir.filePath(QStringLiteral("MarrowquillBackup0.usf"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Usf::BuildUSFDocument(*doc, path, settings, op));
        f.close();
        QList<BackupEntry> entries = ListBackupFiles(dir.path());
        ReadBackupHeaders(entries, {});
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(BackupListModel::fileNameText(entries[0]),
                  QStringLiteral("MarrowquillBackup0.usf\n (") + QString::fromUtf8(c.shown) + u')');
    }
}
