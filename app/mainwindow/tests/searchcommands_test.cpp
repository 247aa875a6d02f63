// SPDX-License-Identifier: GPL-3.0-or-later
// The Search menu and File > Properties on the offscreen main window, through their commands.
#include "mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/searchcommands.h>
#include <app/mainwindow/editorbridge.h>
#include <app/mainwindow/stage.h>
#include <app/overview/widgets/overviewlist.h>
#include <editing/gotoprops/dialogs/gotoform.h>
#include <editing/gotoprops/dialogs/propertiesform.h>
#include <editing/search/dialogs/searchdialog.h>
#include <editing/widgets/subtitlecontrol.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Mq;
using namespace Mq::App;
using Editing::Search::SearchDialog;
using Editing::Search::SearchPosition;

namespace {

class SearchCommandsTest : public ::testing::Test
{
protected:
    SearchCommandsTest()
    {
        f.loadDocument(12);
        f.window->FinishStartup();
    }
    void trigger(const char *name) { f.window->Commands().find(name)->trigger(); }
    Core::TMemManager &doc() { return f.document.current(); }
    SearchCommands &search() { return f.window->Search(); }
    void press(SearchDialog &dialog, const char *button)
    {
        dialog.findChild<QPushButton *>(QString::fromLatin1(button))->click();
    }
    QStringList asked()
    {
        QStringList texts;
        for (const auto &p : f.prompts.asked())
            texts.append(p.text);
        f.prompts.clear();
        return texts;
    }
    Editing::Control::SubtitleControlModel &editor()
    {
        return static_cast<Editing::Widgets::TSubtitleControl *>(
                   f.window->StageArea().editor()->widget())
            ->Model();
    }

    // Bottom rows of the subtitles, as the document holds them.
    QStringList rows()
    {
        QStringList out;
        for (int i = 0; i < doc().Count(); ++i)
            out << doc().At(i).Lines[11];
        return out;
    }
    // A document of these bottom rows (a row "a|b" puts a on row 0 as well), loaded as on
    // start-up.
    void loadRows(const QStringList &texts)
    {
        auto fresh = DocumentHolder::fresh();
        fresh->SetCount(0);
        for (const QString &text : texts) {
            Core::MQText t = Core::InitMQText();
            const QStringList rows = text.split(QLatin1Char('|'));
            t.Lines[11] = rows.last();
            if (rows.size() > 1)
                t.Lines[0] = rows.first();
            fresh->Add(t);
        }
        f.document.replace(std::move(fresh));
        f.window->ShowFirstDocument();
    }
    SearchDialog &openReplace(const QString &text, const QString &with)
    {
        trigger("SearchReplace");
        SearchDialog &replace = search().ReplaceDialog();
        replace.setFindText(text);
        replace.setReplaceText(with);
        return replace;
    }

    Testing::WindowFixture f;
};

} // namespace

TEST_F(SearchCommandsTest, FindNextShowsAndSelectsEachHitThenReportsTheEnd)
{
    trigger("SearchFind");
    SearchDialog &find = search().FindDialog();
    ASSERT_TRUE(find.isVisible());
    find.setFindText(QStringLiteral("text 1"));
    press(find, "FindNext");
    EXPECT_EQ(doc().GetCurrent(), 1);
    EXPECT_EQ(search().Hit(), (SearchPosition{1, 11, 0}));
    EXPECT_EQ(editor().SelStart(), QPoint(0, 11));
    EXPECT_EQ(editor().SelEnd(), QPoint(6, 11));
    press(find, "FindNext");
    EXPECT_EQ(doc().GetCurrent(), 10);
    trigger("SearchSearchagain");
    EXPECT_EQ(doc().GetCurrent(), 11);
    press(find, "FindNext");
    EXPECT_EQ(asked(), QStringList{"Search string not found!"});
    EXPECT_TRUE(search().Finished());
    EXPECT_EQ(doc().GetCurrent(), 11);
    // Up from here with whole words: only "Text 1" itself.
    find.setOptions({false, false, true});
    press(find, "FindNext");
    EXPECT_EQ(doc().GetCurrent(), 1);
    // Search again keeps the last text (no "no searchstring" error) and goes on upwards.
    find.setFindText(QString());
    trigger("SearchSearchagain");
    EXPECT_EQ(asked(), QStringList{"Search string not found!"});
    find.close();
    EXPECT_FALSE(search().Hit().valid());
}

