// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/commands/spellcommands.h>
#include <app/mainwindow/editorbridge.h>
#include <app/mainwindow/stage.h>
#include <core/taggedtext.h>
#include <editing/charmap/dialogs/unicodemapperform.h>
#include <editing/spell/dialogs/spellcheckdialog.h>
#include <editing/spell/hunspellengine.h>
#include <editing/spell/hunspellforwards.h>
#include <editing/spell/testsupport/testdictionary.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

using namespace Mq::App;
using namespace Mq::App::Testing;

namespace {

class SpellCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Mq::Editing::Spell::Testing::WriteTestDictionary(dir.filePath("dicts"),
                                                                     dir.filePath("user")));
        f.window->Spell().MakeEngine = [this] {
            return std::make_unique<Mq::Editing::Spell::HunspellEngine>(
                dir.filePath("user"), QStringList{dir.filePath("dicts")}, QStringLiteral("tester"));
        };
        f.loadDocument(4);
    }
    void setRow(int index, const QString &text)
    {
        Mq::Core::MQText t = f.document.current().Get(index);
        t.Lines[11] = text;
        f.document.current().Put(index, t);
    }
    QString editorRow() const { return f.window->StageArea().editor()->Lines().value(11); }
    QAction *action(const char *name) const
    {
        return f.window->Commands().find(QString::fromLatin1(name));
    }
    template <class T> static QPushButton *button(T *form, const char *name)
    {
        return form->template findChild<QPushButton *>(QString::fromLatin1(name));
    }

    // One Undo or Redo through its menu item: a step of another subtitle is shown by the first
    // click and taken by the second.
    void undoStep() { stepWith("EditUndo", -1); }
    void redoStep() { stepWith("EditRedo", +1); }
    void stepWith(const char *name, int change)
    {
        const int before = f.document.current().UndoCount();
        for (int click = 0; click < 2 && f.document.current().UndoCount() == before; ++click)
            action(name)->trigger();
        ASSERT_EQ(f.document.current().UndoCount(), before + change) << name;
    }
    // Replaces the first misspelt word of the document by "the" in the spell check window.
    void replaceFirst()
    {
        action("FormatSpellcheck")->trigger();
        auto *form = f.window->Spell().SpellCheckWindow();
        ASSERT_TRUE(form && form->isVisible());
        form->ReplaceWithEdit()->setText("the");
        button(form, "Replace")->click();
        form->close();
    }
    int saveQuestions() const
    {
        return int(std::count_if(f.prompts.asked().begin(), f.prompts.asked().end(),
                                 [](const auto &p) { return p.text.startsWith("Do you want"); }));
    }

    QTemporaryDir dir;
    WindowFixture f;
};

} // namespace

TEST_F(SpellCommandsTest, SpellCheckShowsEachStopInTheEditorAndStoresReplacements)
{
    setRow(3, "Text teh 3");
    f.window->GoToSubtitle(1);
    // Typed into the editor and not yet stored: the check sees it.
    QStringList lines = f.window->StageArea().editor()->Lines();
    lines[11] = "Text zork";
    f.window->StageArea().editor()->SetLines(lines);
    f.window->StageArea().editor()->SetModified(true);
    ASSERT_TRUE(action("FormatSpellcheck"));
    ASSERT_TRUE(action("FormatSpellcheckButton")->isEnabled());
    action("FormatSpellcheck")->trigger();
    auto *form = f.window->Spell().SpellCheckWindow();
    ASSERT_TRUE(form && form->isVisible());
    EXPECT_EQ(f.document.current().At(1).Lines[11], "Text zork");
    EXPECT_EQ(f.document.current().GetCurrent(), 1);

    button(form, "Continue")->click();
    EXPECT_EQ(f.document.current().GetCurrent(), 3);
    EXPECT_EQ(editorRow(), "Text teh 3");
    form->ReplaceWithEdit()->setText("the");
    button(form, "Replace")->click();
    EXPECT_EQ(f.document.current().At(3).Lines[11], "Text the 3");
    EXPECT_EQ(editorRow(), "Text the 3");
    EXPECT_EQ(f.prompts.asked().last().text, "The spellcheck is finished!");
    form->close();
    EXPECT_TRUE(form->Done());
    EXPECT_EQ(editorRow(), "Text the 3");
}

