// SPDX-License-Identifier: GPL-3.0-or-later
// The format commands on small documents: the editor's rows and caret after each command, the
// undo step it recorded, and Undo then Redo giving back the document exactly.
#include "commandsfixture.h"

#include <core/taggedtext.h>

namespace Mq::App::Testing {
namespace {

using Core::ukGeneral;
using Core::ukMerge;
using Core::ukRange;
using Core::ukSplit;
using Core::ukTyping;

// Colour tag that the colour cases set and then expect to find in the subtitle's Tags list.
const QString Red = FontColorTag(QStringLiteral("Red"));

// One row of the table: the subtitles the fixture loads, the command to run, and what the editor,
// the undo stack and the current subtitle must show afterwards.
struct FormatCase
{
    const char *name;
    QStringList subtitles; // '^' caret, '[' ']' selection, '@' '#' tag markers
    // Takes the fixture, so a case can change preferences, editor alignment or the caret before it
    // calls the command.
    std::function<void(CommandsFixture &)> run;
    QString editor;        // the editor's rows afterwards, '^' at the caret
    int step;              // kind of the undo step, NoStep for none
    // Left empty, this and the tag list below are skipped by the test body, so most cases check
    // only the editor text and the undo step.
    QString justs = {};    // the 12 justifications afterwards, when given
    QStringList tags = {}; // the current subtitle's tags afterwards, when given
};

// Joins each row's alignment as one decimal digit, giving twelve characters for twelve rows. Rows
// are filled from the bottom, so in "a^\nb" the caret row is index 10 and becomes the eleventh
// digit, as in "111111111131".
QString justs(const Core::MQText &t)
{
    QString s;
    for (uint8_t j : t.Alignment)
        s += QString::number(j);
    return s;
}

// googletest finds this overload by argument lookup and uses it to print a parameter in failure
// output, so only the case's name is shown and the std::function is never printed.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.name;
}

// Holds no state; TestWithParam supplies GetParam for each FormatCase below.
class FormatTable : public testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatTable, ChangesTheSubtitleAndUndoesExactly)
{
    const FormatCase &c = GetParam();
    CommandsFixture f;
    f.Load(c.subtitles);
    // The command runs inside the round trip, which checks the recorded step kind against c.step;
    // f.after, read below, is indexed by the document's current subtitle.
    f.RunAndRoundTrip([&] { c.run(f); }, c.step);
    EXPECT_EQ(f.EditorWithCaret(), c.editor);
    // The subtitle the caret ended in, which is not always the one it started in.
    const Core::MQText &now = f.after[f.session.document->GetCurrent()];
    if (!c.justs.isEmpty()) {
        EXPECT_EQ(justs(now), c.justs);
    }
    if (!c.tags.isEmpty()) {
        EXPECT_EQ(now.Tags, c.tags);
    }
}

// These lambdas are shared by several rows, and each only calls the command.
const auto italic = [](CommandsFixture &f) { f.format.FormatToggleItalicClick(); };
const auto dash = [](CommandsFixture &f) { f.format.FormatToggleEmdashClick(); };
const auto prevWord = [](CommandsFixture &f) { f.format.FormatDeletepreviouswordClick(); };
const auto nextWord = [](CommandsFixture &f) { f.format.FormatDeletenextword1Click(); };
const auto firstWordUp = [](CommandsFixture &f) { f.format.FormatMoveFirstWordUpClick(); };

