// SPDX-License-Identifier: GPL-3.0-or-later
// Export, import and batch conversion from the running editor's menus: File > Export and Import
// over the shipped plug-in formats, Tools > Batch processing over the built-in formats.
#include "../application.h"
#include "editorrun.h"
#include "modalanswers.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/mainwindow.h>
#include <app/mainwindow/stage.h>
#include <app/preferences/preferences.h>
#include <core/atomicfile.h>
#include <core/memmanager.h>
#include <core/taggedtext.h>
#include <core/timecode.h>
#include <core/widgets/progressform.h>
#include <formats/dialogs/batchfileconvertform.h>
#include <formats/dialogs/exportform.h>
#include <formats/dialogs/importform.h>
#include <formats/dvd/tiffforwards.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <tests/support/freshprocess.h>

#include <gtest/gtest.h>

#include <cerrno>

using namespace Mq::App;
using Mq::App::Testing::ModalAnswers;
using Mq::Core::Widgets::TProgressForm;
using Mq::Formats::Dialogs::TBatchFileConvertForm;
using Mq::Formats::Dialogs::TFormatPagesForm;
using Mq::Platform::Prompts::Button;

namespace {

class EditorRun final : public Testing::EditorRun
{
public:
    // Subtitles "Line i" with cues i s .. i s + 0.8 s.
    void fill(int count)
    {
        Mq::Core::TMemManager &doc = document();
        doc.SetCount(0);
        for (int i = 0; i < count; ++i) {
            Mq::Core::MQText t = Mq::Core::InitMQText();
            t.Lines[11] = QStringLiteral("Line %1").arg(i);
            t.InCue = 1000 * i;
            t.OutCue = 1000 * i + 800;
            doc.Add(t);
        }
        window().Files().documentLoaded();
    }
    QString saveAs(const QString &name)
    {
        const QString file = work.filePath(name);
        dialogs().SaveFileAnswer = [file](const QString &) { return file; };
        trigger("FileSaveAs");
        dialogs().SaveFileAnswer = nullptr;
        return file;
    }
    // Tools > Batch processing over files (added with Add files) into folder, in the format whose
    // entry names type ("(.usf)", "(.zip)"); the result list's lines. The window is closed after.
    QStringList batch(const QStringList &files, const QString &type, const QString &folder)
    {
        TBatchFileConvertForm *form = &app->batchForm();
        form->ChooseFiles = [files](const QString &, const QString &) { return files; };
        QStringList results;
        QTimer::singleShot(0, form, [&] {
            form->AddFilesButton()->click();
            QComboBox *format = form->SubtitleOutputFormatCombo();
            for (int i = 0; i < format->count(); ++i)
                if (format->itemText(i).contains(type))
                    format->setCurrentIndex(i);
            form->OutputDirectory()->setText(folder);
            form->OkButton()->click();
            for (int i = 0; i < form->ResultsListBox()->count(); ++i)
                results << form->ResultsListBox()->item(i)->text();
            if (form->isVisible())
                form->reject();
        });
        trigger("ToolsBatchprocessing");
        return results;
    }
};

// The export or import window's answer: the format whose item starts with caption, the file
// typed into the name field, then Ok.
ModalAnswers::Answer formatAnswer(const char *window, const QString &caption, const QString &file,
                                  QStringList *listed = nullptr, QString *status = nullptr)
{
    return {QLatin1String(window), [=](QWidget &w) {
                auto &form = dynamic_cast<TFormatPagesForm &>(w);
                QListWidget *list = form.FileFormatCombo();
                for (int i = 0; i < list->count(); ++i) {
                    if (listed)
                        listed->append(list->item(i)->text());
                    if (list->item(i)->text().startsWith(caption))
                        list->setCurrentRow(i);
                }
                form.FilePath()->setText(file);
                form.OkButton()->click();
                // The window's status line after Ok, when it stays open.
                if (status && form.isVisible() && form.StatusLine()->isVisible())
                    *status = form.StatusLine()->text();
                return true;
            }};
}

// A file of bytes, replacing any there.
void writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The folders a batch run reads from ("in") and writes into ("out").
void makeBatchFolders(const QDir &work)
{
    ASSERT_TRUE(work.mkpath(QStringLiteral("in")));
    ASSERT_TRUE(work.mkpath(QStringLiteral("out")));
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the DVD export's progress window showed when Stop was clicked.
struct Seen
{
    QString caption;
    bool stopShown = false;
    bool takesInput = false;
};

// Clicks Stop in the DVD export's progress window once its bar has moved. The window opens
// while another answer's Ok runs: give this answer a ModalAnswers of its own (its own timer).
ModalAnswers::Answer stopAnswer(Seen &seen)
{
    return {QStringLiteral("ExportProgress"), [&seen](QWidget &w) {
                auto &progress = dynamic_cast<TProgressForm &>(w);
                if (progress.GetPosition() <= progress.Min())
                    return false;
                seen.caption = progress.windowTitle();
                seen.stopShown = progress.AbortButton()->isVisible();
                seen.takesInput = QApplication::activeModalWidget() == &w;
                progress.AbortButton()->click();
                return true;
            }};
}

} // namespace

TEST(FormatDialogs, FileExportWritesTheDocumentInAPluginFormat)
{
    EditorRun run;
    run.fill(3);
    const QString csv = run.work.filePath(QStringLiteral("film.csv"));
    QStringList listed;
    ModalAnswers answers(
        {formatAnswer("ExportForm", QStringLiteral("Comma separated values"), csv, &listed)});
    run.trigger("FileExport");
    EXPECT_EQ(answers.answered, QStringList{"ExportForm"});
    // The window's own DVD format first, then the plug-in's; never the plug-in's tool.
    EXPECT_EQ(listed, (QStringList{"Philips dvd subtitling format (*.zip)",
                                   "Comma separated values (*.csv)"}));
    EXPECT_EQ(QString::fromUtf8(contents(csv)).remove(QChar(0xFEFF)).remove(QLatin1Char('\r')),
              QStringLiteral("In,Out,Text\n0,800,\"Line 0\"\n1000,1800,\"Line 1\"\n2000,2800,"
                             "\"Line 2\"\n"));
    EXPECT_TRUE(run.prompts.asked().isEmpty());

    // The DVD format writes its package: a picture per subtitle and the script.
    const QString zip = run.work.filePath(QStringLiteral("film.zip"));
    ModalAnswers dvd({formatAnswer("ExportForm", QStringLiteral("Philips"), zip)});
    run.trigger("FileExport");
    EXPECT_TRUE(run.prompts.asked().isEmpty());
    const QByteArray package = contents(zip);
    EXPECT_TRUE(package.startsWith("PK"));
    EXPECT_TRUE(package.contains("test.sub"));
    EXPECT_TRUE(package.contains("phil0001.tif"));
}

// The CSV export leaves out subtitle 0 only while it is a new document's zero subtitle: a file's
// first subtitle, even one at frame 0, and a zero subtitle typed into are written, in File >
// Export and in the batch alike.
TEST(FormatDialogs, CsvExportLeavesOutOnlyTheZeroSubtitleOfANewDocument)
{
    auto csvOf = [](const QString &file) {
        return QString::fromUtf8(contents(file)).remove(QChar(0xFEFF)).remove(QLatin1Char('\r'));
    };
    const QString header = QStringLiteral("In,Out,Text\n");
    const QString zeroOut = QString::number(Mq::Core::FramesToMs(8));
    EditorRun run;
    const QString usf = run.work.filePath(QStringLiteral("opened.usf"));
    ASSERT_NO_FATAL_FAILURE(writeFile(
        usf, "<?xml version=\"1.0\"?><USFSubtitles><subtitles>"
             "<subtitle start=\"00:00:00.000\" stop=\"" +
                 Mq::Core::ConvertMilisecToISOStr(Mq::Core::FramesToMs(8)).toLatin1() +
                 "\"><text alignment=\"BottomCenter\">At frame zero<br/></text></subtitle>"
                 "<subtitle start=\"00:00:02.000\" stop=\"00:00:03.000\"><text "
                 "alignment=\"BottomCenter\">Second<br/></text></subtitle></subtitles>"
                 "</USFSubtitles>"));
    const QString fromFile =
        QStringLiteral("0,%1,\"At frame zero\"\n2000,3000,\"Second\"\n").arg(zeroOut);

    const struct
    {
        const char *document;
        std::function<void()> make;
        QString written;
    } cases[] = {
        {"a new document, a subtitle added after the zero subtitle",
         [&] {
             Mq::Core::MQText t = Mq::Core::InitMQText();
             t.Lines[11] = QStringLiteral("Added");
             t.InCue = 5000;
             t.OutCue = 6000;
             run.document().Add(t);
         },
         QStringLiteral("5000,6000,\"Added\"\n")},
        {"a new document, typed into its zero subtitle", [&] { run.type(QStringLiteral("Typed")); },
         QStringLiteral("0,%1,\"Typed\"\n").arg(zeroOut)},
        {"an opened file", [&] { run.open(usf); }, fromFile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.document);
        run.prompts.queue(Button::No); // the unsaved work of the case before
        run.trigger("FileNew");
        run.prompts.clear();
        ASSERT_TRUE(run.document().HasZeroSubtitle());
        c.make();
        const QString csv = run.work.filePath(QStringLiteral("export.csv"));
        QFile::remove(csv);
        ModalAnswers answers({formatAnswer("ExportForm", QStringLiteral("Comma"), csv)});
        run.trigger("FileExport");
        EXPECT_EQ(csvOf(csv).toStdString(), (header + c.written).toStdString());
        EXPECT_TRUE(run.prompts.asked().isEmpty());
    }

    // The batch reads the file and writes all of it.
    const QString out = run.work.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QStringList results = run.batch({usf}, QStringLiteral("(.csv)"), out);
    ASSERT_EQ(results.size(), 1) << results.join('\n').toStdString();
    EXPECT_EQ(csvOf(QDir(out).filePath(QStringLiteral("opened.csv"))).toStdString(),
              (header + fromFile).toStdString());
}

// A successful export with warnings (a picture wider than the frame) says so: the file is written,
// the subtitler still hears what is wrong with it.
TEST(FormatDialogs, FileExportShowsTheWarningsOfASuccessfulExport)
{
    EditorRun run;
    run.fill(3);
    Mq::Core::TMemManager &doc = run.document();
    Mq::Core::MQText wide = doc.At(1);
    wide.Lines[11] = QString(300, QLatin1Char('W'));
    doc.Put(1, wide);
    run.window().Files().documentLoaded();
    const QString zip = run.work.filePath(QStringLiteral("wide.zip"));
    ModalAnswers dvd({formatAnswer("ExportForm", QStringLiteral("Philips"), zip)});
    run.trigger("FileExport");
    EXPECT_EQ(dvd.answered, QStringList{"ExportForm"});
    EXPECT_TRUE(contents(zip).startsWith("PK"));
    const QString warnings = run.window().Files().LastWarnings().join(QLatin1Char('\n'));
    EXPECT_TRUE(warnings.contains(QStringLiteral("does not fit"))) << warnings.toStdString();
}

// A DVD package takes seconds: File > Export shows its progress above the export window, the only
// window taking input meanwhile; Stop ends the export with no package written (an earlier one
// stays as it was) and gives the window back.
TEST(FormatDialogs, DvdExportShowsItsProgressAndStopLeavesNoPackage)
{
    EditorRun run;
    run.fill(600);
    auto windowIsBack = [&run] {
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible() && w->objectName() == QStringLiteral("ExportProgress"));
        EXPECT_TRUE(run.window().isEnabled());
    };
    auto folderHolds = [&run] {
        return QDir(run.work.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const QString zip = run.work.filePath(QStringLiteral("film.zip"));

    Seen seen;
    QString stoppedLine;
    {
        ModalAnswers progress({stopAnswer(seen)});
        ModalAnswers answers(
            {formatAnswer("ExportForm", QStringLiteral("Philips"), zip, nullptr, &stoppedLine)});
        run.trigger("FileExport");
        EXPECT_EQ(progress.answered, QStringList{"ExportProgress"});
    }
    EXPECT_EQ(seen.caption, QStringLiteral("Please wait while exporting..."));
    EXPECT_TRUE(seen.stopShown);
    EXPECT_TRUE(seen.takesInput);
    EXPECT_TRUE(folderHolds().isEmpty()) << folderHolds().join(u' ').toStdString();
    EXPECT_TRUE(stoppedLine.contains(QStringLiteral("stopped"))) << stoppedLine.toStdString();
    windowIsBack();

    // To the end, then stopped over the package it wrote: that package stays whole.
    {
        ModalAnswers answers({formatAnswer("ExportForm", QStringLiteral("Philips"), zip)});
        run.trigger("FileExport");
    }
    const QByteArray package = contents(zip);
    ASSERT_TRUE(package.startsWith("PK"));
    EXPECT_TRUE(package.contains("phil0599.tif"));
    Seen again;
    run.prompts.queue(Button::Yes); // replace film.zip
    {
        ModalAnswers progress({stopAnswer(again)});
        ModalAnswers answers({formatAnswer("ExportForm", QStringLiteral("Philips"), zip)});
        run.trigger("FileExport");
        EXPECT_EQ(progress.answered, QStringList{"ExportProgress"});
    }
    EXPECT_EQ(contents(zip), package);
    EXPECT_EQ(folderHolds(), QStringList{QStringLiteral("film.zip")});
    windowIsBack();
}

// libtiff is loaded when a DVD export first makes a picture. Where it cannot be, File > Export
// says why and leaves no package, the document as it was; the next export loads it. In a process
// of its own, started afresh, so no earlier test has loaded the library.
TEST(FormatDialogs, DvdExportWithoutLibtiffSaysWhyAndTheNextExportLoadsIt)
{
    Mq::Testing::ExpectNothingWrongInAFreshProcess([]() -> QString {
        using Mq::Formats::Dvd::TiffLibrary;
        EditorRun run;
        run.fill(3);
        const QString zip = run.work.filePath(QStringLiteral("film.zip"));
        auto exportTo = [&run, &zip] {
            ModalAnswers answers({formatAnswer("ExportForm", QStringLiteral("Philips"), zip)});
            run.trigger("FileExport");
        };
        const QString installed =
            TiffLibrary().setFileName(QStringLiteral("libtiff-not-installed.so.6"));
        exportTo();
        QStringList told = run.window().Files().LastWarnings();
        for (const auto &asked : run.prompts.asked())
            told << asked.text;
        if (!told.join(u' ').contains(QStringLiteral("libtiff cannot be loaded (")) ||
            !told.join(u' ').contains(QStringLiteral("libtiff-not-installed.so.6")))
            return QStringLiteral("told: ") + told.join(QStringLiteral(" | "));
        if (QFile::exists(zip))
            return QStringLiteral("a package was written without pictures");
        if (run.document().Count() != 3 ||
            run.document().At(1).Lines[11] != QStringLiteral("Line 1"))
            return QStringLiteral("the document changed");
        TiffLibrary().setFileName(installed);
        exportTo();
        if (!contents(zip).contains("phil0002.tif"))
            return QStringLiteral("the next export wrote no pictures");
        return {};
    });
}

// A name typed over an existing file is replaced only after Yes; No leaves the file as it was.
// A name chosen with Browse was asked about by the save dialog and is not asked again.
TEST(FormatDialogs, FileExportAsksBeforeReplacingATypedFile)
{
    EditorRun run;
    run.fill(3);
    const QString zip = run.work.filePath(QStringLiteral("old.zip"));
    auto writeOld = [&zip] {
        QFile f(zip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("keep");
    };
    auto exportTo = [&run](const QString &file) {
        ModalAnswers answers({formatAnswer("ExportForm", QStringLiteral("Philips"), file)});
        run.trigger("FileExport");
    };
    writeOld();
    const qsizetype before = run.prompts.asked().size();
    run.prompts.queue(Button::No);
    exportTo(zip);
    ASSERT_EQ(run.prompts.asked().size(), before + 1);
    EXPECT_TRUE(run.prompts.asked().last().text.contains(QStringLiteral("already exists")));
    EXPECT_EQ(contents(zip), QByteArray("keep"));

    run.prompts.queue(Button::Yes);
    exportTo(zip);
    EXPECT_TRUE(contents(zip).startsWith("PK"));

    writeOld();
    const qsizetype asked = run.prompts.asked().size();
    {
        ModalAnswers answers({{QStringLiteral("ExportForm"), [&zip](QWidget &w) {
                                   auto &form = dynamic_cast<TFormatPagesForm &>(w);
                                   form.ChooseFile = [zip](const QString &, const QString &) {
                                       return zip;
                                   };
                                   form.BrowseButton()->click();
                                   form.OkButton()->click();
                                   return true;
                               }}});
        run.trigger("FileExport");
    }
    EXPECT_EQ(run.prompts.asked().size(), asked);
    EXPECT_TRUE(contents(zip).startsWith("PK"));
}

// The batch's DVD pictures are drawn in the editor's font, as File > Export's are, also when File >
// Export was never opened in the session.
TEST(FormatDialogs, BatchDvdExportDrawsInTheFontOfFileExport)
{
    EditorRun run;
    run.fill(3);
    QFont font = run.window().StageArea().editor()->widget()->font();
    font.setFamily(QStringLiteral("Liberation Serif"));
    run.window().StageArea().editor()->widget()->setFont(font);
    QDir work(run.work.path());
    ASSERT_TRUE(work.mkpath(QStringLiteral("batch")));
    const QString usf = run.saveAs(QStringLiteral("film.usf"));
    run.prompts.clear();

    run.batch({usf}, QStringLiteral("(.zip)"), work.filePath(QStringLiteral("batch")));
    const QByteArray batched = contents(work.filePath(QStringLiteral("batch/film.zip")));
    ASSERT_TRUE(batched.startsWith("PK"));

    // The same name again: the script names its archive.
    const QString zip = work.filePath(QStringLiteral("batch/film.zip"));
    ASSERT_TRUE(QFile::remove(zip));
    ModalAnswers dvd({formatAnswer("ExportForm", QStringLiteral("Philips"), zip)});
    run.trigger("FileExport");
    const QByteArray exported = contents(zip);
    qsizetype at = 0;
    while (at < std::min(exported.size(), batched.size()) && exported[at] == batched[at])
        ++at;
    EXPECT_EQ(exported, batched) << "first difference at byte " << at << " of " << exported.size()
                                 << " and " << batched.size();
}

// The batch's DVD packages go the same way: their progress shows above the batch window, and
// Stop leaves no package for the file and says so in the batch's list.
TEST(FormatDialogs, BatchDvdExportShowsItsProgressAndStopLeavesNoPackage)
{
    EditorRun run;
    run.fill(600);
    QDir work(run.work.path());
    ASSERT_TRUE(work.mkpath(QStringLiteral("batch")));
    const QString usf = run.saveAs(QStringLiteral("film.usf"));
    run.prompts.clear();

    TBatchFileConvertForm *form = &run.app->batchForm();
    Seen seen;
    ModalAnswers progress({stopAnswer(seen)});
    run.batch({usf}, QStringLiteral("(.zip)"), work.filePath(QStringLiteral("batch")));
    EXPECT_EQ(progress.answered, QStringList{"ExportProgress"});
    EXPECT_EQ(seen.caption, QStringLiteral("Please wait while exporting..."));
    EXPECT_TRUE(seen.stopShown);
    const QStringList left = QDir(work.filePath(QStringLiteral("batch")))
                                 .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    ASSERT_EQ(form->LastResults().size(), 1);
    EXPECT_FALSE(form->LastResults()[0].converted);
    EXPECT_TRUE(form->LastResults()[0].messages.join(u' ').contains(QStringLiteral("stopped")))
        << form->LastResults()[0].messages.join(u' ').toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The format list shows whole captions, and a click on its empty part leaves the chosen format
// chosen: Ok never exports in a format the list does not show as chosen.
TEST(FormatDialogs, TheFormatListShowsWholeCaptionsAndKeepsItsChoiceVisible)
{
    EditorRun run;
    run.fill(3);
    int needed = 0, shown = 0;
    bool stillChosen = false;
    ModalAnswers answers({{QStringLiteral("ExportForm"), [&](QWidget &w) {
                               QListWidget *list =
                                   dynamic_cast<TFormatPagesForm &>(w).FileFormatCombo();
                               needed = list->sizeHintForColumn(0);
                               shown = list->viewport()->width();
                               list->setCurrentRow(list->count() - 1);
                               QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                                 QPoint(4, list->viewport()->height() - 4));
                               stillChosen =
                                   list->currentItem() && list->currentItem()->isSelected();
                               static_cast<QDialog &>(w).reject();
                               return true;
                           }}});
    run.trigger("FileExport");
    ASSERT_EQ(answers.answered, QStringList{"ExportForm"});
    EXPECT_GE(shown, needed);
    EXPECT_TRUE(stillChosen);
}

TEST(FormatDialogs, FileImportAsksAboutUnsavedWorkThenReplacesTheDocument)
{
    EditorRun run;
    const QString csv = run.work.filePath(QStringLiteral("in.csv"));
    ASSERT_NO_FATAL_FAILURE(
        writeFile(csv, "In,Out,Text\n1000,2000,\"Imported one\"\n3000,4000,\"Imported|two\"\n"));
    run.type(QStringLiteral("unsaved"));
    Mq::Core::TMemManager *before = &run.document();

    // Cancel on the save question: no import window, the work stays.
    run.prompts.queue(Button::Cancel);
    {
        ModalAnswers none({formatAnswer("ImportForm", QStringLiteral("Comma"), csv)});
        run.trigger("FileImport");
        EXPECT_TRUE(none.answered.isEmpty());
    }
    ASSERT_EQ(run.prompts.asked().size(), 1);
    EXPECT_TRUE(run.prompts.asked()[0].text.startsWith(QStringLiteral("Do you want to save")));
    EXPECT_EQ(&run.document(), before);
    EXPECT_TRUE(run.window().Session().Modified);

    run.prompts.queue(Button::No);
    ModalAnswers answers({formatAnswer("ImportForm", QStringLiteral("Comma"), csv)});
    run.trigger("FileImport");
    EXPECT_EQ(answers.answered, QStringList{"ImportForm"});
    const Mq::Core::TMemManager &doc = run.document();
    EXPECT_NE(&doc, before);
    // The file's first subtitle is subtitle 0.
    ASSERT_EQ(doc.Count(), 2);
    EXPECT_EQ(doc.At(0).Lines[11], QStringLiteral("Imported one"));
    EXPECT_EQ(doc.At(1).InCue, 3000);
    EXPECT_EQ(run.window().Session().FileName, csv);
    EXPECT_EQ(run.window().windowTitle(), csv);
    EXPECT_FALSE(run.window().Session().Modified);
}

TEST(FormatDialogs, BatchProcessingConvertsAFolderOfMixedFilesAndListsEachResult)
{
    EditorRun run;
    run.fill(4);
    QDir work(run.work.path());
    ASSERT_TRUE(work.mkpath(QStringLiteral("in/sub")));
    ASSERT_TRUE(work.mkpath(QStringLiteral("out")));
    const QString pac = run.saveAs(QStringLiteral("in/first.pac"));
    const QString usf = run.saveAs(QStringLiteral("in/sub/second.usf"));
    const QString stl = run.saveAs(QStringLiteral("in/third.stl"));
    // Cut off in the middle of its first subtitle.
    const QString broken = work.filePath(QStringLiteral("in/broken.usf"));
    const QByteArray whole = contents(usf);
    ASSERT_NO_FATAL_FAILURE(writeFile(broken, whole.left(whole.indexOf("<subtitle") + 12)));
    run.prompts.clear();

    TBatchFileConvertForm *form = &run.app->batchForm();
    form->ChooseDirectory = [&](const QString &) { return work.filePath(QStringLiteral("in")); };
    QStringList results, listed;
    bool shown = false;
    // One pass through the window while it is up, then it is closed.
    QTimer::singleShot(0, form, [&] {
        shown = form->isVisible();
        form->AddDirectoryButton()->click();
        QComboBox *format = form->SubtitleOutputFormatCombo();
        format->setCurrentIndex(format->findText(QStringLiteral("Universal subtitle format file "
                                                                "(.usf)")));
        form->OutputDirectory()->setText(work.filePath(QStringLiteral("out")));
        form->OkButton()->click();
        for (int i = 0; i < form->ResultsListBox()->count(); ++i)
            results << form->ResultsListBox()->item(i)->text();
        for (int i = 0; i < form->FilesListBox()->count(); ++i)
            listed << form->FilesListBox()->item(i)->text();
        form->reject();
    });
    run.trigger("ToolsBatchprocessing");

    EXPECT_TRUE(shown);
    ASSERT_EQ(results.size(), 4) << results.join('\n').toStdString();
    EXPECT_TRUE(results[0].startsWith(QStringLiteral("Not converted: ") + broken));
    const QDir out(work.filePath(QStringLiteral("out")));
    for (const auto &[input, name] :
         {std::pair{pac, "first.usf"}, std::pair{usf, "second.usf"}, std::pair{stl, "third.usf"}}) {
        EXPECT_TRUE(results.contains(
            QStringLiteral("Converted: %1 -> %2").arg(input, out.filePath(QLatin1String(name)))))
            << name;
        EXPECT_TRUE(QFile::exists(out.filePath(QLatin1String(name)))) << name;
    }
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("broken.usf"))));
    EXPECT_EQ(listed, QStringList{broken});
    ASSERT_FALSE(run.prompts.asked().isEmpty());
    // The reasons are in the window's scrolling list, not in a box that grows with them.
    EXPECT_TRUE(run.prompts.asked().last().text.startsWith(
        QStringLiteral("3 of 4 files were converted.\n")));
    EXPECT_FALSE(run.prompts.asked().last().text.contains(broken));

