// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped plug-ins in the running editor: loaded at start without a word, their formats ahead
// of the built-in ones, and their scripts working on the editor's document.
#include "../application.h"
#include "editorrun.h"
#include "modalanswers.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/commands/undocommands.h>
#include <app/mainwindow/mainwindow.h>
#include <app/mainwindow/menulayout.h>
#include <core/memmanager.h>
#include <core/taggedtext.h>
#include <core/timecode.h>
#include <formats/dialogs/formatpagesform.h>
#include <formats/plugins/pluginhost.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Mq::App;

TEST(ApplicationPlugins, ShippedPluginsLoadAtStartAndSeeTheEditorsDocument)
{
    QTemporaryDir settings;
    qputenv("MARROWQUILL_REGISTRY_DIR", settings.path().toUtf8());
    qputenv("MARROWQUILL_TCBOARD", "sim-pcl");
    Mq::Platform::Prompts::TestPrompts prompts;
    Application app({QStringLiteral("Marrowquill"), QStringLiteral("-nologo")}, prompts);
    app.start();
    EXPECT_TRUE(prompts.asked().isEmpty());
    Mq::Formats::Plugins::PluginHost *host = app.plugins();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->LoadSucceeded());
    EXPECT_EQ(host->Log().last(), QStringLiteral("Succesfully executed"));
    EXPECT_EQ(&host->Factory().SubtitleList()->document(), &app.document().current());
    app.stop();
    qunsetenv("MARROWQUILL_TCBOARD");
}

TEST(ApplicationPlugins, APluginFormatSavesAndOpensFromTheFileMenu)
{
    QTemporaryDir settings, work;
    qputenv("MARROWQUILL_REGISTRY_DIR", settings.path().toUtf8());
    qputenv("MARROWQUILL_TCBOARD", "sim-pcl");
    Mq::Platform::Prompts::TestPrompts prompts;
    Application app({QStringLiteral("Marrowquill"), QStringLiteral("-nologo")}, prompts);
    app.start();
    Mq::Core::TMemManager &doc = app.document().current();
    Mq::Core::MQText second = Mq::Core::InitMQText();
    second.Lines[11] = QStringLiteral("Through the plug-in, \"quoted\" and ÆØÅ");
    second.InCue = 5000;
    second.OutCue = 7000;
    doc.Add(second);

    // The typed name keeps the plug-in's extension and the plug-in writes it.
    const QString csv = work.filePath(QStringLiteral("film.csv"));
    app.dialogs().SaveFileAnswer = [&](const QString &) { return csv; };
    app.window()->Commands().action(Cmd::FileSaveAs).trigger();
    EXPECT_EQ(app.window()->Session().FileName, csv);
    EXPECT_FALSE(app.window()->Session().Modified);
    QFile written(csv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(written.readAll()).contains(QStringLiteral("ÆØÅ")));

    // Open finds the plug-in's reader by the same name. The new document's zero subtitle was
    // left out: the file's first subtitle is the one typed.
    app.dialogs().OpenFileAnswer = [&] { return csv; };
    app.window()->Commands().action(Cmd::FileOpen).trigger();
    const Mq::Core::TMemManager &opened = app.document().current();
    EXPECT_NE(&opened, &doc);
    ASSERT_EQ(opened.Count(), 1);
    EXPECT_EQ(opened.At(0).Lines[11], second.Lines[11]);
    EXPECT_EQ(opened.At(0).InCue, 5000);
    EXPECT_TRUE(prompts.asked().isEmpty());
    app.stop();
    qunsetenv("MARROWQUILL_TCBOARD");
}

