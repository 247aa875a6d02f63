// SPDX-License-Identifier: GPL-3.0-or-later
#include <formats/dialogs/autosaverecoveryform.h>

#include <core/memmanager.h>
#include <formats/testsupport/documentfixtures.h>
#include <formats/textroutines/textfileroutines.h>
#include <formats/usf/usfwriter.h>
#include <platform/prompts/prompts.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace Mq;
using namespace Mq::Formats;
using Mq::Formats::Dialogs::TAutoSaveForm;
using Mq::Formats::Dialogs::TAutoSaveRecoveryForm;

namespace {

// Made once and never destroyed: tearing Qt down during static destruction crashes.
QApplication &app()
{
    // The argument count and vector are static because QApplication keeps referring to them, so
    // they must stay valid as long as the instance does.
    static int argc = 1;
    static char name[] = "formats_dialogs_tests";
    static char *argv[] = {name, nullptr};
    static QApplication *instance = new QApplication(argc, argv);
    return *instance;
}

// Writes a random USF document of count subtitles, then stamps its modification time, so each test
// fixes the date order of the backups instead of depending on write order.
void writeBackup(const QString &path, int count, const QDateTime &when)
{
    TestSupport::RandomDocumentOptions o;
    o.count = count;
    auto doc = TestSupport::MakeRandomDocument(o);
    FormatOperation op;
    ASSERT_TRUE(Usf::WriteUSFFile(path, *doc, {}, op));
    QFile f(path);
    // The file is opened again only because setFileTime works on an open file; the ASSERTs end
    // just this helper, not the calling test.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Column 1 holds the file name on its first line and further details below it, so only the first
// line is kept for comparing names.
QStringList fileColumn(const QTreeView *tree)
{
    QStringList names;
    for (int row = 0; row < tree->model()->rowCount(); ++row)
        names << tree->model()->index(row, 1).data().toString().section(u'\n', 0, 0);
    return names;
}

// Four backups dated base+600 (Backup2), base+300 (Backup0), base (Backup1) and base-300
// (Backup3), so newest first is 2, 0, 1, 3; Backup3 is cut off mid-document and cannot be read.
struct Backups
{
    QTemporaryDir dir;
    Backups()
    {
        const QDateTime base(QDate(2024, 5, 1), QTime(9, 0));
        writeBackup(dir.filePath(QStringLiteral("MarrowquillBackup0.usf")), 4, base.addSecs(300));
        writeBackup(dir.filePath(QStringLiteral("MarrowquillBackup1.usf")), 2, base);
        writeBackup(dir.filePath(QStringLiteral("MarrowquillBackup2.usf")), 7, base.addSecs(600));
        QFile bad(dir.filePath(QStringLiteral("MarrowquillBackup3.usf")));
        bad.open(QIODevice::WriteOnly);
        bad.write("<USFSubtitles><metadata><title>cut off");
        // Flushed before the time is set, so that no buffered write left for closing moves the
        // modification time afterwards.
        bad.flush();
        bad.setFileTime(base.addSecs(-300), QFileDevice::FileModificationTime);
    }
};

} // namespace

// Even with no backups, Ok with nothing chosen must prompt and keep the window open.
TEST(AutoSaveRecoveryForm, EmptyFolderShowsAnEmptyListWithoutProgress)
{
    app();
    QTemporaryDir dir;
    Platform::Prompts::TestPrompts prompts;
    TAutoSaveRecoveryForm form(prompts);
    form.SetPreferences(dir.path());
    form.show();
    EXPECT_EQ(form.Tree()->model()->rowCount(), 0);
    EXPECT_FALSE(form.ProgressShownOnLastLoad());
    QTest::mouseClick(form.OkButton(), Qt::LeftButton);
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].text, QStringLiteral("No file selected! Please select one."));
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.Recover());
}

TEST(AutoSaveRecoveryForm, ListsNewestFirstAndSortsByDateWhicheverHeaderIsClicked)
{
    app();
    Backups backups;
    Platform::Prompts::TestPrompts prompts;
    TAutoSaveRecoveryForm form(prompts);
    form.SetPreferences(backups.dir.path());
    form.show();
    // With backups in the folder, the load shows progress, unlike the empty case.
    EXPECT_TRUE(form.ProgressShownOnLastLoad());
    const QStringList newestFirst = {"MarrowquillBackup2.usf", "MarrowquillBackup0.usf",
                                     "MarrowquillBackup1.usf", "MarrowquillBackup3.usf"};
    EXPECT_EQ(fileColumn(form.Tree()), newestFirst);
    // Row 0 is Backup2, which holds 7 subtitles.
    EXPECT_EQ(form.Tree()->model()->index(0, 2).data().toString().section(u'\n', 0, 0),
              QStringLiteral("Subtitles: 7"));
    // The unreadable Backup3 is still listed, last because it is oldest, with a note in its file
    // column.
    EXPECT_TRUE(form.Tree()->model()->index(3, 1).data().toString().contains(
        QStringLiteral("cannot be read")));

    // A click on "Filename" toggles the order, still by date.
    QHeaderView *header = form.Tree()->header();
    // Twenty pixels into section 1 lands on the Filename header itself rather than on a section
    // border.
    const QPoint filename(header->sectionViewportPosition(1) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, filename);
    QStringList oldestFirst = newestFirst;
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    EXPECT_EQ(fileColumn(form.Tree()), oldestFirst);
}

