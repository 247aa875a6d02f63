// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands over fake formats and queued prompts: failed and cancelled saves stop the
// command, reads go into a fresh document, text saves keep their form, drops ask once, and the
// auto-save timer writes rotating backups.
#include "mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/commands/warningballoon.h>
#include <app/preferences/languages.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using namespace Mq::App;
using Mq::App::Testing::WindowFixture;
using Mq::Platform::Prompts::Button;

namespace {

QString touch(const QTemporaryDir &dir, const QString &name)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    return file.fileName();
}

void trigger(WindowFixture &f, const char *name)
{
    f.window->Commands().find(QString::fromLatin1(name))->trigger();
}

int asked(const WindowFixture &f, const QString &start)
{
    int n = 0;
    for (const auto &p : f.prompts.asked())
        n += p.text.startsWith(start);
    return n;
}

} // namespace

// Yes to "Do you want to save" goes on only when the save worked: a failing writer or a
// cancelled Save as keeps the document, its name and its changes.
TEST(FileController, ACommandGoesOnAfterYesOnlyWhenTheSaveSucceeded)
{
    QTemporaryDir dir;
    const QString other = touch(dir, QStringLiteral("ok-other.pac"));
    const std::pair<const char *, std::function<void(WindowFixture &)>> commands[] = {
        {"FileNew", [](WindowFixture &f) { trigger(f, "FileNew"); }},
        {"FileOpen", [](WindowFixture &f) { trigger(f, "FileOpen"); }},
        {"close", [](WindowFixture &f) { f.window->close(); }},
        {"drop", [other](WindowFixture &f) { f.window->Files().DropFiles({other}); }},
    };
    for (const auto &[name, run] : commands) {
        for (const bool untitled : {false, true}) {
            WindowFixture f;
            f.loadDocument(2);
            f.window->Session().FileName =
                untitled ? QStringLiteral("Untitled") : dir.filePath(QStringLiteral("fail.pac"));
            f.window->Session().Modified = true;
            f.dialogs.openFile = [other] { return other; };
            f.dialogs.saveFile = [](const QString &) { return QString(); };
            Mq::Core::TMemManager *before = &f.document.current();
            f.prompts.queue(Button::Yes);
            f.prompts.queue(Button::Ok);
            run(f);
            EXPECT_EQ(&f.document.current(), before) << name << untitled;
            EXPECT_TRUE(f.window->Session().Modified) << name << untitled;
        }
    }
}

// A failed open keeps the document bound to the overview list, its name and the open filter.
TEST(FileController, AFailedOpenKeepsTheDocumentItsListAndItsName)
{
    QTemporaryDir dir;
    WindowFixture f;
    f.loadDocument(4);
    f.window->Session().FileName = dir.filePath(QStringLiteral("film.pac"));
    Mq::Core::IDocumentView *view = f.document.current().ListView();
    for (const QString &bad :
         {touch(dir, QStringLiteral("bad.pac")), touch(dir, QStringLiteral("ok-but.srt")),
          dir.filePath(QStringLiteral("missing.pac"))}) {
        f.dialogs.openFile = [bad] { return bad; };
        trigger(f, "FileOpen");
        EXPECT_TRUE(f.prompts.asked().last().text.startsWith(QStringLiteral("Error loading file!")))
            << bad.toStdString();
        EXPECT_EQ(f.document.current().Count(), 4);
        EXPECT_EQ(f.document.current().ListView(), view);
        EXPECT_EQ(f.window->Session().FileName, dir.filePath(QStringLiteral("film.pac")));
        EXPECT_EQ(f.window->Files().OpenFilterIndex, 1);
    }
    const QString usf = touch(dir, QStringLiteral("ok.usf"));
    f.dialogs.openFile = [usf] { return usf; };
    trigger(f, "FileOpen");
    EXPECT_EQ(f.window->Files().OpenFilterIndex, 7);
    EXPECT_EQ(f.document.current().GetMetaData().FileName, usf);
    EXPECT_FALSE(f.window->Session().Modified);
}