// Each FormatCase becomes one instance of ChangesTheSubtitleAndUndoesExactly, and PrintTo above
// names it in any failure message.
INSTANTIATE_TEST_SUITE_P(
    Format, FormatTable,
    testing::Values(
        // Italics: any marker removes them all, none wraps every row.
        FormatCase{"italic removed when one row is italic",
                   {"Hello\n<Wo^rld>"},
                   italic,
                   "Hello\nWo^rld",
                   ukTyping},
        FormatCase{
            "italic wraps both rows", {"Hello\nWorld^"}, italic, "<Hello>\n<World>^", ukTyping},
        FormatCase{"italic caret right after the opening marker stays before the text",
                   {"<^abc>"},
                   italic,
                   "^abc",
                   ukTyping},
        // Justification cycles, whole subtitle or the caret's row; the store records it.
        FormatCase{"justification cycles 1 to 2 on every row",
                   {"a\nb^"},
                   [](CommandsFixture &f) { f.format.FormatToggleJustificationClick(); },
                   "a\nb^",
                   ukGeneral,
                   "222222222222"},
        FormatCase{"line justification right on the caret row",
                   {"a^\nb"},
                   [](CommandsFixture &f) { f.format.FormatLineJustification(3); },
                   "a^\nb",
                   ukGeneral,
                   "111111111131"},
        // Dialogue dash.
        FormatCase{
            "dash removed from two dashed rows", {"- a1\n- b2^"}, dash, "a1\nb2^", ukGeneral},
        FormatCase{"dash left alone with one dashed row", {"- a1\nb2^"}, dash, "- a1\nb2^", NoStep},
        FormatCase{"dash added, before an italic marker without spacing",
                   {"<a1>\nb2^"},
                   dash,
                   "-<a1>\n- b2^",
                   ukGeneral},
        FormatCase{"en-dash without spacing",
                   {"a1\nb2^"},
                   [](CommandsFixture &f) {
                       f.prefs.DashCharSelector = 1;
                       f.prefs.DashWithSpace = false;
                       f.format.FormatToggleEmdashClick();
                   },
                   QStringLiteral("\u2013a1\n\u2013b2^"),
                   ukGeneral},
        FormatCase{"dash needs two rows", {"abc^"}, dash, "abc^", NoStep},
        // Line moves (editor only; the store records them).
        FormatCase{"move line up empties the caret row",
                   {"a\nb^\nc"},
                   [](CommandsFixture &f) { f.format.FormatMoveLineUpClick(); },
                   "a\nb\n^\nc",
                   ukGeneral},
        FormatCase{"move line down uses the first empty row below",
                   {"a^\n\nb"},
                   [](CommandsFixture &f) { f.format.FormatMoveLineDownClick(); },
                   "a^\nb",
                   ukGeneral},
        FormatCase{"move line down without an empty row changes nothing",
                   {"a^\nb"},
                   [](CommandsFixture &f) { f.format.FormatMoveLineDownClick(); },
                   "a^\nb",
                   NoStep},
        // Word moves.
        FormatCase{"first word up, caret follows its text",
                   {"one\ntwo thr^ee"},
                   firstWordUp,
                   "one two\nthr^ee",
                   ukGeneral},
        FormatCase{"first word up across an italic seam",
                   {"<one>\n<two^ three>"},
                   firstWordUp,
                   "<one two>\n^<three>",
                   ukGeneral},
        FormatCase{"first word up into an empty row takes its justification",
                   {"\ntwo three^"},
                   [](CommandsFixture &f) {
                       // Row 11 holds "two three" and gets justification 3. The expected
                       // "111111111133" shows the word moved into the empty row 10 took that 3
                       // with it.
                       f.session.editor.SetLineAlignment(11, 3);
                       // Column 9 is just past the nine characters of "two three".
                       f.session.editor.SetCaretXY(QPoint(9, 11));
                       f.format.FormatMoveFirstWordUpClick();
                   },
                   "two\nthree^",
                   ukGeneral,
                   "111111111133"},
        FormatCase{"a row without a blank moves whole",
                   {"one\ntwo^"},
                   firstWordUp,
                   "one two\n^",
                   ukGeneral},
        FormatCase{"last word down",
                   {"one two^\nthree"},
                   [](CommandsFixture &f) { f.format.FormatMoveLastWordDownClick(); },
                   "^one\ntwo three",
                   ukGeneral},
        // Word deletion.
        FormatCase{"previous word keeps the blank that ends the row",
                   {"hello world^"},
                   prevWord,
                   "hello ^",
                   ukGeneral},
        FormatCase{"previous word after a blank", {"hello ^world"}, prevWord, "^world", ukGeneral},
        FormatCase{"previous word at column 0 moves the first word up",
                   {"one\n^two three"},
                   prevWord,
                   "one two\n^three",
                   ukGeneral},
        FormatCase{"next word from the row start takes the blank after it",
                   {"^hello world"},
                   nextWord,
                   "^world",
                   ukGeneral},
        FormatCase{"next word inside a word keeps the blank",
                   {"hel^lo world"},
                   nextWord,
                   "hel^ world",
                   ukGeneral},
        FormatCase{"next word between two blanks takes only blanks",
                   {"a ^ b"},
                   nextWord,
                   "a ^b",
                   ukGeneral},
        FormatCase{"next word at the row end does nothing", {"abc^"}, nextWord, "abc^", NoStep},
        // Colours.
        FormatCase{"colour to the whole subtitle, one tag per row",
                   {"ab\ncd^"},
                   [](CommandsFixture &f) { f.format.FormatSetColor(Red, true); },
                   "@ab\n#c^d",
                   ukGeneral,
                   {},
                   {Red, Red}},
        FormatCase{"colour at the caret",
                   {"ab^cd"},
                   [](CommandsFixture &f) { f.format.FormatSetColor(Red, false); },
                   "ab@^cd",
                   ukGeneral,
                   {},
                   {Red}},
        FormatCase{"colour on a selection inside the row closes with white",
                   {"a[bc]d"},
                   [](CommandsFixture &f) { f.format.FormatSetColor(Red, false); },
                   "a@b^c#d",
                   ukGeneral,
                   {},
                   {Red, Core::WhiteColorTag}},
        FormatCase{"colour on a selection to the row end adds one tag",
                   {"a[bcd]"},
                   [](CommandsFixture &f) { f.format.FormatSetColor(Red, false); },
                   "a@bc^d",
                   ukGeneral,
                   {},
                   {Red}},
        FormatCase{"Ctrl held colours the whole subtitle from a colour item",
                   {"ab^"},
                   [](CommandsFixture &f) {
                       // The Ctrl check is replaced so it always reports held. Even with whole set
                       // to false, the tag then goes to the start of the subtitle ("@a^b") and not
                       // to the caret.
                       f.format.CtrlHeld = [] { return true; };
                       f.format.FormatSetColor(Red, false);
                   },
                   "@a^b",
                   ukGeneral,
                   {},
                   {Red}},
        FormatCase{"text type flips and comes back with Undo",
                   {"ab^"},
                   [](CommandsFixture &f) { f.format.FormatToggleTextTypeClick(); },
                   "ab^",
                   ukRange}));

