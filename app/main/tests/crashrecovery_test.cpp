// SPDX-License-Identifier: GPL-3.0-or-later
// After the editor was killed with unsaved work, the next start reopens the last file and offers
// the recovery window over the backups; after a clean end it offers nothing.
#include "../application.h"
#include "modalanswers.h"

#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/editorcontrol.h>
#include <app/mainwindow/mainwindow.h>
#include <app/mainwindow/stage.h>
#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <formats/dialogs/autosaverecoveryform.h>
#include <platform/prompts/prompts.h>
#include <platform/registry/hive.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace Mq::App;
using Mq::App::Testing::ModalAnswers;
using Mq::Formats::Dialogs::TAutoSaveRecoveryForm;

namespace {

// The settings of one subtitler: backups every minute into their own folder.
struct Workplace
{
    Workplace()
    {
        QDir().mkpath(backups());
        Mq::Platform::Registry::Hive hive(settings.path());
        Mq::Core::TRegistryManager store(hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), false);
        store.Write(QStringLiteral("AutoSaveDocumentDirectory"), backups());
        store.WriteInteger(QStringLiteral("AutoSave every"), 1);
        qputenv("MARROWQUILL_REGISTRY_DIR", settings.path().toUtf8());
        qputenv("MARROWQUILL_TCBOARD", "sim-pcl");
    }
    ~Workplace() { qunsetenv("MARROWQUILL_TCBOARD"); }
    QString backups() const { return work.filePath(QStringLiteral("Backup")); }
    // PAC, which has no title of its own to tell whose work a backup is.
    QString film() const { return work.filePath(QStringLiteral("film.pac")); }

    // The editor in a process of its own: "saved words" saved as film.usf, " unsaved words"
    // typed after them and backed up; then killed.
    void killAfterWork()
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(CRASH_CHILD),
                    {film(), QStringLiteral("saved words"), QStringLiteral(" unsaved words")});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        while (!out.contains("ready") && child.waitForReadyRead(120000))
            out += child.readAllStandardOutput();
        ASSERT_TRUE(out.contains("ready")) << "exit code " << child.exitCode();
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
    }

    QTemporaryDir settings, work;
};

// The recovery window's rows (their "Filename" cells: the backup, and whose work it is).
QStringList rows(TAutoSaveRecoveryForm &form)
{
    QStringList names;
    const QAbstractItemModel *model = form.Tree()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 1).data().toString();
    return names;
}

} // namespace

