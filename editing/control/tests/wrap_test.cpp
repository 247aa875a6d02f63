// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"

#include <gtest/gtest.h>

namespace Mq::Editing::Control::Test {

namespace {

// The two tags differ in font colour, so markers of different tags can meet in one row.
const QString Red = QStringLiteral("font color=\"#FF0000\" back-color=\"#000000\"");
const QString Green = QStringLiteral("font color=\"#00FF00\" back-color=\"#000000\"");

struct WrapCase
{
    const char *name;
    int chars;          // safe width in characters
    const char *before; // rows before typing
    const char *typed;  // empty: the rows are wrapped again as they stand (Rewrap)
    const char *after;
};

class TypingWrapTable : public ::testing::TestWithParam<WrapCase>
{
};

TEST_P(TypingWrapTable, MovesWordsAndCaret)
{
    const WrapCase &c = GetParam();
    // Each case starts a fresh control whose safe width is chars characters. Typed text goes in at
    // the caret and may wrap on every keystroke.
    EditorFixture f(c.chars);
    f.model.SetTags({Red, Green});
    f.Load(QString::fromUtf8(c.before));
    if (*c.typed)
        f.Type(QString::fromUtf8(c.typed));
    else
        f.model.Rewrap();
    EXPECT_EQ(f.Shown(), QString::fromUtf8(c.after));
    // Wrapping moves words between the 12 rows but never adds or drops a row.
    EXPECT_EQ(f.model.LineCount(), 12);
}

// A word that no longer fits goes to the start of the next row, joined by one blank unless that
// row already begins with one. A word wider than the whole row stays put, since there is nowhere
// to break it.
const WrapCase WrapCases[] = {
    {"LastRowTextMovesUpThenWordDown", 10, "hello worl^", "d", "hello\nworld^"},
    {"WordJoinsNonEmptyNextRow", 10, "aaa bbb cc^\nddd", "c", "aaa bbb\nccc^ ddd"},
    {"NoBlankAddedBeforeLeadingBlank", 10, "aaa bbb cc^\n ddd", "c", "aaa bbb\nccc^ ddd"},
    {"CaretBeforeMovedWordStays", 10, "aaa^ bbb ccc", "x", "aaax^ bbb\nccc"},
    {"OverWideWordMovesWhole", 5, "abcde^", "f", "abcdef^"},
    {"BlankAtFullRowEndStartsNextRow", 10, "three four^", " f", "three four\nf^"},
    {"LongTextWrapsOverSeveralRows", 10, "^", "one two three four five",
     "one two\nthree four\nfive^"},
    {"MarkerOfNextRowGoesBeforeWord", 10, "ab@cd efgh^\n#gh", "i", "ab@cd\n#efghi^ gh"},
    {"ColourGoesOnIntoEmptyRow", 10, "@abcd efgh^", "i", "@abcd\n@efghi^"},
    // A caret at the start of the row that takes the word stays on its character.
    {"RewrapKeepsCaretAtStartOfReceivingRow", 10, "aaa bbb ccc\n^ddd", "", "aaa bbb\nccc ^ddd"},
    {"RewrapKeepsCaretAfterLeadingMarker", 10, "aaa bbb ccc\n#^ddd", "", "aaa bbb\n#ccc ^ddd"},
};

INSTANTIATE_TEST_SUITE_P(Wrap, TypingWrapTable, ::testing::ValuesIn(WrapCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct MoveCase
{
    const char *name;
    const char *before; // rows 10 and 11
    const char *after;
};

TEST(MoveLastWordDown, ItalicSeamsAndUnbalancedMarkers)
{
    // Italic markers stay balanced per row. A span cut by the move is closed on row 10 and
    // reopened on row 11, and a seam across the two rows is rejoined when the moved word lands
    // beside it.
    const MoveCase cases[] = {
        {"SeamRejoins", "<abc de>\n<fg>", "<abc>\n<de fg>"},
        {"OpenRowGetsClosed", "<abc def\nx", "<abc>\ndef x"},
        {"ClosedRowGetsOpened", "abc def>\n", "abc\n<def>"},
        {"CloseWithoutOpenGetsOpen", "ab> cd\n", "<ab>\ncd"},
        {"ShortRowsLoseSeamMarkers", "a b>\n<c", "a\nb c"},
    };
    for (const MoveCase &c : cases) {
        EditorFixture f(40);
        f.Load(QString::fromUtf8(c.before).append(QStringLiteral("\n")).chopped(1));
        // The caret goes to row 0, away from rows 10 and 11 where the move works.
        f.model.SetCaretXY(QPoint(0, 0));
        // MoveLastWordDown returns true when a word was moved.
        EXPECT_TRUE(f.model.MoveLastWordDown(10)) << c.name;
        QStringList rows = f.model.Lines().mid(10);
        EXPECT_EQ(rows.join('\n'), QString::fromUtf8(c.after)) << c.name;
    }
}

TEST(MoveLastWordDown, EmptyRowMovesNothing)
{
    EditorFixture f(40);
    f.Load(QStringLiteral("\nab^c"));
    // Row 10 is empty, so there is no word to move: the call returns false and row 11 and the
    // caret stay as they were.
    EXPECT_FALSE(f.model.MoveLastWordDown(10));
    EXPECT_EQ(f.Shown(), QStringLiteral("ab^c"));
}

// All 12 rows are in use, so wrapping "r11abc" would need a 13th row. The row stays over-long and
// row 0 is kept.
TEST(WordWrap, FullEditorNeverLosesTheTopRow)
{
    EditorFixture f(5);
    f.Load(QStringLiteral("r0\nr1\nr2\nr3\nr4\nr5\nr6\nr7\nr8\nr9\nr10\nr11^"));
    f.Type(QStringLiteral("abc"));
    const QStringList rows = f.model.Lines();
    EXPECT_EQ(rows.first(), QStringLiteral("r0"));
    EXPECT_EQ(rows.last(), QStringLiteral("r11abc")); // stays over-long, drawn red
    // Repeated rewraps leave the rows exactly as they are.
    f.model.Rewrap();
    f.model.Rewrap();
    EXPECT_EQ(f.model.Lines(), rows);
}

TEST(WordWrap, GivesUpAfterTwentyPassesWhenNoRowFits)
{
    EditorFixture f(5);
    f.Load(QStringLiteral("a b c d e f g h i j k l m n o p q r s t u v w x y z\n"));
    // Twenty-six letters with blanks need more 5-character rows than the control has, so WrapLines
    // stops and reports 21 passes.
    EXPECT_EQ(f.model.WrapLines(), 21);
    // Nothing was lost on the way.
    QString all = f.model.GetText();
    all.remove(QLatin1Char(' '));
    EXPECT_EQ(all, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
}

TEST(WordWrap, EndsWhenTheLineRulesNeverAgree)
{
    EditorFixture f(40);
    f.Load(QStringLiteral("abc def^"));
    int calls = 0;
    // The callback calls every row too long, so wrapping never settles.
    f.model.SetLineWrapCallBack([&](const QString &, bool &tooLong, bool, int &) {
        ++calls;
        tooLong = true;
    });
    // WrapLines still returns, within 1001 passes, and the row ends as it was loaded.
    const int passes = f.model.WrapLines();
    EXPECT_GT(passes, 0);
    EXPECT_LE(passes, 1001);
    EXPECT_EQ(f.Shown(), QStringLiteral("abc def^"));
}

TEST(WordWrap, CallbackTooLongWrapsAndSeesTheClosedCaptionFlag)
{
    EditorFixture f(40);
    f.model.SetClosedCaption(true);
    bool sawClosedCaption = false;
    // "A row is too long above 8 characters."
    f.model.SetLineWrapCallBack([&](const QString &line, bool &tooLong, bool cc, int &over) {
        sawClosedCaption = cc;
        tooLong = line.size() > 8;
        over = std::max(0, int(line.size()) - 8);
    });
    f.Load(QStringLiteral("^"));
    f.Type(QStringLiteral("abcd efgh ij"));
    // Both "abcd efgh ij" (12) and "abcd efgh" (9) are over 8, so two words move down. "efgh ij"
    // is 7 characters, so row 11 is 0 over.
    EXPECT_EQ(f.Shown(), QStringLiteral("abcd\nefgh ij^"));
    EXPECT_TRUE(sawClosedCaption);
    EXPECT_EQ(f.model.OverCount(11), 0);
}

TEST(WordWrap, OneRowControlNeverWraps)
{
    // The second argument gives a single-row control, where WrapLines does nothing and returns 0.
    EditorFixture f(5, 1);
    f.Load(QStringLiteral("abc def ghi"));
    EXPECT_EQ(f.model.WrapLines(), 0);
    EXPECT_EQ(f.model.Lines().first(), QStringLiteral("abc def ghi"));
}

TEST(WordWrap, OneChangeNoticePerKeystroke)
{
    EditorFixture f(10);
    f.Load(QStringLiteral("hello worl^"));
    // Typing "d" makes the row wrap, yet the change is reported only once.
    f.Type(QStringLiteral("d"));
    EXPECT_EQ(f.changes, 1);
    EXPECT_TRUE(f.model.Modified());
}

} // namespace

} // namespace Mq::Editing::Control::Test
