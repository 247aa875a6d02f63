// SPDX-License-Identifier: GPL-3.0-or-later
// The File menu of the running editor over the real format registry and plug-ins: its own open
// and save dialogs (the plug-in formats first, then the built-in types by their numbers), the
// progress of a long read, which shows, closes and can be cancelled, the auto-save backups and
// their recovery through the recovery window.
#include "../application.h"
#include "editorrun.h"
#include "modalanswers.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/commands/filenaming.h>
#include <app/mainwindow/commands/warningballoon.h>
#include <app/mainwindow/mainwindow.h>
#include <app/mainwindow/menulayout.h>
#include <app/mainwindow/stage.h>
#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <formats/dialogs/autosaverecoveryform.h>
#include <formats/plugins/pluginhost.h>
#include <formats/usf/usfwriter.h>
#include <platform/prompts/prompts.h>
#include <platform/registry/hive.h>
#include <tests/support/filesizecap.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

using namespace Mq::App;
using Mq::App::Testing::ModalAnswers;
using Mq::Formats::Dialogs::TAutoSaveRecoveryForm;
using Mq::Platform::Prompts::Button;
using Mq::Platform::Prompts::TestPrompts;

namespace {

class EditorRun final : public Testing::EditorRun
{
public:
    // A document of count subtitles saved as PAC under name (through the Save as hook).
    QString savePac(const QString &name, int count)
    {
        Mq::Core::TMemManager &doc = app->document().current();
        doc.SetCount(0);
        for (int i = 0; i < count; ++i) {
            Mq::Core::MQText t = Mq::Core::InitMQText();
            t.Lines[11] = QStringLiteral("Line %1").arg(i);
            t.InCue = 1000 * i;
            t.OutCue = 1000 * i + 800;
            doc.Add(t);
        }
        const QString file = work.filePath(name);
        dialogs().SaveFileAnswer = [file](const QString &) { return file; };
        trigger("FileSaveAs");
        dialogs().SaveFileAnswer = nullptr;
        return file;
    }

    // Backups into their own folder every minute; the first tick takes the interval on.
    QString startAutoSave()
    {
        const QString folder = work.filePath(QStringLiteral("Backup"));
        QDir().mkpath(folder);
        app->preferences().AutoSaveDirectory = folder;
        app->preferences().AutoSaveInterval = 1;
        files().AutoSaveTimerTimer();
        return folder;
    }
    // Every subtitle's rows, one after the other.
    QString text() const
    {
        QString all;
        const Mq::Core::TMemManager &doc = app->document().current();
        for (int i = 0; i < doc.Count(); ++i)
            for (const QString &row : doc.At(i).Lines)
                all += row;
        return all;
    }
};

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The recovery window's answer: the newest backup, as a click on it and on "Ok" would.
ModalAnswers::Answer recoverNewest()
{
    return {QStringLiteral("AutoSaveRecoveryForm"), [](QWidget &w) {
                auto &form = dynamic_cast<TAutoSaveRecoveryForm &>(w);
                QTreeView *tree = form.Tree();
                if (tree->model()->rowCount() == 0)
                    return false;
                tree->selectionModel()->select(tree->model()->index(0, 0),
                                               QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
                form.OkButton()->click();
                return true;
            }};
}

// The save dialog's answer: cancelled.
ModalAnswers::Answer cancelSave()
{
    return {QStringLiteral("QFileDialog"), [](QWidget &) { return true; }};
}

// Runs answer on the file dialog the next command opens, from inside its event loop.
void onFileDialog(std::function<void(QFileDialog &)> answer)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        QPointer<QFileDialog> open(dialog);
        answer(*dialog);
        // A failed check must not leave the command waiting for ever.
        if (open && open->isVisible())
            open->reject();
    });
    poll->start(5);
}

