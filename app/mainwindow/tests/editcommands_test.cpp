// SPDX-License-Identifier: GPL-3.0-or-later
// The edit commands on small documents: what they do to the document and the editor, the undo
// step each records, and Undo then Redo giving back the document exactly.
#include "commandsfixture.h"

namespace Mq::App::Testing {
namespace {

using Core::ukDelete;
using Core::ukGeneral;
using Core::ukInsert;

// One row of the edit table: marked subtitles in, one command, and the expected document, current
// index and undo step.
struct EditCase
{
    const char *name;
    QStringList subtitles; // '^' marks the caret and the current subtitle
    std::function<void(CommandsFixture &)> run;
    QStringList after; // every subtitle afterwards, '^' at the caret in the current one
    int current;       // current index afterwards
    // The kind of the top undo step expected, or NoStep when the undo count must not change.
    int step;
};

// This lets gtest name a failing row by its description.
void PrintTo(const EditCase &c, std::ostream *os)
{
    *os << c.name;
}

class EditTable : public testing::TestWithParam<EditCase>
{
};

// For the current subtitle the editor is compared with the caret mark first, then the mark is
// removed to compare the stored text. Every row runs with FormatMode 2.
TEST_P(EditTable, ChangesTheDocumentAndUndoesExactly)
{
    const EditCase &c = GetParam();
    CommandsFixture f;
    f.store.FormatMode = 2;
    f.Load(c.subtitles);
    f.RunAndRoundTrip([&] { c.run(f); }, c.step);
    ASSERT_EQ(f.after.size(), c.after.size());
    const int cur = f.session.document->GetCurrent();
    EXPECT_EQ(cur, c.current);
    for (int i = 0; i < f.after.size(); ++i) {
        QString expected = c.after[i];
        if (i == cur) {
            EXPECT_EQ(f.EditorWithCaret(), expected);
            expected.remove(QLatin1Char('^'));
        }
        EXPECT_EQ(Shown(f.after[i]), expected) << "subtitle " << i;
    }
}

const auto insert = [](CommandsFixture &f) { f.edit.EditInsertClick(); };
const auto remove = [](CommandsFixture &f) { f.edit.EditDeleteClick(); };

// The table expects deleting the last of two subtitles to change nothing, with no step, while
// deleting the first of two leaves "b" current at 0. Deleting the last of three makes index 1
// current, with its caret at the start of "b".
INSTANTIATE_TEST_SUITE_P(
    Edit, EditTable,
    testing::Values(
        EditCase{"insert before the current subtitle",
                 {"a", "b^", "c"},
                 insert,
                 {"a", "^", "b", "c"},
                 1,
                 ukInsert},
        EditCase{"delete the current subtitle", {"a", "b^", "c"}, remove, {"a", "c^"}, 1, ukDelete},
        EditCase{"the last of three is deleted and the one before is current",
                 {"a", "b", "c^"},
                 remove,
                 {"a", "^b"},
                 1,
                 ukDelete},
        EditCase{"the last of two stays", {"a", "b^"}, remove, {"a", "b^"}, 1, NoStep},
        EditCase{"the first of two goes", {"a^", "b"}, remove, {"b^"}, 0, ukDelete},
        EditCase{"one subtitle stays", {"a^"}, remove, {"a^"}, 0, NoStep},
        EditCase{"delete text empties every row",
                 {"a\nb^"},
                 [](CommandsFixture &f) { f.edit.EditDeletetextClick(); },
                 {"^"},
                 0,
                 ukGeneral},
        EditCase{"delete line on the bottom row moves the rows above down",
                 {"a\nb\nc^"},
                 [](CommandsFixture &f) { f.edit.EditDeletelineClick(); },
                 {"a\n^b"},
                 0,
                 ukGeneral},
        EditCase{"delete line in the middle",
                 {"a\nb^\nc"},
                 [](CommandsFixture &f) { f.edit.EditDeletelineClick(); },
                 {"^a\nc"},
                 0,
                 ukGeneral},
        EditCase{"clear line",
                 {"a\nb^\nc"},
                 [](CommandsFixture &f) { f.edit.EditClearLineClick(); },
                 {"a\n^\nc"},
                 0,
                 ukGeneral}));

// With FormatMode 3 the new subtitle's bottom row is given alignment 3 and InCue -1, and "b" moves
// on to index 2.
TEST(EditCommands, InsertedSubtitleTakesTheFormatMode)
{
    CommandsFixture f;
    f.store.FormatMode = 3;
    f.Load({"a", "b^"});
    f.edit.EditInsertClick();
    EXPECT_EQ(f.session.document->At(1).Alignment[11], 3);
    EXPECT_EQ(f.session.document->At(1).InCue, -1);
    EXPECT_EQ(Shown(f.session.document->At(2)), "b");
}

// Every row's alignment becomes 2, and the caret goes to column 0 of the bottom row.
TEST(EditCommands, DeleteTextGivesTheRowsTheFormatMode)
{
    CommandsFixture f;
    f.store.FormatMode = 2;
    f.Load({"a^"});
    f.edit.EditDeletetextClick();
    for (uint8_t j : f.session.document->At(0).Alignment)
        EXPECT_EQ(j, 2);
    EXPECT_EQ(f.session.editor.CaretXY(), QPoint(0, 11));
}

TEST(EditCommands, DeleteLineKeepsTheJustificationsWithTheirRows)
{
    CommandsFixture f;
    f.Load({"a\nb\nc^"});
    f.session.editor.SetLineAlignment(10, 3);
    f.session.editor.SetCaretXY(QPoint(1, 11));
    f.edit.EditDeletelineClick();
    EXPECT_EQ(Shown(f.session.document->At(0)), "a\nb");
    EXPECT_EQ(f.session.document->At(0).Alignment[10], 3);
}

// "x" is typed at the caret after "a". Undo of the delete gives back "ax", so the typing reached
// the document before the delete's step.
TEST(EditCommands, DeleteKeepsWhatWasTypedInItsUndoStep)
{
    CommandsFixture f;
    f.Load({"a^", "b"});
    f.session.editor.InsertText(QStringLiteral("x"));
    f.edit.EditDeleteClick();
    f.session.document->Undo();
    EXPECT_EQ(Shown(f.session.document->At(0)), "ax");
}

// The text between '[' and ']' goes to the clipboard, the copy dialog is never opened, and the
// document keeps "hello".
TEST(EditCommands, CopyOfASelectionPutsExactlyItsTextOnTheClipboard)
{
    CommandsFixture f;
    QString clip;
    int dialogs = 0;
    f.edit.SetClipboardText = [&](const QString &t) { clip = t; };
    f.dialogs.copyDialog = [&](int, int) { ++dialogs; };
    f.Load({"he[ll]o"});
    f.edit.EditCopyClick();
    EXPECT_EQ(clip, "ll");
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(Shown(f.session.document->At(0)), "hello");
}

// The -2 start values show whether the dialog was called. Both ends come back as the current
// index, 1.
TEST(EditCommands, CopyWithoutASelectionOpensTheDialogOnTheCurrentSubtitle)
{
    CommandsFixture f;
    int from = -2, to = -2;
    f.dialogs.copyDialog = [&](int a, int b) { from = a, to = b; };
    f.Load({"a", "b^", "c"});
    f.edit.EditCopyClick();
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 1);
}

// With no selection, cut records no step and opens no cut dialog, and the document is the same
// before and after.
TEST(EditCommands, CutWithoutSelectionOrRowsOnlyStores)
{
    CommandsFixture f;
    int dialogs = 0;
    f.dialogs.cutDialog = [&](int, int) { ++dialogs; };
    f.Load({"a^", "b"});
    f.RunAndRoundTrip([&] { f.edit.EditCutClick(); }, NoStep);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(f.after, f.before);
}

// Cutting "ll" leaves "heo" and records a ukGeneral step.
TEST(EditCommands, CutOfASelectionTakesItOutOfTheEditor)
{
    CommandsFixture f;
    QString clip;
    f.edit.SetClipboardText = [&](const QString &t) { clip = t; };
    f.Load({"he[ll]o"});
    f.RunAndRoundTrip([&] { f.edit.EditCutClick(); }, ukGeneral);
    EXPECT_EQ(clip, "ll");
    EXPECT_EQ(Shown(f.after[0]), "heo");
}

// With the caret at x = 2, the 1-based column is 3, and the stub inserts "xyz" at index 2. A
// result of 3 moves the caret to 5; -1 leaves it at 2.
TEST(EditCommands, PasteMovesTheCaretByWhatWentIntoTheRow)
{
    for (const int result : {3, -1}) {
        CommandsFixture f;
        int row = -1, column = -1;
        f.edit.ClipboardText = [] { return QStringLiteral("xyz"); };
        f.dialogs.paste = [&](int index, int r, int c) {
            row = r, column = c;
            // The subtitle is written back with Put even when the stub leaves it unchanged.
            Core::MQText t = f.session.document->At(index);
            if (result >= 0)
                t.Lines[size_t(r)].insert(c - 1, QStringLiteral("xyz"));
            f.session.document->Put(index, t);
            return result;
        };
        f.Load({"ab^c"});
        f.edit.EditPasteClick();
        EXPECT_EQ(row, 11);
        EXPECT_EQ(column, 3); // 1-based, after the caret's character count
        EXPECT_EQ(f.session.editor.CaretXY().x(), result >= 0 ? 5 : 2);
    }
}

// With notesFocus set, the text goes to notesPasted, the paste dialog is never called, the
// selection survives, and storing shows "hello" intact.
TEST(EditCommands, PasteIntoTheNotesBoxLeavesTheEditorsSelectionAlone)
{
    CommandsFixture f;
    int pastes = 0;
    f.edit.ClipboardText = [] { return QStringLiteral("note"); };
    f.dialogs.paste = [&](int, int, int) { return ++pastes, 0; };
    f.Load({"he[ll]o"});
    f.session.notesFocus = true;
    f.edit.EditPasteClick();
    EXPECT_EQ(f.session.notesPasted, "note");
    EXPECT_EQ(pastes, 0);
    EXPECT_TRUE(f.session.editor.SelAvail());
    f.session.GemTekst(0);
    EXPECT_EQ(Shown(f.session.document->At(0)), "hello");
}

// Each click flips notesFocus while the editor is visible. Once editorVisible is false, a click
// leaves it false.
TEST(EditCommands, SelectNotesBoxSwitchesTheFocusWhileTheEditorShows)
{
    CommandsFixture f;
    f.Load({"a^"});
    f.edit.EditSelectNotesBoxClick();
    EXPECT_TRUE(f.session.notesFocus);
    f.edit.EditSelectNotesBoxClick();
    EXPECT_FALSE(f.session.notesFocus);
    f.session.editorVisible = false;
    f.edit.EditSelectNotesBoxClick();
    EXPECT_FALSE(f.session.notesFocus);
}

} // namespace
} // namespace Mq::App::Testing
