// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands as the subtitler reaches them: menu actions of the real window over fake
// formats and queued prompts.
#include "mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/commands/warningballoon.h>
#include <app/mainwindow/editorbridge.h>
#include <app/mainwindow/menulayout.h>
#include <app/mainwindow/stage.h>
#include <core/widgets/tcedit.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Mq::App;
using Mq::App::Testing::WindowFixture;
using Mq::Platform::Prompts::Button;

namespace {

const QString SaveQuestionText = QStringLiteral("Do you want to save: ");

QString touch(const QTemporaryDir &dir, const char *name)
{
    QFile file(dir.filePath(QString::fromLatin1(name)));
    file.open(QIODevice::WriteOnly);
    return file.fileName();
}

void typeBottomRow(WindowFixture &f, const QString &text)
{
    f.window->StageArea().editor()->SetLines(QStringList(11, QString()) << text);
}

int saveQuestions(const WindowFixture &f)
{
    int n = 0;
    for (const auto &p : f.prompts.asked())
        n += p.text.startsWith(SaveQuestionText);
    return n;
}

} // namespace

// Every command that may drop the document asks first when only the editor holds the change
// (typed text or a cue box), and Cancel leaves everything as it was.
TEST(FileCommands, EditsStillInTheEditorAreAskedAboutBeforeTheyAreDropped)
{
    QTemporaryDir dir;
    const QString other = touch(dir, "ok.pac");
    struct Command
    {
        const char *name;
        std::function<void(WindowFixture &)> run;
    };
    const Command commands[] = {
        {"close", [](WindowFixture &f) { f.window->close(); }},
        {"FileExit",
         [](WindowFixture &f) { f.window->Commands().action(Cmd::FileExit).trigger(); }},
        {"FileNew", [](WindowFixture &f) { f.window->Commands().action(Cmd::FileNew).trigger(); }},
        {"FileOpen",
         [other](WindowFixture &f) {
             f.dialogs.openFile = [other] { return other; };
             f.window->Commands().action(Cmd::FileOpen).trigger();
         }},
        {"Reopen",
         [other](WindowFixture &f) {
             f.window->RecentFiles() = QStringList{other};
             f.window->Files().RebuildReopenMenu();
             f.window->Commands().menu(Cmd::FileReopen)->actions().first()->trigger();
         }},
        {"FileImport",
         [](WindowFixture &f) {
             f.dialogs.importAnswer = [] {
                 return ImportedDocument{
                     DocumentHolder::fresh(), QStringLiteral("/tmp/in.xml"), {}};
             };
             f.window->Commands().action(Cmd::FileImport).trigger();
         }},
    };
    const std::function<void(WindowFixture &)> edits[] = {
        [](WindowFixture &f) { typeBottomRow(f, QStringLiteral("typed")); },
        [](WindowFixture &f) { f.window->StageArea().cueBoxes()[2]->SetMilisecs(4000); },
    };
    for (const Command &c : commands) {
        for (const auto &edit : edits) {
            WindowFixture f;
            f.loadDocument(2);
            f.window->Session().FileName = QStringLiteral("/tmp/film.pac");
            Mq::Core::TMemManager *before = &f.document.current();
            edit(f);
            f.prompts.queue(Button::Cancel);
            c.run(f);
            EXPECT_EQ(saveQuestions(f), 1) << c.name;
            EXPECT_EQ(&f.document.current(), before) << c.name;
            EXPECT_EQ(f.window->Session().FileName, QStringLiteral("/tmp/film.pac")) << c.name;
            EXPECT_TRUE(f.window->Session().Modified) << c.name;
        }
    }
}