// The subtitler picks a type in the dialog's type box, as a click would.
void pickType(QFileDialog &dialog, const QString &filter)
{
    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    const int i = types->findText(filter);
    ASSERT_GE(i, 0) << filter.toStdString();
    types->setCurrentIndex(i);
    emit types->activated(i);
    emit types->textActivated(filter);
}

// Watches the read's progress dialog: whether it showed, and optionally clicks its Cancel.
class ProgressWatch final : public QObject
{
public:
    explicit ProgressWatch(bool cancel) : m_cancel(cancel) { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    bool shown = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show &&
            watched->objectName() == QLatin1String("FileProgress")) {
            shown = true;
            auto *dialog = static_cast<QProgressDialog *>(watched);
            if (m_cancel)
                QTimer::singleShot(0, dialog,
                                   [dialog] { dialog->findChild<QPushButton *>()->click(); });
        }
        return false;
    }

private:
    bool m_cancel;
};

QProgressBar *statusProgress(TForm1 *window)
{
    return window->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
}

// The document's title as the Properties window shows it.
QString propertiesTitle(EditorRun &run)
{
    QString title;
    ModalAnswers answers({{QStringLiteral("PropertiesForm"), [&title](QWidget &w) {
                               title =
                                   w.findChild<QLineEdit *>("TranslatedProgramTitleEdit")->text();
                               return true;
                           }}});
    run.trigger("FileProperties");
    return title;
}

void writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(FileMenu, OpenAndSaveAsDialogsListThePluginFormatsFirstThenTheBuiltInTypes)
{
    EditorRun run;
    const QString csv = QStringLiteral("Comma separated values (*.csv)");
    // Save as: the plug-in's export, then the seven save types; PAC (1) to start with. Picking
    // USF renames the offered name, and the file is written as USF.
    QStringList filters, renamed;
    QString startType;
    onFileDialog([&](QFileDialog &dialog) {
        filters = dialog.nameFilters();
        startType = dialog.selectedNameFilter();
        pickType(dialog, FileNaming::SaveFilters()[6]);
        renamed = dialog.selectedFiles();
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    run.trigger("FileSaveAs");
    EXPECT_EQ(filters, QStringList{csv} + FileNaming::SaveFilters());
    EXPECT_EQ(startType, FileNaming::SaveFilters()[0]);
    ASSERT_EQ(renamed.size(), 1);
    const QString usf = run.work.filePath(QStringLiteral("Untitled.usf"));
    EXPECT_EQ(renamed.first(), usf);
    EXPECT_EQ(run.app->window()->Session().FileName, usf);
    EXPECT_TRUE(QFile::exists(usf));
    EXPECT_EQ(run.files().SaveFilterIndex, 7);

    // Open: the plug-in's import, then the seven open types, with USF (7) chosen after that save.
    Mq::Core::TMemManager *before = &run.app->document().current();
    onFileDialog([&](QFileDialog &dialog) {
        filters = dialog.nameFilters();
        startType = dialog.selectedNameFilter();
        dialog.selectFile(usf);
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    run.trigger("FileOpen");
    EXPECT_EQ(filters, QStringList{csv} + FileNaming::OpenFilters());
    EXPECT_EQ(startType, FileNaming::OpenFilters()[6]);
    EXPECT_NE(&run.app->document().current(), before);
    EXPECT_EQ(run.app->window()->Session().FileName, usf);
    EXPECT_TRUE(run.prompts.asked().isEmpty());
}

TEST(FileMenu, ALongReadShowsItsProgressAndClosesIt)
{
    EditorRun run;
    const QString pac = run.savePac(QStringLiteral("long.pac"), 300);
    run.files().ProgressDelayMs = 0;
    run.dialogs().OpenFileAnswer = [pac] { return pac; };
    ProgressWatch watch(false);
    run.trigger("FileOpen");
    EXPECT_TRUE(watch.shown);
    EXPECT_EQ(run.app->window()->findChild<QProgressDialog *>(QStringLiteral("FileProgress")),
              nullptr);
    EXPECT_EQ(statusProgress(run.app->window())->value(), 0);
    EXPECT_EQ(run.app->document().current().Count(), 300);
    EXPECT_TRUE(run.prompts.asked().isEmpty());

    // The plug-ins' progress goes to the same bar.
    run.app->plugins()->Factory().SetTrackBarPosition(40);
    EXPECT_EQ(statusProgress(run.app->window())->value(), 40);
    run.app->plugins()->Factory().SetTrackBarPosition(0);
    EXPECT_EQ(statusProgress(run.app->window())->value(), 0);
}

// Cancel in the progress dialog and a file that cannot be read both end in "Error loading
// file!" with the reason; the document and its name stay, and no progress stays up.
TEST(FileMenu, ACancelledOrFailedReadReachesTheSubtitler)
{
    EditorRun run;
    const QString pac = run.savePac(QStringLiteral("long.pac"), 300);
    const QString broken = run.work.filePath(QStringLiteral("broken.pac"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, '\x7f'));
    }
    run.files().ProgressDelayMs = 0;
    struct Case
    {
        QString file;
        bool cancel;
        QString reason;
    };
    const Case cases[] = {{pac, true, QStringLiteral("Reading was cancelled: ") + pac},
                          {broken, false, QString()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        run.prompts.clear();
        Mq::Core::TMemManager *before = &run.app->document().current();
        run.dialogs().OpenFileAnswer = [c] { return c.file; };
        ProgressWatch watch(c.cancel);
        run.trigger("FileOpen");
        if (c.cancel) {
            EXPECT_TRUE(watch.shown);
        }
        EXPECT_EQ(&run.app->document().current(), before);
        EXPECT_EQ(run.app->window()->Session().FileName, pac);
        EXPECT_EQ(run.app->window()->findChild<QProgressDialog *>(QStringLiteral("FileProgress")),
                  nullptr);
        EXPECT_EQ(statusProgress(run.app->window())->value(), 0);
        ASSERT_EQ(run.prompts.asked().size(), 1);
        const QString text = run.prompts.asked().first().text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Error loading file!\n"))) << text.toStdString();
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(text, QStringLiteral("Error loading file!\n") + c.reason);
        } else {
            EXPECT_GT(text.size(), QStringLiteral("Error loading file!\n").size());
        }
    }
}

// An auto-save stores what was typed into the backup and leaves the document as it was: a later
// Save as USF writes the subtitler's own title, not the backup's name.
TEST(FileMenu, AnAutoSaveBacksUpWhatWasTypedAndLeavesTheDocumentAlone)
{
    EditorRun run;
    const QString folder = run.startAutoSave();
    run.type(QStringLiteral("typed words"));
    run.files().AutoSaveTimerTimer();
    const QByteArray backup = contents(QDir(folder).filePath("MarrowquillBackup0.usf"));
    EXPECT_TRUE(backup.contains("typed words")) << backup.toStdString();
    EXPECT_TRUE(run.app->document().current().GetMetaData().Title.isEmpty());
    EXPECT_EQ(run.app->document().current().GetMetaData().FileName, QString());

    const QString usf = run.work.filePath(QStringLiteral("film.usf"));
    onFileDialog([&](QFileDialog &dialog) {
        pickType(dialog, FileNaming::SaveFilters()[6]);
        dialog.selectFile(usf);
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    run.trigger("FileSaveAs");
    const QByteArray saved = contents(usf);
    EXPECT_TRUE(saved.contains("<title>film.usf</title>")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("MarrowquillBackup"));
}

// What is typed in the first seconds, before the timer's first tick takes the interval on, is
// backed up on the tick after it like any later change.
TEST(FileMenu, TheFirstSecondsOfASessionAreBackedUpToo)
{
    EditorRun run;
    const QString folder = run.work.filePath(QStringLiteral("Backup"));
    QDir().mkpath(folder);
    run.app->preferences().AutoSaveDirectory = folder;
    run.app->preferences().AutoSaveInterval = 1;
    run.type(QStringLiteral("early words"));
    run.files().AutoSaveTimerTimer(); // the first tick, 10 s after the start
    run.files().AutoSaveTimerTimer();
    const QByteArray backup = contents(QDir(folder).filePath("MarrowquillBackup0.usf"));
    EXPECT_TRUE(backup.contains("early words")) << backup.toStdString();
}

// File > Recover backup shows the recovery window over the auto-save folder; the chosen backup
// replaces the document, and Save as is offered for it.
TEST(FileMenu, RecoverBackupLoadsTheBackupChosenInTheRecoveryWindow)
{
    EditorRun run;
    const QString folder = run.startAutoSave();
    run.type(QStringLiteral("kept words"));
    run.files().AutoSaveTimerTimer();
    run.type(QStringLiteral(" then lost"));
    run.prompts.queue(Button::No); // "Do you want to save" the words typed since
    ModalAnswers answers({recoverNewest(), cancelSave()});
    run.trigger("FileAutoSaveRecovery");
    EXPECT_EQ(answers.answered, (QStringList{"AutoSaveRecoveryForm", "QFileDialog"}));
    EXPECT_EQ(run.text(), QStringLiteral("kept words"));
    EXPECT_EQ(run.app->window()->Session().FileName,
              QDir(folder).filePath(QStringLiteral("MarrowquillBackup0.usf")));
    ASSERT_FALSE(run.prompts.asked().isEmpty());
    EXPECT_EQ(run.prompts.asked().last().text,
              QStringLiteral("Select directory, name and type for recovered backup file."));
}

// Save as: an extension typed that one of the formats owns decides over the type picked, and the
// name is written as typed; a text name under another type keeps the cues.
TEST(FileMenu, ATypedExtensionAFormatOwnsWinsOverThePickedType)
{
    const struct
    {
        int type; // the save dialog's type, 1-based
        const char *typed;
        const char *mark; // what the written file must hold
    } cases[] = {
        {6, "x.txt", "\t\t\t\t"},             // text with cues, never without
        {1, "name.pac.usf", "<USFSubtitles"}, // USF, never "name.pac.pac"
        {7, "Reel.PAC", ""},                  // PAC under its own spelling
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EditorRun run;
        run.type(QStringLiteral("Some words"));
        const QString typed = run.work.filePath(QString::fromLatin1(c.typed));
        onFileDialog([&](QFileDialog &dialog) {
            pickType(dialog, FileNaming::SaveFilters()[c.type - 1]);
            dialog.selectFile(typed);
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        run.trigger("FileSaveAs");
        EXPECT_EQ(QDir(run.work.path()).entryList(QDir::Files), QStringList{c.typed});
        EXPECT_EQ(run.app->window()->Session().FileName, typed);
        const QByteArray written = contents(typed);
        EXPECT_TRUE(written.contains(c.mark)) << written.toStdString();
        EXPECT_TRUE(run.prompts.asked().isEmpty());
    }
}

// Files opened and saved in this session are on the Reopen menu at once, newest first, and stored
// as they change: a new start after a crash still knows them.
TEST(FileMenu, TheReopenMenuListsTheFilesOfThisSessionAtOnce)
{
    EditorRun run;
    QMenu *reopen = run.app->window()->Commands().menu(Cmd::FileReopen);
    ASSERT_NE(reopen, nullptr);
    // Nothing to reopen yet: it cannot be popped up empty (which would keep it from ever showing
    // its items later).
    EXPECT_FALSE(reopen->menuAction()->isEnabled());
    const QString first = run.savePac(QStringLiteral("first.pac"), 2);
    const QString second = run.savePac(QStringLiteral("second.pac"), 3);
    run.dialogs().OpenFileAnswer = [first] { return first; };
    run.trigger("FileOpen");
    EXPECT_TRUE(reopen->menuAction()->isEnabled());
    QStringList listed;
    for (QAction *item : reopen->actions())
        listed << item->toolTip();
    EXPECT_EQ(listed, (QStringList{first, second}));

    Mq::Platform::Registry::Hive hive(run.m_settings.path());
    Mq::Core::TRegistryManager stored(hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), true);
    EXPECT_EQ(stored.RecentFiles, (QStringList{first, second}));

    // A click on the second item opens it.
    reopen->actions().at(1)->trigger();
    EXPECT_EQ(run.app->window()->Session().FileName, second);
    EXPECT_EQ(run.app->document().current().Count(), 3);
}

// A binary subtitle file renamed to ".txt" replaces the document only when the subtitler says so
// (there may be text in it worth having): No keeps the open document and its name. A real text
// file opens without a question.
TEST(FileMenu, BinaryContentUnderATextNameIsReadOnlyWhenTheSubtitlerSaysSo)
{
    EditorRun run;
    const QString binary = run.work.filePath(QStringLiteral("renamed.txt"));
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(MQ_SOURCE_DIR "/formats/broadcast/fuzz/corpus/scantitling/three.bin"),
        binary));
    const QString text = run.work.filePath(QStringLiteral("plain.txt"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\t\t\t\t00:00:01:00\r\n\t\t\t\t00:00:02:00\r\nHello\r\n\t\t\r\n");
    }
    const QString kept = run.savePac(QStringLiteral("kept.pac"), 3);
    const QString question =
        QStringLiteral("The file \"%1\" looks like a binary file, not text: its contents may not "
                       "be subtitles. Read it as text all the same?")
            .arg(binary);
    const struct
    {
        QString file;
        Button answer; // to the question, when one comes
        QString question;
        QString opened; // the document's file afterwards
    } cases[] = {
        {binary, Button::No, question, kept},
        {binary, Button::Yes, question, binary},
        {text, Button::Yes, QString(), text},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString() + (c.answer == Button::Yes ? " yes" : " no"));
        run.open(kept);
        ASSERT_EQ(run.app->window()->Session().FileName, kept);
        const QString keptText = run.text();
        run.prompts.clear();
        if (!c.question.isEmpty())
            run.prompts.queue(c.answer);
        run.open(c.file);
        EXPECT_EQ(run.app->window()->Session().FileName, c.opened);
        QStringList asked;
        for (const auto &p : run.prompts.asked())
            asked << p.text;
        if (c.question.isEmpty()) {
            EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
        } else {
            ASSERT_FALSE(asked.isEmpty());
            EXPECT_EQ(asked.first(), c.question);
        }
        if (c.opened == kept)
            EXPECT_EQ(run.text(), keptText);
        auto *balloon =
            run.app->window()->findChild<WarningBalloon *>(QStringLiteral("BalloonHint1"));
        if (balloon)
            balloon->hide();
    }
}

// A title typed in File > Properties is a change like any other: Exit asks whether to save it, and
// the saved file holds it. Cancelled, nothing changed and Exit asks nothing.
TEST(FileMenu, APropertiesChangeIsAChangeToSave)
{
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "Ok" : "Cancel");
        EditorRun run;
        run.window().show();
        const QString film = run.work.filePath(QStringLiteral("film.usf"));
        run.dialogs().SaveFileAnswer = [film](const QString &) { return film; };
        run.trigger("FileSaveAs");
        run.dialogs().SaveFileAnswer = nullptr;
        ASSERT_EQ(run.app->window()->Session().FileName, film);
        ModalAnswers answers({{QStringLiteral("PropertiesForm"), [accept](QWidget &w) {
                                   w.findChild<QLineEdit *>("TranslatedProgramTitleEdit")
                                       ->setText(QStringLiteral("Summer rain"));
                                   auto &dialog = static_cast<QDialog &>(w);
                                   if (accept)
                                       dialog.accept();
                                   else
                                       dialog.reject();
                                   return true;
                               }}});
        run.trigger("FileProperties");
        EXPECT_EQ(answers.answered, QStringList{"PropertiesForm"});
        run.prompts.clear();
        run.prompts.queue(Button::Yes);
        run.trigger("FileExit");
        QStringList asked;
        for (const auto &p : run.prompts.asked())
            asked << p.text;
        if (accept) {
            EXPECT_EQ(asked, QStringList{QStringLiteral("Do you want to save: ") + film});
            EXPECT_TRUE(contents(film).contains("<title>Summer rain</title>"));
        } else {
            EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
        }
    }
}

// A new document's one empty subtitle is a place to start typing, not a subtitle with faults: the
// global check reports no error in it. Once it has text, it is checked like any other.
TEST(FileMenu, TheGlobalCheckFindsNothingToReportInANewDocument)
{
    EditorRun run;
    run.window().show();
    run.trigger("FileNew");
    QStringList shown;
    // The check's window waits for an answer: each time it shows, it is answered No.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("GlobalCheckFormInstance") || !w->isVisible())
                continue;
            QLabel *type = w->findChild<QLabel *>(QStringLiteral("ErrorType"));
            shown << (type ? type->text() : QStringLiteral("?"));
            w->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
        }
    });
    answer.start(5);
    run.prompts.clear();
    run.trigger("FormatGlobalcheck");
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
    ASSERT_EQ(run.prompts.asked().size(), 1);
    EXPECT_EQ(run.prompts.asked().first().text, QStringLiteral("No errors found after text #0"));

    run.type(QStringLiteral("Words"));
    run.trigger("FormatGlobalcheck");
    EXPECT_FALSE(shown.isEmpty()) << "a subtitle with text and no cues is reported";
}