    // Reading the converted files back gives the document's subtitles.
    run.open(out.filePath(QStringLiteral("second.usf")));
    ASSERT_GE(run.document().Count(), 4);
    EXPECT_EQ(run.document().At(2).Lines[11], QStringLiteral("Line 2"));
}

// same.usf and same.pac in one folder, batched to USF into that folder: same.pac's output is
// same.usf, which no output of the run may replace; outputs that exist are asked about or, when
// read-only, kept.
TEST(FormatDialogs, BatchProcessingNeverReplacesAnInputAndAsksBeforeReplacingAFile)
{
    EditorRun run;
    run.fill(3);
    Mq::Core::TMemManager &doc = run.document();
    Mq::Core::MQText greek = doc.At(1);
    greek.Lines[11] = QStringLiteral("Καλημέρα 你好");
    doc.Put(1, greek);
    run.window().Files().documentLoaded();
    QDir work(run.work.path());
    ASSERT_TRUE(work.mkpath(QStringLiteral("in")));
    const QString usf = run.saveAs(QStringLiteral("in/same.usf"));
    const QString pac = run.saveAs(QStringLiteral("in/same.pac"));
    const QString asked = run.saveAs(QStringLiteral("in/asked.stl"));
    const QString locked = run.saveAs(QStringLiteral("in/locked.stl"));
    const QByteArray source = contents(usf);
    ASSERT_TRUE(source.contains("Καλημέρα 你好"));
    const QDir in(work.filePath(QStringLiteral("in")));
    for (const char *name : {"asked.usf", "locked.usf"}) {
        ASSERT_NO_FATAL_FAILURE(writeFile(in.filePath(QLatin1String(name)), "earlier"));
    }
    ASSERT_TRUE(QFile::setPermissions(in.filePath("locked.usf"), QFile::ReadOwner));
    run.prompts.clear();
    run.prompts.queue(Button::No); // asked.usf is not to be replaced

    const QStringList results =
        run.batch({usf, pac, asked, locked}, QStringLiteral("(.usf)"), in.path());

    EXPECT_EQ(contents(usf), source);
    EXPECT_EQ(contents(in.filePath("asked.usf")), "earlier");
    EXPECT_EQ(contents(in.filePath("locked.usf")), "earlier");
    ASSERT_EQ(results.size(), 4) << results.join('\n').toStdString();
    for (const QString &line : results)
        EXPECT_TRUE(line.startsWith(QStringLiteral("Not converted: "))) << line.toStdString();
    EXPECT_TRUE(results[1].contains(QStringLiteral("a file of this batch")));
    EXPECT_TRUE(results[3].contains(QStringLiteral("read-only")));
    // One question, for the file that may be replaced; then the summary, which leaves the
    // reasons to the window's list.
    ASSERT_EQ(run.prompts.asked().size(), 2);
    EXPECT_EQ(run.prompts.asked()[0].text,
              in.filePath("asked.usf") + QStringLiteral(" already exists.\nDo you want to "
                                                        "replace it?"));
    EXPECT_FALSE(run.prompts.asked()[1].text.contains(QStringLiteral("Not converted")));
    EXPECT_EQ(run.prompts.unanswered(), 1);
}

