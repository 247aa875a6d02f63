// SPDX-License-Identifier: GPL-3.0-or-later
// The range commands with a scripted range dialog: the subtitles afterwards, the one range step
// each records, Undo then Redo giving back the document exactly, and the messages shown.
#include "commandsfixture.h"

#include <app/mainwindow/commands/formattext.h>
#include <core/framerate.h>
#include <core/timecode.h>

namespace Mq::App::Testing {
namespace {

using Core::ukRange;
using RangeCommand = void (RangeFormatCommands::*)();

// Runs the range commands of RangeFormatCommands on CommandsFixture, with the range dialog
// replaced by a lambda that returns a scripted RangeDialogAnswer. answer builds a confirmed
// answer, while a default RangeDialogAnswer is used where the dialog is cancelled. The table test
// loads subtitles written as plain strings, runs the command through RunAndRoundTrip with the step
// it must record, then compares each subtitle's shown rows and the last prompt. Further tests read
// what the shown text cannot reveal: alignment, cues, text type, the current index, the subtitles
// left after deleting everything, and the requests passed to the dialogs. The last test covers the
// length-keeping case conversion helpers.
RangeDialogAnswer answer(int from, int to, int choice = 0, bool checked = false,
                         const QString &edit = {}, const QString &colorTag = {})
{
    RangeDialogAnswer a;
    a.confirmed = true;
    a.from = from;
    a.to = to;
    a.choice = choice;
    a.checked = checked;
    a.editText = edit;
    a.colorTag = colorTag;
    // With no colour tag given the answer asks for colours to be removed, so answer(0, 1) in
    // "colours removed" strips them.
    a.removeColor = colorTag.isEmpty();
    return a;
}

struct RangeCase
{
    const char *name;
    // Subtitles are separated by list entries and rows within one by "\n".
    QStringList subtitles; // '^' marks the current one
    RangeCommand command;
    RangeDialogAnswer answer;
    QStringList after; // every subtitle's rows afterwards
    // NoStep means the command must record nothing in the undo history.
    int step;          // ukRange or NoStep
    QString message = {};
};

// Lets gtest print a failing parameter by its name instead of dumping every field.
void PrintTo(const RangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class RangeTable : public testing::TestWithParam<RangeCase>
{
};

TEST_P(RangeTable, ChangesTheRangeInOneStepAndUndoesExactly)
{
    const RangeCase &c = GetParam();
    CommandsFixture f;
    // The whole table runs with FormatMode 2; the separate field test sets it only before the
    // delete commands.
    f.store.FormatMode = 2;
    f.dialogs.rangeDialog = [&](const RangeDialogRequest &) { return c.answer; };
    // Closes each row holding more '<' than '>' with a '>', so "<x" becomes "<x>".
    f.dialogs.correctItalic = [](Core::MQText &t) {
        for (QString &row : t.Lines)
            if (row.count(QLatin1Char('<')) > row.count(QLatin1Char('>')))
                row += QLatin1Char('>');
    };
    f.Load(c.subtitles);
    // f.after holds the subtitles as they were right after the command, taken before the undo and
    // redo round trip.
    f.RunAndRoundTrip([&] { (f.range.*c.command)(); }, c.step);
    QStringList shown;
    for (const Core::MQText &t : f.after)
        shown << Shown(t);
    EXPECT_EQ(shown, c.after);
    // A case with a message expects it as the last prompt; any other case must show no prompt at
    // all.
    if (!c.message.isEmpty()) {
        ASSERT_FALSE(f.prompts.asked().isEmpty());
        EXPECT_EQ(f.prompts.asked().last().text, c.message);
    } else {
        EXPECT_TRUE(f.prompts.asked().isEmpty());
    }
}

// Subtitle 0 is current and subtitle 1 has two rows.
const QStringList four = {"a^", "b\nc", "d", "e"};

// Examples: "upper case" on 1..2 turns "b\nc" into "B\nC" and "d" into "D"; delete line "0"
// removes each bottom row, leaving "b\n" and "", while "1" removes the row above it, turning
// "b\nc" into "c" and leaving "d"; red colour on 1..2 prefixes every row there with '@'. Deleting
// notes or time codes leaves the shown text alone yet still records a step; line numbers outside
// 0..11 or text that is not a number are refused with a prompt and no step.
INSTANTIATE_TEST_SUITE_P(
    Range, RangeTable,
    testing::Values(RangeCase{"italics set once on a half-italic subtitle",
                              {"x\n<y>^", "z"},
                              &RangeFormatCommands::FormatRangeItalicClick,
                              answer(0, 0, 0, true),
                              {"<x>\n<y>", "z"},
                              ukRange},
                    RangeCase{"italics removed",
                              {"<x>^", "<z>"},
                              &RangeFormatCommands::FormatRangeItalicClick,
                              answer(0, 1),
                              {"x", "z"},
                              ukRange},
                    RangeCase{"correct italics records one modified step",
                              {"<x^", "<z>"},
                              &RangeFormatCommands::FormatCorrectItalicClick,
                              answer(0, 1),
                              {"<x>", "<z>"},
                              ukRange},
                    RangeCase{"upper case",
                              four,
                              &RangeFormatCommands::FormatRangeUpperLowerCaseClick,
                              answer(1, 2, 0, true),
                              {"a", "B\nC", "D", "e"},
                              ukRange},
                    RangeCase{"justification",
                              four,
                              &RangeFormatCommands::FormatRangeJustificationClick,
                              answer(0, 3, 2),
                              {"a", "b\nc", "d", "e"},
                              ukRange},
                    RangeCase{"delete subtitles",
                              four,
                              &RangeFormatCommands::FormatRangeDeleteClick,
                              answer(1, 2, 0),
                              {"a", "e"},
                              ukRange},
                    RangeCase{"delete texts",
                              four,
                              &RangeFormatCommands::FormatRangeDeleteClick,
                              answer(1, 2, 1),
                              {"a", "", "", "e"},
                              ukRange},
                    RangeCase{"delete notes",
                              four,
                              &RangeFormatCommands::FormatRangeDeleteClick,
                              answer(0, 3, 2),
                              {"a", "b\nc", "d", "e"},
                              ukRange},
                    RangeCase{"delete time codes",
                              four,
                              &RangeFormatCommands::FormatRangeDeleteClick,
                              answer(0, 3, 3),
                              {"a", "b\nc", "d", "e"},
                              ukRange},
                    RangeCase{"a cancelled dialog changes nothing",
                              four,
                              &RangeFormatCommands::FormatRangeDeleteClick,
                              RangeDialogAnswer{},
                              {"a", "b\nc", "d", "e"},
                              NoStep},
                    RangeCase{"colour from the first filled row to the bottom",
                              four,
                              &RangeFormatCommands::FormatRangeSetTextColorClick,
                              answer(1, 2, 0, false, {}, FontColorTag(QStringLiteral("Red"))),
                              {"a", "@b\n@c", "@d", "e"},
                              ukRange},
                    RangeCase{"colours removed",
                              {"@a^", "#b"},
                              &RangeFormatCommands::FormatRangeSetTextColorClick,
                              answer(0, 1),
                              {"a", "b"},
                              ukRange},
                    RangeCase{"text type",
                              four,
                              &RangeFormatCommands::FormatRangeChangeTextTypeClick,
                              answer(0, 1, 1),
                              {"a", "b\nc", "d", "e"},
                              ukRange},
                    RangeCase{"delete the bottom line",
                              four,
                              &RangeFormatCommands::FormatRangeDeleteLineClick,
                              answer(1, 2, 0, false, QStringLiteral("0")),
                              {"a", "b\n", "", "e"},
                              ukRange},
                    RangeCase{"delete line 1 from the bottom",
                              four,
                              &RangeFormatCommands::FormatRangeDeleteLineClick,
                              answer(1, 2, 0, false, QStringLiteral("1")),
                              {"a", "c", "d", "e"},
                              ukRange},
                    RangeCase{"delete line 12 is refused",
                              four,
                              &RangeFormatCommands::FormatRangeDeleteLineClick,
                              answer(0, 3, 0, false, QStringLiteral("12")),
                              {"a", "b\nc", "d", "e"},
                              NoStep,
                              QStringLiteral("Max value for line is 11")},
                    RangeCase{"delete line -1 is refused",
                              four,
                              &RangeFormatCommands::FormatRangeDeleteLineClick,
                              answer(0, 3, 0, false, QStringLiteral("-1")),
                              {"a", "b\nc", "d", "e"},
                              NoStep,
                              QStringLiteral("Min value for line is 0")},
                    RangeCase{"delete line of a text that is no number is refused",
                              four,
                              &RangeFormatCommands::FormatRangeDeleteLineClick,
                              answer(0, 3, 0, false, QStringLiteral("two")),
                              {"a", "b\nc", "d", "e"},
                              NoStep,
                              QStringLiteral("'two' is not a valid integer value")}));

TEST(RangeFormatCommands, TheRangeFieldsChangeAsAsked)
{
    CommandsFixture f;
    f.Load(four);
    // Each run installs its own answer, so one fixture carries the changes from step to step.
    auto run = [&](RangeCommand command, const RangeDialogAnswer &a) {
        f.dialogs.rangeDialog = [a](const RangeDialogRequest &) { return a; };
        (f.range.*command)();
    };
    const Core::TMemManager &doc = *f.session.document;
    // Choice 2 on subtitle 1 alone sets its Alignment[0] to 3, while subtitle 0 outside the range
    // keeps Alignment[11] at 1.
    run(&RangeFormatCommands::FormatRangeJustificationClick, answer(1, 1, 2));
    EXPECT_EQ(doc.At(1).Alignment[0], 3);
    EXPECT_EQ(doc.At(0).Alignment[11], 1);
    f.store.FormatMode = 2;
    // Deleting the text of subtitle 2 leaves its Alignment[11] at 2.
    run(&RangeFormatCommands::FormatRangeDeleteClick, answer(2, 2, 1));
    EXPECT_EQ(doc.At(2).Alignment[11], 2);
    // Choice 3 clears both cues to -1.
    run(&RangeFormatCommands::FormatRangeDeleteClick, answer(3, 3, 3));
    EXPECT_EQ(doc.At(3).InCue, -1);
    EXPECT_EQ(doc.At(3).OutCue, -1);
    run(&RangeFormatCommands::FormatRangeChangeTextTypeClick, answer(0, 0, 1));
    EXPECT_EQ(doc.At(0).TextType, Core::MQTextType::Teletext);
    // The editor is loaded again after the text type changes, so it switches to closed captions.
    EXPECT_TRUE(f.session.editor.ClosedCaption()); // reloaded
}

TEST(RangeFormatCommands, DeletingEverySubtitleLeavesOneEmptyOneAndUndoBringsThemBack)
{
    CommandsFixture f;
    f.Load({"a", "b", "c^"});
    // The range 0..2 covers every subtitle of the three.
    f.dialogs.rangeDialog = [](const RangeDialogRequest &) { return answer(0, 2, 0); };
    f.range.FormatRangeDeleteClick();
    const Core::TMemManager &doc = *f.session.document;
    ASSERT_EQ(doc.Count(), 1);
    // The one subtitle left is empty and becomes the current one.
    EXPECT_EQ(Shown(doc.At(0)), "");
    EXPECT_EQ(doc.GetCurrent(), 0);
    f.session.document->Undo();
    // One Undo, and the empty subtitle that kept the document from being empty is gone again.
    ASSERT_EQ(doc.Count(), 3);
    EXPECT_EQ(Shown(doc.At(0)), "a");
    EXPECT_EQ(Shown(doc.At(2)), "c");
}

TEST(RangeFormatCommands, DeleteARangeKeepsWhatWasTypedInTheCurrentSubtitle)
{
    // The same answer serves both commands: choice 2 for the delete command and the line text "0"
    // for the line command, each on subtitle 2 only.
    for (const RangeCommand command : {&RangeFormatCommands::FormatRangeDeleteClick,
                                       &RangeFormatCommands::FormatRangeDeleteLineClick}) {
        CommandsFixture f;
        f.Load({"a^", "b", "c"});
        f.dialogs.rangeDialog = [](const RangeDialogRequest &) {
            return answer(2, 2, 2, false, QStringLiteral("0"));
        };
        // Typed into the editor only, so the document sees it only if the command takes the
        // editor's text before it acts.
        f.session.editor.InsertText(QStringLiteral("typed "));
        (f.range.*command)();
        EXPECT_EQ(Shown(f.session.document->At(0)), "atyped ");
        EXPECT_EQ(f.session.EditorShown(), "atyped ");
    }
}

TEST(RangeFormatCommands, CorrectIntervalMovesOnlyTooCloseInCuesAndUndoesTheOneAfterTheRange)
{
    // At 25 frames a second a frame is 40 ms, so the minimum interval of two frames is 80 ms.
    ASSERT_TRUE(Core::FrameRate::Instance().Set(25, Core::FrameRate::Source::Preferences));
    CommandsFixture f;
    f.prefs.MinimumInterval = QStringLiteral("00:00:00:02");
    f.Load({"a^", "b", "c", "d", "e"});
    Core::TMemManager &doc = *f.session.document;
    // Gaps between the out cue of one subtitle and the in cue of the next: 20, 40, 40 and 80 ms.
    // The two 40 ms gaps are moved to 80 ms: 10000 + 80 = 10080 and 11000 + 80 = 11080.
    const int32_t cues[5][2] = {
        {0, 500}, {520, 10000}, {10040, 11000}, {11040, 12000}, {12080, 13000}};
    for (int i = 0; i < 5; ++i) {
        // The last argument 1 writes the in cue and 0 the out cue, as the later checks of InCue
        // show.
        doc.InsertTime(i, cues[i][0], false, 1);
        doc.InsertTime(i, cues[i][1], false, 0);
    }
    // Called after the cues were written straight into the document and before the command runs.
    f.session.HentTekst(0, true);
    f.dialogs.rangeDialog = [](const RangeDialogRequest &) { return answer(0, 2); };
    f.RunAndRoundTrip([&] { f.range.FormatRangeTimeCodeIntervalClick(); }, ukRange);
    // Subtitle 0 is never the left side; 1..2 and 2..3 were one frame apart; 3..4 are exactly
    // two frames apart and outside the range anyway.
    EXPECT_EQ(f.after[1].InCue, 520);
    EXPECT_EQ(f.after[2].InCue, 10080);
    EXPECT_EQ(f.after[3].InCue, 11080);
    EXPECT_EQ(f.after[4].InCue, 12080);
    // The count in the message matches the two cues moved.
    EXPECT_EQ(f.prompts.asked().last().text, "2 Corrections were made.");
}

TEST(RangeFormatCommands, CorrectIntervalReportsZeroCorrections)
{
    CommandsFixture f;
    // No cues were set, so nothing moves and the count is still reported.
    f.Load({"a^", "b"});
    f.dialogs.rangeDialog = [](const RangeDialogRequest &) { return answer(0, 1); };
    f.range.FormatRangeTimeCodeIntervalClick();
    EXPECT_EQ(f.prompts.asked().last().text, "0 Corrections were made.");
}

TEST(RangeFormatCommands, SortByInCueSortsAndRefreshesTheOverview)
{
    CommandsFixture f;
    const int &refreshed = f.shell.overviewRefreshes;
    f.Load({"a^", "b", "c"});
    Core::TMemManager &doc = *f.session.document;
    // In cues 5000, none (-1) and 1000: sorting gives c, a, b, so the subtitle without an in cue
    // comes last.
    doc.InsertTime(0, 5000, false, 1);
    doc.InsertTime(1, -1, false, 1);
    doc.InsertTime(2, 1000, false, 1);
    f.session.HentTekst(0, true);
    f.RunAndRoundTrip([&] { f.range.FormatRangeSortByIncueClick(); }, ukRange);
    EXPECT_EQ(Shown(f.after[0]), "c");
    EXPECT_EQ(Shown(f.after[1]), "a");
    EXPECT_EQ(Shown(f.after[2]), "b");
    // The overview must be refreshed exactly once by the sort.
    EXPECT_EQ(refreshed, 1);
}

TEST(RangeFormatCommands, RecutStartsAtTheCurrentSubtitleWithoutASelection)
{
    CommandsFixture f;
    int from = -1, to = -1;
    // The recut dialog receives the range it should start with.
    f.dialogs.recutDialog = [&](int a, int b) { from = a, to = b; };
    f.Load({"a", "b^", "c", "d"});
    // Nothing is selected, so the range runs from the current subtitle 1 to the last index 3.
    f.range.FormatRangeRecutClick();
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 3);
}

TEST(RangeFormatCommands, EachCommandSetsUpTheDialogWithItsOwnCaptions)
{
    CommandsFixture f;
    f.Load(four);
    QList<RangeDialogRequest> asked;
    // Every request is recorded and answered as cancelled, so none of the commands changes the
    // document.
    f.dialogs.rangeDialog = [&](const RangeDialogRequest &r) {
        asked << r;
        return RangeDialogAnswer{};
    };
    f.range.FormatRangeDeleteClick();
    f.range.FormatRangeDeleteLineClick();
    f.range.FormatRangeSetTextColorClick();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].caption, "Delete a range");
    EXPECT_EQ(asked[0].choices, (QStringList{"Subtitle", "Text", "Notes", "Timecodes"}));
    EXPECT_EQ(asked[1].editLabel, "Select line:");
    EXPECT_EQ(asked[1].editText, "0");
    EXPECT_TRUE(asked[2].colorButton);
}

