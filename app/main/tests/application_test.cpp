// SPDX-License-Identifier: GPL-3.0-or-later
// The application object over its real subsystems, with the prompts queued: what a subtitler
// meets at start-up, in the help and after the preferences.
#include "../application.h"
#include "../applicationdialogs.h"
#include "../boardservices.h"
#include "editorrun.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/editcommands.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/commands/modecommands.h>
#include <app/mainwindow/commands/rangeformatcommands.h>
#include <app/mainwindow/commands/searchcommands.h>
#include <app/mainwindow/commands/toolcommands.h>
#include <app/mainwindow/commands/windowdefinitions.h>
#include <app/mainwindow/mainwindow.h>
#include <app/mainwindow/stage.h>
#include <core/logging.h>
#include <core/widgets/tcedit.h>
#include <editing/compare/widgets/compareform.h>
#include <platform/help/helpwindow.h>
#include <platform/prompts/prompts.h>
#include <platform/registry/hive.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

using namespace Mq::App;
using Mq::Platform::Prompts::TestPrompts;

namespace {

// Its own settings folder, so no other test's settings are read or changed.
class ApplicationRun
{
public:
    explicit ApplicationRun(QStringList arguments = {})
    {
        qputenv("MARROWQUILL_REGISTRY_DIR", m_settings.path().toUtf8());
        qputenv("MARROWQUILL_TCBOARD", "sim-pcl");
        arguments.prepend(QStringLiteral("Marrowquill"));
        arguments << QStringLiteral("-nologo");
        app = std::make_unique<Application>(arguments, prompts);
    }
    ~ApplicationRun()
    {
        app->stop();
        app.reset();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (dynamic_cast<Mq::Platform::Help::HelpWindow *>(w))
                w->close();
        }
        qunsetenv("MARROWQUILL_TCBOARD");
    }

    QTemporaryDir m_settings;
    TestPrompts prompts;
    std::unique_ptr<Application> app;
};

QString helpPage()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *help = dynamic_cast<Mq::Platform::Help::HelpWindow *>(w))
            return help->currentPage().fileName();
    }
    return {};
}

// The help window on screen, if any.
Mq::Platform::Help::HelpWindow *shownHelp()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *help = dynamic_cast<Mq::Platform::Help::HelpWindow *>(w);
            help && help->isVisible())
            return help;
    return nullptr;
}

} // namespace

TEST(Application, AFileNamedAtStartThatCannotBeOpenedIsReported)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("reel 1.pac");
    ApplicationRun run({missing});
    run.app->start();
    ASSERT_FALSE(run.prompts.asked().isEmpty());
    EXPECT_EQ(run.prompts.asked().last().text,
              QStringLiteral("Error loading file!\nThe file does not exist: ") + missing);
    EXPECT_EQ(run.app->window()->Session().FileName, QStringLiteral("Untitled"));
    EXPECT_EQ(run.app->document().current().Count(), 1);
}

TEST(Application, AFileNamedAtStartOfAKindNotOpenedThereIsReported)
{
    QTemporaryDir dir;
    const QString usf = dir.filePath("reel 1.usf");
    ApplicationRun run({usf});
    run.app->start();
    ASSERT_EQ(run.prompts.asked().size(), 1);
    EXPECT_TRUE(run.prompts.asked().first().text.startsWith(QStringLiteral("Not opened: ") + usf +
                                                            QStringLiteral("\nOnly PAC, RAC")));
    EXPECT_EQ(run.app->window()->Session().FileName, QStringLiteral("Untitled"));
}

TEST(Application, HelpOpensTheTopicOfWhereTheSubtitlerIs)
{
    ApplicationRun run;
    run.app->start();
    TForm1 *window = run.app->window();
    window->StageArea().editor()->widget()->setFocus();
    QTest::keyClick(window->StageArea().editor()->widget(), Qt::Key_F1);
    EXPECT_EQ(helpPage(), QStringLiteral("editor.html"));

    // The preferences' Help button and F1 inside them: the preferences topic.
    QTimer::singleShot(0, [] {
        QWidget *form = QApplication::activeModalWidget();
        ASSERT_NE(form, nullptr);
        form->findChild<QPushButton *>("bPrefsHelp")->click();
        EXPECT_EQ(helpPage(), QStringLiteral("preferences.html"));
        form->close();
    });
    window->Commands().action(Cmd::SetupPreferences).trigger();
}