// The question is for changes only, New's as well, and "Display program prompts." off skips it.
TEST(FileCommands, TheSaveQuestionIsAskedOnlyWhenItShouldBe)
{
    struct Case
    {
        const char *command;
        bool modified;
        bool prompts;
        int questions;
    } cases[] = {
        {"FileExit", false, true, 0}, {"FileExit", true, false, 0}, {"FileExit", true, true, 1},
        {"FileOpen", false, true, 0}, {"FileOpen", true, false, 0}, {"FileOpen", true, true, 1},
        {"FileNew", false, true, 0},  {"FileNew", true, false, 0},  {"FileNew", true, true, 1},
    };
    for (const Case &c : cases) {
        WindowFixture f;
        f.loadDocument(2);
        f.preferences.ProgramPrompts = c.prompts;
        if (c.modified)
            typeBottomRow(f, QStringLiteral("typed"));
        f.dialogs.openFile = [] { return QString(); };
        f.prompts.queue(Button::Cancel);
        f.window->Commands().find(QString::fromLatin1(c.command))->trigger();
        EXPECT_EQ(saveQuestions(f), c.questions)
            << c.command << " modified " << c.modified << " prompts " << c.prompts;
    }
}

// A file that cannot be read changes nothing: document, name, editor; the next Save writes the
// old file, and the message says why.
TEST(FileCommands, AFailedOpenLeavesTheWindowAsItWasAndSaysWhy)
{
    // A folder whose name holds what a good file's name holds: only the file's name counts.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/okXXXXXX"));
    const QString bad = touch(dir, "damaged.pac");
    const QString missing = dir.filePath("gone.pac");
    struct Case
    {
        QString file;
        QString reason;
    } cases[] = {
        {bad, QStringLiteral("The file is too short.")},
        {missing, QStringLiteral("The file does not exist: ") + missing},
    };
    for (const Case &c : cases) {
        WindowFixture f;
        f.loadDocument(3);
        f.window->Session().FileName = dir.filePath("film.pac");
        f.window->GoToSubtitle(1);
        typeBottomRow(f, QStringLiteral("typed"));
        f.prompts.queue(Button::No);
        f.dialogs.openFile = [&c] { return c.file; };
        f.window->Commands().action(Cmd::FileOpen).trigger();
        EXPECT_EQ(f.prompts.asked().last().text,
                  QStringLiteral("Error loading file!\n") + c.reason);
        EXPECT_EQ(f.window->Session().FileName, dir.filePath("film.pac"));
        EXPECT_NE(f.window->windowTitle(), c.file);
        EXPECT_EQ(f.document.current().Count(), 3);
        EXPECT_EQ(f.document.current().GetCurrent(), 1);
        EXPECT_EQ(f.window->StageArea().editor()->Lines()[11], QStringLiteral("typed"));
        f.window->Commands().action(Cmd::FileSave).trigger();
        EXPECT_EQ(f.formats.saved, QStringList{dir.filePath("film.pac")});
    }
}

// A file without subtitles opens as one empty subtitle, which the editor shows and stores.
TEST(FileCommands, AFileWithoutSubtitlesOpensAsOneEmptySubtitle)
{
    QTemporaryDir dir;
    const QString empty = touch(dir, "empty.pac");
    WindowFixture f;
    f.loadDocument(4);
    f.window->GoToSubtitle(2);
    f.window->Files().OpenFile(empty);
    ASSERT_EQ(f.document.current().Count(), 1);
    EXPECT_EQ(f.window->Session().FileName, empty);
    EXPECT_EQ(f.window->StageArea().editor()->Lines().join(QString()), QString());
    EXPECT_EQ(f.window->StageArea().cueBoxes()[1]->GetMilisecs(), -1);
    typeBottomRow(f, QStringLiteral("first words"));
    f.window->Commands().action(Cmd::FileSave).trigger();
    EXPECT_EQ(f.document.current().At(0).Lines[11], QStringLiteral("first words"));
    EXPECT_EQ(f.formats.saved, QStringList{empty});
}