TEST(CaseConversion, KeepsLengthsMarkersAndCaselessCharacters)
{
    using FormatText::ToLowerKeepingLength;
    using FormatText::ToUpperKeepingLength;
    // 'ß' stays as it is, since its full upper case "SS" would change the length; the '@' and the
    // tag letters survive the Markers and Unmarkers round trip.
    const QString marked = Markers(QStringLiteral("@straße <ok>"));
    EXPECT_EQ(Unmarkers(ToUpperKeepingLength(marked)), QStringLiteral("@STRAßE <OK>"));
    // 'İ' lowered stays two characters long, and dotless 'ı' raised becomes plain 'I'.
    EXPECT_EQ(ToLowerKeepingLength(QStringLiteral("\u0130I")).size(), 2);
    EXPECT_EQ(ToUpperKeepingLength(QStringLiteral("\u0131")), QStringLiteral("I"));
    // Per character, so a final sigma is not told apart.
    EXPECT_EQ(ToLowerKeepingLength(QStringLiteral("ΟΔΟΣ")), QStringLiteral("οδοσ"));
    // A character outside the Basic Multilingual Plane is two UTF-16 units and stays two after
    // conversion.
    EXPECT_EQ(ToUpperKeepingLength(QStringLiteral("\U0001D41A")).size(), 2);
}

} // namespace
} // namespace Mq::App::Testing