// A recovered backup holds the work of its source file: Properties shows that file's name as the
// title (or none for an untitled document's work), Save as offers its folder, name and type, and a
// file saved from it carries the title saving the source would have given, never the backup's
// name. A backup an earlier version wrote under its own name as title recovers the same way.
TEST(FileMenu, ARecoveredBackupKeepsTheTitleNameAndTypeOfTheWorkItHolds)
{
    const struct
    {
        const char *source;  // the file the work was saved as before the backup; null: untitled
        bool earlierVersion; // the backup written as an earlier version wrote it
        int offeredType;     // the save dialog's type after the recovery, 1-based
        const char *offeredName;
        const char *title; // before saving; the saved file's is this or its own name
    } cases[] = {
        {"film.pac", false, 1, "film.pac", "film.pac"},
        {"notes.txt", false, 5, "notes.txt", "notes.txt"},
        {nullptr, false, 7, "Untitled.usf", ""},
        {"reel.pac", true, 1, "reel.pac", "reel.pac"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source ? c.source : "untitled");
        EditorRun run;
        const QString folder = run.startAutoSave();
        const QString source = c.source ? run.work.filePath(QString::fromLatin1(c.source))
                                        : QStringLiteral("Untitled");
        if (c.earlierVersion) {
            // Its title is the name of the backup file it was written to.
            Mq::Core::TMemManager &doc = run.document();
            Mq::Core::MQText t = doc.Get(0);
            t.Lines[11] = QStringLiteral("typed words");
            doc.Put(0, t);
            doc.GetMetaData().Title = QStringLiteral("MarrowquillBackup4.usf");
            Mq::Formats::Usf::UsfWriteSettings settings;
            settings.SourceFile = source;
            Mq::Formats::FormatOperation op;
            ASSERT_TRUE(Mq::Formats::Usf::WriteUSFFile(
                QDir(folder).filePath(QStringLiteral("MarrowquillBackup4.usf")), doc, settings,
                op));
            doc.GetMetaData().Title.clear();
        } else {
            if (c.source)
                run.savePac(QString::fromLatin1(c.source), 2);
            run.type(QStringLiteral("typed words"));
            run.files().AutoSaveTimerTimer();
        }
        run.prompts.queue(Button::No); // "Do you want to save" the words typed
        QString offeredFolder, offeredName, offeredType;
        const QString saved = run.work.filePath(QStringLiteral("recovered.usf"));
        ModalAnswers answers(
            {recoverNewest(), {QStringLiteral("QFileDialog"), [&](QWidget &w) {
                                   auto &dialog = static_cast<QFileDialog &>(w);
                                   offeredFolder = dialog.directory().absolutePath();
                                   offeredName =
                                       QFileInfo(dialog.selectedFiles().value(0)).fileName();
                                   offeredType = dialog.selectedNameFilter();
                                   pickType(dialog, FileNaming::SaveFilters()[6]);
                                   dialog.selectFile(saved);
                                   QMetaObject::invokeMethod(&dialog, "accept");
                                   return true;
                               }}});
        run.trigger("FileAutoSaveRecovery");
        ASSERT_EQ(answers.answered, (QStringList{"AutoSaveRecoveryForm", "QFileDialog"}));
        EXPECT_TRUE(run.text().contains(QStringLiteral("typed words"))) << run.text().toStdString();
        EXPECT_EQ(offeredFolder, QDir(run.work.path()).absolutePath());
        EXPECT_EQ(offeredName, QString::fromLatin1(c.offeredName));
        EXPECT_EQ(offeredType, FileNaming::SaveFilters()[c.offeredType - 1]);

        const QString title =
            *c.title ? QString::fromLatin1(c.title) : QStringLiteral("recovered.usf");
        EXPECT_EQ(propertiesTitle(run), title);
        const QByteArray written = contents(saved);
        EXPECT_TRUE(written.contains("<title>" + title.toUtf8() + "</title>"))
            << written.toStdString();
        EXPECT_FALSE(written.contains("MarrowquillBackup"));
    }
}