// Dropped files: the save question once, each subtitle file opened in turn, a failure reported
// and the document left as it was, other files passed over; the last one that opened stays.
TEST(FileController, DroppedFilesAskOnceAndReplaceTheDocumentOnlyOnSuccess)
{
    QTemporaryDir dir;
    const QString first = touch(dir, QStringLiteral("ok-first.pac"));
    const QString bad = touch(dir, QStringLiteral("bad.rac"));
    const QString unicode = touch(dir, QStringLiteral("ok-Ελληνικά-字幕.PAC"));
    const QString picture = touch(dir, QStringLiteral("ok.png"));
    WindowFixture f;
    f.loadDocument(2);
    f.window->Session().Modified = true;
    f.prompts.queue(Button::No);
    f.window->Files().DropFiles({first, bad, unicode, picture});
    EXPECT_EQ(asked(f, QStringLiteral("Do you want to save")), 1);
    EXPECT_EQ(asked(f, QStringLiteral("Error loading file!")), 1);
    EXPECT_EQ(f.window->Session().FileName, unicode);
    EXPECT_EQ(f.window->windowTitle(), unicode);
    EXPECT_EQ(f.window->RecentFiles().mid(0, 2), (QStringList{unicode, first}));

    // Through Qt's drop event, with the name kept as given.
    WindowFixture g;
    g.loadDocument(2);
    g.window->show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(unicode)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.window.get(), &drop);
    QTest::qWait(50);
    EXPECT_EQ(g.window->Session().FileName, unicode);

    // Cancel drops nothing.
    WindowFixture h;
    h.loadDocument(2);
    h.window->Session().Modified = true;
    h.prompts.queue(Button::Cancel);
    h.window->Files().DropFiles({first});
    EXPECT_EQ(h.window->Session().FileName, QStringLiteral("Untitled"));
}

// Save as: the last suffix of the name part gives way to the filter's extension, a text file
// keeps its form for the next Save (to its own name), a failing writer restores the name, and the
// auto-save folder is refused.
TEST(FileController, SaveAsNamesTextFormsFailuresAndTheAutoSaveFolder)
{
    QTemporaryDir dir;
    WindowFixture f;
    f.loadDocument(2);
    f.preferences.AutoSaveDirectory = dir.filePath(QStringLiteral("Autosave"));
    QDir().mkpath(f.preferences.AutoSaveDirectory);
    QString typed;
    int filter = 1;
    f.dialogs.saveFile = [&](const QString &) {
        f.window->Files().SaveFilterIndex = filter;
        return typed;
    };
    typed = dir.filePath(QStringLiteral("a.b.c"));
    filter = 5;
    f.window->Session().Modified = true;
    trigger(f, "FileSaveAs");
    EXPECT_EQ(f.window->Session().FileName, dir.filePath(QStringLiteral("a.b.txt")));
    EXPECT_EQ(f.window->windowTitle(), dir.filePath(QStringLiteral("a.b.txt")));
    EXPECT_FALSE(f.window->Session().Modified);
    EXPECT_FALSE(f.window->RecentFiles().contains(dir.filePath(QStringLiteral("a.b.txt"))));
    f.formats.saved.clear();
    f.window->Session().Modified = true;
    filter = 1; // the dialog's index is not the document's text form
    trigger(f, "FileSave");
    EXPECT_EQ(f.formats.saved, QStringList{dir.filePath(QStringLiteral("a.b.txt with cues"))});

    typed = dir.filePath(QStringLiteral("fail.pac"));
    f.window->Session().Modified = true;
    trigger(f, "FileSaveAs");
    EXPECT_EQ(f.prompts.asked().last().text,
              QStringLiteral("Error saving file! ") + dir.filePath(QStringLiteral("fail.pac")));
    EXPECT_EQ(f.window->Session().FileName, dir.filePath(QStringLiteral("a.b.txt")));
    EXPECT_TRUE(f.window->Session().Modified);

    // A dialog whose filter disagrees with the typed name: the name's kind wins.
    typed = dir.filePath(QStringLiteral("film.usf"));
    filter = 1;
    trigger(f, "FileSaveAs");
    EXPECT_FALSE(f.formats.saved.contains(dir.filePath(QStringLiteral("film.pac"))));
    EXPECT_EQ(f.prompts.asked().last().text,
              QStringLiteral("Error saving file! ") + dir.filePath(QStringLiteral("film.usf")));

    typed = f.preferences.AutoSaveDirectory + QStringLiteral("/film.pac");
    const int before = int(f.formats.saved.size());
    trigger(f, "FileSaveAs");
    EXPECT_EQ(f.prompts.asked().last().text,
              QStringLiteral("Cannot save into the \"Autosave directory\"!"));
    EXPECT_EQ(f.formats.saved.size(), before);
}