TEST_F(SearchCommandsTest, EmptySearchTextIsReported)
{
    trigger("SearchSearchagain");
    EXPECT_EQ(asked(), QStringList{"Error no searchstring defined!"});
}

TEST_F(SearchCommandsTest, ReplaceFindsFirstThenReplacesAndReplaceAllIsOneUndo)
{
    trigger("SearchReplace");
    SearchDialog &replace = search().ReplaceDialog();
    replace.setFindText(QStringLiteral("text"));
    replace.setReplaceText(QStringLiteral("line"));
    press(replace, "Replace"); // no hit yet: only finds
    EXPECT_EQ(search().Hit(), (SearchPosition{0, 11, 0}));
    EXPECT_EQ(doc().At(0).Lines[11], "Text 0");
    press(replace, "Replace");
    EXPECT_EQ(doc().At(0).Lines[11], "Line 0");
    EXPECT_EQ(search().Hit(), (SearchPosition{1, 11, 0})) << "the next hit is shown";
    EXPECT_TRUE(search().Replaced());
    const int undoBefore = doc().UndoCount();
    press(replace, "ReplaceAll");
    EXPECT_EQ(asked(), QStringList{"Marrowquill is finished searching through document!"});
    for (int i = 1; i < 12; ++i)
        EXPECT_EQ(doc().At(i).Lines[11], QStringLiteral("Line %1").arg(i));
    EXPECT_EQ(doc().UndoCount(), undoBefore + 1);
    EXPECT_EQ(doc().GetCurrent(), 11);
    trigger("EditUndo");
    trigger("EditUndo"); // the first click may only show the step's subtitle
    EXPECT_EQ(doc().At(5).Lines[11], "Text 5");
    EXPECT_EQ(doc().At(0).Lines[11], "Line 0");
}