// hunspell is loaded when a spell check first needs a dictionary. Where it cannot be, Spell check
// says why and starts no check, the document as it was; the next Spell check loads it and
// checks. In a process of its own, started afresh, so no earlier test has loaded the library.
TEST_F(SpellCommandsTest, WithoutHunspellSpellCheckSaysWhyAndTheNextCheckLoadsIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            using Mq::Editing::Spell::HunspellLibrary;
            setRow(3, "Text teh 3");
            const QString installed =
                HunspellLibrary().setFileName(QStringLiteral("libhunspell-not-installed.so.0"));
            action("FormatSpellcheck")->trigger();
            auto *form = f.window->Spell().SpellCheckWindow();
            const QString told =
                f.prompts.asked().isEmpty() ? QString() : f.prompts.asked().last().text;
            const bool refused =
                !(form && form->isVisible()) &&
                told.startsWith(QStringLiteral(
                    "Error the spell check is not available: hunspell cannot be loaded (")) &&
                told.contains(QStringLiteral("libhunspell-not-installed.so.0")) &&
                f.document.current().At(3).Lines[11] == QStringLiteral("Text teh 3") &&
                f.document.current().UndoCount() == 0;
            HunspellLibrary().setFileName(installed);
            action("FormatSpellcheck")->trigger();
            form = f.window->Spell().SpellCheckWindow();
            const bool checked = form && form->isVisible() &&
                                 f.document.current().GetCurrent() == 3 &&
                                 form->ReplaceWithEdit()->text() == QStringLiteral("the");
            std::fprintf(stderr, "told: %s\nrefused %d, checked %d\n", qPrintable(told), refused,
                         checked);
            std::_Exit(refused && checked ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A replacement in a subtitle whose red row stands over a plain one is one step, and one Undo
// gives the subtitle back as it was: showing it at each stop stores nothing of its own.
TEST_F(SpellCommandsTest, UndoOfAReplacementInAColouredSubtitleGivesItBack)
{
    Mq::Core::MQText coloured = f.document.current().Get(2);
    coloured.Tags = {QStringLiteral("font color=\"#FF0000\" back-color=\"#000000\"")};
    coloured.Lines[10] = Mq::Core::TagMarker(0) + QStringLiteral("the cat sat");
    coloured.Lines[11] = QStringLiteral("on teh mat");
    f.document.current().Put(2, coloured);
    action("FormatSpellcheck")->trigger();
    auto *form = f.window->Spell().SpellCheckWindow();
    ASSERT_TRUE(form && form->isVisible());
    ASSERT_EQ(f.document.current().GetCurrent(), 2);
    form->ReplaceWithEdit()->setText("the");
    button(form, "Replace")->click();
    form->close();
    EXPECT_EQ(f.document.current().At(2).Lines[10], coloured.Lines[10]);
    EXPECT_EQ(f.document.current().At(2).Lines[11], QStringLiteral("on the mat"));
    EXPECT_EQ(f.document.current().UndoCount(), 1);

    action("EditUndo")->trigger();
    EXPECT_TRUE(Mq::Core::SameRecord(f.document.current().At(2), coloured));
    EXPECT_EQ(f.document.current().UndoCount(), 0);
    EXPECT_EQ(editorRow(), QStringLiteral("on teh mat"));
    EXPECT_FALSE(action("EditUndo")->isEnabled());
}

TEST_F(SpellCommandsTest, ANewDocumentEndsTheCheckOfTheOldOne)
{
    setRow(2, "Text teh");
    action("FormatSpellcheckButton")->trigger();
    auto *form = f.window->Spell().SpellCheckWindow();
    ASSERT_TRUE(form->isVisible());
    f.loadDocument(2);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->Done());
}

TEST_F(SpellCommandsTest, CharacterMapInsertsAtTheCaretAndRefusesTagMarkers)
{
    f.window->GoToSubtitle(2);
    action("EditInsertCharacter")->trigger();
    auto *map = f.window->Spell().CharacterMapWindow();
    ASSERT_TRUE(map && map->isVisible());
    f.window->Bridge().SetEditPos(11, 4);
    map->SelectCell(0x00E9);
    button(map, "InsertCharButton")->click();
    EXPECT_EQ(editorRow(), "Text\u00E9 2");
    map->SelectCell(0xE000);
    button(map, "InsertCharButton")->click();
    map->SelectCell(0xDC00);
    button(map, "InsertCharButton")->click();
    EXPECT_EQ(editorRow(), "Text\u00E9 2");
    EXPECT_FALSE(map->RefusalLabel()->text().isEmpty());
}

// Undoing every replacement of a spell check gives back the file as it was opened: nothing to
// save, and Exit asks nothing.
TEST_F(SpellCommandsTest, UndoingEveryReplacementLeavesNothingToSave)
{
    setRow(1, "Text teh 1");
    setRow(3, "Text teh 3");
    f.window->Session().FileName = QStringLiteral("/tmp/ok film.pac");
    replaceFirst();
    replaceFirst();
    ASSERT_EQ(f.document.current().At(3).Lines[11], "Text the 3");
    EXPECT_TRUE(f.window->Session().Modified);

    undoStep();
    EXPECT_TRUE(f.window->Session().Modified);
    undoStep();
    EXPECT_FALSE(f.window->Session().Modified);
    EXPECT_EQ(f.document.current().At(1).Lines[11], "Text teh 1");
    f.window->Commands().action(Cmd::FileExit).trigger();
    EXPECT_EQ(saveQuestions(), 0);
    EXPECT_FALSE(f.window->isVisible());
}

// The saved state is a place in the undo list that Save moves: undo and redo are modified away
// from it and unmodified back on it; a new edit after an undo drops it with the redo branch it
// lay in, and keeps it when it lies below.
TEST_F(SpellCommandsTest, UndoAndRedoBackToTheSavedStateLeaveTheDocumentUnmodified)
{
    setRow(0, "Text teh 0");
    setRow(1, "Text teh 1");
    setRow(2, "Text teh 2");
    f.window->Session().FileName = QStringLiteral("/tmp/ok film.pac");
    replaceFirst();
    replaceFirst();
    f.window->Commands().action(Cmd::FileSave).trigger();
    ASSERT_EQ(f.formats.saved.size(), 1);
    EXPECT_FALSE(f.window->Session().Modified);

    const bool modifiedAfter[] = {true, true}; // one undo, two undos: away from the save
    for (bool expected : modifiedAfter) {
        undoStep();
        EXPECT_EQ(f.window->Session().Modified, expected);
    }
    redoStep();
    EXPECT_TRUE(f.window->Session().Modified);
    redoStep();
    EXPECT_FALSE(f.window->Session().Modified);

    // Undo below the save, then a new replacement: the saved state is gone with the redo branch,
    // so no undo or redo reaches an unmodified document again.
    undoStep();
    replaceFirst();
    EXPECT_FALSE(f.document.current().CanRedo());
    for (int i = 0; i < 2; ++i) {
        undoStep();
        EXPECT_TRUE(f.window->Session().Modified) << i;
    }
    f.prompts.queue(Mq::Platform::Prompts::Button::Cancel);
    f.window->Commands().action(Cmd::FileExit).trigger();
    EXPECT_EQ(saveQuestions(), 1);

    // Saved again, then one more replacement undone and a new one made: the save lies below the
    // dropped branch and undoing the new one returns to it.
    f.window->Commands().action(Cmd::FileSave).trigger();
    replaceFirst();
    undoStep();
    EXPECT_FALSE(f.window->Session().Modified);
    replaceFirst();
    EXPECT_TRUE(f.window->Session().Modified);
    undoStep();
    EXPECT_FALSE(f.window->Session().Modified);
}