TEST(AutoSaveRecoveryForm, DoubleClickRecoversTheChosenBackupAndCancelDoesNot)
{
    app();
    Backups backups;
    Platform::Prompts::TestPrompts prompts;
    TAutoSaveRecoveryForm form(prompts);
    form.SetPreferences(backups.dir.path());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTreeView *tree = form.Tree();
    // With newest first, row 1 is Backup0, the backup written with 4 subtitles.
    const QPoint second = tree->visualRect(tree->model()->index(1, 0)).center();
    // A double click is a press, a release and the double click on the same row.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, second);
    EXPECT_TRUE(form.Recover());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.SelectedPath(), backups.dir.filePath(QStringLiteral("MarrowquillBackup0.usf")));
    EXPECT_TRUE(prompts.asked().isEmpty());

    // The recovered backup opens as a new document.
    Core::TMemManager doc;
    TextRoutines::TFileRoutines routines(&doc, {});
    EXPECT_TRUE(routines.LoadUSFFile(form.SelectedPath()));
    // The count of 4 confirms that the file recovered is Backup0.
    EXPECT_EQ(doc.Count(), 4);

    // Showing the window again clears the previous choice, and Compare stays disabled until a row
    // is clicked.
    form.show();
    EXPECT_TRUE(form.SelectedPath().isEmpty());
    EXPECT_FALSE(form.CompareButton()->isEnabled());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualRect(tree->model()->index(0, 1)).center());
    EXPECT_FALSE(form.SelectedPath().isEmpty());
    EXPECT_TRUE(form.CompareButton()->isEnabled());
    QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(form.Recover());
    EXPECT_FALSE(form.isVisible());
}

TEST(AutoSaveRecoveryForm, TheChosenBackupStaysChosenWhenTheOrderIsTurned)
{
    app();
    // Two backups of one moment keep their order when the list turns, so turning it moves every
    // row somewhere else: newest first 0, 1, 2 becomes 1, 2, 0.
    QTemporaryDir dir;
    const QDateTime when(QDate(2024, 5, 1), QTime(9, 0));
    writeBackup(dir.filePath(QStringLiteral("MarrowquillBackup0.usf")), 3, when.addSecs(60));
    writeBackup(dir.filePath(QStringLiteral("MarrowquillBackup1.usf")), 4, when);
    writeBackup(dir.filePath(QStringLiteral("MarrowquillBackup2.usf")), 5, when);
    Platform::Prompts::TestPrompts prompts;
    TAutoSaveRecoveryForm form(prompts);
    form.SetPreferences(dir.path());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTreeView *tree = form.Tree();
    QHeaderView *header = tree->header();
    // Section 0 is the Date header; the click toggles the sort to oldest first.
    const QPoint date(header->sectionViewportPosition(0) + 20, header->height() / 2);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        form.show(); // lists newest first again, nothing chosen
        ASSERT_EQ(fileColumn(tree), (QStringList{"MarrowquillBackup0.usf", "MarrowquillBackup1.usf",
                                                 "MarrowquillBackup2.usf"}));
        // Each round clicks a different row, so every backup's position changes when the list
        // turns.
        const QString chosen = fileColumn(tree)[row];
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualRect(tree->model()->index(row, 1)).center());
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, date);
        ASSERT_EQ(fileColumn(tree), (QStringList{"MarrowquillBackup1.usf", "MarrowquillBackup2.usf",
                                                 "MarrowquillBackup0.usf"}));
        // The row shown as chosen is the backup that was clicked, and Ok recovers it.
        const QModelIndexList shown = tree->selectionModel()->selectedRows(1);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].data().toString().section(u'\n', 0, 0), chosen);
        // The current index must follow the selection too, or keyboard moves would start from the
        // wrong row.
        EXPECT_EQ(tree->currentIndex().row(), shown[0].row());
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        EXPECT_TRUE(form.Recover());
        EXPECT_EQ(form.SelectedPath(), dir.filePath(chosen));
        // Puts the header back to newest first, so the next round's click on Date again gives 1,
        // 2, 0.
        header->setSortIndicator(0, Qt::DescendingOrder);
    }
}

TEST(AutoSaveForm, SaysAutosavingCentredOnItsOwner)
{
    app();
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    // Owner is passed so that the window centres on it rather than on the screen.
    TAutoSaveForm form(&owner);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Autosave"));
    auto *label = form.findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Autosaving......."));
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->font().pixelSize(), 19);
    // Up to 2 pixels of Manhattan distance are allowed for rounding when the centre is computed
    // from odd sizes.
    EXPECT_LE((form.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(),
              2);
}