// F1 alone opens the page of the box the subtitler is in: the five time-code boxes and the
// duration box share the cues page, the editor and the preview boxes have their own. F1 with
// Shift, Ctrl or Alt is another key: Shift+F1 is Help > Index search's default hot key, the others
// open nothing.
TEST(Application, F1AloneOpensThePageOfTheFocusedBox)
{
    ApplicationRun run;
    run.app->start();
    TForm1 *window = run.app->window();
    window->show();
    const struct
    {
        const char *box, *page;
    } boxes[] = {
        {"TCEdit1", "cues.html"},     {"TCEdit2", "cues.html"},        {"TCEdit3", "cues.html"},
        {"TCEdit4", "cues.html"},     {"TCEdit5", "cues.html"},        {"DurationBox", "cues.html"},
        {"RichEdit1", "editor.html"}, {"PreviewBox1", "preview.html"},
    };
    enum class Opens { ThePage, TheIndex, Nothing };
    const struct
    {
        Qt::KeyboardModifiers held;
        const char *key;
        Opens opens;
    } keys[] = {
        {Qt::NoModifier, "F1", Opens::ThePage},
        {Qt::ShiftModifier, "Shift+F1", Opens::TheIndex},
        {Qt::ControlModifier, "Ctrl+F1", Opens::Nothing},
        {Qt::AltModifier, "Alt+F1", Opens::Nothing},
    };
    for (const auto &b : boxes) {
        for (const auto &k : keys) {
            SCOPED_TRACE(testing::Message() << k.key << " in " << b.box);
            // Closed and gone: the next help window starts on no page.
            if (QWidget *help = shownHelp())
                help->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::setActiveWindow(window);
            auto *box = window->findChild<QWidget *>(QString::fromLatin1(b.box));
            ASSERT_NE(box, nullptr);
            box->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(box->hasFocus());
            QTest::keyClick(box, Qt::Key_F1, k.held);
            Mq::Platform::Help::HelpWindow *help = shownHelp();
            switch (k.opens) {
            case Opens::ThePage:
                ASSERT_NE(help, nullptr);
                EXPECT_EQ(help->currentPage().fileName().toStdString(), b.page);
                break;
            case Opens::TheIndex:
                ASSERT_NE(help, nullptr);
                EXPECT_NE(help->currentPage().fileName().toStdString(), b.page);
                EXPECT_TRUE(help->browser()->toPlainText().startsWith(QStringLiteral("Index")));
                break;
            case Opens::Nothing:
                EXPECT_EQ(help, nullptr);
                break;
            }
        }
    }
}

// Help > Index opens the contents and Help > Index search the index of every page; F1 in the
// windows that stay open beside the main window, and in a range command's window, opens their own
// page.
TEST(Application, TheHelpMenuAndF1InTheToolWindowsOpenTheirPages)
{
    ApplicationRun run;
    run.app->start();
    TForm1 *window = run.app->window();

    window->Commands().action(Cmd::Index1).trigger();
    ASSERT_NE(shownHelp(), nullptr);
    EXPECT_EQ(helpPage(), QStringLiteral("index.html"));
    shownHelp()->close();

    window->Commands().action(Cmd::HelpIndexsearch).trigger();
    Mq::Platform::Help::HelpWindow *index = shownHelp();
    ASSERT_NE(index, nullptr);
    const QString listed = index->browser()->toPlainText();
    EXPECT_TRUE(listed.startsWith(QStringLiteral("Index")));
    const QDir folder(ApplicationDialogs::HelpFolder());
    const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_GT(pages.size(), 20);
    for (const QString &page : pages) {
        QFile file(folder.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        const qsizetype from = html.indexOf(QStringLiteral("<title>")) + 7;
        const QString title = html.mid(from, html.indexOf(QStringLiteral("</title>")) - from);
        EXPECT_TRUE(listed.contains(title)) << page.toStdString();
    }
    index->close();

    const struct
    {
        CommandId command;
        const char *window;
        const char *page;
    } tools[] = {
        {Cmd::SearchFind, "FindDialog1", "search.html"},
        {Cmd::SearchReplace, "ReplaceDialog1", "replace.html"},
        {Cmd::EditInsertCharacter, "UnicodeMapperForm", "unicode.html"},
    };
    for (const auto &tool : tools) {
        SCOPED_TRACE(tool.window);
        window->Commands().action(tool.command).trigger();
        QWidget *shown = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String(tool.window))
                shown = w;
        ASSERT_NE(shown, nullptr);
        QApplication::setActiveWindow(shown);
        QWidget *target = shown->focusWidget() ? shown->focusWidget() : shown;
        QTest::keyClick(target, Qt::Key_F1);
        EXPECT_EQ(helpPage().toStdString(), tool.page);
        if (QWidget *help = shownHelp())
            help->close();
        shown->close();
    }

    // The range commands ask in a modal window of their own: F1 there too.
    std::string rangePage;
    QTimer::singleShot(0, [&] {
        QWidget *form = QApplication::activeModalWidget();
        ASSERT_NE(form, nullptr);
        QTest::keyClick(form->focusWidget() ? form->focusWidget() : form, Qt::Key_F1);
        rangePage = helpPage().toStdString();
        if (QWidget *help = shownHelp())
            help->close();
        form->close();
    });
    window->Commands().action(Cmd::FormatRangeTimeCodeInterval).trigger();
    EXPECT_EQ(rangePage, "rangeedit.html");
}