// A PAC file batched to PAC keeps its cue words: cues typed or imported off the frame grid, the
// last milliseconds of a second among them, are saved so that reading the file changes nothing.
TEST(FormatDialogs, BatchProcessingPacToPacKeepsEveryCueWord)
{
    EditorRun run;
    run.fill(40);
    Mq::Core::TMemManager &doc = run.document();
    for (int i = 0; i < doc.Count(); ++i) {
        Mq::Core::MQText t = doc.At(i);
        t.InCue = 60000 * i + 959 + i;
        t.OutCue = t.InCue + 1500 + 7 * i;
        doc.Put(i, t);
    }
    run.window().Files().documentLoaded();
    QDir work(run.work.path());
    ASSERT_NO_FATAL_FAILURE(makeBatchFolders(work));
    const QString pac = run.saveAs(QStringLiteral("in/film.pac"));
    run.prompts.clear();

    const QStringList results =
        run.batch({pac}, QStringLiteral("(.pac)"), work.filePath(QStringLiteral("out")));

    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results[0].startsWith(QStringLiteral("Converted: "))) << results[0].toStdString();
    const QByteArray before = contents(pac);
    const QByteArray after = contents(work.filePath(QStringLiteral("out/film.pac")));
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (qsizetype k = 0; k < before.size(); ++k)
        changed += before[k] != after[k];
    EXPECT_EQ(changed, 0);
}