namespace {

// A plug-in folder of one file, as an installation would have it (owner-only writable).
struct PluginFolder
{
    explicit PluginFolder(const QByteArray &source)
    {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("test.rops"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(source);
        file.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path() const { return dir.path(); }
    QTemporaryDir dir;
};

struct RunningEditor
{
    explicit RunningEditor(const QString &pluginFolder)
        : app({QStringLiteral("Marrowquill"), QStringLiteral("-nologo")}, prompts, pluginFolder)
    {
        qputenv("MARROWQUILL_REGISTRY_DIR", settings.path().toUtf8());
        qputenv("MARROWQUILL_TCBOARD", "sim-pcl");
        app.start();
    }
    ~RunningEditor()
    {
        app.stop();
        qunsetenv("MARROWQUILL_TCBOARD");
    }
    QAction *tool(const QString &caption) const
    {
        QMenu *menu = app.window()->Commands().menu(Cmd::MenuGroupTools);
        for (QAction *a : menu ? menu->actions() : QList<QAction *>{})
            if (a->text() == caption)
                return a;
        return nullptr;
    }
    QString messages() const
    {
        QStringList texts;
        for (const auto &p : prompts.asked())
            texts << p.text;
        return texts.join(QLatin1Char('\n'));
    }
    QTemporaryDir settings;
    Mq::Platform::Prompts::TestPrompts prompts;
    Application app;
};

// A plug-in whose "Spin" format writes (and, withImport, reads) without end: its list grows and
// never advances.
QByteArray spinningPlugin(bool withImport)
{
    QByteArray source =
        "function Spin(sFileName: WideString): Boolean; var L: TStringList; begin\n"
        "  L := TStringList.Create; while True do L.Add('line'); end;\n"
        "function InitPlugin: Boolean; var e: TExportFile; begin\n"
        "  e := PluginFactory.CreatePluginTool(ptExportFile, 'Spin', 'Spin', 'spin');\n"
        "  e.ProcessFileFunction := 'Spin'; PluginFactory.AddExportFile(e);\n";
    if (withImport)
        source += "  e := PluginFactory.CreatePluginTool(ptImportFile, 'Spin', 'Spin', 'spin');\n"
                  "  e.ProcessFileFunction := 'Spin'; PluginFactory.AddImportFile(e);\n";
    return source + "  Result := True; end;\nbegin end.";
}

// The export or import window's answer: the Spin format, target as the file, Ok.
void chooseSpinAndOk(QWidget &w, const QString &target)
{
    auto &form = dynamic_cast<Mq::Formats::Dialogs::TFormatPagesForm &>(w);
    QListWidget *list = form.FileFormatCombo();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(QStringLiteral("Spin")))
            list->setCurrentRow(i);
    form.FilePath()->setText(target);
    form.OkButton()->click();
}

// The subtitler clicks Cancel once the plug-in's busy dialog is up, for as long as this lives;
// the window keeps handling events meanwhile, or the timer would never fire.
class BusyDialogCanceller
{
public:
    BusyDialogCanceller()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QStringLiteral("PluginProgress"))
                return;
            ++shown;
            if (auto *button = dialog->findChild<QPushButton *>()) {
                ++cancelled;
                button->click();
            }
        });
        m_timer.start(50);
    }
    void stop() { m_timer.stop(); }
    int shown = 0;
    int cancelled = 0;

private:
    QTimer m_timer;
};

} // namespace