TEST(Application, AChangedReaderAddressWorksWithoutARestart)
{
    ApplicationRun run;
    run.app->start();
    // The simulated board answers at $240 only.
    run.app->preferences().TimeCardAddressLB = QStringLiteral("$300");
    run.app->window()->ApplyPreferences();
    EXPECT_EQ(run.app->boards().form().ReaderKind(), Mq::Media::TTimeCodeCardForm::NoBoard);
    run.app->preferences().TimeCardAddressLB = QStringLiteral("$240");
    run.app->window()->ApplyPreferences();
    EXPECT_EQ(run.app->boards().form().ReaderKind(), Mq::Media::TTimeCodeCardForm::Alpermann);
}

// A log of the test's own, started afresh, so it holds this test's lines only (other test
// processes log into the shared one at the same time); the shared one comes back at the end.
struct PrivateLog
{
    PrivateLog()
    {
        qputenv("XDG_DATA_HOME", m_dataHome.path().toUtf8());
        Mq::Core::ResetLogForTests();
    }
    ~PrivateLog()
    {
        qputenv("XDG_DATA_HOME", m_shared);
        Mq::Core::ResetLogForTests();
    }
    PrivateLog(const PrivateLog &) = delete;
    PrivateLog &operator=(const PrivateLog &) = delete;

    QTemporaryDir m_dataHome;
    QByteArray m_shared = qgetenv("XDG_DATA_HOME");
};

TEST(Application, VideoCacheModeBuildsOneEngineOnTheWindowsVideoArea)
{
    // Only this run's engine set-ups.
    const PrivateLog log_;
    ApplicationRun run;
    run.app->start();
    run.app->window()->Commands().action(Cmd::ModesRecordmode).trigger();
    ASSERT_TRUE(run.app->window()->Modes().VideoCacheMode);
    QFile log(Mq::Core::LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    EXPECT_EQ(lines.count(QStringLiteral("TVideoHandlerForm.SetPreferences() - finished")), 1)
        << lines.toStdString();
    run.app->window()->Commands().action(Cmd::ModesRecordmode).trigger();
}

// The tool bar layout and the mail recipients the window stores as it closes: when the settings
// files cannot be written, the log says which and why.
TEST(Application, SettingsThatCannotBeStoredAtExitAreLoggedWithTheReason)
{
    const PrivateLog log_;
    QStringList unreadable;
    {
        ApplicationRun run;
        run.app->start();
        // Each settings file becomes a folder: nothing can be stored any more.
        for (const char *root : {"HKEY_LOCAL_MACHINE.json", "HKEY_CURRENT_USER.json"}) {
            const QString file = run.m_settings.filePath(QString::fromLatin1(root));
            QFile::remove(file);
            ASSERT_TRUE(QDir().mkpath(file));
            unreadable << QStringLiteral("Cannot read ") + file;
        }
    }
    QFile log(Mq::Core::LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(log.readAll()).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("Tool bar layout not stored: ") + unreadable[0]))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Mail recipients not stored: ") + unreadable[1]))
        << lines.join('\n').toStdString();
}