// Save never reports success for a name it could not write: a name no writer takes, or a text
// file of unknown form, goes to Save as.
TEST(FileController, SaveWithoutAWriterRunsSaveAs)
{
    QTemporaryDir dir;
    const struct
    {
        QString name;
        int messages;
    } cases[] = {{dir.filePath(QStringLiteral("imported.srt")), 0},
                 {dir.filePath(QStringLiteral("script.txt")), 1}};
    for (const auto &c : cases) {
        WindowFixture f;
        f.loadDocument(2);
        f.window->Session().FileName = c.name;
        f.window->Session().Modified = true;
        int offered = 0;
        f.dialogs.saveFile = [&offered](const QString &) {
            ++offered;
            return QString();
        };
        trigger(f, "FileSave");
        EXPECT_EQ(offered, 1) << c.name.toStdString();
        EXPECT_TRUE(f.window->Session().Modified) << c.name.toStdString();
        EXPECT_EQ(asked(f, QStringLiteral("Please choose the desired text output format.")),
                  c.messages);
        EXPECT_TRUE(f.formats.saved.isEmpty());
    }
}

// Append and Read alternate file change the document: Modified, one undo step each way; the
// alternate file's texts go onto the current cues.
TEST(FileController, AppendAndAlternateFileMarkTheDocumentModifiedAndUndoWhole)
{
    QTemporaryDir dir;
    const QString texts = touch(dir, QStringLiteral("texts.pac"));
    for (const char *command : {"FileAppendfile", "FileReadalternatefile"}) {
        WindowFixture f;
        f.loadDocument(2);
        const auto before = f.document.current().Texts();
        f.dialogs.openFile = [texts] { return texts; };
        trigger(f, command);
        Mq::Core::TMemManager &doc = f.document.current();
        EXPECT_TRUE(f.window->Session().Modified) << command;
        if (std::string(command) == "FileAppendfile") {
            ASSERT_EQ(doc.Count(), 5);
            EXPECT_EQ(doc.At(2).Lines[11], QStringLiteral("texts 0"));
            EXPECT_EQ(doc.At(2).InCue, 0);
        } else {
            ASSERT_EQ(doc.Count(), 3);
            EXPECT_EQ(doc.At(1).Lines[11], QStringLiteral("texts 1"));
            EXPECT_EQ(doc.At(1).InCue, before[1].InCue);
            EXPECT_EQ(doc.At(2).InCue, 2000);
        }
        while (doc.UndoCount() > 0)
            doc.Undo();
        EXPECT_EQ(doc.Texts(), before) << command;
    }
}