TEST(ApplicationPlugins, AToolFromTheToolsMenuIsOneStepThatTheWindowsUndoTakesBack)
{
    // Upper-cases the bottom row of every subtitle and adds or drops one at the end: the list is
    // rebuilt, as the object model changes nothing in place.
    PluginFolder folder(
        "function Rebuild(Extra: Integer): Boolean;\n"
        "var List: TSubtitleList; Meta: TMetaData; Copies: array of TSubtitle; Sub: TSubtitle;\n"
        "  i, j, n: Integer;\n"
        "begin\n"
        "  List := PluginFactory.SubtitleList; n := List.Count; SetLength(Copies, n + 1);\n"
        "  for i := 0 to n - 1 do begin\n"
        "    Sub := List.Items[i]; Copies[i] := TSubtitle.Create;\n"
        "    Copies[i].InTime := Sub.InTime; Copies[i].OutTime := Sub.OutTime;\n"
        "    Copies[i].Notes := Sub.Notes; Copies[i].TextType := Sub.TextType;\n"
        "    for j := 0 to 11 do begin Copies[i].Line[j] := Sub.Line[j];\n"
        "      Copies[i].Alignment[j] := Sub.Alignment[j]; end;\n"
        "    Copies[i].Line[11] := UpperCase(Sub.Line[11]);\n"
        "  end;\n"
        "  Copies[n] := TSubtitle.Create; Copies[n].InTime := 9000; Copies[n].OutTime := 9800;\n"
        "  Copies[n].Line[11] := 'ADDED';\n"
        "  Meta := List.GetMetaData; List.Clear; List.SetMetaData(Meta); Meta.Free;\n"
        "  for i := 0 to n - 1 + Extra do List.Add(Copies[i]);\n"
        "  Result := True;\n"
        "end;\n"
        "function Shout(s: WideString): Boolean; begin Result := Rebuild(0); end;\n"
        "function ShoutAndAdd(s: WideString): Boolean; begin Result := Rebuild(1); end;\n"
        "function ShoutAndDrop(s: WideString): Boolean; begin Result := Rebuild(-1); end;\n"
        "procedure Register(Name, Caption: WideString); var t: TPluginTool; begin\n"
        "  t := PluginFactory.CreatePluginTool(ptTool, Name, Caption, '');\n"
        "  t.ProcessFileFunction := Name; PluginFactory.AddExportFile(t);\n"
        "end;\n"
        "function InitPlugin: Boolean; begin\n"
        "  Register('Shout', 'Shout the bottom rows');\n"
        "  Register('ShoutAndAdd', 'Shout and add one');\n"
        "  Register('ShoutAndDrop', 'Shout and drop the last');\n"
        "  Result := True;\n"
        "end;\nbegin end.");
    const struct
    {
        const char *caption;
        int count; // after the run, of 4
    } cases[] = {
        {"Shout the bottom rows", 4},
        {"Shout and add one", 5},
        {"Shout and drop the last", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        RunningEditor editor(folder.path());
        EXPECT_EQ(editor.messages(), QString());
        QAction *tool = editor.tool(QString::fromUtf8(c.caption));
        ASSERT_NE(tool, nullptr);

        Mq::Core::TMemManager &doc = editor.app.document().current();
        for (int i = 1; i <= 3; ++i) {
            Mq::Core::MQText t = Mq::Core::InitMQText();
            t.Lines[11] = QStringLiteral("quiet words %1").arg(i);
            t.InCue = 1000 * i;
            t.OutCue = 1000 * i + 800;
            doc.Add(t);
        }
        editor.app.window()->GoToSubtitle(2);
        const std::unique_ptr<Mq::Core::TMemManager> before = doc.Clone();
        const int steps = doc.UndoCount();

        tool->trigger();
        EXPECT_EQ(editor.messages(), QString());
        ASSERT_EQ(doc.Count(), c.count);
        EXPECT_EQ(doc.At(2).Lines[11], QStringLiteral("QUIET WORDS 2"));
        EXPECT_TRUE(editor.app.window()->Session().Modified);

        // The window's Undo: a first click may only show the step's subtitle; the one that
        // takes a step back takes the whole run back.
        QAction *undo = &editor.app.window()->Commands().action(Cmd::EditUndo);
        const int after = doc.UndoCount();
        for (int click = 0; click < 2 && doc.UndoCount() == after; ++click)
            undo->trigger();
        EXPECT_EQ(doc.UndoCount(), steps);
        ASSERT_EQ(doc.Count(), before->Count());
        for (int i = 0; i < doc.Count(); ++i)
            EXPECT_EQ(doc.At(i), before->At(i)) << i;
    }
}

TEST(ApplicationPlugins, EndlessFileRunsOfAPluginAreCancelledFromTheirDialog)
{
    // A list that grows and never advances, in a write and in a read that reports no progress.
    PluginFolder folder(spinningPlugin(true));
    RunningEditor editor(folder.path());
    // The step and memory limits stay as they are: a Cancel that never comes ends in one of them,
    // with another message.
    QTemporaryDir work;
    const QString target = work.filePath(QStringLiteral("film.spin"));
    TForm1 &window = *editor.app.window();
    editor.app.dialogs().SaveFileAnswer = [&](const QString &) { return target; };
    editor.app.dialogs().OpenFileAnswer = [&] { return target; };

    struct Case
    {
        const char *command;
        const char *message;
    };
    const Case cases[] = {{"FileSaveAs", "Script stopped: cancelled"},
                          {"FileOpen", "Script stopped: cancelled"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        if (QByteArray(c.command) == "FileOpen") {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("line\n");
        }
        editor.prompts.clear();
        BusyDialogCanceller clicker;
        window.Commands().find(QString::fromLatin1(c.command))->trigger();
        clicker.stop();
        EXPECT_GE(clicker.shown, 1);
        // The error box, and the reason in the warnings beside it.
        const QString said =
            editor.messages() + window.Files().LastWarnings().join(QLatin1Char('\n'));
        EXPECT_TRUE(said.contains(QLatin1String(c.message))) << said.toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_NE(window.Session().FileName, target);
}

TEST(ApplicationPlugins, TheBusyDialogOfAnExportShowsAboveTheExportWindow)
{
    PluginFolder folder(spinningPlugin(false));
    RunningEditor editor(folder.path());
    QTemporaryDir work;
    const QString target = work.filePath(QStringLiteral("film.spin"));
    // File > Export: the plug-in's format, a name, Ok; the run starts inside the export window.
    QWidget *exportWindow = nullptr;
    Mq::App::Testing::ModalAnswers answers({{QStringLiteral("ExportForm"), [&](QWidget &w) {
                                                 exportWindow = &w;
                                                 chooseSpinAndOk(w, target);
                                                 return true;
                                             }}});
    // The subtitler can only press a Cancel that is on top: the busy dialog must be the window
    // that has the input and belong to the export window, which the window manager keeps it above.
    QWidget *busyOwner = nullptr;
    bool busyWasModal = false;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::allWidgets()) {
            auto *dialog = qobject_cast<QProgressDialog *>(w);
            if (!dialog || dialog->objectName() != QStringLiteral("PluginProgress") ||
                !dialog->isVisible())
                continue;
            busyOwner = dialog->parentWidget();
            busyWasModal = QApplication::activeModalWidget() == dialog;
            if (auto *button = dialog->findChild<QPushButton *>())
                button->click();
        }
    });
    clicker.start(50);
    editor.app.window()->Commands().action(Cmd::FileExport).trigger();
    clicker.stop();
    ASSERT_NE(exportWindow, nullptr);
    ASSERT_NE(busyOwner, nullptr) << "the busy dialog never showed";
    EXPECT_EQ(busyOwner, exportWindow);
    EXPECT_TRUE(busyWasModal);
    EXPECT_FALSE(QFile::exists(target) && QFileInfo(target).size() > 0);
}