namespace {

// Every value under key and its sub-keys, as "key\name=type:data" lines in the order listed.
QStringList settingsOf(const Mq::Platform::Registry::Hive &hive, const QString &key = {})
{
    using Mq::Platform::Registry::Root;
    QStringList lines;
    for (const auto &v : hive.values(Root::LocalMachine, key))
        lines << key + QLatin1Char('\\') + v.name + QLatin1Char('=') +
                     QString::number(int(v.value.type)) + QLatin1Char(':') + v.value.text +
                     QString::number(v.value.number) +
                     QString::fromLatin1(v.value.bytes.toBase64());
    for (const QString &sub : hive.subKeys(Root::LocalMachine, key))
        lines << settingsOf(hive, key + QLatin1Char('\\') + sub);
    return lines;
}

} // namespace

// A first start stores every default it reads in one rewrite of the settings file, before
// anything waits on the subtitler, so another process reads what the editor reads. Closing stores
// what the window keeps in one rewrite of each file it changes. A second start on those files
// finds every default there: it reads the same values and leaves the files as they are.
TEST(Application, AFirstStartStoresItsDefaultsInOneRewrite)
{
    using Mq::Platform::Registry::Hive;
    const QStringList files{"HKEY_LOCAL_MACHINE.json", "HKEY_CURRENT_USER.json"};
    ApplicationRun first;
    first.app->start();
    Hive &hive = first.app->store().hive();
    EXPECT_EQ(hive.fileWrites(), 1u);
    const QStringList started = settingsOf(hive);
    EXPECT_EQ(settingsOf(Hive(first.m_settings.path())), started);
    first.app->stop();
    EXPECT_EQ(hive.fileWrites(), 3u);
    const QStringList closed = settingsOf(Hive(first.m_settings.path()));

    ApplicationRun second;
    QList<QByteArray> stored;
    for (const QString &name : files) {
        QFile file(first.m_settings.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        stored << file.readAll();
        ASSERT_TRUE(file.copy(second.m_settings.filePath(name)));
    }
    second.app->start();
    EXPECT_EQ(second.app->store().hive().fileWrites(), 0u);
    EXPECT_EQ(settingsOf(second.app->store().hive()), closed);
    for (qsizetype i = 0; i < files.size(); ++i) {
        QFile file(second.m_settings.filePath(files[i]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), stored[i]) << files[i].toStdString();
    }
}

TEST(Application, AFirstRunCoversTheScreen)
{
    ApplicationRun run;
    run.app->start();
    EXPECT_EQ(run.app->window()->size(),
              QGuiApplication::primaryScreen()->availableGeometry().size());
}

// The documents' subtitle folder, where File > Open starts, holds the sample files from the first
// start on, before the preferences window was ever opened.
TEST(Application, AFirstRunPreparesTheSubtitleFolderWithTheSamples)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        oldConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    ApplicationRun run;
    run.app->start();
    EXPECT_TRUE(QFile::exists(run.app->preferences().DefaultSubtitleDirectory() +
                              QStringLiteral("welcome.pac")));
    EXPECT_TRUE(run.app->preferences().DefaultSubtitleDirectory().startsWith(home.path()));
}