// Save as offers the name up to its first "." and saves under it with the chosen type's
// extension, so accepting the offer saves.
TEST(FileCommands, SaveAsOffersANameThatSaves)
{
    struct Case
    {
        const char *fileName;
        const char *suggestion;
        const char *saved;
    } cases[] = {
        {"Untitled", "Untitled", "Untitled.pac"},
        {"/work/film.pac", "/work/film", "/work/film.pac"},
        {"/work/film.v2.pac", "/work/film", "/work/film.pac"},
        {"/work/notes", "/work/notes", "/work/notes.pac"},
    };
    for (const Case &c : cases) {
        WindowFixture f;
        f.loadDocument(1);
        f.window->Session().FileName = QString::fromLatin1(c.fileName);
        typeBottomRow(f, QStringLiteral("x"));
        QString offered;
        f.dialogs.saveFile = [&offered](const QString &s) {
            offered = s;
            return s;
        };
        f.window->Commands().action(Cmd::FileSaveAs).trigger();
        EXPECT_EQ(offered, QString::fromLatin1(c.suggestion)) << c.fileName;
        EXPECT_EQ(f.window->Session().FileName, QString::fromLatin1(c.saved));
        EXPECT_FALSE(f.window->Session().Modified) << c.fileName;
        EXPECT_TRUE(f.prompts.asked().isEmpty()) << c.fileName;
    }
}