// Removing colours must record its own undo step, so that Undo brings back both the marker in the
// text and the tag in the list.
TEST(FormatCommands, RemovingColoursRecordsAStepThatBringsThemBack)
{
    CommandsFixture f;
    f.Load({"ab^"});
    f.format.FormatSetColor(Red, true);
    ASSERT_EQ(Shown(f.session.document->At(0)), "@ab");
    // Counted after the colour was set, so exactly one more step is expected from the removal.
    const int steps = f.session.document->UndoCount();
    f.format.FormatColorRemoveColorTagClick();
    EXPECT_EQ(Shown(f.session.document->At(0)), "ab");
    EXPECT_TRUE(f.session.document->At(0).Tags.isEmpty());
    // Removal also empties the remembered last colour, as choosing white does in the next test.
    EXPECT_TRUE(f.format.LastColorTag().isEmpty());
    ASSERT_EQ(f.session.document->UndoCount(), steps + 1);
    f.session.document->Undo();
    EXPECT_EQ(Shown(f.session.document->At(0)), "@ab");
    EXPECT_EQ(f.session.document->At(0).Tags, QStringList{Red});
}

// The remembered colour follows the last colour that was not white; choosing white clears it
// rather than storing the white tag.
TEST(FormatCommands, WhiteEmptiesTheLastColourAndOtherColoursSetIt)
{
    CommandsFixture f;
    f.Load({"ab^"});
    f.format.FormatSetColor(Red, false);
    EXPECT_EQ(f.format.LastColorTag(), Red);
    f.format.FormatSetColor(Core::WhiteColorTag, false);
    EXPECT_TRUE(f.format.LastColorTag().isEmpty());
}

