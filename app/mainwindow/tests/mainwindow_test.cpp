// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/commands/mailcommands.h>
#include <app/mainwindow/commands/modecommands.h>
#include <app/mainwindow/commands/toolcommands.h>
#include <app/mainwindow/commands/undocommands.h>
#include <app/mainwindow/commands/windowdefinitions.h>
#include <app/mainwindow/editorbridge.h>
#include <app/mainwindow/stage.h>
#include <core/widgets/progressframe.h>
#include <platform/help/helpkeyfilter.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace Mq::App;
using Mq::App::Testing::FakeVideo;
using Mq::App::Testing::WindowFixture;
using Mq::Platform::Prompts::Button;

namespace {

// Fills the stage editor with eleven empty rows and then the given text, so the text lands in row
// 11, the bottom row the tests read back as Lines[11]. Only the editor changes here; the document
// takes the text once the window stores the subtitle, for example on GoToSubtitle.
void editBottomRow(WindowFixture &f, const QString &text)
{
    f.window->StageArea().editor()->SetLines(QStringList(11, QString()) << text);
}

} // namespace

// An undo step that belongs to a subtitle other than the current one is only shown on the first
// Undo, and carried out on the second.
TEST(UndoCommands, AStepOfAnotherSubtitleIsFirstOnlyShown)
{
    WindowFixture f;
    f.loadDocument(3);
    auto &doc = f.document.current();
    CommandRegistry &c = f.window->Commands();
    f.window->GoToSubtitle(1);
    editBottomRow(f, QStringLiteral("changed"));
    f.window->GoToSubtitle(2); // stores subtitle 1 with an undo step
    EXPECT_TRUE(f.window->Session().Modified);
    EXPECT_EQ(doc.At(1).Lines[11], QStringLiteral("changed"));

    // Subtitle 2 is current but the step belongs to subtitle 1, so this Undo only moves back to
    // subtitle 1 and the text stays "changed".
    c.action(Cmd::EditUndo).trigger();
    EXPECT_EQ(doc.GetCurrent(), 1);
    EXPECT_EQ(doc.At(1).Lines[11], QStringLiteral("changed"));
    c.action(Cmd::EditUndo).trigger();
    // "Text 1" is the row loadDocument gave subtitle 1, and the editor shows the restored text as
    // well.
    EXPECT_EQ(doc.At(1).Lines[11], QStringLiteral("Text 1"));
    EXPECT_EQ(f.window->StageArea().editor()->Lines()[11], QStringLiteral("Text 1"));
    EXPECT_TRUE(c.action(Cmd::EditRedo).isEnabled());

    c.action(Cmd::EditRedo).trigger();
    EXPECT_EQ(doc.At(1).Lines[11], QStringLiteral("changed"));
    // The single step has been redone, so nothing is left to redo and the item greys out.
    EXPECT_FALSE(c.action(Cmd::EditRedo).isEnabled());
}