// FFmpeg (and the hundred libraries it pulls in) and the sound output wait for the first clip,
// the print system for the first print, libzip for a plug-in's first archive, the network for the
// first request: a start with a subtitle file loads none of them. In a process of its own, started
// afresh, so no earlier test has.
TEST(Application, StartingWithASubtitleFileLoadsNoneOfTheLibrariesLoadedAtFirstUse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const QString file = QStringLiteral(MQ_SOURCE_DIR "/data/welcome.pac");
            ApplicationRun run({file});
            run.app->start();
            const bool opened = run.app->window()->Session().FileName == file;
            QFile maps(QStringLiteral("/proc/self/maps"));
            const QByteArray mapped = maps.open(QIODevice::ReadOnly) ? maps.readAll() : "?";
            const bool video = mapped.contains("libavformat.so");
            const bool print = mapped.contains("printsupport/");
            const bool zip = mapped.contains("libzip.so");
            const bool sound = mapped.contains("libQt6Multimedia") || mapped.contains("libpulse");
            const bool network = mapped.contains("libQt6Network");
            std::fprintf(stderr, "opened %d, video %d, print %d, zip %d, sound %d, network %d\n",
                         opened, video, print, zip, sound, network);
            // Pictures for DVD, plug-in XML and spelling wait for their first use too.
            for (const char *late : {"libtiff.so", "libxml2.so", "libxslt.so", "libhunspell"}) {
                if (mapped.contains(late)) {
                    std::fprintf(stderr, "%s is loaded at start\n", late);
                    std::_Exit(1);
                }
            }
            std::_Exit(opened && !video && !print && !zip && !sound && !network ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Application, FileCompareTakesTheDocumentWithWhatWasJustTyped)
{
    ApplicationRun run;
    run.app->start();
    TForm1 *window = run.app->window();
    window->StageArea().editor()->SetLines(QStringList(11, QString()) << QStringLiteral("typed"));
    QStringList asked;
    run.app->compareForm().SetFileChooser([&asked](bool save, const QString &) {
        asked << (save ? QStringLiteral("save") : QStringLiteral("open"));
        return QString(); // the subtitler cancels the second file
    });
    window->Commands().action(Cmd::ToolsFileCompare).trigger();
    EXPECT_TRUE(run.app->compareForm().isVisible());
    EXPECT_EQ(asked, QStringList{"open"});
    EXPECT_EQ(run.app->document().current().At(0).Lines[11], QStringLiteral("typed"));
}

// After Save as, the editor's side of a file compare is the document under its new name, also in
// the report; a colour shows as the words it colours, never as the marker that stores it.
TEST(Application, FileCompareNamesTheDocumentAsItIsNamedNowAndShowsColouredWords)
{
    QTemporaryDir dir;
    const QString opened = dir.filePath(QStringLiteral("job2.usf"));
    const QString savedAs = dir.filePath(QStringLiteral("job2 checked.usf"));
    const QString report = dir.filePath(QStringLiteral("Report.htm"));
    {
        QFile file(opened);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><USFSubtitles version=\"1.0\"><metadata/><subtitles>"
                   "<subtitle start=\"00:00:01.000\" stop=\"00:00:02.000\"><text>First words"
                   "<br></br></text></subtitle>"
                   "<subtitle start=\"00:00:03.000\" stop=\"00:00:04.000\"><text>plain and "
                   "<font color=\"#FF0000\">red words</font><br></br></text></subtitle>"
                   "</subtitles></USFSubtitles>");
    }
    ApplicationRun run;
    run.app->start();
    TForm1 *window = run.app->window();
    run.app->dialogs().OpenFileAnswer = [&opened] { return opened; };
    window->Commands().action(Cmd::FileOpen).trigger();
    ASSERT_EQ(run.app->document().current().Count(), 2);
    window->StageArea().editor()->SetLines(QStringList(11, QString()) << QStringLiteral("typed"));
    run.app->dialogs().SaveFileAnswer = [&savedAs](const QString &) { return savedAs; };
    window->Commands().action(Cmd::FileSaveAs).trigger();
    ASSERT_EQ(window->Session().FileName, savedAs);

    Mq::Editing::CompareWidgets::TCompareForm &form = run.app->compareForm();
    form.SetFileChooser([&](bool save, const QString &) { return save ? report : opened; });
    QSignalSpy finished(&form, &Mq::Editing::CompareWidgets::TCompareForm::finished);
    window->Commands().action(Cmd::ToolsFileCompare).trigger();
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(10000));
    EXPECT_EQ(form.File1Label().toStdString(),
              (QStringLiteral(" File1: ") + savedAs).toStdString());
    EXPECT_EQ(form.File2Label().toStdString(), (QStringLiteral(" File2: ") + opened).toStdString());

    // Tag markers are private-use characters.
    const QRegularExpression marker(QStringLiteral("[\\x{E000}-\\x{F8FF}]"));
    QTableWidget *grid = form.ResultGrid();
    ASSERT_EQ(grid->rowCount(), 2);
    for (int column : {1, 3}) {
        SCOPED_TRACE(column);
        EXPECT_TRUE(grid->item(1, column)->text().endsWith(QStringLiteral("plain and red words")));
        EXPECT_FALSE(grid->item(0, column)->text().contains(marker));
        EXPECT_FALSE(grid->item(1, column)->text().contains(marker));
    }

    QAction *fullReport = nullptr;
    for (QAction *a : form.findChildren<QAction *>())
        if (a->text() == QStringLiteral("Generate full report"))
            fullReport = a;
    ASSERT_NE(fullReport, nullptr);
    fullReport->trigger();
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>") + savedAs + QStringLiteral("</h2>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>") + opened + QStringLiteral("</h2>")));
    EXPECT_EQ(html.count(QStringLiteral("plain and red words")), 2);
    EXPECT_FALSE(html.contains(marker));
}