TEST(ApplicationPlugins, APluginLoopingAtStartUpIsStoppedAndTheEditorComesUp)
{
    PluginFolder folder("function InitPlugin: Boolean; begin\n"
                        "  while True do LogInfo('starting up'); end;\nbegin end.");
    RunningEditor editor(folder.path());
    EXPECT_TRUE(editor.messages().contains(QStringLiteral("Script stopped: time limit of 3 s")))
        << editor.messages().toStdString();
    EXPECT_NE(editor.app.window(), nullptr);
    EXPECT_FALSE(editor.app.plugins()->LoadSucceeded());
}

namespace {

// A coloured USF file of count subtitles as other programs and this one write them: colours at
// the start and in the middle of rows, two in one row, one running over two rows, italics around
// and beside them, three justifications (changing inside a subtitle too), notes, closed captions.
// "~" stands for a blank that is three when doubled is set, "^" for a blank at a row's end that
// is there only then; the file's first subtitle starts at frame 0.
QByteArray colouredUsf(int count, bool doubled)
{
    static const char *const alignments[] = {"BottomLeft", "BottomCenter", "BottomRight"};
    static const char *const texts[] = {
        "<font color=\"#FF0000\">Red~words</font>~and~plain<br/>",
        ("<i>Italic~start</i>~then~<font color=\"#00FF00\">green</font><br/>"
         "^^leading~and~trailing^^<br/>"),
        "<font color=\"#0000FF\" back-color=\"#000000\">Blue~across<br/>two~rows</font><br/>",
        "plain~words,~no~colour<br/>",
        "<font color=\"#FF0000\">a~b</font>~<font color=\"#FFFF00\"><i>c~d</i></font><br/>",
        "<font color=\"#FF00FF\">Tidy text</font><br/>",
    };
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<USFSubtitles version=\"1.0\">"
                     "<metadata><title>Colours</title></metadata><subtitles>\n";
    for (int k = 0; k < count; ++k) {
        const int start = k * 2000;
        QByteArray text = texts[k % 6];
        text.replace("~", doubled ? "   " : " ").replace("^", doubled ? " " : "");
        xml += "<subtitle start=\"" + Mq::Core::ConvertMilisecToISOStr(start).toLatin1() +
               "\" stop=\"" + Mq::Core::ConvertMilisecToISOStr(start + 1500).toLatin1() + "\"" +
               (k % 6 == 4 ? " type=\"closed\"" : "") + ">";
        xml += QByteArray("<text alignment=\"") + alignments[k % 3] + "\">" + text + "</text>";
        if (k % 6 == 5) // the justification changes under the tidy row
            xml += QByteArray("<text alignment=\"") + alignments[(k + 1) % 3] +
                   "\"><font color=\"#00FFFF\">second~row</font><br/></text>";
        if (k % 4 == 0)
            xml += "<comment>note " + QByteArray::number(k) + "</comment>";
        xml += "</subtitle>\n";
    }
    xml += "</subtitles></USFSubtitles>\n";
    return xml;
}

// Everything of a record, tag markers as {n}, for a comparison that shows what differs.
std::string describe(const Mq::Core::MQText &t)
{
    QString s = QStringLiteral("%1-%2 type %3 note \"%4\" tags [%5]")
                    .arg(t.InCue)
                    .arg(t.OutCue)
                    .arg(int(t.TextType))
                    .arg(t.Notes, t.Tags.join(QStringLiteral(" | ")));
    for (int row = 0; row < Mq::Core::MaxLines; ++row) {
        QString line;
        for (const QChar ch : t.Lines[size_t(row)])
            line += Mq::Core::IsStoredTagMarker(ch)
                        ? QStringLiteral("{%1}").arg(Mq::Core::TagIndexOfMarker(ch))
                        : QString(ch);
        s += QStringLiteral("\n%1 [%2] \"%3\"").arg(row).arg(t.Alignment[size_t(row)]).arg(line);
    }
    return s.toStdString();
}

QAction *toolsAction(Testing::EditorRun &run, const QString &caption)
{
    QMenu *menu = run.window().Commands().menu(Cmd::MenuGroupTools);
    for (QAction *a : menu ? menu->actions() : QList<QAction *>{})
        if (a->text() == caption)
            return a;
    return nullptr;
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace

// Tools > Remove double blanks on a coloured file, run twice in one window: the blanks shrink and
// nothing else changes; every colour, italic, justification, cue, note and text type stays, in
// the window and in the file saved and read back.
TEST(ApplicationPlugins, RemoveDoubleBlanksKeepsTheColoursAndEverythingElseOfAFile)
{
    for (const int count : {7, 300}) {
        SCOPED_TRACE(count);
        Testing::EditorRun run;
        // What the file should become: the same file written with single blanks, as read.
        run.open(
            writeFile(run.work.filePath(QStringLiteral("tidy.usf")), colouredUsf(count, false)));
        const std::unique_ptr<Mq::Core::TMemManager> expected = run.document().Clone();
        ASSERT_EQ(expected->Count(), count);
        ASSERT_EQ(expected->At(2).Tags.size(), 1); // one colour over two rows
        const QString film =
            writeFile(run.work.filePath(QStringLiteral("film.usf")), colouredUsf(count, true));
        run.open(film);
        ASSERT_EQ(run.document().Count(), count);

        QAction *tool = toolsAction(run, QStringLiteral("Remove double blanks"));
        ASSERT_NE(tool, nullptr);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            tool->trigger();
            // The second run finds every subtitle as the first left it, tags included.
            QStringList said;
            for (const auto &asked : run.prompts.asked())
                said << asked.text;
            EXPECT_EQ(said, pass == 0 ? QStringList()
                                      : QStringList{QStringLiteral(
                                            "The tool \"Remove double blanks\" changed nothing.")});
            run.prompts.clear();
            const Mq::Core::TMemManager &doc = run.document();
            ASSERT_EQ(doc.Count(), count);
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(describe(doc.At(i)), describe(expected->At(i))) << i;
                ASSERT_EQ(doc.At(i), expected->At(i)) << i;
            }
        }
        // Saved and read back, it is the tidy file saved and read back.
        run.trigger("FileSave");
        EXPECT_FALSE(run.window().Session().Modified);
        run.open(film);
        const std::unique_ptr<Mq::Core::TMemManager> saved = run.document().Clone();
        run.open(run.work.filePath(QStringLiteral("tidy.usf")));
        run.dialogs().SaveFileAnswer = [&](const QString &) {
            return run.work.filePath(QStringLiteral("tidy-saved.usf"));
        };
        run.trigger("FileSaveAs");
        run.open(run.work.filePath(QStringLiteral("tidy-saved.usf")));
        ASSERT_EQ(saved->Count(), count);
        ASSERT_EQ(run.document().Count(), count);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(describe(saved->At(i)), describe(run.document().At(i))) << i;
        }
    }
}