// Another editor saved the file this one has open: Save asks before replacing that work, naming
// the file; No leaves the file as the other editor wrote it and this document unsaved, Yes
// replaces it. A file nobody changed (or rewrote with the same bytes) and a file this editor
// saved last are replaced without a question, and so is a new name chosen in Save as.
TEST(FileMenu, SaveAsksBeforeReplacingAFileChangedOnDiskSinceItWasReadOrSaved)
{
    const struct
    {
        const char *change;
        bool asks;
        int subtitles;
    } cases[] = {
        {"the same bytes written again", false, 3},
        {"one byte changed", true, 3},
        {"another editor's version", true, 3},
        // A file larger than the pieces it is read in: the change lies in a later piece.
        {"one byte changed past the first megabyte", true, 40000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        EditorRun run;
        const QString other = run.savePac(QStringLiteral("other.pac"), 5);
        const QString film = run.savePac(QStringLiteral("film.pac"), c.subtitles);
        run.open(film);
        const QByteArray read = contents(film);
        QByteArray changed = read;
        if (QByteArrayView(c.change) == "one byte changed")
            changed[changed.size() - 1] = char(changed.back() ^ 0x55);
        else if (QByteArrayView(c.change) == "one byte changed past the first megabyte") {
            ASSERT_GT(changed.size(), (1 << 20) + 100);
            changed[(1 << 20) + 99] = char(changed[(1 << 20) + 99] ^ 0x55);
        } else if (QByteArrayView(c.change) == "another editor's version")
            changed = contents(other);
        auto questions = [&run, &film] {
            int n = 0;
            for (const auto &p : run.prompts.asked())
                n += p.text.contains(film) && p.text.contains(QStringLiteral("changed on disk"));
            return n;
        };

        run.type(QStringLiteral("Our words"));
        writeFile(film, changed);
        run.prompts.queue(Button::No);
        run.trigger("FileSave");
        if (!c.asks) {
            EXPECT_EQ(questions(), 0);
            EXPECT_TRUE(contents(film).contains("Our words"));
            EXPECT_FALSE(run.window().Session().Modified);
            continue;
        }
        EXPECT_EQ(questions(), 1);
        EXPECT_EQ(contents(film), changed);
        EXPECT_TRUE(run.window().Session().Modified);

        run.prompts.queue(Button::Yes);
        run.trigger("FileSave");
        EXPECT_EQ(questions(), 2);
        EXPECT_TRUE(contents(film).contains("Our words"));
        EXPECT_FALSE(run.window().Session().Modified);
        // Our own save is what is on disk now.
        run.type(QStringLiteral(" and more"));
        run.trigger("FileSave");
        EXPECT_EQ(questions(), 2);
        EXPECT_TRUE(contents(film).contains("and more"));

        // Save as under another name replaces nothing of the other editor's.
        writeFile(film, changed);
        run.type(QStringLiteral(" again"));
        const QString copy = run.work.filePath(QStringLiteral("copy.pac"));
        run.dialogs().SaveFileAnswer = [copy](const QString &) { return copy; };
        run.trigger("FileSaveAs");
        EXPECT_EQ(questions(), 2);
        EXPECT_TRUE(contents(copy).contains("again"));
        EXPECT_EQ(contents(film), changed);
    }
}

// A backup folder that cannot take the backup: the subtitler is told which folder and why, once
// for the whole run of failures and without a box in the way of typing; the backup number stays.
// Each later tick tries again, so once there is room the words typed are backed up without a
// further edit; a new failure later is told again.
TEST(FileMenu, AFailedAutoSaveIsToldOnceAndTriedAgainUntilItWorks)
{
    EditorRun run;
    run.window().show();
    const QString folder = run.startAutoSave();
    auto backup = [&folder](int nr) {
        return contents(QDir(folder).filePath(QStringLiteral("MarrowquillBackup%1.usf").arg(nr)));
    };
    auto balloon = [&run] { return run.window().findChild<WarningBalloon *>("BalloonHint1"); };
    run.type(QStringLiteral("safe words"));
    run.files().AutoSaveTimerTimer();
    ASSERT_TRUE(backup(0).contains("safe words"));
    ASSERT_EQ(run.app->preferences().LastBackupNr, 1);

    run.type(QStringLiteral(" then more"));
    {
        const Mq::Testing::FileSizeCap full(64);
        run.files().AutoSaveTimerTimer();
        ASSERT_NE(balloon(), nullptr);
        EXPECT_TRUE(balloon()->isVisible());
        EXPECT_EQ(balloon()->title(), QStringLiteral("Autosave error!"));
        EXPECT_TRUE(balloon()->text().contains(folder)) << balloon()->text().toStdString();
        EXPECT_TRUE(balloon()->text().contains(QStringLiteral("could not be saved")))
            << balloon()->text().toStdString();
        balloon()->hide();
        run.files().AutoSaveTimerTimer();
        EXPECT_FALSE(balloon()->isVisible()) << "told once for the run of failures";
    }
    for (const auto &p : run.prompts.asked())
        EXPECT_FALSE(p.text.contains(QStringLiteral("Autosave"))) << p.text.toStdString();
    EXPECT_EQ(run.app->preferences().LastBackupNr, 1);
    EXPECT_TRUE(backup(1).isEmpty());

    run.files().AutoSaveTimerTimer();
    EXPECT_TRUE(backup(1).contains("safe words then more")) << backup(1).toStdString();
    EXPECT_EQ(run.app->preferences().LastBackupNr, 2);

    run.type(QStringLiteral(" lost"));
    {
        const Mq::Testing::FileSizeCap full(64);
        run.files().AutoSaveTimerTimer();
    }
    EXPECT_TRUE(balloon()->isVisible()) << "a new failure is told again";
}
