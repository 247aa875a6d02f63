// SPDX-License-Identifier: GPL-3.0-or-later
// Random sequences of edit, format and range commands, typing, moves and Undo/Redo at random
// points (fixed seeds) never break the document: 12 rows, every marker names a tag of its
// subtitle, cues set or -1, the current index inside the document.
#include "commandsfixture.h"

#include <core/taggedtext.h>

#include <QRandomGenerator>

namespace Mq::App::Testing {
namespace {

// A row holds 0 to 3 words, since bounded(4) is exclusive, so empty rows occur. The words are
// passed through Markers before the row is returned.
QString randomRow(QRandomGenerator &rng)
{
    static const QStringList words = {"one", "two",  "- say", "<it>", "end.", "<open", "shut>",
                                      "x",   "@red", "#blue", "a -",  "-> b", "<- c"};
    QStringList row;
    const int n = rng.bounded(4);
    for (int i = 0; i < n; ++i)
        row << words[rng.bounded(int(words.size()))];
    return Markers(row.join(QLatin1Char(' ')));
}

// Only rows 8 to MaxLines-1 are filled; the rest keep what InitMQText gives. InCue is -1 in one
// case out of three, otherwise 0..99999. OutCue is -1 with it, otherwise InCue plus 0..4999.
Core::MQText randomSubtitle(QRandomGenerator &rng)
{
    Core::MQText t = Core::InitMQText();
    for (int row = 8; row < Core::MaxLines; ++row)
        t.Lines[size_t(row)] = randomRow(rng);
    t.Tags = {FontColorTag(QStringLiteral("Red")), FontColorTag(QStringLiteral("Blue"))};
    t.InCue = rng.bounded(3) == 0 ? -1 : rng.bounded(100000);
    t.OutCue = t.InCue < 0 ? -1 : t.InCue + rng.bounded(5000);
    return t;
}

// A failed ASSERT here ends only this function, so the caller checks HasFatalFailure afterwards.
void checkInvariants(ModelSession &s, int seed, int step)
{
    const Core::TMemManager &doc = *s.document;
    // Every failure carries the seed and step, and the fixed seeds make the failing sequence
    // repeatable.
    SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
    ASSERT_GE(doc.Count(), 1);
    ASSERT_GE(doc.GetCurrent(), 0);
    ASSERT_LT(doc.GetCurrent(), doc.Count());
    ASSERT_EQ(s.editor.LineCount(), Core::MaxLines);
    for (int i = 0; i < doc.Count(); ++i) {
        const Core::MQText &t = doc.At(i);
        for (const QString &row : t.Lines)
            for (const QChar ch : row) {
                // Each stored tag marker must index into this subtitle's own Tags list.
                if (Core::IsStoredTagMarker(ch)) {
                    ASSERT_LT(Core::TagIndexOfMarker(ch), t.Tags.size()) << "subtitle " << i;
                }
            }
        for (uint8_t j : t.Alignment)
            ASSERT_LE(j, 4);
        ASSERT_GE(t.InCue, -1);
        ASSERT_GE(t.OutCue, -1);
    }
}

TEST(CommandsRandom, SequencesKeepTheDocumentWhole)
{
    for (const int seed : {1, 2, 3, 42, 2026}) {
        QRandomGenerator rng{quint32(seed)};
        CommandsFixture f;
        QList<Core::MQText> subs;
        for (int i = 0; i < 6; ++i)
            subs << randomSubtitle(rng);
        f.session.Load(subs, 0);
        RangeDialogAnswer next;
        // The answer is captured by reference, so each step's freshly drawn next is what the range
        // commands receive.
        f.dialogs.rangeDialog = [&](const RangeDialogRequest &) { return next; };
        // The italic correction stub just strips '<' and '>' from every row.
        f.dialogs.correctItalic = [](Core::MQText &t) {
            for (QString &row : t.Lines) {
                row.remove(QLatin1Char('<'));
                row.remove(QLatin1Char('>'));
            }
        };
        // The paste stub always answers -1 and never touches the document.
        f.dialogs.paste = [](int, int, int) { return -1; };
        FormatCommands &fc = f.format;
        EditCommands &ec = f.edit;
        RangeFormatCommands &rc = f.range;
        // The lambdas capture rng by reference, so FormatSetColor's second argument is drawn at
        // the moment it runs.
        const QList<std::function<void()>> commands = {
            [&] { fc.FormatToggleItalicClick(); },
            [&] { fc.FormatToggleJustificationClick(); },
            [&] { fc.FormatToggleLineJustificationClick(); },
            [&] { fc.FormatToggleEmdashClick(); },
            [&] { fc.FormatSetColor(FontColorTag(QStringLiteral("Green")), rng.bounded(2)); },
            [&] { fc.FormatColorRemoveColorTagClick(); },
            [&] { fc.FormatMoveLineUpClick(); },
            [&] { fc.FormatMoveLineDownClick(); },
            [&] { fc.FormatMoveLastWordDownClick(); },
            [&] { fc.FormatMoveFirstWordUpClick(); },
            [&] { fc.FormatToggleTextTypeClick(); },
            [&] { fc.FormatSplitClick(); },
            [&] { fc.FormatMergeClick(); },
            [&] { fc.FormatDeletepreviouswordClick(); },
            [&] { fc.FormatDeletenextword1Click(); },
            [&] { ec.EditInsertClick(); },
            [&] { ec.EditDeleteClick(); },
            [&] { ec.EditDeletetextClick(); },
            [&] { ec.EditDeletelineClick(); },
            [&] { ec.EditClearLineClick(); },
            [&] { ec.EditCutClick(); },
            [&] { ec.EditPasteClick(); },
            [&] { rc.FormatRangeTimeCodeIntervalClick(); },
            [&] { rc.FormatRangeSortByIncueClick(); },
            [&] { rc.FormatRangeItalicClick(); },
            [&] { rc.FormatCorrectItalicClick(); },
            [&] { rc.FormatRangeUpperLowerCaseClick(); },
            [&] { rc.FormatRangeJustificationClick(); },
            [&] { rc.FormatRangeDeleteClick(); },
            [&] { rc.FormatRangeSetTextColorClick(); },
            [&] { rc.FormatRangeChangeTextTypeClick(); },
            [&] { rc.FormatRangeDeleteLineClick(); },
        };
        for (int step = 0; step < 400; ++step) {
            ModelSession &s = f.session;
            Core::TMemManager &doc = *s.document;
            const int count = doc.Count();
            // The range is always inside the document: from is in [0, count) and to in [from,
            // count). For count 6 and from 4, to is 4 or 5. editText is -1..12 because the upper
            // bound is exclusive. colorTag is Red two times in three; otherwise it is empty and
            // removeColor is set.
            next = RangeDialogAnswer{};
            next.confirmed = rng.bounded(5) != 0;
            next.from = rng.bounded(count);
            next.to = next.from + rng.bounded(count - next.from);
            next.choice = rng.bounded(4);
            next.checked = rng.bounded(2);
            next.editText = QString::number(rng.bounded(-1, 13));
            next.colorTag = rng.bounded(3) ? FontColorTag(QStringLiteral("Red")) : QString();
            next.removeColor = next.colorTag.isEmpty();
            // The column may equal the row's length, so the end of the row can be reached.
            const int row = rng.bounded(Core::MaxLines);
            s.editor.SetCaretXY(QPoint(rng.bounded(int(s.editor.Lines()[row].size()) + 1), row));
            switch (rng.bounded(10)) {
            case 0: // type
                s.editor.InsertText(QStringLiteral("ab "));
                break;
            case 1: { // move to another subtitle, as Page Down does
                // The editor is stored before current changes, so typed text goes to the subtitle
                // it was typed into.
                s.GemTekst(doc.GetCurrent());
                doc.SetCurrent(rng.bounded(count));
                s.HentTekst(doc.GetCurrent(), true);
                break;
            }
            case 2: { // undo or redo, as the Edit menu does
                s.GemTekst(doc.GetCurrent());
                // The returned index is clamped, so current stays inside the document even when
                // the index is at or past its end. A negative result leaves current alone.
                const int i = rng.bounded(2) ? doc.Undo() : doc.Redo();
                if (i >= 0)
                    doc.SetCurrent(std::min(i, doc.Count() - 1));
                // lastLoaded is cleared before the reload, since Undo or Redo may have changed the
                // very subtitle the editor holds.
                s.lastLoaded = -1;
                s.HentTekst(doc.GetCurrent(), true);
                break;
            }
            case 3: { // select some text
                const QString &line = s.editor.Lines()[row];
                // A selection needs at least two characters. It spans column 0 to size-1 of the
                // chosen row.
                if (line.size() > 1) {
                    s.editor.SetSelStart(QPoint(0, row));
                    s.editor.SetSelEnd(QPoint(int(line.size()) - 1, row));
                }
                commands[rng.bounded(int(commands.size()))]();
                break;
            }
            // Steps 4 to 9 (six in ten) run a random command with whatever caret was just placed.
            default:
                commands[rng.bounded(int(commands.size()))]();
                break;
            }
            // The editor is stored before the check, so the invariants also cover what the editor
            // alone held.
            s.GemTekst(doc.GetCurrent());
            checkInvariants(s, seed, step);
            // This stops the whole test at the first broken step instead of piling up failures
            // from later steps.
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

} // namespace
} // namespace Mq::App::Testing