// The batch converts on worker threads; a question a format asks there comes to the subtitler as
// any other, and the answer holds: PU2000 PAC with colours asks to switch to PU2020, and Yes
// writes every file's colours and keeps the choice.
TEST(FormatDialogs, BatchProcessingAsksAFormatsQuestionAndKeepsTheAnswer)
{
    EditorRun run;
    run.fill(3);
    Mq::Core::TMemManager &doc = run.document();
    Mq::Core::MQText coloured = doc.At(1);
    coloured.Lines[11] = Mq::Core::TagMarker(0) + QStringLiteral("red words");
    coloured.Tags = {QStringLiteral("font color=\"#FF0000\"")};
    doc.Put(1, coloured);
    run.window().Files().documentLoaded();
    QDir work(run.work.path());
    ASSERT_NO_FATAL_FAILURE(makeBatchFolders(work));
    QStringList inputs;
    for (int i = 0; i < 6; ++i)
        inputs << run.saveAs(QStringLiteral("in/film%1.usf").arg(i));
    run.app->preferences().PU2020Format = false;
    run.prompts.clear();
    run.prompts.queue(Button::Yes);

    const QStringList results =
        run.batch(inputs, QStringLiteral("(.pac)"), work.filePath(QStringLiteral("out")));

    ASSERT_EQ(results.size(), inputs.size());
    for (qsizetype i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i].startsWith(QStringLiteral("Converted: ") + inputs[i]))
            << results[i].toStdString();
    // Asked once, though the files are written side by side.
    ASSERT_EQ(run.prompts.asked().size(), 1);
    EXPECT_TRUE(run.prompts.asked().first().text.startsWith(
        QStringLiteral("Colors will not be saved unless PU2020")));
    EXPECT_TRUE(run.app->preferences().PU2020Format);
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        run.open(work.filePath(QStringLiteral("out/film%1.pac").arg(i)));
        ASSERT_GE(run.document().Count(), 2);
        EXPECT_EQ(run.document().At(1).Tags.size(), 1);
    }
}

