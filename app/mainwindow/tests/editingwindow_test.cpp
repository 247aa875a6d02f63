// SPDX-License-Identifier: GPL-3.0-or-later
// The edit, format and range commands through their QActions on the real main window.
#include "mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/editcommands.h>
#include <app/mainwindow/commands/formatcommands.h>
#include <app/mainwindow/commands/rangeformatcommands.h>
#include <app/mainwindow/editorbridge.h>
#include <app/mainwindow/stage.h>
#include <app/mainwindow/subtitleeditor.h>
#include <core/taggedtext.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace Mq::App::Testing {
namespace {

class EditingWindow : public testing::Test
{
protected:
    EditingWindow() { f.loadDocument(3); }

    void trigger(const char *name)
    {
        QAction *a = f.window->Commands().action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    Core::TMemManager &doc() { return f.document.current(); }
    Editing::Control::SubtitleControlModel &editor()
    {
        return static_cast<SubtitleEditor *>(f.window->StageArea().editor())->Model();
    }

    WindowFixture f;
};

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
    QAction *button = f.window->Commands().action(QStringLiteral("ColorSelectionFontButton"));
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
    QMenu *menu = f.window->Commands().menu(QStringLiteral("FormatColorSubmenu"));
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
    EXPECT_TRUE(f.window->Commands().action(QStringLiteral("FormatModeRight"))->isChecked());
    EXPECT_FALSE(f.window->Commands().action(QStringLiteral("FormatModeLeft"))->isChecked());
    trigger("EditInsert");
    EXPECT_EQ(doc().At(0).Alignment[11], 3);
}

TEST_F(EditingWindow, DeleteARangeFromTheEditMenuKeepsWhatWasTyped)
{
    f.window->RangeFormat().ShowRangeDialog = [](const RangeDialogRequest &r) {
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
    QAction *button = f.window->Commands().action(QStringLiteral("ColorSelectionFontButton"));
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