// Read alternate file puts the file's texts onto the document's cues: in and out cues stay as the
// document has them, set or not; subtitles the document does not reach come with the file's.
// (The file read holds three: "texts i", cued i s..i s + 1 s.)
TEST(FileController, AlternateFileKeepsBothCuesOfEveryDocumentSubtitle)
{
    QTemporaryDir dir;
    const QString texts = touch(dir, QStringLiteral("texts.pac"));
    using Cues = QList<std::pair<int32_t, int32_t>>;
    const struct
    {
        const char *document;
        Cues cues;     // the document's subtitles
        Cues expected; // after reading
    } cases[] = {
        {"shorter, one uncued", {{500, 900}, {-1, -1}}, {{500, 900}, {-1, -1}, {2000, 3000}}},
        {"longer, one without out cue",
         {{1200, -1}, {2500, 2700}, {4000, 4400}, {5000, 5400}},
         {{1200, -1}, {2500, 2700}, {4000, 4400}, {5000, 5400}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.document);
        WindowFixture f;
        f.loadDocument(int(c.cues.size()));
        Mq::Core::TMemManager &doc = f.document.current();
        for (int i = 0; i < c.cues.size(); ++i) {
            Mq::Core::MQText t = doc.At(i);
            t.InCue = c.cues[i].first;
            t.OutCue = c.cues[i].second;
            doc.Put(i, t);
        }
        f.window->ShowFirstDocument(); // the editor and its cue boxes show the cues set
        f.dialogs.openFile = [texts] { return texts; };
        trigger(f, "FileReadalternatefile");
        ASSERT_EQ(doc.Count(), c.expected.size());
        for (int i = 0; i < doc.Count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(doc.At(i).Lines[11],
                      i < 3 ? QStringLiteral("texts %1").arg(i) : QStringLiteral("Text %1").arg(i));
            EXPECT_EQ(doc.At(i).InCue, c.expected[i].first);
            EXPECT_EQ(doc.At(i).OutCue, c.expected[i].second);
        }
    }
}

TEST(FileController, ReaderWarningsShowInTheFileWarningsBalloon)
{
    QTemporaryDir dir;
    const QString texts = touch(dir, QStringLiteral("texts.pac"));
    WindowFixture f;
    f.formats.openWarnings =
        QStringList{QStringLiteral("Line 3 too long"), QStringLiteral("Unknown code at 0x40")};
    f.window->Files().OpenFile(texts);
    auto *balloon = f.window->findChild<WarningBalloon *>(QStringLiteral("BalloonHint1"));
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->title(), QStringLiteral("File warnings"));
    EXPECT_EQ(balloon->text(), QStringLiteral("Line 3 too long\nUnknown code at 0x40"));
    EXPECT_TRUE(f.prompts.asked().isEmpty());
}

// The recovered backup opens under its own name and goes straight to Save as, which refuses the
// auto-save folder.
TEST(FileController, RecoveryOpensTheBackupAndAsksWhereToSaveIt)
{
    QTemporaryDir dir;
    WindowFixture f;
    f.loadDocument(1);
    f.preferences.AutoSaveDirectory = dir.path();
    const QString backup = touch(dir, QStringLiteral("texts-MarrowquillBackup3.usf"));
    f.dialogs.backup = backup;
    QString offered;
    f.dialogs.saveFile = [&](const QString &s) {
        offered = s;
        return QString();
    };
    trigger(f, "FileAutoSaveRecovery");
    EXPECT_EQ(f.document.current().At(0).Lines[11], QStringLiteral("texts-MarrowquillBackup3 0"));
    EXPECT_EQ(f.prompts.asked().last().text,
              QStringLiteral("Select directory, name and type for recovered backup file."));
    EXPECT_EQ(offered, dir.filePath(QStringLiteral("texts-MarrowquillBackup3")));
}