// Undo is offered only while there is a step to undo: not at start, not on a file just opened
// or made, and no longer once the last step is undone.
TEST(UndoCommands, UndoIsOfferedOnlyWhileThereIsAStepToUndo)
{
    QTemporaryDir dir;
    // The file is empty, but FakeFormats opens any name containing "texts" as three subtitles, so
    // the open succeeds.
    QFile file(dir.filePath("texts.pac"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    WindowFixture f;
    CommandRegistry &c = f.window->Commands();
    // Checks that the Edit menu item and the tool-bar button always agree, and returns the item's
    // state.
    auto offered = [&c] {
        const bool item = c.action(Cmd::EditUndo).isEnabled();
        EXPECT_EQ(c.action(Cmd::EditUndoButton).isEnabled(), item);
        return item;
    };
    EXPECT_FALSE(offered());
    f.dialogs.openFile = [&file] { return file.fileName(); };
    c.action(Cmd::FileOpen).trigger();
    ASSERT_EQ(f.window->Session().FileName, file.fileName());
    EXPECT_FALSE(offered());

    editBottomRow(f, QStringLiteral("changed"));
    // Leaving the edited subtitle stores it with an undo step; before this the edit exists only in
    // the editor.
    f.window->GoToSubtitle(1);
    EXPECT_TRUE(offered());
    c.action(Cmd::EditUndo).trigger(); // goes to the step's subtitle
    c.action(Cmd::EditUndo).trigger();
    // The first Undo only went back to the step's subtitle and the second carried the step out,
    // which leaves no steps.
    EXPECT_EQ(f.document.current().UndoCount(), 0);
    EXPECT_FALSE(offered());

    editBottomRow(f, QStringLiteral("changed again"));
    f.window->GoToSubtitle(1);
    EXPECT_TRUE(offered());
    // The modified document makes FileNew ask to save; No discards it, and the new document starts
    // with no undo steps.
    f.prompts.queue(Button::No);
    c.action(Cmd::FileNew).trigger();
    EXPECT_FALSE(offered());
}

// Full screen has a menu item and a button off the tool bar; whichever the subtitler used, both
// show the mode, and the button leaves it as the item does.
TEST(ModeCommands, TheFullScreenItemAndItsButtonBothShowTheMode)
{
    WindowFixture f;
    f.window->show();
    CommandRegistry &c = f.window->Commands();
    QAction &item = c.action(Cmd::EditModesFullScreen);
    QAction &button = c.action(Cmd::FullscreenModeButton);
    // The two nested loops cover all four pairings of the action that enters full screen with the
    // action that leaves it.
    for (QAction *enter : {&item, &button}) {
        for (QAction *leave : {&item, &button}) {
            enter->trigger();
            ASSERT_TRUE(f.window->Modes().FullScreen);
            EXPECT_TRUE(item.isChecked());
            EXPECT_TRUE(button.isChecked());
            leave->trigger();
            ASSERT_FALSE(f.window->Modes().FullScreen);
            EXPECT_FALSE(item.isChecked());
            EXPECT_FALSE(button.isChecked());
        }
    }
}

// Redo in display mode does nothing to the document, but it greys out both redo actions.
TEST(UndoCommands, RedoInDisplayModeOnlyDisables)
{
    WindowFixture f;
    f.loadDocument(2);
    auto &doc = f.document.current();
    CommandRegistry &c = f.window->Commands();
    editBottomRow(f, QStringLiteral("x"));
    c.action(Cmd::EditUndo).trigger();
    // This guards the premise that the edit and its undo left one step to redo.
    ASSERT_TRUE(doc.CanRedo());
    f.window->Modes().DisplayMode = true;
    c.action(Cmd::EditRedo).trigger();
    // The step is still in the document; only the menu item and the button are turned off.
    EXPECT_TRUE(doc.CanRedo());
    EXPECT_FALSE(c.action(Cmd::EditRedo).isEnabled());
    EXPECT_FALSE(c.action(Cmd::EditRedoButton).isEnabled());
}

TEST(FileCommands, CloseQueryGoesOnOnlyAfterASaveThatWorked)
{
    // Each case gives the answer to the save prompt, whether saving succeeds, and whether the
    // window should then close. Cancel keeps the window open, No closes it without saving, and Yes
    // closes it only if the save succeeds.
    struct Case
    {
        Button answer;
        bool saveWorks;
        bool closes;
    } cases[] = {
        {Button::Cancel, true, false},
        {Button::No, true, true},
        {Button::Yes, true, true},
        {Button::Yes, false, false},
    };
    for (const Case &c : cases) {
        WindowFixture f;
        f.loadDocument(2);
        // A file name lets Yes save straight to that path, and the prompt quotes the same path.
        f.window->Session().FileName = QStringLiteral("/tmp/film.pac");
        f.window->Session().Modified = true;
        // With saveWorks false, FakeFormats::Save reports failure for every name.
        f.formats.saveWorks = c.saveWorks;
        f.prompts.queue(c.answer);
        // close() returns whether the window accepted closing; the streamed answer and flag show
        // which case failed.
        EXPECT_EQ(f.window->close(), c.closes) << int(c.answer) << c.saveWorks;
        EXPECT_EQ(f.prompts.asked().first().text,
                  QStringLiteral("Do you want to save: /tmp/film.pac"));
    }
    // An "Untitled" document whose Save as is cancelled keeps the window open.
    WindowFixture f;
    f.window->Session().Modified = true;
    // An empty name from the save dialog means Save as was cancelled.
    f.dialogs.saveFile = [](const QString &) { return QString(); };
    f.prompts.queue(Button::Yes);
    EXPECT_FALSE(f.window->close());
}

// A failed open leaves the current document in place, while a later good open replaces it and
// records the file.
TEST(FileCommands, AFailedOpenKeepsTheDocument)
{
    QTemporaryDir dir;
    WindowFixture f;
    f.loadDocument(5);
    Mq::Core::TMemManager *before = &f.document.current();
    // FakeFormats rejects any name without "ok", adding the warning "The file is too short.", and
    // the window shows that warning under "Error loading file!".
    QFile bad(dir.filePath("bad.pac"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.close();
    f.window->Files().OpenFile(bad.fileName());
    // The same document object proves that the failed open replaced nothing.
    EXPECT_EQ(&f.document.current(), before);
    EXPECT_EQ(f.prompts.asked().last().text,
              QStringLiteral("Error loading file!\nThe file is too short."));
    // For a name containing "ok" the fake gives three default subtitles; the window takes the path
    // as its title and as the first recent file.
    QFile good(dir.filePath("ok.pac"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.close();
    f.window->Files().OpenFile(good.fileName());
    EXPECT_EQ(f.document.current().Count(), 3);
    EXPECT_EQ(f.window->windowTitle(), good.fileName());
    EXPECT_EQ(f.window->RecentFiles().first(), good.fileName());
}

// Mail goes out only when the save before it succeeds, and an Untitled document whose Save as is
// cancelled sends nothing.
TEST(MailCommands, MailOnlyAfterASuccessfulSave)
{
    WindowFixture f;
    f.loadDocument(2);
    f.window->Session().FileName = QStringLiteral("/tmp/Film One.pac");
    f.formats.saveWorks = false;
    // The save fails, so the launcher must not be called.
    f.window->Mail().SendFileByMail(QStringLiteral("Ann<ann@example.org>"));
    EXPECT_TRUE(f.launcher.calls.isEmpty());
    f.formats.saveWorks = true;
    f.window->Mail().SendFileByMail(QStringLiteral("Ann<ann@example.org>"));
    ASSERT_EQ(f.launcher.calls.size(), 1);
    EXPECT_EQ(f.launcher.calls[0],
              QStringLiteral("xdg-email --utf8|--subject|Sending Film One|--body|A mail from "
                             "Marrowquill|--attach|/tmp/Film One.pac|"
                             "mailto:%22Ann%22%20%3Cann@example.org%3E"));
    // Untitled: Save as cancelled, nothing goes out.
    WindowFixture g;
    g.dialogs.saveFile = [](const QString &) { return QString(); };
    // g has no file name, so the send has to go through Save as, which the dialog stub cancels.
    g.window->Mail().FileSendToClick();
    EXPECT_TRUE(g.launcher.calls.isEmpty());
}

TEST(MailCommands, NewRecipientsAndTheList)
{
    WindowFixture f;
    f.window->Session().FileName = QStringLiteral("/tmp/a.pac");
    MailCommands &mail = f.window->Mail();
    // The name holds ">", so the recipient is refused with a prompt; it is neither stored nor sent
    // to.
    mail.AskRecipient = [] {
        return std::make_pair(QStringLiteral("Bad>Name"), QStringLiteral("b@x.org"));
    };
    mail.FileSendToNewClick();
    EXPECT_EQ(f.prompts.asked().last().text,
              QStringLiteral("Error the following characters are invalid: <>"));
    EXPECT_TRUE(mail.Recipients().isEmpty());
    EXPECT_TRUE(f.launcher.calls.isEmpty());

    // A valid pair is stored as "Name<email>" and sent to at once, so the launcher is called once.
    mail.AskRecipient = [] {
        return std::make_pair(QStringLiteral("Ann"), QStringLiteral("a@x.org"));
    };
    mail.FileSendToNewClick();
    EXPECT_EQ(mail.Recipients(), QStringList{"Ann<a@x.org>"});
    EXPECT_EQ(f.launcher.calls.size(), 1);
    mail.TBMRUContactListClick(QStringLiteral("Ann<a@x.org>"), true); // Shift: removed
    EXPECT_TRUE(mail.Recipients().isEmpty());
    // Removing a recipient with Shift sends nothing.
    EXPECT_EQ(f.launcher.calls.size(), 1);
}

// Covers view toggles, the frame-rate and video-handler messages, inserting text at the caret, and
// the item inspector.
TEST(MainWindow, ViewsAndHandlers)
{
    WindowFixture f;
    f.loadDocument(3);
    CommandRegistry &c = f.window->Commands();
    // "File bar" twice keeps the menu bar.
    c.action(Cmd::SetupShowviewsFilebar1).trigger();
    c.action(Cmd::SetupShowviewsFilebar1).trigger();
    EXPECT_FALSE(c.menuBar()->isHidden());
    EXPECT_TRUE(c.action(Cmd::SetupShowviewsFilebar1).isChecked());
    // The main tool bar item toggles the bar, so one trigger hides it.
    c.action(Cmd::SetupShowviewsMaintoolbar1).trigger();
    EXPECT_TRUE(c.toolBar()->isHidden());

    // Frame-rate message: nothing without a handler or at play state -1.
    f.window->Message(WindowMessage::FrameRateChanged).Send();
    EXPECT_TRUE(f.prompts.asked().isEmpty());
    FakeVideo *video = nullptr;
    // The factory keeps a plain pointer to the FakeVideo it hands over, so the test can read its
    // counters afterwards.
    f.video.setFactory([&] {
        auto v = std::make_unique<FakeVideo>();
        video = v.get();
        return v;
    });
    // Resetting the handler builds a new one through the factory, and the new handler previews
    // once.
    f.window->Message(WindowMessage::ResetVideoHandler).Send();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->previews, 1);
    // At the new handler's starting play state the message regenerates nothing; once the play
    // state is 0 it regenerates once and tells the user.
    f.window->Message(WindowMessage::FrameRateChanged).Send();
    EXPECT_EQ(video->regenerated, 0);
    video->playState = 0;
    f.window->Message(WindowMessage::FrameRateChanged).Send();
    EXPECT_EQ(video->regenerated, 1);
    EXPECT_EQ(f.prompts.asked().last().text,
              QStringLiteral("Framerate changed, timecodes have been regenerated."));

    // Insert text at the caret, not in display mode.
    f.window->Bridge().SetEditPos(11, 4);
    Mq::Core::TSimpleMsgObj &insert = f.window->Message(WindowMessage::InsertText);
    insert.SetText(QStringLiteral("\U0001F600"));
    insert.Send();
    EXPECT_EQ(f.window->StageArea().editor()->Lines()[11], QStringLiteral("Text\U0001F600 0"));
    // The caret stands after the inserted character (two UTF-16 units here).
    EXPECT_EQ(f.window->StageArea().editor()->CaretXY(), QPoint(6, 11));
    // In display mode the insert message is ignored, and the row stays as it was.
    f.window->Modes().DisplayMode = true;
    insert.Send();
    EXPECT_EQ(f.window->StageArea().editor()->Lines()[11], QStringLiteral("Text\U0001F600 0"));

    // InspectItem shows the two bottom rows.
    Mq::Core::MQText t = f.document.current().Get(0);
    t.Lines[10] = QStringLiteral("ten");
    f.document.current().Put(0, t);
    c.action(Cmd::HelpInspectItem).trigger();
    EXPECT_EQ(f.window->NotesMemo()->toPlainText(), QStringLiteral("tenText 0"));
}

TEST(MainWindow, SettingsSurviveTwoRuns)
{
    // All three fixtures share one in-memory hive, so each run reads what the one before it saved.
    auto hive = Mq::Platform::Registry::Hive::inMemory();
    {
        WindowFixture first(hive.get());
        first.window->move(120, 80);
        first.window->resize(900, 640);
        first.window->Commands().toolBar()->hide();
        first.window->Commands().action(Cmd::SetupUpperWindow).trigger();
        first.window->RecentFiles() = QStringList{"/a.pac", "/b.rac"};
        first.window->SaveSettings();
    }
    // The window position is written under the LocalMachine key of the store.
    const auto top = hive->value(Mq::Platform::Registry::Root::LocalMachine,
                                 "\\SOFTWARE\\Marrowquill", "WinXPos");
    ASSERT_TRUE(top.has_value());
    {
        WindowFixture second(hive.get());
        EXPECT_EQ(second.store->WinXPos, second.window->normalGeometry().top());
        EXPECT_EQ(second.window->size(), QSize(900, 640));
        EXPECT_TRUE(second.window->Commands().toolBar()->isHidden());
        EXPECT_TRUE(second.window->Commands().action(Cmd::SetupUpperWindow).isChecked());
        EXPECT_EQ(second.store->RecentFiles, (QStringList{"/a.pac", "/b.rac"}));
        EXPECT_FALSE(second.window->ResetWindowsPending());
        // Saving while maximized makes the third run read WinWidth as -1 and open the window
        // maximized.
        second.window->showMaximized();
        second.window->SaveSettings();
    }
    WindowFixture third(hive.get());
    EXPECT_EQ(third.store->WinWidth, -1);
    EXPECT_TRUE(third.window->windowState() & Qt::WindowMaximized);
}

// Starting without a file gives an initialized, Untitled, unmodified window with no undo steps.
TEST(MainWindow, InitializedAfterStartupWithoutAFile)
{
    WindowFixture f; // no document was opened
    EXPECT_TRUE(f.window->Initialized());
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("Untitled"));
    EXPECT_EQ(f.document.current().UndoCount(), 0);
    EXPECT_FALSE(f.window->Session().Modified);
}

TEST(MailCommands, NewRecipientAsksInItsOwnDialogAndSendsWithTheName)
{
    WindowFixture f;
    f.loadDocument(1);
    f.window->Session().FileName = QStringLiteral("/tmp/Film.pac");
    bool seen = false;
    // The dialog runs modally inside trigger(), so this zero timer fires inside its event loop,
    // fills both fields and accepts; seen proves that the dialog appeared.
    QTimer::singleShot(0, [&seen] {
        auto *form = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        seen = true;
        EXPECT_EQ(form->windowTitle(), QStringLiteral("New recipient"));
        form->findChild<QLineEdit *>("editName")->setText(QStringLiteral("Ann Lee"));
        form->findChild<QLineEdit *>("editEmail")->setText(QStringLiteral("ann@example.org"));
        form->accept();
    });
    f.window->Commands().action(Cmd::FileSendToNew).trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(f.window->Mail().Recipients(), QStringList{"Ann Lee<ann@example.org>"});
    ASSERT_EQ(f.launcher.calls.size(), 1);
    // The space in "Ann Lee" is encoded as %20 inside the quoted name.
    EXPECT_TRUE(f.launcher.calls[0].endsWith("mailto:%22Ann%20Lee%22%20%3Cann@example.org%3E"));
    // Cancel: nothing is kept or sent.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    f.window->Commands().action(Cmd::FileSendToNew).trigger();
    EXPECT_EQ(f.launcher.calls.size(), 1);
}

// Each stage area reports its own help context number, and the overview-list commands start
// enabled.
TEST(MainWindow, AreasCarryTheirHelpTopicAndTheirCommandsAreOn)
{
    WindowFixture f;
    const auto context = [](const QObject *o) {
        return Mq::Platform::Help::HelpKeyFilter::contextFor(o);
    };
    Stage &stage = f.window->StageArea();
    EXPECT_EQ(context(stage.editor()->widget()), 100);
    EXPECT_EQ(context(stage.previewBoxes()[0]->widget()), 300);
    EXPECT_EQ(context(stage.runningbar()), 500);
    EXPECT_EQ(context(f.window->NotesMemo()), 600);
    // Select all works on the overview list.
    EXPECT_TRUE(f.window->Commands().action(Cmd::EditSelectall).isEnabled());
    EXPECT_TRUE(f.window->Commands().action(Cmd::SetupKeyboardconfiguration).isEnabled());
}

TEST(MainWindow, PreferencesApplyTheDashAndReachTheOtherServices)
{
    WindowFixture f;
    // By default the dash is '-' followed by a space.
    EXPECT_EQ(f.window->DashSpacing(), QStringLiteral(" "));
    EXPECT_EQ(f.window->DashCharacter(), QLatin1Char('-'));
    int applied = 0;
    // The preferences stub switches the space off and picks selector 1. The window then gives an
    // empty spacing and an en dash (U+2013), and the dialog counts one apply.
    f.dialogs.onPreferences = [&f](const QString &) {
        f.preferences.DashWithSpace = false;
        f.preferences.DashCharSelector = 1;
    };
    f.window->Commands().action(Cmd::SetupPreferences).trigger();
    applied = f.dialogs.preferencesApplied;
    EXPECT_EQ(f.window->DashSpacing(), QString());
    EXPECT_EQ(f.window->DashCharacter(), QChar(0x2013));
    EXPECT_EQ(applied, 1);
}

TEST(MainWindow, TheLayoutKeepsItsLeastSize)
{
    WindowFixture f;
    // The window never lets itself shrink below the list box width plus 300 pixels, or below 220
    // pixels in height.
    EXPECT_GE(f.window->minimumWidth(), f.store->MylistboxWidth + 300);
    EXPECT_GE(f.window->minimumHeight(), 220);
}

TEST(MainWindow, AFormatModeChoiceReachesTheStoreAtOnce)
{
    WindowFixture f;
    // Each choice differs from the one before it, so the store has to change on every trigger:
    // Centered 2, Right 3, Left 1.
    const std::pair<const char *, int> cases[] = {
        {"FormatModeCentered", 2}, {"FormatModeRight", 3}, {"FormatModeLeft", 1}};
    for (const auto &[name, mode] : cases) {
        f.window->Commands().find(name)->trigger();
        EXPECT_EQ(f.store->FormatMode, mode) << name;
    }
}

// A resize of the window reaches the stage, and the window lays the stage out again for the new
// size: the editor over the picture grows with it.
TEST(MainWindow, AResizeLaysTheStageOutAgain)
{
    WindowFixture f;
    f.window->show();
    // Processing events lets the show and the resize lay the stage out before widths are compared.
    QApplication::processEvents();
    QWidget *editor = f.window->StageArea().editor()->widget();
    const QRect before = editor->geometry();
    f.window->resize(f.window->size() + QSize(240, 160));
    QApplication::processEvents();
    EXPECT_GT(editor->width(), before.width());
}