TEST(CrashRecovery, AfterAKillTheNextStartReopensTheLastFileAndOffersTheBackups)
{
    for (const bool recover : {true, false}) {
        SCOPED_TRACE(recover ? "recovered" : "cancelled");
        Workplace place;
        place.killAfterWork();
        if (testing::Test::HasFatalFailure())
            return;

        Mq::Platform::Prompts::TestPrompts prompts;
        auto app = std::make_unique<Application>(
            QStringList{QStringLiteral("Marrowquill"), QStringLiteral("-nologo")}, prompts);
        QStringList listed;
        QString proposed;
        ModalAnswers answers({
            {QStringLiteral("AutoSaveRecoveryForm"),
             [&](QWidget &w) {
                 auto &form = dynamic_cast<TAutoSaveRecoveryForm &>(w);
                 QTreeView *tree = form.Tree();
                 if (tree->model()->rowCount() == 0)
                     return false;
                 listed = rows(form);
                 if (!recover) {
                     form.CancelButton()->click();
                     return true;
                 }
                 tree->selectionModel()->select(tree->model()->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
                 form.OkButton()->click();
                 return true;
             }},
            {QStringLiteral("QFileDialog"),
             [&proposed](QWidget &w) { // Save as: later
                 auto &dialog = dynamic_cast<QFileDialog &>(w);
                 proposed = dialog.selectedFiles().value(0);
                 return true;
             }},
        });
        app->start();
        EXPECT_EQ(listed, QStringList{QStringLiteral("MarrowquillBackup0.usf\n (film.pac)")});
        QString text;
        for (int i = 0; i < app->document().current().Count(); ++i)
            for (const QString &row : app->document().current().At(i).Lines)
                text += row;
        if (recover) {
            EXPECT_EQ(text, QStringLiteral("saved words unsaved words"));
            EXPECT_EQ(app->window()->Session().FileName,
                      QDir(place.backups()).filePath(QStringLiteral("MarrowquillBackup0.usf")));
            // Save as offers the work's own file, never the backup folder.
            EXPECT_EQ(QFileInfo(proposed).absolutePath(), QFileInfo(place.film()).absolutePath());
            EXPECT_TRUE(QFileInfo(proposed).fileName().startsWith(QStringLiteral("film")))
                << proposed.toStdString();
        } else {
            // The last file was stored when it was saved, so it is back.
            EXPECT_EQ(text, QStringLiteral("saved words"));
            EXPECT_EQ(app->window()->Session().FileName, place.film());
        }
        app->stop();
        app.reset();

        // That run ended cleanly: nothing is offered.
        app = std::make_unique<Application>(
            QStringList{QStringLiteral("Marrowquill"), QStringLiteral("-nologo")}, prompts);
        ModalAnswers none({{QStringLiteral("AutoSaveRecoveryForm"), [](QWidget &) {
                                ADD_FAILURE() << "recovery offered after a clean end";
                                return true;
                            }}});
        app->start();
        app->stop();
    }
}

// The session after a kill writes its own backups next to the killed session's: new work backed up
// after the restart never replaces the backup of the work the kill would otherwise have cost.
TEST(CrashRecovery, TheNextSessionsBackupsLeaveTheKilledSessionsBackupInPlace)
{
    Workplace place;
    place.killAfterWork();
    if (testing::Test::HasFatalFailure())
        return;
    const QString crashed =
        QDir(place.backups()).filePath(QStringLiteral("MarrowquillBackup0.usf"));
    QFile before(crashed);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray crashedBytes = before.readAll();
    ASSERT_TRUE(crashedBytes.contains("unsaved words"));

    Mq::Platform::Prompts::TestPrompts prompts;
    auto app = std::make_unique<Application>(
        QStringList{QStringLiteral("Marrowquill"), QStringLiteral("-nologo")}, prompts);
    ModalAnswers answers({{QStringLiteral("AutoSaveRecoveryForm"), [](QWidget &w) {
                               auto &form = dynamic_cast<TAutoSaveRecoveryForm &>(w);
                               if (form.Tree()->model()->rowCount() == 0)
                                   return false;
                               form.CancelButton()->click();
                               return true;
                           }}});
    app->start();
    FileCommands &files = app->window()->Files();
    files.AutoSaveTimerTimer(); // takes the interval of the settings on
    for (const char *words : {" other words", " and more"}) {
        QWidget *editor = app->window()->StageArea().editor()->widget();
        editor->setFocus();
        QTest::keyClicks(editor, QString::fromLatin1(words));
        files.AutoSaveTimerTimer();
    }
    QFile after(crashed);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_TRUE(after.readAll() == crashedBytes) << "the killed session's backup was written over";
    QByteArray newest;
    for (const QString &name : QDir(place.backups()).entryList(QDir::Files)) {
        QFile f(QDir(place.backups()).filePath(name));
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains("other words and more"))
            newest = name.toUtf8();
    }
    EXPECT_FALSE(newest.isEmpty()) << "no backup of the new session's work";
    app->stop();
}

// Markers left in the settings' "runs" folder by editors that ended without their shut-down, as
// the next start finds them: a run's marker says its work may be in the backups, which are then
// offered; a marker of a run that ended while still starting (before its marker had its name)
// says no work was lost. Either goes at that start, so the start after offers nothing.
TEST(CrashRecovery, StaleMarkersOfBothKindsAreJudgedOnceAndRemoved)
{
    const struct
    {
        const char *marker;
        bool offered;
    } rows[] = {{"run-4242-1700000000000-0.lock", true}, {"starting-4242-1700000000000", false}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.marker);
        Workplace place;
        QFile backup(QDir(place.backups()).filePath(QStringLiteral("MarrowquillBackup0.usf")));
        ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
        backup.write("<?xml version=\"1.0\"?><USFSubtitles version=\"1.0\"><subtitles>"
                     "</subtitles></USFSubtitles>");
        backup.close();
        const QDir runs(place.settings.filePath(QStringLiteral("runs")));
        ASSERT_TRUE(runs.mkpath(QStringLiteral(".")));
        QFile left(runs.filePath(QLatin1String(r.marker)));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.close();

        for (const bool first : {true, false}) {
            Mq::Platform::Prompts::TestPrompts prompts;
            Application app({QStringLiteral("Marrowquill"), QStringLiteral("-nologo")}, prompts);
            bool offered = false;
            ModalAnswers answers({{QStringLiteral("AutoSaveRecoveryForm"), [&offered](QWidget &w) {
                                       auto &form = dynamic_cast<TAutoSaveRecoveryForm &>(w);
                                       if (form.Tree()->model()->rowCount() == 0)
                                           return false; // still reading the backups
                                       offered = true;
                                       form.CancelButton()->click();
                                       return true;
                                   }}});
            app.start();
            EXPECT_EQ(offered, first && r.offered) << (first ? "first start" : "the start after");
            EXPECT_FALSE(left.exists());
            app.stop();
        }
    }
}