TEST(FormatDialogs, APluginPagesShowFunctionRunsWhenItsPageIsShown)
{
    QTemporaryDir settings, plugins;
    const QString script = QDir(plugins.path()).filePath(QStringLiteral("paged.rops"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("function Write(sFileName: WideString): Boolean; begin Result := True; end;\n"
               "function ShowGood: Boolean; begin Result := True; end;\n"
               "function ShowBad: Boolean; begin Result := False; end;\n"
               "procedure Add(Name, Show: WideString); var e: TExportFile; begin\n"
               "  e := PluginFactory.CreatePluginTool(ptExportFile, Name, Name, 'pgd');\n"
               "  e.ProcessFileFunction := 'Write'; e.OnShowFunction := Show;\n"
               "  PluginFactory.AddExportFile(e); end;\n"
               "function InitPlugin: Boolean; begin\n"
               "  Add('Good page', 'ShowGood'); Add('Bad page', 'ShowBad'); Result := True; end;\n"
               "begin end.");
    file.close();
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(plugins.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("MARROWQUILL_REGISTRY_DIR", settings.path().toUtf8());
    qputenv("MARROWQUILL_TCBOARD", "sim-pcl");
    Mq::Platform::Prompts::TestPrompts prompts;
    Application app({QStringLiteral("Marrowquill"), QStringLiteral("-nologo")}, prompts,
                    plugins.path());
    app.start();
    ASSERT_TRUE(prompts.asked().isEmpty());

    int afterGood = -1;
    ModalAnswers answers({{QStringLiteral("ExportForm"), [&](QWidget &w) {
                               auto &form = dynamic_cast<TFormatPagesForm &>(w);
                               form.FileFormatCombo()->setCurrentRow(1);
                               afterGood = int(prompts.asked().size());
                               form.FileFormatCombo()->setCurrentRow(2);
                               return true;
                           }}});
    app.window()->Commands().action(Cmd::FileExport).trigger();
    EXPECT_EQ(answers.answered, QStringList{"ExportForm"});
    EXPECT_EQ(afterGood, 0);
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].kind, Mq::Platform::Prompts::Kind::Error);
    app.stop();
    qunsetenv("MARROWQUILL_TCBOARD");
}

// A batch run stopped at its start leaves Tools > Batch processing ready for another: Ok works
// again, the list is whole, and the next run converts every file to its end. Files convert on
// every core, so Stop finishes those under way: there are more files than cores.
TEST(FormatDialogs, BatchProcessingRunsWholeAfterAStoppedRun)
{
    EditorRun run;
    run.fill(3);
    QDir work(run.work.path());
    ASSERT_NO_FATAL_FAILURE(makeBatchFolders(work));
    const int count = 2 * std::max(1, QThread::idealThreadCount()) + 2;
    QStringList outputs;
    for (int i = 0; i < count; ++i) {
        run.saveAs(QStringLiteral("in/f%1.pac").arg(i));
        outputs << QStringLiteral("f%1.usf").arg(i);
    }
    run.prompts.clear();
    TBatchFileConvertForm *form = &run.app->batchForm();
    form->ChooseDirectory = [&](const QString &) { return work.filePath(QStringLiteral("in")); };

    // Stop pressed as soon as the first run's progress window shows.
    struct Stopper final : QObject
    {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show && watched->objectName() == "Progress") {
                if (auto *progress = dynamic_cast<Mq::Core::Widgets::TProgressForm *>(watched))
                    progress->AbortButton()->click();
            }
            return false;
        }
    } stopper;
    int stoppedResults = -1, stoppedListed = -1;
    bool okAfterStop = false, openAfterStop = false, openAfterSecond = true;
    QTimer::singleShot(0, form, [&] {
        form->AddDirectoryButton()->click();
        QComboBox *format = form->SubtitleOutputFormatCombo();
        format->setCurrentIndex(format->findText(QStringLiteral("Universal subtitle format file "
                                                                "(.usf)")));
        form->OutputDirectory()->setText(work.filePath(QStringLiteral("out")));
        qApp->installEventFilter(&stopper);
        form->OkButton()->click();
        qApp->removeEventFilter(&stopper);
        stoppedResults = int(form->LastResults().size());
        stoppedListed = form->FilesListBox()->count();
        okAfterStop = form->OkButton()->isEnabled();
        openAfterStop = form->isVisible();
        // The files the stopped run wrote are replaced.
        run.prompts.queue(Button::YesToAll);
        form->OkButton()->click();
        openAfterSecond = form->isVisible();
        if (form->isVisible())
            form->reject();
    });
    run.trigger("ToolsBatchprocessing");

    EXPECT_GE(stoppedResults, 1);
    EXPECT_LT(stoppedResults, count);
    EXPECT_EQ(stoppedListed, count);
    EXPECT_TRUE(okAfterStop);
    EXPECT_TRUE(openAfterStop);
    EXPECT_EQ(form->LastResults().size(), count);
    EXPECT_FALSE(openAfterSecond) << "every file converted closes the window";
    const QDir out(work.filePath(QStringLiteral("out")));
    for (const QString &name : std::as_const(outputs))
        EXPECT_TRUE(QFile::exists(out.filePath(name))) << name.toStdString();
}