namespace {

// Three subtitles, the second current; its in cue box holds the keyboard, as after typing a cue.
struct CueBoxFocused : Testing::EditorRun
{
    CueBoxFocused()
    {
        Mq::Core::TMemManager &doc = document();
        doc.SetCount(0);
        for (int i = 0; i < 3; ++i) {
            Mq::Core::MQText t = Mq::Core::InitMQText();
            t.Lines[11] = QStringLiteral("Line %1").arg(i);
            t.InCue = 1000 * i;
            t.OutCue = 1000 * i + 800;
            doc.Add(t);
        }
        window().Files().documentLoaded();
        window().GoToSubtitle(1);
        window().activateWindow();
        QApplication::setActiveWindow(&window());
        inCueBox()->setFocus(Qt::MouseFocusReason);
    }
    QWidget *editor() { return window().StageArea().editor()->widget(); }
    QWidget *inCueBox() { return window().StageArea().cueBoxes()[1]; }
};

} // namespace

TEST(Application, AClickAnywhereOnTheVideoAreaGivesTheEditorTheKeyboard)
{
    CueBoxFocused run;
    ASSERT_EQ(QApplication::focusWidget(), run.inCueBox());
    QWidget *video = run.window().StageArea().video();
    // The editor's rows sit at the bottom of the video area; its top corners hold no glyph.
    const QPoint places[] = {QPoint(4, 4), QPoint(video->width() - 4, 4)};
    for (const QPoint &place : places) {
        run.inCueBox()->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(video, Qt::LeftButton, {}, place);
        EXPECT_EQ(QApplication::focusWidget(), run.editor()) << place.x();
    }
    // Page Down now pages: the next subtitle, and no cue stepped by a frame.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(run.document().GetCurrent(), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(run.document().At(i).InCue, 1000 * i) << i;
}

// On every subtitle, the first one as well (whose box for the previous out cue has nothing to
// hold), Tab takes the keyboard out of the editor into a cue box, and it stays there once the
// window has handled what the focus change set off.
TEST(Application, TabLeavesTheEditorForTheCueBoxes)
{
    CueBoxFocused run;
    const auto boxes = run.window().StageArea().cueBoxes();
    const auto isBox = [&boxes](QWidget *w) {
        return std::any_of(boxes.begin(), boxes.end(), [w](QWidget *box) { return box == w; });
    };
    for (int subtitle : {1, 0}) {
        run.window().GoToSubtitle(subtitle);
        run.editor()->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), run.editor());
        QTest::keyClick(run.editor(), Qt::Key_Tab);
        QApplication::processEvents();
        QWidget *now = QApplication::focusWidget();
        EXPECT_TRUE(isBox(now)) << subtitle << ": "
                                << (now ? now->objectName().toStdString() : "nothing");
        // What is typed next is no subtitle text, neither in the editor nor once stored.
        QTest::keyClicks(now, QStringLiteral("x"));
        QApplication::processEvents();
        EXPECT_FALSE(run.window().StageArea().editor()->Lines().join(QString()).contains(u'x'))
            << subtitle;
        EXPECT_EQ(run.document().At(subtitle).Lines[11], QStringLiteral("Line %1").arg(subtitle));
    }
    // Back from the first subtitle's in cue box: past the empty box into the editor.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), run.editor());
}
