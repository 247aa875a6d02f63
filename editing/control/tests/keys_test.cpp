// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"

#include <gtest/gtest.h>

namespace Mq::Editing::Control::Test {

namespace {

// One ExecuteKey case: before and after use the fixture's row notation, and presses repeats the
// key.
struct KeyCase
{
    const char *name;
    const char *before;
    int key;
    Qt::KeyboardModifiers mods;
    const char *after;
    int presses = 1;
};

// Fills all 12 rows of the default fixture, so there is no empty row left to take a new one. The
// caret sits inside the bottom row "r11".
const char *const FullEditor = "r0\nr1\nr2\nr3\nr4\nr5\nr6\nr7\nr8\nr9\nr10\nr1^1";

class ExecuteKeyTable : public ::testing::TestWithParam<KeyCase>
{
};

// Every case also checks that the model still has 12 rows, whatever the key did to the text.
TEST_P(ExecuteKeyTable, GivesRowsAndCaret)
{
    const KeyCase &c = GetParam();
    EditorFixture f(40);
    f.Load(QString::fromUtf8(c.before));
    for (int i = 0; i < c.presses; ++i) {
        int key = c.key;
        EXPECT_TRUE(f.model.ExecuteKey(key, c.mods));
    }
    EXPECT_EQ(f.Shown(), QString::fromUtf8(c.after));
    EXPECT_EQ(f.model.LineCount(), 12);
}

// The cases show the row-count rule. Backspace at the start of "def" pulls it up into "abc" and
// leaves an empty bottom row. Backspace on an empty row removes that row, and the rows above move
// down. Enter takes the topmost empty row to make room. Delete at a row's end joins the next row
// with one blank unless the row already ends in a blank. Down trims trailing blanks from the row
// it leaves.
const KeyCase KeyCases[] = {
    {"BackspaceDeletesBeforeCaret", "abc^", Qt::Key_Backspace, {}, "ab^"},
    {"BackspaceJoinsNonEmptyRowUp", "abc\n^def", Qt::Key_Backspace, {}, "abc^def\n"},
    {"BackspaceOnEmptyRowMovesRowsAboveDown", "abc\n^\ndef", Qt::Key_Backspace, {}, "abc^\ndef"},
    {"BackspaceAtTopLeftDoesNothing",
     "^r0\nr1\nr2\nr3\nr4\nr5\nr6\nr7\nr8\nr9\nr10\nr11",
     Qt::Key_Backspace,
     {},
     "^r0\nr1\nr2\nr3\nr4\nr5\nr6\nr7\nr8\nr9\nr10\nr11"},
    {"EnterSplitsAndDropsTopmostEmptyRow", "abc^def", Qt::Key_Return, {}, "abc\n^def"},
    {"KeypadEnterSplitsToo", "ab^", Qt::Key_Enter, {}, "ab\n^"},
    {"EnterOnFullEditorIsRefused",
     FullEditor,
     Qt::Key_Return,
     {},
     "r0\nr1\nr2\nr3\nr4\nr5\nr6\nr7\nr8\nr9\nr10\nr1^1"},
    {"EnterAtEndOfFullRowOnlyMovesDown",
     "r0\nr1\nr2\nr3\nr4\nr5^\nr6\nr7\nr8\nr9\nr10\nr11",
     Qt::Key_Return,
     {},
     "r0\nr1\nr2\nr3\nr4\nr5\n^r6\nr7\nr8\nr9\nr10\nr11"},
    {"DeleteAtRowEndJoinsWithBlank", "abc^\ndef", Qt::Key_Delete, {}, "abc^ def"},
    {"DeleteAtRowEndAfterBlankAddsNone", "abc ^\ndef", Qt::Key_Delete, {}, "abc ^def"},
    {"DeleteInsideRow", "a^bc", Qt::Key_Delete, {}, "a^c"},
    {"DeleteOnLastRowEndDoesNothing", "abc^", Qt::Key_Delete, {}, "abc^"},
    {"LeftAtColumnZeroGoesToRowAbove", "abc\n^def", Qt::Key_Left, {}, "abc^\ndef"},
    {"RightAtRowEndGoesToNextRow", "abc^\ndef", Qt::Key_Right, {}, "abc\n^def"},
    {"RightAtLastRowEndStays", "abc^", Qt::Key_Right, {}, "abc^"},
    {"UpOnTopRowStays",
     "^r0\nr1\nr2\nr3\nr4\nr5\nr6\nr7\nr8\nr9\nr10\nr11",
     Qt::Key_Up,
     {},
     "^r0\nr1\nr2\nr3\nr4\nr5\nr6\nr7\nr8\nr9\nr10\nr11"},
    {"DownOnBottomRowStays", "ab^c", Qt::Key_Down, {}, "ab^c"},
    {"DownClampsColumnAndTrimsRowLeft", "abc  ^\nde", Qt::Key_Down, {}, "abc\nde^"},
    {"UpKeepsColumnOnLongerRow", "abcdef\na^b", Qt::Key_Up, {}, "a^bcdef\nab"},
    // The column was cut to the short row on the way: it does not come back.
    {"DownTwiceThroughShortRow", "abcdef^\nab\nabcdef", Qt::Key_Down, {}, "abcdef\nab\nab^cdef", 2},
    {"UpTwiceThroughShortRow", "abcdef\nab\nabcde^f", Qt::Key_Up, {}, "ab^cdef\nab\nabcdef", 2},
    {"EndAndHome", "ab^cd", Qt::Key_End, {}, "abcd^"},
    {"Home", "ab^cd", Qt::Key_Home, {}, "^abcd"},
    {"CtrlRightToNextWord", "^abc, def", Qt::Key_Right, Qt::ControlModifier, "abc, ^def"},
    {"CtrlLeftToWordStart", "abc de^f", Qt::Key_Left, Qt::ControlModifier, "abc ^def"},
    {"CtrlRightAtRowEndToNextRow", "abc^\ndef", Qt::Key_Right, Qt::ControlModifier, "abc\n^def"},
    {"CtrlLeftAtColumnOneToRowAbove", "abc\nd^ef", Qt::Key_Left, Qt::ControlModifier, "abc^\ndef"},
    {"BackspaceDeletesSelection", "a[bc]d^", Qt::Key_Backspace, {}, "a^d"},
    {"DeleteRemovesMultiRowSelection", "a[bc\ndef\ngh]i^", Qt::Key_Delete, {}, "a^i"},
};

// gtest builds each test's name from the case's name field, so these names must stay unique and
// use only letters and digits.
INSTANTIATE_TEST_SUITE_P(Keys, ExecuteKeyTable, ::testing::ValuesIn(KeyCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ExecuteKey, EnterOnFullEditorReportsRefusalAndKeepsEveryRow)
{
    EditorFixture f(40);
    f.Load(QString::fromUtf8(FullEditor));
    const QStringList before = f.model.Lines();
    // ExecuteKey still reports the key as handled. The refusal shows only through LastKeyRefused.
    EXPECT_TRUE(f.Key(Qt::Key_Return));
    EXPECT_TRUE(f.model.LastKeyRefused());
    EXPECT_EQ(f.model.Lines(), before);
}

TEST(ExecuteKey, EnterDoesNothingInOneRowControl)
{
    // With one row there is no row for the text after the caret, so Enter leaves the row
    // untouched.
    EditorFixture f(40, 1);
    f.Load(QStringLiteral("ab^c"));
    f.Key(Qt::Key_Return);
    EXPECT_EQ(f.AllRows(), QStringLiteral("ab^c"));
}

// Enter splits row 11 and "abc" moves up to row 9. Rows 10 and 11 keep alignments 3 and 2, and row
// 9 reports 1 instead of taking the 3 of the text that moved there.
TEST(ExecuteKey, AlignmentStaysWithRowNumberNotText)
{
    EditorFixture f(40);
    f.Load(QStringLiteral("abc\nde^f"));
    f.model.SetLineAlignment(10, 3);
    f.model.SetLineAlignment(11, 2);
    f.model.SetCaretXY(QPoint(2, 11));
    f.Key(Qt::Key_Return);
    EXPECT_EQ(f.Shown(), QStringLiteral("abc\nde\n^f"));
    EXPECT_EQ(f.model.LineAlignment(10), 3);
    EXPECT_EQ(f.model.LineAlignment(11), 2);
    EXPECT_EQ(f.model.LineAlignment(9), 1);
}

// SelStart stays at the anchor (2,11) where Shift was first used, even though the end (1,10) comes
// before it. A plain Right then clears the selection and moves the caret from the end, (1,10), to
// (2,10).
TEST(ExecuteKey, ShiftAnchorsSelectionAndPlainMoveClearsIt)
{
    EditorFixture f(40);
    f.Load(QStringLiteral("abc\nde^f"));
    f.Key(Qt::Key_Left, Qt::ShiftModifier);
    f.Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(f.model.SelStart(), QPoint(2, 11));
    EXPECT_EQ(f.model.SelEnd(), QPoint(1, 10));
    EXPECT_EQ(f.model.GetSelText(), QStringLiteral("bc\r\nde"));
    f.Key(Qt::Key_Right);
    EXPECT_FALSE(f.model.SelAvail());
    EXPECT_EQ(f.model.CaretXY(), QPoint(2, 10));
}

// In insert mode the caret is a 2-pixel bar. In overwrite mode it is one character wide.
TEST(ExecuteKey, InsertTogglesCaretKind)
{
    EditorFixture f(40);
    f.Load(QStringLiteral("ab^c"));
    const QRect bar = f.model.CaretRect();
    EXPECT_EQ(bar.width(), 2);
    f.Key(Qt::Key_Insert);
    EXPECT_FALSE(f.model.HasOption(eoInserting));
    EXPECT_EQ(f.model.CaretRect().width(), Core::FixedTextCanvas::CharWidth);
    f.Key(Qt::Key_Insert);
    EXPECT_TRUE(f.model.HasOption(eoInserting));
}

// Keys ExecuteKey does not handle return false from KeyDown. A read-only control also returns
// false for Backspace and leaves the bottom row as it was.
TEST(ExecuteKey, LeavesOtherKeysAndModifiersAlone)
{
    EditorFixture f(40);
    f.Load(QStringLiteral("ab^c"));
    for (int key : {int(Qt::Key_Shift), int(Qt::Key_A), int(Qt::Key_PageDown), int(Qt::Key_F1)})
        EXPECT_FALSE(f.Key(key)) << key;
    f.model.SetOptions(f.model.Options() | eoReadOnly);
    EXPECT_FALSE(f.Key(Qt::Key_Backspace));
    EXPECT_EQ(f.AllRows().split('\n').last(), QStringLiteral("ab^c"));
}

struct WordCase
{
    const char *row;
    int from;
    int next;
    int prev;
};

// Cases: from column 3 of "abc, def", next skips ", " to 5 and previous goes to 0. Digits,
// non-ASCII letters and the apostrophe in "don't" count as parts of a word. From the row end, next
// stays at the row end.
TEST(WordTargets, NextAndPreviousWordColumns)
{
    const WordCase cases[] = {
        {"abc def", 5, 7, 4},      {"abc def", 7, 7, 4},    {"abc, def", 3, 5, 0},
        {"abc, def", 6, 8, 5},     {"a1b2 c3", 2, 5, 0},    {"x...y", 3, 5, 2},
        {"über straße", 7, 11, 5}, {"don't stop", 4, 6, 0}, {"ab cd", 5, 5, 3},
    };
    for (const WordCase &c : cases) {
        EditorFixture f(40);
        f.Load(QString::fromUtf8(c.row));
        QPoint next(c.from, 11);
        f.model.NextWordPos(next);
        EXPECT_EQ(next, QPoint(c.next, 11)) << c.row << " from " << c.from;
        QPoint prev(c.from, 11);
        f.model.PrevWordPos(prev);
        EXPECT_EQ(prev, QPoint(c.prev, 11)) << c.row << " from " << c.from;
    }
}

// Row 10 is the empty row between "abc" and "de".
TEST(WordTargets, EmptyRowsAndRowEdges)
{
    EditorFixture f(40);
    f.Load(QStringLiteral("abc\n\nde"));
    QPoint p(0, 10);
    f.model.NextWordPos(p);
    EXPECT_EQ(p, QPoint(0, 11)); // at the end of an empty row: the next row
    p = QPoint(0, 10);
    f.model.PrevWordPos(p);
    EXPECT_EQ(p, QPoint(0, 10)); // an empty row keeps the caret
    p = QPoint(1, 11);
    // From column 1 of "de", the previous word target goes back over the empty row's start, not to
    // column 0 of "de".
    f.model.PrevWordPos(p);
    EXPECT_EQ(p, QPoint(0, 10));
}

struct BarCase
{
    const char *row; // '^' caret, '@' a marker
    int direction;
    const char *after;
};

TEST(TagBars, CaretNeverStopsBetweenBarAndMarker)
{
    const BarCase cases[] = {
        {"ab@^|cd", -1, "ab^@|cd"}, // leftward: before the marker
        {"ab@|^cd", -1, "ab^@|cd"}, // the bar just left of the caret counts too
        {"ab^|@cd", 1, "ab|@^cd"},  // rightward: past the marker
        {"ab|^@cd", 1, "ab|@^cd"},  {"a@|@^|b", -1, "a^@|@|b"}, // repeated bars leftward
        {"a^|@|@b", 1, "a|@|@^b"},                              // repeated bars rightward
        {"ab^|cd", 1, "ab^|cd"}, // a bar without a marker is an ordinary character
    };
    for (const BarCase &c : cases) {
        EditorFixture f(40);
        // Tags are set before Load, so the '@' markers are read as tag 0 while the rows are set.
        f.model.SetTags({QStringLiteral("x"), QStringLiteral("y")});
        f.Load(QString::fromUtf8(c.row));
        f.model.StepOverTagBars(c.direction);
        EXPECT_EQ(f.Shown(), QString::fromUtf8(c.after)) << c.row;
    }
}

// A typed '_' becomes an en dash. After Insert switches to overwrite, 'Y' replaces 'c'. Tab,
// Escape and DEL insert nothing, and the backspace character through KeyPress reports Nothing.
TEST(Typing, InsertsAndReplacesCharacters)
{
    EditorFixture f(40);
    f.Load(QStringLiteral("ab^c"));
    f.Type(QStringLiteral("x_"));
    EXPECT_EQ(f.Shown(), QStringLiteral("abx\u2013^c"));
    f.Key(Qt::Key_Insert);
    f.Type(QStringLiteral("Y"));
    EXPECT_EQ(f.Shown(), QStringLiteral("abx\u2013Y^"));
    f.Type(QString(QChar(9)) + QChar(27) + QChar(127));
    EXPECT_EQ(f.Shown(), QStringLiteral("abx\u2013Y^"));
    EXPECT_EQ(f.model.KeyPress(QChar(8)), SubtitleControlModel::TypeResult::Nothing);
}

TEST(Typing, ReplacesSelection)
{
    EditorFixture f(40);
    f.Load(QStringLiteral("a[bc]^d"));
    f.Type(QStringLiteral("X"));
    EXPECT_EQ(f.Shown(), QStringLiteral("aX^d"));
}

// A blank after a Hebrew or Arabic letter gets a U+202E mark before it. The second expectation
// shows the first mark gone once the Arabic blank adds its own, and a blank after Latin text adds
// none.
TEST(Typing, BlankAfterHebrewOrArabicGetsOneRightToLeftMark)
{
    EditorFixture f(40);
    f.Load(QStringLiteral("^"));
    f.Type(QStringLiteral("\u05D0 "));
    EXPECT_EQ(f.Shown(), QStringLiteral("\u05D0\u202E ^"));
    f.Type(QStringLiteral("\u0628 "));
    EXPECT_EQ(f.Shown(), QStringLiteral("\u05D0 \u0628\u202E ^"));
    f.Type(QStringLiteral("a "));
    EXPECT_EQ(f.Shown(), QStringLiteral("\u05D0 \u0628\u202E a ^"));
}

TEST(Typing, KeypadLockRefusesKeypadDigits)
{
    EditorFixture f(40);
    f.Load(QStringLiteral("^"));
    f.model.SetAllowNumpad(false);
    // The keypad flag goes to both KeyDown and KeyUp, so the key's down and up states match.
    auto typeKeypad = [&](int key, QChar ch, Qt::KeyboardModifiers mods) {
        int k = key;
        f.model.KeyDown(k, mods, true, 0);
        const auto result = f.model.KeyPress(ch);
        f.model.KeyUp(key, true);
        return result;
    };
    // With keypad digits locked, a keypad 5 inserts nothing, but the same key with Shift and Ctrl
    // added still inserts.
    EXPECT_EQ(typeKeypad(Qt::Key_5, u'5', Qt::KeypadModifier),
              SubtitleControlModel::TypeResult::Nothing);
    EXPECT_EQ(
        typeKeypad(Qt::Key_5, u'5', Qt::KeypadModifier | Qt::ShiftModifier | Qt::ControlModifier),
        SubtitleControlModel::TypeResult::Inserted);
    // The main-row digit still types.
    f.Type(QStringLiteral("7"));
    EXPECT_EQ(f.Shown(), QStringLiteral("57^"));
    // A character right after Alt went up (keypad character entry) is refused.
    f.model.KeyUp(Qt::Key_Alt, false);
    EXPECT_EQ(f.model.KeyPress(u'x'), SubtitleControlModel::TypeResult::Nothing);
    f.model.SetAllowNumpad(true);
    EXPECT_EQ(typeKeypad(Qt::Key_5, u'5', Qt::KeypadModifier),
              SubtitleControlModel::TypeResult::Inserted);
}

TEST(Typing, KeypadKeyHeldSwallowsEditingKeysWhenLocked)
{
    // With NumLock off the keypad sends navigation keys; the decimal key (scan code 83) and
    // keypad Enter (284) are keypad keys too. The main block's keys pass.
    const struct
    {
        int key;
        int scanCode;
        QChar typed;
        const char *after;
    } cases[] = {
        {Qt::Key_Home, 71, QChar(), "ab^c"},   // keypad 7
        {Qt::Key_Left, 75, QChar(), "ab^c"},   // keypad 4
        {Qt::Key_Insert, 82, QChar(), "ab^c"}, // keypad 0
        {Qt::Key_Delete, 83, QChar(), "ab^c"}, // keypad decimal
        {Qt::Key_Period, 83, u'.', "ab^c"},    // keypad decimal with NumLock on
        {Qt::Key_Enter, 284, QChar(), "ab^c"},
        {Qt::Key_Delete, 83 + 256, QChar(), "ab^"}, // the main block's Delete
        {Qt::Key_Period, 52, u'.', "ab.^c"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scanCode);
        EditorFixture f(40);
        f.Load(QStringLiteral("ab^c"));
        f.model.SetAllowNumpad(false);
        int key = c.key;
        // Only scan codes 83 + 256 (the main Delete) and 52 (the main-row period) count as
        // main-block keys here.
        const bool keypad = c.scanCode != 83 + 256 && c.scanCode != 52;
        f.model.KeyDown(key, keypad ? Qt::KeypadModifier : Qt::NoModifier, keypad, c.scanCode);
        // For a locked keypad key, KeyDown sets the key to zero, so no editing key reaches the
        // model. Main-block keys keep their code and act: Delete removes 'c', and the period
        // types.
        EXPECT_EQ(key == 0, keypad);
        if (!c.typed.isNull())
            f.model.KeyPress(c.typed);
        EXPECT_EQ(f.Shown(), QString::fromUtf8(c.after));
        // LastScanCode keeps the scan code from KeyDown until KeyUp sets it back to 0.
        EXPECT_EQ(f.model.LastScanCode(), c.scanCode);
        f.model.KeyUp(c.key, keypad);
        EXPECT_EQ(f.model.LastScanCode(), 0);
    }
}

// The selection runs from row 8 ("abcd") to row 10 ("xyz"). "ab" and "z" join on row 10, the rows
// above move down, and empty rows fill the top, so the count stays 12.
TEST(Selection, DeletingRowsKeepsCountAndJoinsOnLastRow)
{
    EditorFixture f(40);
    f.Load(QStringLiteral("top\nab[cd\nmiddle\nxy]z^\nlast"));
    f.model.SetSelText(QString());
    EXPECT_EQ(f.Shown(), QStringLiteral("top\nab^z\nlast"));
    EXPECT_EQ(f.model.LineCount(), 12);
}

TEST(Selection, ShortFirstRowIsPaddedWithBlanks)
{
    EditorFixture f(40);
    f.Load(QStringLiteral("ab\ncd]e^"));
    // The start is at the end of "ab", so deleting the selection removes the row break and "cd"
    // and leaves "abe" with the caret at column 2.
    f.model.SetSelStart(QPoint(2, 10));
    f.model.SetSelEnd(QPoint(2, 11));
    f.model.DeleteSelection();
    EXPECT_EQ(f.Shown(), QStringLiteral("ab^e"));
}

TEST(Selection, ColumnsClampToRowLengthNotEightyColumns)
{
    EditorFixture f(200);
    const QString row(120, QLatin1Char('x'));
    f.Load(row);
    f.model.SetSelStart(QPoint(0, 11));
    // The 200-character control keeps the 120-character row on one row, and an end column of 500
    // clamps to 120.
    f.model.SetSelEnd(QPoint(500, 11));
    EXPECT_EQ(f.model.SelEnd(), QPoint(120, 11));
    EXPECT_EQ(f.model.GetSelText(), row);
}

TEST(Selection, CharIndexSelectsFoundText)
{
    EditorFixture f(40);
    f.Load(QStringLiteral("abc\ndefgh"));
    // Character indexes run over the rows with nothing between them: "abc" takes 0 to 2 and "d" is
    // 3, so 4 to 6 covers "ef". The caret goes to the selection's end, (3,11). An index beyond the
    // text lands on the bottom row.
    f.model.SetSelCharIndex(4, 6);
    EXPECT_EQ(f.model.GetSelText(), QStringLiteral("ef"));
    EXPECT_EQ(f.model.CaretXY(), QPoint(3, 11));
    f.model.SetCaretCharIndex(100);
    EXPECT_EQ(f.model.CaretY(), 11);
}

TEST(Selection, InsertedRowsTakeThePlaceOfEmptyRows)
{
    EditorFixture f(40);
    f.Load(QStringLiteral("r9\nr10\nab^cd"));
    // The three rows push "r9", "r10" and "ab" up into empty rows. The returned end (1,11) is just
    // after "3", while the shown caret stays after "ab".
    const QPoint end = f.model.InsertText(QStringLiteral("1\r\n2\r\n3"));
    EXPECT_EQ(f.Shown(), QStringLiteral("r9\nr10\nab^1\n2\n3cd"));
    EXPECT_EQ(end, QPoint(1, 11));
}

TEST(Selection, InsertedRowsJoinWhenNoEmptyRowIsLeft)
{
    EditorFixture f(80);
    f.Load(QString::fromUtf8(FullEditor));
    // With no empty row left, the inserted rows join with one blank into the caret row, and the
    // top row "r0" is kept.
    f.model.InsertText(QStringLiteral("x\ny"));
    EXPECT_EQ(f.model.Lines().at(11), QStringLiteral("r1x y1"));
    EXPECT_EQ(f.model.Lines().at(0), QStringLiteral("r0"));
}

} // namespace

} // namespace Mq::Editing::Control::Test