// One split case: the current subtitle's rows with a '^' caret, the dash preference, and both
// halves as Shown prints them.
struct SplitCase
{
    const char *name;
    QString rows;
    bool dashAtSplit;
    QString first;
    QString second;
};

class SplitTable : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitTable, SplitsAtTheCaretAndUndoesExactly)
{
    const SplitCase &c = GetParam();
    CommandsFixture f;
    f.prefs.DashCharacterAtSplit = c.dashAtSplit;
    // "next" follows the subtitle being split, so the test can check that the new subtitle goes
    // between them and leaves "next" unchanged.
    f.Load({c.rows, "next"});
    f.RunAndRoundTrip([&] { f.format.FormatSplitClick(); }, ukSplit);
    ASSERT_EQ(f.after.size(), 3);
    EXPECT_EQ(Shown(f.after[0]), c.first);
    EXPECT_EQ(Shown(f.after[1]), c.second);
    EXPECT_EQ(Shown(f.after[2]), "next");
}

INSTANTIATE_TEST_SUITE_P(
    Format, SplitTable,
    testing::Values(
        SplitCase{"dialogue dashes at the seam", "first ^second", true, "first -", "- second"},
        SplitCase{"a full stop adds no dashes", "first. ^second", true, "first.", "second"},
        SplitCase{"no dash preference", "first ^second", false, "first", "second"},
        SplitCase{"column 0 splits at the end of the row above", "one\n^two", true, "one -",
                  "- two"},
        SplitCase{"italics balanced on both sides", "<first ^second>", true, "<first ->",
                  "- <second>"},
        SplitCase{"an open colour goes on", "@first ^second", true, "@first -", "@- second"}));

TEST(FormatCommands, SplitSharesTheCuesByVisibleCharacters)
{
    CommandsFixture f;
    f.prefs.DashCharacterAtSplit = false;
    // The asserted 80 ms shows each unit of the last field is 40 ms; the 400 ms noted further down
    // agrees.
    f.prefs.MinimumInterval = QStringLiteral("00:00:00:02");
    ASSERT_EQ(f.prefs.MinimumIntervalMs(), 80);
    f.Load({"abcdef ^gh"});
    // With a last argument of 1 this sets the in cue and with 0 the out cue. The expectations bear
    // this out: 14000 ends up as the second half's out cue.
    f.session.document->InsertTime(0, 10000, false, 1);
    f.session.document->InsertTime(0, 14000, false, 0);
    f.session.HentTekst(0, true);
    // Puts the caret at column 7 of the last row, just before "gh", where the '^' marker had it.
    // Six visible characters lie before it and eight in all, with the blank not counted.
    f.session.editor.SetCaretXY(QPoint(7, 11));
    f.format.FormatSplitClick();
    const Core::TMemManager &doc = *f.session.document;
    // Floor(6 x (3960 / 8)) = 2970.
    EXPECT_EQ(doc.At(0).OutCue, 12970);
    // The session's out cue must follow the first half, so the editor does not show the old 14000.
    EXPECT_EQ(f.session.outCue, 12970);
    EXPECT_EQ(doc.At(1).InCue, 13050);
    EXPECT_EQ(doc.At(1).OutCue, 14000);
}

// With no in cue, no sharing is done: both halves get the out cue 5000 and the second keeps the
// unset in cue of -1.
TEST(FormatCommands, SplitOfAnUntimedSubtitleGivesBothItsCues)
{
    CommandsFixture f;
    f.Load({"ab ^cd"});
    f.session.document->InsertTime(0, -1, false, 1);
    f.session.document->InsertTime(0, 5000, false, 0);
    f.session.HentTekst(0, true);
    f.session.editor.SetCaretXY(QPoint(3, 11));
    f.format.FormatSplitClick();
    EXPECT_EQ(f.session.document->At(1).InCue, -1);
    EXPECT_EQ(f.session.document->At(1).OutCue, 5000);
    EXPECT_EQ(f.session.document->At(0).OutCue, 5000);
}