// Return in a cue box hands the keys back to the editor: the following Page Down moves to the
// next subtitle and leaves the typed cue alone.
TEST(FileCommands, ReturnInACueBoxGivesTheKeysBackToTheEditor)
{
    WindowFixture f;
    f.loadDocument(3);
    f.window->show();
    QApplication::setActiveWindow(f.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    Mq::Core::Widgets::TTCEdit *in = f.window->StageArea().cueBoxes()[1];
    in->setFocus();
    in->SetMilisecs(200);
    QTest::keyClick(in, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.window->StageArea().editor()->widget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(f.document.current().GetCurrent(), 1);
    EXPECT_EQ(f.document.current().At(0).InCue, 200);
}

// Reopen from the menu replaces the menu under the clicked item; the item goes safely afterwards.
TEST(FileCommands, ReopenFromTheMenuOpensTheFileAndRebuildsTheMenu)
{
    QTemporaryDir dir;
    const QString first = touch(dir, "ok-one.pac");
    const QString second = touch(dir, "ok-two.pac");
    WindowFixture f;
    f.window->RecentFiles() = QStringList{first, second};
    f.window->Files().RebuildReopenMenu();
    QMenu *reopen = f.window->Commands().menu(Cmd::FileReopen);
    reopen->actions().at(1)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.window->Session().FileName, second);
    EXPECT_EQ(f.window->RecentFiles(), (QStringList{second, first}));
    ASSERT_EQ(reopen->actions().size(), 2);
    EXPECT_EQ(reopen->actions().at(0)->toolTip(), second);
}

// Import and export windows answer with what the subtitler chose; the file commands carry it out:
// the import replaces the document only with what it read (after the save question), and the
// warnings of either reach the "File warnings" balloon.
TEST(FileCommands, ImportAndExportAnswersAreCarriedOutWithTheirWarnings)
{
    const QString read = QStringLiteral("/tmp/imported.xml");
    const QStringList warnings{QStringLiteral("Row 4 cut"), QStringLiteral("Unknown style")};
    auto imported = [read, warnings] {
        auto doc = DocumentHolder::fresh();
        doc->SetCount(0); // an import with no subtitles still leaves one to edit
        return ImportedDocument{std::move(doc), read, warnings};
    };
    struct Case
    {
        const char *name;
        std::function<void(WindowFixture &)> answer;
        CommandId command;
        QString fileName;    // the window's file name afterwards
        bool replaced;       // the document is another one afterwards
        QStringList balloon; // the warnings shown, empty: no balloon
        QString message;     // a message the command showed
        QStringList opened;  // the windows opened
    } cases[] = {
        {"no import formats",
         [](WindowFixture &f) { f.dialogs.importFormats = false; },
         Cmd::FileImport,
         QStringLiteral("/tmp/film.pac"),
         false,
         {},
         QStringLiteral("There are no import formats: plug-ins add them."),
         {}},
        {"import cancelled",
         [](WindowFixture &) {},
         Cmd::FileImport,
         QStringLiteral("/tmp/film.pac"),
         false,
         {},
         {},
         {QStringLiteral("Import")}},
        {"import read",
         [imported](WindowFixture &f) { f.dialogs.importAnswer = imported; },
         Cmd::FileImport,
         read,
         true,
         warnings,
         {},
         {QStringLiteral("Import")}},
        {"export written",
         [warnings](WindowFixture &f) { f.dialogs.exportWarnings = warnings; },
         Cmd::FileExport,
         QStringLiteral("/tmp/film.pac"),
         false,
         warnings,
         {},
         {QStringLiteral("Export")}},
        {"export cancelled",
         [](WindowFixture &) {},
         Cmd::FileExport,
         QStringLiteral("/tmp/film.pac"),
         false,
         {},
         {},
         {QStringLiteral("Export")}},
    };
    for (const Case &c : cases) {
        WindowFixture f;
        f.loadDocument(3);
        f.window->Session().FileName = QStringLiteral("/tmp/film.pac");
        const Mq::Core::TMemManager *before = &f.document.current();
        c.answer(f);
        f.window->Commands().action(c.command).trigger();
        EXPECT_EQ(f.dialogs.opened, c.opened) << c.name;
        EXPECT_EQ(f.window->Session().FileName, c.fileName) << c.name;
        EXPECT_EQ(&f.document.current() != before, c.replaced) << c.name;
        EXPECT_FALSE(f.window->Session().Modified) << c.name;
        auto *balloon = f.window->findChild<WarningBalloon *>(QStringLiteral("BalloonHint1"));
        EXPECT_EQ(balloon && balloon->isVisible() ? balloon->text().split(QLatin1Char('\n'))
                                                  : QStringList(),
                  c.balloon)
            << c.name;
        const auto asked = f.prompts.asked();
        EXPECT_EQ(asked.isEmpty() ? QString() : asked.first().text, c.message) << c.name;
        if (c.replaced) {
            EXPECT_EQ(f.document.current().Count(), 1) << c.name;
            EXPECT_EQ(f.document.current().GetMetaData().FileName, read) << c.name;
        }
    }
}

// Export, print and preview are given what the subtitler sees: the text just typed, the file
// name as the job's title and the editor's font (printed at 16 points).
TEST(FileCommands, ExportAndPrintAreGivenWhatWasJustTyped)
{
    WindowFixture f;
    f.loadDocument(3);
    f.window->Session().FileName = QStringLiteral("/tmp/work/film.pac");
    typeBottomRow(f, QStringLiteral("typed just now"));
    const QFont editorFont = f.window->StageArea().editor()->widget()->font();
    f.window->Commands().action(Cmd::FilePrint).trigger();
    f.window->Commands().action(Cmd::FilePrintPreview).trigger();
    f.window->Commands().action(Cmd::FileExport).trigger();
    EXPECT_EQ(f.dialogs.opened, (QStringList{"Print", "PrintPreview", "Export"}));
    ASSERT_EQ(f.dialogs.printed.size(), 2);
    for (const auto &job : f.dialogs.printed) {
        EXPECT_TRUE(job.currentText.contains(QStringLiteral("typed just now")))
            << job.currentText.toStdString();
        EXPECT_EQ(job.title, QStringLiteral("/tmp/work/film.pac"));
        EXPECT_EQ(job.font.family(), editorFont.family());
        EXPECT_EQ(job.font.pointSize(), 16);
    }
    EXPECT_EQ(f.dialogs.exportedCount, 3);
    EXPECT_EQ(f.dialogs.exportFont.family(), editorFont.family());
    EXPECT_TRUE(f.document.current().GetAllIntoLargeString(0, false).contains(
        QStringLiteral("typed just now")));
}