// Stop in the batch's own progress window while a DVD package is written ends the run after that
// package, whichever window is up: the batch's Stop is neither covered nor blocked by the
// package's progress window, and the packages after it are not written (the earlier ones there
// stay as they were).
TEST(FormatDialogs, BatchStopEndsADvdRunAfterThePackageUnderWay)
{
    EditorRun run;
    run.fill(300);
    QDir work(run.work.path());
    ASSERT_NO_FATAL_FAILURE(makeBatchFolders(work));
    QStringList inputs, packages;
    for (int i = 1; i <= 4; ++i) {
        inputs << run.saveAs(QStringLiteral("in/reel%1.usf").arg(i));
        packages << work.filePath(QStringLiteral("out/reel%1.zip").arg(i));
        ASSERT_NO_FATAL_FAILURE(writeFile(packages.last(), "earlier package"));
    }
    run.prompts.clear();
    run.prompts.queue(Button::YesToAll); // the four packages may be replaced

    // Once package 1's bar moves, the subtitler clicks the batch window's Stop. The click goes
    // through the window system, as a real one: a window another one blocks never gets it.
    bool clicked = false, covered = true;
    QTimer subtitler;
    QObject::connect(&subtitler, &QTimer::timeout, [&] {
        TProgressForm *package = nullptr, *batch = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (w->objectName() == QStringLiteral("ExportProgress"))
                package = dynamic_cast<TProgressForm *>(w);
            else if (w->objectName() == QStringLiteral("Progress"))
                batch = dynamic_cast<TProgressForm *>(w);
        }
        if (clicked || !package || !batch || package->GetPosition() <= package->Min())
            return;
        clicked = true;
        covered = package->frameGeometry().intersects(batch->frameGeometry());
        QPushButton *stop = batch->AbortButton();
        QTest::mouseClick(batch->windowHandle(), Qt::LeftButton, {},
                          stop->mapTo(batch, stop->rect().center()));
    });
    subtitler.start(5);
    run.batch(inputs, QStringLiteral("(.zip)"), work.filePath(QStringLiteral("out")));
    subtitler.stop();

    ASSERT_TRUE(clicked);
    EXPECT_FALSE(covered);
    const QList<Mq::Formats::Batch::BatchFileResult> &results = run.app->batchForm().LastResults();
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results[0].converted) << results[0].messages.join(u' ').toStdString();
    EXPECT_TRUE(contents(packages[0]).startsWith("PK"));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(contents(packages[i]), "earlier package") << packages[i].toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A 0-byte file holds no subtitles: the batch refuses it with the reason and writes nothing for