// Through the window's timer: the first tick adopts the interval; a change gives backup 0, then
// 1; a failing write is told in the balloon (no box in the way of typing) and tried again on
// every tick under the same number until it works; 0 minutes stops the timer.
TEST(FileController, AutoSaveWritesRotatingBackupsOnlyAfterChanges)
{
    QTemporaryDir dir;
    WindowFixture f;
    f.loadDocument(2);
    f.window->Session().FileName = QStringLiteral("/work/film.pac");
    f.window->SetCaption();
    f.preferences.AutoSaveDirectory = dir.path();
    f.preferences.AutoSaveInterval = 1;
    f.preferences.AutoSaveFileCount = 1;
    FileCommands &files = f.window->Files();
    EXPECT_EQ(files.AutoSaveTimer()->interval(), 10000);
    files.AutoSaveTimerTimer();
    EXPECT_EQ(files.AutoSaveTimer()->interval(), 60000);
    EXPECT_TRUE(f.formats.saved.isEmpty());
    auto edit = [&f](int n) {
        Mq::Core::MQText t = f.document.current().Get(0);
        t.Lines[11] = QStringLiteral("edit %1").arg(n);
        f.document.current().PushUndo(t, 0, Mq::Core::ukGeneral);
        f.document.current().Put(0, t);
    };
    edit(1);
    files.AutoSaveTimerTimer();
    files.AutoSaveTimerTimer();
    edit(2);
    files.AutoSaveTimerTimer();
    f.formats.saveWorks = false;
    edit(3);
    files.AutoSaveTimerTimer();
    files.AutoSaveTimerTimer();
    const QString backup0 = dir.filePath(QStringLiteral("MarrowquillBackup0.usf"));
    const QString backup1 = dir.filePath(QStringLiteral("MarrowquillBackup1.usf"));
    EXPECT_EQ(f.formats.saved, (QStringList{backup0, backup1, backup0, backup0}));
    EXPECT_TRUE(f.prompts.asked().isEmpty());
    EXPECT_TRUE(files.LastWarnings().join(u'\n').contains(dir.path()))
        << files.LastWarnings().join(u'\n').toStdString();
    EXPECT_EQ(f.preferences.LastBackupNr, 0);
    f.formats.saveWorks = true;
    files.AutoSaveTimerTimer();
    files.AutoSaveTimerTimer();
    EXPECT_EQ(f.formats.saved, (QStringList{backup0, backup1, backup0, backup0, backup0}));
    EXPECT_EQ(f.preferences.LastBackupNr, 1);
    // The backups never change the document, not even the file it came from.
    EXPECT_EQ(f.document.current().GetMetaData().FileName, QString());
    EXPECT_EQ(f.window->windowTitle(), f.window->Session().FileName);

    f.preferences.AutoSaveInterval = 0;
    files.AutoSaveTimerTimer();
    EXPECT_FALSE(files.AutoSaveTimer()->isActive());
    f.preferences.AutoSaveInterval = 5;
    files.AutoSavePreferencesChanged();
    EXPECT_TRUE(files.AutoSaveTimer()->isActive());
    EXPECT_EQ(files.AutoSaveTimer()->interval(), 300000);
}

// New starts a document in the preferences' subtitle language (its English name and three-letter
// abbreviation) whose first subtitle has the checked format mode, unmodified, the editor on it.
TEST(FileController, NewTakesTheSubtitleLanguageAndTheFormatMode)
{
    WindowFixture f;
    f.loadDocument(3);
    QString danish;
    for (const LanguageChoice &l : SupportedLanguages())
        if (l.abbreviation == QLatin1String("DAN"))
            danish = l.localizedName;
    ASSERT_FALSE(danish.isEmpty());
    f.preferences.LanguageSetComboBox = danish;
    trigger(f, "FormatModeCentered");
    f.prompts.queue(Button::No);
    trigger(f, "FileNew");
    const Mq::Core::TMemManager &doc = f.document.current();
    ASSERT_EQ(doc.Count(), 1);
    EXPECT_EQ(doc.GetMetaData().Language, QStringLiteral("Danish"));
    EXPECT_EQ(doc.GetMetaData().LanguageCode, QStringLiteral("DAN"));
    for (const uint8_t a : doc.At(0).Alignment)
        EXPECT_EQ(a, 2);
    EXPECT_FALSE(f.window->Session().Modified);
    EXPECT_EQ(f.window->Session().FileName, QStringLiteral("Untitled"));
    // Typing goes into the centred first subtitle.
    f.window->Files().StoreEditor();
    EXPECT_EQ(f.document.current().At(0).Alignment[11], 2);
}
