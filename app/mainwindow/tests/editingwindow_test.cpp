// SPDX-License-Identifier: GPL-3.0-or-later
// The edit, format and range commands through their QActions on the real main window.
#include "mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/editcommands.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/commands/formatcommands.h>
#include <app/mainwindow/commands/rangeformatcommands.h>
#include <app/mainwindow/commands/searchcommands.h>
#include <app/mainwindow/editorbridge.h>
#include <app/mainwindow/menulayout.h>
#include <app/mainwindow/stage.h>
#include <app/mainwindow/subtitleeditor.h>
#include <core/clipboard/wideclipboard.h>
#include <core/taggedtext.h>
#include <core/widgets/tcedit.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>

#include <gtest/gtest.h>

namespace Mq::App::Testing {
namespace {

class EditingWindow : public testing::Test
{
protected:
    EditingWindow() { f.loadDocument(3); }

    void trigger(const char *name)
    {
        QAction *a = f.window->Commands().find(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    Core::TMemManager &doc() { return f.document.current(); }
    Editing::Control::SubtitleControlModel &editor()
    {
        return static_cast<SubtitleEditor *>(f.window->StageArea().editor())->Model();
    }

    // Types at the end of the current subtitle's bottom row.
    void typeAtEnd(const QString &text)
    {
        editor().SetCaretXY(QPoint(int(editor().Lines()[11].size()), 11));
        editor().InsertText(text);
    }
    QStringList bottomRows()
    {
        QStringList rows;
        for (int i = 0; i < doc().Count(); ++i)
            rows << doc().At(i).Lines[11];
        return rows;
    }

    WindowFixture f;
};

// Clicks "Ok" of the modal dialog that the next command opens, once it shows.
void pressOkOfTheNextDialog(const char *button)
{
    QTimer::singleShot(0, [button] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        auto *ok = modal->findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_NE(ok, nullptr) << button;
        ok->click();
    });
}

TEST_F(EditingWindow, ItalicToggleAndUndoThroughTheMenu)
{
    trigger("FormatToggleItalic");
    EXPECT_EQ(doc().At(0).Lines[11], "<Text 0>");
    EXPECT_EQ(editor().Lines()[11], "<Text 0>");
    trigger("EditUndo");
    EXPECT_EQ(doc().At(0).Lines[11], "Text 0");
    EXPECT_EQ(editor().Lines()[11], "Text 0");
    trigger("EditRedo");
    EXPECT_EQ(doc().At(0).Lines[11], "<Text 0>");
}

TEST_F(EditingWindow, InsertAndDeleteSubtitleThroughTheMenu)
{
    trigger("EditInsert");
    ASSERT_EQ(doc().Count(), 4);
    EXPECT_EQ(doc().At(1).Lines[11], "Text 0");
    trigger("EditDelete");
    ASSERT_EQ(doc().Count(), 3);
    EXPECT_EQ(doc().At(0).Lines[11], "Text 0");
}

TEST_F(EditingWindow, ColourItemsRememberTheLastColourAndApplyIt)
{
    trigger("FormatColorRed");
    QAction *button = &f.window->Commands().action(Cmd::ColorSelectionFontButton);
    EXPECT_EQ(button->text(), "Red");
    EXPECT_EQ(button->data().toString(), FontColorTag(QStringLiteral("Red")));
    EXPECT_EQ(doc().At(0).Tags.size(), 1);
    trigger("FormatColorApplyToSubtitle");
    EXPECT_EQ(doc().At(0).Lines[11], Core::TagMarker(0) + "Text 0");
    EXPECT_EQ(doc().At(0).Tags, QStringList{FontColorTag(QStringLiteral("Red"))});
    trigger("FormatColorRemoveColorTag");
    EXPECT_TRUE(doc().At(0).Tags.isEmpty());
    trigger("EditUndo");
    EXPECT_EQ(doc().At(0).Tags.size(), 1);
}

TEST_F(EditingWindow, ColourSubmenuCarriesTheTagTextsForTheRangeDialog)
{
    QMenu *menu = f.window->Commands().menu(Cmd::FormatColorSubmenu);
    ASSERT_NE(menu, nullptr);
    QStringList tags;
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && a->objectName().startsWith("FormatColor") &&
            a->objectName() != "FormatColorApplyToSubtitle")
            tags << a->data().toString();
    ASSERT_EQ(tags.size(), 9);
    EXPECT_EQ(tags[4], "font color=\"#FF99FF\" back-color=\"#000000\"");
    EXPECT_TRUE(tags.last().isEmpty()); // "Remove color formatting"
}

TEST_F(EditingWindow, FormatModeItemsAreOneGroupAndSetTheStore)
{
    trigger("FormatModeRight");
    EXPECT_EQ(f.store->FormatMode, 3);
    EXPECT_TRUE(f.window->Commands().action(Cmd::FormatModeRight).isChecked());
    EXPECT_FALSE(f.window->Commands().action(Cmd::FormatModeLeft).isChecked());
    trigger("EditInsert");
    EXPECT_EQ(doc().At(0).Alignment[11], 3);
}

// Removing subtitles is one action for the window's Undo, whichever part of the document goes:
// one click gives back every subtitle exactly (the whole document: not one empty subtitle more),
// leaves a current subtitle that exists, and what is typed next is kept; Redo takes them again.
TEST_F(EditingWindow, OneUndoGivesBackRemovedSubtitlesAndTypingAfterwardsIsKept)
{
    struct Case
    {
        const char *how;
        int from, to, current;
        QStringList removed; // the bottom rows afterwards
    } cases[] = {
        {"cut", 0, 4, 2, {""}},
        {"delete", 0, 4, 2, {""}},
        {"cut", 3, 4, 4, {"Text 0", "Text 1", "Text 2"}},
        {"delete", 3, 4, 4, {"Text 0", "Text 1", "Text 2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.from) + ".." +
                     std::to_string(c.to));
        f.loadDocument(5);
        const QStringList before = bottomRows();
        f.window->GoToSubtitle(c.current);
        if (QString::fromLatin1(c.how) == "cut") {
            trigger("EditSelectall");
            ASSERT_EQ(doc().FirstSelected(), 0);
            if (c.from > 0) {
                // The dialog opens on the selection; the subtitler narrows it.
                QTimer::singleShot(0, [&c] {
                    QWidget *modal = QApplication::activeModalWidget();
                    ASSERT_NE(modal, nullptr);
                    modal->findChild<QLineEdit *>("CutFrom")->setText(QString::number(c.from));
                    modal->findChild<QPushButton *>("ButtonOk")->click();
                });
            } else {
                pressOkOfTheNextDialog("ButtonOk");
            }
            trigger("EditCut");
        } else {
            f.editing.rangeDialog = [&c](const RangeDialogRequest &) {
                RangeDialogAnswer a;
                a.confirmed = true;
                a.from = c.from;
                a.to = c.to;
                a.choice = 0; // "Subtitle"
                return a;
            };
            trigger("EditDeleteRange");
        }
        ASSERT_EQ(bottomRows(), c.removed);
        ASSERT_LT(doc().GetCurrent(), doc().Count());

        trigger("EditUndo");
        EXPECT_EQ(bottomRows(), before);
        // Redo may first show the step's subtitle; then it takes them again.
        for (int click = 0; click < 2 && doc().CanRedo(); ++click)
            trigger("EditRedo");
        EXPECT_EQ(bottomRows(), c.removed);
        ASSERT_LT(doc().GetCurrent(), doc().Count());

        trigger("EditUndo");
        EXPECT_EQ(bottomRows(), before);
        const int current = doc().GetCurrent();
        ASSERT_GE(current, 0);
        ASSERT_LT(current, doc().Count());
        EXPECT_EQ(editor().Lines()[11], before[current]);
        typeAtEnd(QStringLiteral(" typed"));
        f.window->Files().StoreEditor();
        EXPECT_EQ(doc().Count(), 5);
        EXPECT_EQ(doc().At(current).Lines[11], before[current] + " typed");
    }
}

TEST_F(EditingWindow, DeleteARangeFromTheEditMenuKeepsWhatWasTyped)
{
    f.editing.rangeDialog = [](const RangeDialogRequest &r) {
        EXPECT_EQ(r.caption, "Delete a range");
        RangeDialogAnswer a;
        a.confirmed = true;
        a.from = 1;
        a.to = 2;
        a.choice = 0;
        return a;
    };
    editor().SetCaretXY(QPoint(6, 11));
    editor().InsertText(QStringLiteral(" typed"));
    trigger("EditDeleteRange");
    ASSERT_EQ(doc().Count(), 1);
    EXPECT_EQ(doc().At(0).Lines[11], "Text 0 typed");
    EXPECT_EQ(editor().Lines()[11], "Text 0 typed");
    // The step belongs to subtitle 1: the first Undo shows it, the second undoes it.
    trigger("EditUndo");
    trigger("EditUndo");
    EXPECT_EQ(doc().Count(), 3);
    EXPECT_EQ(doc().At(1).Lines[11], "Text 1");
}

TEST_F(EditingWindow, SplitAndMergeThroughTheMenu)
{
    editor().SetCaretXY(QPoint(5, 11));
    trigger("FormatSplit");
    ASSERT_EQ(doc().Count(), 4);
    EXPECT_EQ(doc().At(0).Lines[11], "Text -");
    EXPECT_EQ(doc().At(1).Lines[11], "- 0");
    trigger("FormatMerge");
    ASSERT_EQ(doc().Count(), 3);
    EXPECT_EQ(doc().At(0).Lines[11], "Text 0");
}

TEST_F(EditingWindow, PasteIntoTheFocusedNotesBoxLeavesTheSubtitleAlone)
{
    f.window->show();
    QApplication::setActiveWindow(f.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    QPlainTextEdit *notes = f.window->NotesMemo();
    notes->setFocus();
    QApplication::processEvents();
    if (!notes->hasFocus())
        GTEST_SKIP() << "the platform gave the notes box no focus";
    f.window->Edit().ClipboardText = [] { return QStringLiteral("remember"); };
    editor().SetSelStart(QPoint(0, 11));
    editor().SetSelEnd(QPoint(4, 11));
    trigger("EditPaste");
    EXPECT_EQ(notes->toPlainText(), "remember");
    EXPECT_TRUE(editor().SelAvail());
    EXPECT_EQ(editor().Lines()[11], "Text 0");
}

TEST_F(EditingWindow, TheColourBarHoldsTheFontColourButton)
{
    auto *bar = f.window->findChild<QToolBar *>(QStringLiteral("TBColorSelection"));
    ASSERT_NE(bar, nullptr);
    QAction *button = &f.window->Commands().action(Cmd::ColorSelectionFontButton);
    EXPECT_TRUE(bar->actions().contains(button));
    ASSERT_NE(button->menu(), nullptr);
    EXPECT_EQ(button->menu()->actions().size(), 8);
}

TEST_F(EditingWindow, TheLastColourStartsATypedRow)
{
    QWidget *widget = f.window->StageArea().editor()->widget();
    const QString red = FontColorTag(QStringLiteral("Red"));
    trigger("FormatColorRed");
    editor().SetCaretXY(QPoint(0, 10));
    QTest::keyClicks(widget, QStringLiteral("Hi"));
    const QString row = editor().Lines()[10];
    ASSERT_EQ(row.size(), 3) << row.toStdString();
    const int tag = Core::TagIndexOfMarker(row[0]);
    ASSERT_GE(tag, 0) << row.toStdString();
    EXPECT_EQ(editor().Tags().value(tag), red);
    EXPECT_EQ(row.mid(1), QStringLiteral("Hi"));
    f.window->Bridge().GemTekst(0);
    EXPECT_EQ(doc().At(0).Lines[10], row);

    // Once the colours are removed, a typed row stays plain.
    trigger("FormatColorRemoveColorTag");
    editor().SetCaretXY(QPoint(0, 9));
    QTest::keyClicks(widget, QStringLiteral("No"));
    EXPECT_EQ(editor().Lines()[9], QStringLiteral("No"));
}

} // namespace
} // namespace Mq::App::Testing

namespace Mq::App::Testing {
namespace {

QString clipboardText()
{
    QString text;
    Core::WideClipboard().GetAsText(text);
    return text;
}

// Every command that reads the document or loads a subtitle into the editor stores what was just
// typed first: right after the command the typed text is in the document (and, where the command
// makes something of the document, in what it made). Dialogs are answered with Cancel where the
// store comes before them, so the command changes nothing else.
TEST_F(EditingWindow, CommandsStoreWhatWasTypedBeforeTheyAct)
{
    const QString typed = QStringLiteral("Text 0 typed");
    auto cancelRange = [](WindowFixture &f) {
        f.editing.rangeDialog = [](const RangeDialogRequest &) { return RangeDialogAnswer{}; };
    };
    auto refuseDialogs = [](WindowFixture &f) {
        f.window->Search().ExecDialog = [](QDialog &) { return false; };
    };
    struct Command
    {
        const char *name;
        std::function<void(WindowFixture &)> setUp;
        // Checked besides the document (empty: nothing more).
        std::function<void()> check;
    };
    const Command commands[] = {
        {"EditCopy", [](WindowFixture &) { pressOkOfTheNextDialog("Button1"); },
         [&] { EXPECT_TRUE(clipboardText().contains(typed)); }},
        {"EditInsert", {}, {}},
        {"EditUndo",
         {},
         [this] {
             // The typing became the step that Undo took back; Redo brings it again.
             trigger("EditRedo");
         }},
        {"FormatRangeRecut", [](WindowFixture &f) { f.editing.recutDialog = [](int, int) {}; }, {}},
        {"FormatRangeTimeCodeInterval", cancelRange, {}},
        {"FormatRangeSortByIncue", {}, {}},
        {"FormatRangeItalic", cancelRange, {}},
        {"FormatCorrectItalic", cancelRange, {}},
        {"FormatRangeUpperLowerCase", cancelRange, {}},
        {"FormatRangeJustification", cancelRange, {}},
        {"FormatRangeChangeTextType", cancelRange, {}},
        {"FormatRangeDelete", cancelRange, {}},
        {"FormatRangeDeleteLine", cancelRange, {}},
        {"FormatDeleteCurrentCues",
         {},
         [this] {
             EXPECT_EQ(doc().At(0).InCue, -1);
             EXPECT_EQ(doc().At(0).OutCue, -1);
         }},
        {"SearchSearchagain", {}, {}}, // no search text: an error, after the store
        {"SearchGotoTextnumber", refuseDialogs, {}},
        {"SearchGotoNextNote",
         [](WindowFixture &f) {
             Core::MQText t = f.document.current().At(2);
             t.Notes = QStringLiteral("look");
             f.document.current().Put(2, t);
         },
         [this] { EXPECT_EQ(doc().GetCurrent(), 2); }},
        {"FileProperties", refuseDialogs, {}},
        {"SetupPreferences", {}, {}},
        {"EditModesDisplayMode", {}, [this] { EXPECT_TRUE(f.window->Modes().DisplayMode); }},
    };
    for (const Command &c : commands) {
        SCOPED_TRACE(c.name);
        f.loadDocument(3);
        f.prompts.clear();
        if (c.setUp)
            c.setUp(f);
        typeAtEnd(QStringLiteral(" typed"));
        const int insertAt = QString::fromLatin1(c.name) == "EditInsert" ? 1 : 0;
        trigger(c.name);
        if (c.check)
            c.check();
        EXPECT_EQ(doc().At(insertAt).Lines[11], typed);
        if (f.window->Modes().DisplayMode)
            trigger("EditModesDisplayMode"); // back to edit mode for the next command
    }
}

// The auto-save timer stores the editor before it looks at the document, so a backup holds what
// was just typed.
TEST_F(EditingWindow, AutoSaveStoresWhatWasTypedFirst)
{
    auto *timer = f.window->Files().findChild<QTimer *>(QStringLiteral("AutoSaveTimer"));
    ASSERT_NE(timer, nullptr);
    typeAtEnd(QStringLiteral(" typed"));
    timer->start(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return doc().At(0).Lines[11] == "Text 0 typed"; }, 20000));
}

} // namespace
} // namespace Mq::App::Testing