// it, while the script beside it converts.
TEST(FormatDialogs, BatchProcessingRefusesAnEmptyFile)
{
    EditorRun run;
    run.fill(3);
    QDir work(run.work.path());
    ASSERT_NO_FATAL_FAILURE(makeBatchFolders(work));
    const QString script = run.saveAs(QStringLiteral("in/script.stl"));
    const QString empty = work.filePath(QStringLiteral("in/empty.stl"));
    ASSERT_NO_FATAL_FAILURE(writeFile(empty, {}));
    run.prompts.clear();

    const QStringList results =
        run.batch({empty, script}, QStringLiteral("(.pac)"), work.filePath(QStringLiteral("out")));

    ASSERT_EQ(results.size(), 2) << results.join('\n').toStdString();
    EXPECT_TRUE(results[0].startsWith(QStringLiteral("Not converted: ") + empty))
        << results[0].toStdString();
    EXPECT_TRUE(results[0].contains(QStringLiteral("empty"))) << results[0].toStdString();
    EXPECT_TRUE(results[1].startsWith(QStringLiteral("Converted: ") + script))
        << results[1].toStdString();
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("out/empty.pac"))));
    ASSERT_FALSE(run.prompts.asked().isEmpty());
    EXPECT_TRUE(
        run.prompts.asked().last().text.startsWith(QStringLiteral("1 of 2 files were converted.")));
}