TEST_F(SearchCommandsTest, GotoTextNumber)
{
    auto &form = search().GotoForm();
    struct Case
    {
        QString typed;
        int key;
        int current;
        QStringList messages;
    } cases[] = {
        {"7", Qt::Key_Return, 7, {}},
        {"45", Qt::Key_Return, 11, {"Error value must be less than 12"}},
        {"-2", Qt::Key_Return, 0, {"Error value must be positive"}},
        {"5", Qt::Key_Escape, 0, {}}, // nothing happens
        {"5", Qt::Key_Down, 11, {}},  // to the end
        {"5", Qt::Key_Up, 0, {}},     // to the start
    };
    for (const Case &c : cases) {
        search().ExecDialog = [&](QDialog &dialog) {
            dialog.show();
            form.Entry()->setText(c.typed);
            QTest::keyClick(form.Entry(), Qt::Key(c.key));
            return dialog.result() == QDialog::Accepted;
        };
        trigger("SearchGotoTextnumber");
        EXPECT_EQ(doc().GetCurrent(), c.current) << c.typed.toStdString();
        EXPECT_EQ(asked(), c.messages);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(SearchCommandsTest, NextAndPreviousNote)
{
    for (int i : {3, 8}) {
        Core::MQText t = doc().At(i);
        t.Notes = QStringLiteral("check");
        doc().Put(i, t);
    }
    trigger("SearchGotoNextNote");
    EXPECT_EQ(doc().GetCurrent(), 3);
    trigger("SearchGotoNextNote");
    EXPECT_EQ(doc().GetCurrent(), 8);
    trigger("SearchGotoNextNote"); // none after the last note
    EXPECT_EQ(doc().GetCurrent(), 8);
    trigger("SearchGotoPreviousNote");
    EXPECT_EQ(doc().GetCurrent(), 3);
    trigger("SearchGotoPreviousNote");
    EXPECT_EQ(doc().GetCurrent(), 3);
}

TEST_F(SearchCommandsTest, PropertiesKeepNonLatinTexts)
{
    doc().GetMetaData().Title = QStringLiteral("Летний дождь");
    search().ExecDialog = [&](QDialog &dialog) {
        dialog.show();
        dialog.findChild<QLineEdit *>("TranslatorNameEdit")->setText(QStringLiteral("Đặng Hồng"));
        dialog.accept();
        return true;
    };
    f.prompts.clear();
    trigger("FileProperties");
    EXPECT_TRUE(asked().isEmpty()) << "the dialog alone answers the command";
    EXPECT_EQ(doc().GetMetaData().Title, QStringLiteral("Летний дождь"));
    EXPECT_EQ(doc().GetMetaData().TranslatorName, QStringLiteral("Đặng Hồng"));
    EXPECT_FALSE(doc().GetMetaData().LanguageCode.isEmpty());
}

// Several hits in one row: each Find Next selects the next one exactly, and Replace goes on right
// after its replacement, also when the next hit touches it or the replacement holds the text.
TEST_F(SearchCommandsTest, SeveralHitsInOneRowAreTakenOneByOne)
{
    loadRows({"abab ab", "ab|ab"});
    trigger("SearchFind");
    SearchDialog &find = search().FindDialog();
    find.setFindText(QStringLiteral("ab"));
    for (const int column : {0, 2, 5}) {
        press(find, "FindNext");
        EXPECT_EQ(search().Hit(), (SearchPosition{0, 11, column}));
        EXPECT_EQ(editor().SelStart(), QPoint(column, 11));
        EXPECT_EQ(editor().SelEnd(), QPoint(column + 2, 11));
    }
    // The next subtitle from its first row to its last.
    press(find, "FindNext");
    EXPECT_EQ(search().Hit(), (SearchPosition{1, 0, 0}));
    press(find, "FindNext");
    EXPECT_EQ(search().Hit(), (SearchPosition{1, 11, 0}));
    find.close();

    f.window->GoToSubtitle(0);
    SearchDialog &replace = openReplace(QStringLiteral("ab"), QStringLiteral("abx"));
    press(replace, "Replace"); // finds
    press(replace, "Replace");
    EXPECT_EQ(doc().At(0).Lines[11], "abxab ab");
    EXPECT_EQ(search().Hit(), (SearchPosition{0, 11, 3}));
    press(replace, "Replace");
    EXPECT_EQ(doc().At(0).Lines[11], "abxabx ab");
    EXPECT_EQ(search().Hit(), (SearchPosition{0, 11, 7}));
    press(replace, "Replace");
    EXPECT_EQ(doc().At(0).Lines[11], "abxabx abx");
    EXPECT_EQ(search().Hit(), (SearchPosition{1, 0, 0}));
    EXPECT_EQ(doc().At(1).Lines[0], "ab");
}

// Replace All from the middle of the document runs to its end in the search direction (the
// search does not wrap): the subtitles on the other side keep their hits, one Undo takes it back.
TEST_F(SearchCommandsTest, ReplaceAllFromTheMiddleRunsToTheEndOfItsDirection)
{
    for (const bool down : {true, false}) {
        SCOPED_TRACE(down ? "down" : "up");
        f.loadDocument(12);
        f.window->GoToSubtitle(5);
        trigger("SearchFind");
        search().FindDialog().setOptions({down, false, false});
        search().FindDialog().close();
        SearchDialog &replace = openReplace(QStringLiteral("text"), QStringLiteral("line"));
        const int undoBefore = doc().UndoCount();
        press(replace, "ReplaceAll");
        EXPECT_EQ(asked(), QStringList{"Marrowquill is finished searching through document!"});
        for (int i = 0; i < 12; ++i) {
            const bool reached = down ? i >= 5 : i <= 5;
            EXPECT_EQ(doc().At(i).Lines[11],
                      QStringLiteral("%1 %2").arg(reached ? "Line" : "Text").arg(i));
        }
        EXPECT_EQ(doc().UndoCount(), undoBefore + 1);
        for (int click = 0; click < 2 && doc().UndoCount() > undoBefore; ++click)
            trigger("EditUndo");
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(doc().At(i).Lines[11], QStringLiteral("Text %1").arg(i));
        replace.close();
    }
}

// The subtitler typed over the hit that Replace showed: Replace All still replaces every later
// hit under one step of its own, and Undo through the window takes back the replacement and then
// the typing.
TEST_F(SearchCommandsTest, ReplaceAllAfterTheShownHitWasTypedOver)
{
    f.loadDocument(4);
    SearchDialog &replace = openReplace(QStringLiteral("text"), QStringLiteral("line"));
    press(replace, "Replace"); // finds subtitle 0
    ASSERT_EQ(search().Hit(), (SearchPosition{0, 11, 0}));
    f.window->StageArea().editor()->SetLines(QStringList(11) << QStringLiteral("gone"));
    const int undoBefore = doc().UndoCount();
    press(replace, "ReplaceAll");
    EXPECT_EQ(asked(), QStringList{"Marrowquill is finished searching through document!"});
    EXPECT_EQ(rows(), (QStringList{"gone", "Line 1", "Line 2", "Line 3"}));
    EXPECT_EQ(doc().UndoCount(), undoBefore + 2); // the typing, then the replacement
    for (int click = 0; click < 2 && doc().UndoCount() > undoBefore + 1; ++click)
        trigger("EditUndo");
    EXPECT_EQ(rows(), (QStringList{"gone", "Text 1", "Text 2", "Text 3"}));
    for (int click = 0; click < 2 && doc().UndoCount() > undoBefore; ++click)
        trigger("EditUndo");
    EXPECT_EQ(rows(), (QStringList{"Text 0", "Text 1", "Text 2", "Text 3"}));
}

// The find and replace windows open over the stage's top left, where they hide no subtitle
// text, wherever the main window stands.
TEST_F(SearchCommandsTest, FindAndReplaceOpenAtTheStagesTopLeft)
{
    f.window->move(40, 30);
    for (const auto &[item, dialog] : {std::pair{"SearchFind", &search().FindDialog()},
                                       std::pair{"SearchReplace", &search().ReplaceDialog()}}) {
        trigger(item);
        ASSERT_TRUE(dialog->isVisible()) << item;
        EXPECT_EQ(dialog->pos(), f.window->StageArea().mapToGlobal(QPoint(0, 0))) << item;
        dialog->close();
    }
}

// Replace All twice with the replace window left open: the second text is replaced in full, also
// after a first search that found nothing.
TEST_F(SearchCommandsTest, ReplaceAllTwiceInOneWindow)
{
    const QStringList start{"an apple", "cherry pie", "apple tart", "cherry jam", "plain"};
    struct Case
    {
        const char *name;
        QString firstText, firstWith;
        QStringList afterFirst;
    } cases[] = {
        {"absent, then present", "zebra", "horse", start},
        {"present, then present",
         "apple",
         "pear",
         {"an pear", "cherry pie", "pear tart", "cherry jam", "plain"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadRows(start);
        f.window->GoToSubtitle(0);
        SearchDialog &replace = openReplace(c.firstText, c.firstWith);
        press(replace, "ReplaceAll");
        EXPECT_EQ(asked(), QStringList{"Marrowquill is finished searching through document!"});
        EXPECT_EQ(rows(), c.afterFirst);

        f.window->GoToSubtitle(0);
        replace.setFindText(QStringLiteral("cherry"));
        replace.setReplaceText(QStringLiteral("plum"));
        press(replace, "ReplaceAll");
        EXPECT_EQ(asked(), QStringList{"Marrowquill is finished searching through document!"});
        QStringList expected = c.afterFirst;
        expected.replaceInStrings(QStringLiteral("cherry"), QStringLiteral("plum"));
        EXPECT_EQ(rows(), expected);
        replace.close();
    }
}