TEST(FormatCommands, SplitOfAVeryShortSubtitleLetsTheSecondStartAfterItEnds)
{
    // Kept as the sharing rule gives it: the interval is larger than the subtitle.
    CommandsFixture f;
    f.prefs.DashCharacterAtSplit = false;
    // A 200 ms subtitle (1000 to 1200) with a 400 ms interval: the first half's out cue plus 400
    // ms goes past the second half's out cue.
    f.prefs.MinimumInterval = QStringLiteral("00:00:00:10"); // 400 ms
    f.Load({"ab ^cd"});
    f.session.document->InsertTime(0, 1000, false, 1);
    f.session.document->InsertTime(0, 1200, false, 0);
    f.session.HentTekst(0, true);
    f.session.editor.SetCaretXY(QPoint(3, 11));
    f.format.FormatSplitClick();
    EXPECT_GT(f.session.document->At(1).InCue, f.session.document->At(1).OutCue);
}

// One merge case: the current subtitle with its caret, the one after it, and the text Shown gives
// for the joined subtitle.
struct MergeCase
{
    const char *name;
    QString current;
    QString next;
    QString merged;
};

class MergeTable : public testing::TestWithParam<MergeCase>
{
};

TEST_P(MergeTable, JoinsTheNextSubtitleAndUndoesInOneStep)
{
    const MergeCase &c = GetParam();
    CommandsFixture f;
    // A third subtitle, "after", stays behind the merge, so two subtitles must remain.
    f.Load({c.current, c.next, "after"});
    f.RunAndRoundTrip([&] { f.format.FormatMergeClick(); }, ukMerge, 2);
    ASSERT_EQ(f.after.size(), 2);
    EXPECT_EQ(Shown(f.after[0]), c.merged);
    EXPECT_EQ(f.after[0].OutCue, 1800); // the next subtitle's out cue
}

// Dialogue dashes and italic arrows at the seam are removed. Without them the rows are kept as
// rows, and the next subtitle's '@' marker becomes '#' on its row.
INSTANTIATE_TEST_SUITE_P(
    Format, MergeTable,
    testing::Values(MergeCase{"dialogue dashes at the seam go", "a -^", "- b", "a b"},
                    MergeCase{"rows without dashes stay rows", "abc^", "def", "abc\ndef"},
                    MergeCase{"italic arrows join", "<a ->^", "<- b>", "<a b>"},
                    MergeCase{"the next subtitle's markers follow the current ones", "@a^", "@b",
                              "@a\n#b"}));

// The last subtitle has no next one to join, so nothing is recorded and the count stays at two.
TEST(FormatCommands, MergeOfTheLastSubtitleDoesNothing)
{
    CommandsFixture f;
    f.Load({"a", "b^"});
    f.RunAndRoundTrip([&] { f.format.FormatMergeClick(); }, NoStep);
    EXPECT_EQ(f.after.size(), 2);
}

TEST(FormatCommands, SetFormatGivesTheModeAndTheEditorsTextType)
{
    CommandsFixture f;
    f.Load({"a^", "b"});
    // The mode is only stored here; the subtitle is changed by SetFormat below.
    f.format.SetFormatMode(3);
    EXPECT_EQ(f.store.FormatMode, 3);
    f.session.editor.SetClosedCaption(true);
    // SetFormat(1) rewrites subtitle 1. It uses the stored mode 3 as the alignment and takes the
    // text type from the editor's closed-caption switch, which gives Teletext here.
    f.format.SetFormat(1);
    EXPECT_EQ(f.session.document->At(1).Alignment[0], 3);
    EXPECT_EQ(f.session.document->At(1).TextType, Core::MQTextType::Teletext);
}

} // namespace
} // namespace Mq::App::Testing