// File > Export looks at the name before the replace question and before any work: a folder, a
// read-only file or a name in a folder that does not exist is refused at once with the reason,
// nothing is written, and the window stays for another name.
TEST(FormatDialogs, FileExportRefusesANameItCannotWriteAtOnceAndStaysOpen)
{
    EditorRun run;
    run.fill(3);
    QDir work(run.work.path());
    ASSERT_TRUE(work.mkpath(QStringLiteral("film.zip")));
    const QString locked = work.filePath(QStringLiteral("locked.zip"));
    ASSERT_NO_FATAL_FAILURE(writeFile(locked, "keep"));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup));
    struct Case
    {
        QString name;
        const char *reason;
    };
    const Case cases[] = {
        {work.filePath(QStringLiteral("film.zip")), "is a folder"},
        {locked, "read-only"},
        {work.filePath(QStringLiteral("missing/film.zip")), "does not exist"},
    };
    const QString good = work.filePath(QStringLiteral("good.zip"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        run.prompts.clear();
        bool openAfter = false;
        ModalAnswers answers({{QStringLiteral("ExportForm"), [&](QWidget &w) {
                                   auto &form = dynamic_cast<TFormatPagesForm &>(w);
                                   form.FileFormatCombo()->setCurrentRow(0);
                                   form.FilePath()->setText(c.name);
                                   form.OkButton()->click();
                                   openAfter = form.isVisible();
                                   // Another try with a name that can be written.
                                   form.FilePath()->setText(good);
                                   form.OkButton()->click();
                                   return true;
                               }}});
        run.trigger("FileExport");
        EXPECT_TRUE(openAfter);
        ASSERT_EQ(run.prompts.asked().size(), 1);
        const QString told = run.prompts.asked()[0].text;
        EXPECT_TRUE(told.contains(c.name)) << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String(c.reason))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("already exists"))) << told.toStdString();
        EXPECT_TRUE(contents(good).startsWith("PK"));
        ASSERT_TRUE(QFile::remove(good));
    }
    EXPECT_TRUE(QDir(work.filePath(QStringLiteral("film.zip")))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    EXPECT_EQ(contents(locked), QByteArray("keep"));
}

// An export that fails says why and keeps the window with its name for another try; one the
// subtitler stopped is told as stopped, not as an error, and the window stays too.
TEST(FormatDialogs, FileExportThatFailsOrIsStoppedKeepsTheWindowForAnotherTry)
{
    EditorRun run;
    run.fill(400);
    const QString zip = run.work.filePath(QStringLiteral("film.zip"));
    using Mq::Platform::Prompts::Kind;

    // A full disk at the end of the write, then Ok again with the name still there.
    bool openAfterFailure = false, openAfterRetry = true;
    QString nameAfterFailure;
    {
        ModalAnswers answers({{QStringLiteral("ExportForm"), [&](QWidget &w) {
                                   auto &form = dynamic_cast<TFormatPagesForm &>(w);
                                   form.FileFormatCombo()->setCurrentRow(0);
                                   form.FilePath()->setText(zip);
                                   Mq::Core::FailNextAtomicWriteForTests(ENOSPC);
                                   form.OkButton()->click();
                                   openAfterFailure = form.isVisible();
                                   nameAfterFailure = form.FilePath()->text();
                                   form.OkButton()->click();
                                   openAfterRetry = form.isVisible();
                                   return true;
                               }}});
        run.trigger("FileExport");
    }
    EXPECT_TRUE(openAfterFailure);
    EXPECT_EQ(nameAfterFailure, zip);
    ASSERT_EQ(run.prompts.asked().size(), 1);
    EXPECT_EQ(run.prompts.asked()[0].kind, Kind::Error);
    EXPECT_TRUE(run.prompts.asked()[0].text.startsWith(QStringLiteral("Error saving: ") + zip));
    EXPECT_FALSE(openAfterRetry);
    EXPECT_TRUE(contents(zip).startsWith("PK"));
    ASSERT_TRUE(QFile::remove(zip));

    // Stopped in the package's progress window.
    run.prompts.clear();
    Seen seen;
    bool openAfterStop = false;
    QString stoppedLine;
    {
        ModalAnswers progress({stopAnswer(seen)});
        ModalAnswers answers({{QStringLiteral("ExportForm"), [&](QWidget &w) {
                                   auto &form = dynamic_cast<TFormatPagesForm &>(w);
                                   form.FileFormatCombo()->setCurrentRow(0);
                                   form.FilePath()->setText(zip);
                                   form.OkButton()->click();
                                   openAfterStop = form.isVisible();
                                   if (form.StatusLine()->isVisible())
                                       stoppedLine = form.StatusLine()->text();
                                   return true;
                               }}});
        run.trigger("FileExport");
        EXPECT_EQ(progress.answered, QStringList{"ExportProgress"});
    }
    EXPECT_TRUE(openAfterStop);
    EXPECT_FALSE(QFile::exists(zip));
    for (const auto &asked : run.prompts.asked()) {
        EXPECT_NE(asked.kind, Kind::Error) << asked.text.toStdString();
        EXPECT_FALSE(asked.text.contains(QStringLiteral("Error"))) << asked.text.toStdString();
    }
    EXPECT_TRUE(stoppedLine.contains(QStringLiteral("stopped"))) << stoppedLine.toStdString();
}