// Cancel in the busy dialog of a plug-in export or import from File > Export or Import is the
// subtitler's own choice: no error box, and the window stays for another try.
TEST(ApplicationPlugins, ACancelledPluginExportOrImportIsNoErrorAndTheWindowStays)
{
    PluginFolder folder(spinningPlugin(true));
    RunningEditor editor(folder.path());
    QTemporaryDir work;
    const QString target = work.filePath(QStringLiteral("film.spin"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("line\n");
    }
    struct Case
    {
        CommandId command;
        const char *window;
    };
    for (const Case &c :
         {Case{Cmd::FileExport, "ExportForm"}, Case{Cmd::FileImport, "ImportForm"}}) {
        SCOPED_TRACE(c.window);
        editor.prompts.clear();
        // Yes: replace film.spin (the export).
        editor.prompts.queue(Mq::Platform::Prompts::Button::Yes);
        bool openAfterCancel = false;
        QString statusLine;
        Mq::App::Testing::ModalAnswers answers(
            {{QLatin1String(c.window), [&](QWidget &w) {
                  chooseSpinAndOk(w, target);
                  auto &form = dynamic_cast<Mq::Formats::Dialogs::TFormatPagesForm &>(w);
                  openAfterCancel = form.isVisible();
                  if (form.StatusLine()->isVisible())
                      statusLine = form.StatusLine()->text();
                  return true;
              }}});
        BusyDialogCanceller clicker;
        editor.app.window()->Commands().action(c.command).trigger();
        clicker.stop();
        EXPECT_GE(clicker.cancelled, 1);
        EXPECT_EQ(answers.answered, QStringList{QLatin1String(c.window)});
        EXPECT_TRUE(openAfterCancel);
        // One line in the window says so.
        EXPECT_TRUE(statusLine.contains(target)) << statusLine.toStdString();
        for (const auto &asked : editor.prompts.asked()) {
            EXPECT_NE(asked.kind, Mq::Platform::Prompts::Kind::Error) << asked.text.toStdString();
            EXPECT_FALSE(asked.text.startsWith(QStringLiteral("Error")))
                << asked.text.toStdString();
        }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}
