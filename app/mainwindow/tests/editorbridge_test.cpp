// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/commands/undocommands.h>
#include <app/mainwindow/editorbridge.h>
#include <app/mainwindow/stage.h>
#include <core/taggedtext.h>
#include <core/timecode.h>
#include <core/widgets/tcedit.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Mq::App;
using Mq::App::Testing::WindowFixture;
using Mq::Core::MQText;

namespace {

// Builds a test record: every row's justification cycles 1, 2, 3 (row 9 gets 1, row 10 gets 2, row
// 11 gets 1 + 11 % 3 = 3), the listed rows get their text, the first listed row gets alignFirst,
// and the cues are fixed at 40 and 2000.
MQText record(std::initializer_list<std::pair<int, const char *>> rows, uint8_t alignFirst)
{
    MQText t = Mq::Core::InitMQText();
    for (int i = 0; i < 12; ++i)
        t.Alignment[i] = uint8_t(1 + i % 3);
    for (const auto &[row, text] : rows)
        t.Lines[row] = QString::fromUtf8(text);
    // With an empty list nothing is marked as first, so alignFirst is ignored and the cycle stays
    // as it is.
    if (rows.size())
        t.Alignment[rows.begin()->first] = alignFirst;
    t.InCue = 40;
    t.OutCue = 2000;
    return t;
}

} // namespace

TEST(EditorBridge, EmptyRowsTakeTheFirstFilledRowsJustification)
{
    WindowFixture f;
    f.loadDocument(2);
    auto &doc = f.document.current();
    IEditorControl *editor = f.window->StageArea().editor();

    // Row 9 is listed first, so it gets 3; rows 0, 5 and 10 are empty and should show that 3
    // rather than their own cycle values.
    doc.Put(1, record({{9, "upper"}, {11, "lower"}}, 3));
    f.window->GoToSubtitle(1);
    for (int row : {0, 5, 10})
        EXPECT_EQ(editor->LineAlignment(row), 3) << row;
    // A filled row keeps the justification stored for it.
    EXPECT_EQ(editor->LineAlignment(11), doc.At(1).Alignment[11]);

    // All rows empty: every row takes line 11's justification.
    doc.Put(0, record({}, 0));
    // alignFirst 0 is ignored for an empty list, so the value expected on every row is row 11's
    // cycled 3.
    f.window->GoToSubtitle(0);
    for (int row = 0; row < 12; ++row)
        EXPECT_EQ(editor->LineAlignment(row), doc.At(0).Alignment[11]) << row;
}

TEST(EditorBridge, RoundTripLeavesTheRecordAndRecordsNoUndo)
{
    WindowFixture f;
    f.loadDocument(3);
    auto &doc = f.document.current();
    MQText t = record({{10, "<i>first</i>"}, {11, "second"}}, 2);
    t.Notes = QStringLiteral("a note");
    t.Tags = QStringList{"<c:red>"};
    t.TextType = Mq::Core::MQTextType::Teletext;
    doc.Put(1, t);
    f.window->GoToSubtitle(1);
    EXPECT_EQ(f.window->StageArea().textType()->text(), QStringLiteral("Teletext"));
    EXPECT_EQ(f.window->NotesMemo()->toPlainText(), QStringLiteral("a note"));
    // Counted after GoToSubtitle so that only the store below is measured.
    const int undoBefore = doc.UndoCount();
    // Storing the unchanged controls back must give an identical record, so no undo step is
    // pushed.
    f.window->Bridge().GemTekst(1);
    EXPECT_EQ(doc.UndoCount(), undoBefore);
    EXPECT_TRUE(Mq::Core::SameRecord(doc.At(1), t));
    EXPECT_EQ(doc.At(1).TextType, Mq::Core::MQTextType::Teletext);
    // GenerateMQText builds the record from the controls without storing it, and must match the
    // stored one too.
    EXPECT_TRUE(Mq::Core::SameRecord(f.window->Bridge().GenerateMQText(), t));

    // The Teletext flag and the note travel back from the controls.
    f.window->StageArea().editor()->SetTeletext(false);
    f.window->NotesMemo()->setPlainText(QStringLiteral("changed"));
    // The second store picks up the changed Teletext flag and note from the controls.
    f.window->Bridge().GemTekst(1);
    EXPECT_EQ(doc.At(1).TextType, Mq::Core::MQTextType::Normal);
    EXPECT_EQ(doc.At(1).Notes, QStringLiteral("changed"));
}

// Records as files hold them pass through the editor control and back unchanged, with no undo
// step: colour spans, italic markers, Teletext, notes, rows far apart, every justification.
TEST(EditorBridge, RoundTripsThroughTheEditorControl)
{
    // The cases pair these markers with the Tags entries in the same order.
    const QString m0 = Mq::Core::TagMarker(0);
    const QString m1 = Mq::Core::TagMarker(1);
    struct Case
    {
        const char *name;
        std::function<void(MQText &)> fill;
    };
    // Each fill starts from record({}, 1), so any row or justification it does not set keeps the
    // cycled defaults.
    const Case cases[] = {
        {"colour spans",
         [&](MQText &t) {
             t.Tags = {QStringLiteral("font color=\"#FF0000\""),
                       QStringLiteral("font color=\"#00FFFF\"")};
             t.Lines[10] =
                 QStringLiteral("A ") + m0 + QStringLiteral("red") + m0 + QStringLiteral(" word");
             t.Lines[11] = m1 + QStringLiteral("all cyan") + m1;
             t.Alignment[10] = t.Alignment[11] = 2;
         }},
        {"italics, Teletext and a note",
         [](MQText &t) {
             t.Lines[11] = QStringLiteral("<In italics> and not");
             t.Alignment[11] = 3;
             t.TextType = Mq::Core::MQTextType::Teletext;
             // The note holds a line break, which must survive the notes memo.
             t.Notes = QStringLiteral("note\nwith two lines");
         }},
        {"rows far apart",
         [](MQText &t) {
             t.Lines[0] = QStringLiteral("top");
             t.Lines[11] = QStringLiteral("bottom");
             t.Alignment[0] = 3;
             // 4 lies outside the 1 to 3 cycle that record() gives.
             t.Alignment[11] = 4;
         }},
        {"tag texts without markers",
         [](MQText &t) {
             // The tag list must come back even though no row refers to it.
             t.Tags = {QStringLiteral("font color=\"#FFFF00\"")};
             t.Lines[11] = QStringLiteral("plain");
         }},
        {"a red row over a plain one",
         [&](MQText &t) {
             t.Tags = {QStringLiteral("font color=\"#FF0000\" back-color=\"#000000\"")};
             // A single marker with no partner leaves the span open to the end of the row.
             t.Lines[10] = m0 + QStringLiteral("Red words here");
             t.Lines[11] = QStringLiteral("and normal words");
         }},
        {"adjacent markers and an empty span",
         [&](MQText &t) {
             t.Tags = {QStringLiteral("font color=\"#FF0000\""),
                       QStringLiteral("font color=\"#00FF00\"")};
             t.Lines[10] = m0 + m1 + QStringLiteral("green");
             // Two markers side by side enclose an empty span, which must not vanish on the way
             // back.
             t.Lines[11] = QStringLiteral("an ") + m0 + m0 + QStringLiteral("empty span");
         }},
        {"italic words side by side and an italic left open",
         [](MQText &t) {
             t.Lines[10] = QStringLiteral("<two> <italic words>");
             // An italic opened and never closed on its row.
             t.Lines[11] = QStringLiteral("<open to the row end");
         }},
        {"rows ending in blanks",
         [](MQText &t) {
             t.Lines[9] = QStringLiteral("first ");
             // Trailing blanks must not be trimmed.
             t.Lines[11] = QStringLiteral("last  ");
         }},
        {"rows longer than the editor is wide",
         [](MQText &t) {
             // Rows the widget has to wrap must come back as one row each, without added breaks.
             t.Lines[10] = QStringLiteral("a row of many words that runs on far beyond what any "
                                          "line of the editor holds");
             t.Lines[11] =
                 QStringLiteral("AndOneWordThatIsFarTooLongToFitIntoAnyRowOfTheEditorAtAll");
         }},
    };
    // Each case gets its own fixture, so undo counts and records from an earlier case cannot leak
    // into it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        f.loadDocument(3);
        auto &doc = f.document.current();
        MQText t = record({}, 1);
        c.fill(t);
        doc.Put(1, t);
        f.window->GoToSubtitle(1);
        EXPECT_TRUE(Mq::Core::SameRecord(f.window->Bridge().GenerateMQText(), t));
        const int undoBefore = doc.UndoCount();
        f.window->Bridge().GemTekst(1);
        EXPECT_EQ(doc.UndoCount(), undoBefore);
        EXPECT_TRUE(Mq::Core::SameRecord(doc.At(1), t));
        // The text type is checked on its own as well as through SameRecord.
        EXPECT_EQ(doc.At(1).TextType, t.TextType);
    }
}

TEST(EditorBridge, GemTekstRecordsTheUndoStepOfTheSubtitleItStores)
{
    WindowFixture f;
    f.loadDocument(3);
    auto &doc = f.document.current();
    f.window->GoToSubtitle(2);
    // Eleven empty rows plus one gives all 12 rows, with only row 11 filled.
    f.window->StageArea().editor()->SetLines(QStringList(11, QString()) << "edited");
    f.window->Bridge().GemTekst(1); // stored at 1 while 2 is current
    ASSERT_NE(doc.UndoTop(), nullptr);
    // The undo entry belongs to the index passed to GemTekst, not to the current subtitle 2, and
    // it holds the record as it was before the store.
    EXPECT_EQ(doc.UndoTop()->Index, 1);
    EXPECT_EQ(doc.UndoTop()->Text.Lines[11], QStringLiteral("Text 1"));
    EXPECT_EQ(doc.At(1).Lines[11], QStringLiteral("edited"));
}

TEST(EditorBridge, PreviewBoxesAndCountersAtTheEnds)
{
    WindowFixture f;
    f.loadDocument(1);
    Stage &stage = f.window->StageArea();
    EXPECT_EQ(stage.textCounter()->text(), QStringLiteral("0 Titles"));
    // With a single subtitle there is no neighbour on either side, so every preview box and both
    // outer cue boxes stay blank.
    f.window->Bridge().HentPreviewTekst(0);
    auto boxes = stage.previewBoxes();
    for (IEditorControl *box : boxes)
        EXPECT_EQ(box->Lines().join(QString()), QString());
    EXPECT_EQ(stage.cueBoxes()[0]->text(), Mq::Core::EmptyTimeCode);
    EXPECT_EQ(stage.cueBoxes()[3]->text(), Mq::Core::EmptyTimeCode);

    // The same fixture is reloaded, and the boxes fetched above are still the ones shown.
    f.loadDocument(3);
    f.window->GoToSubtitle(1);
    EXPECT_EQ(boxes[1]->Lines().first(), QStringLiteral("Text 0"));
    EXPECT_EQ(boxes[3]->Lines().first(), QStringLiteral("Text 2"));
    EXPECT_EQ(stage.cueBoxes()[0]->GetMilisecs(), 800);
    EXPECT_EQ(stage.cueBoxes()[3]->GetMilisecs(), 2000);
    // At subtitle 1 the first two slots refer to the previous subtitle 0 and the last two to the
    // next subtitle 2.
    EXPECT_EQ(f.window->Bridge().PreviewIndexes(), (std::array<int, 4>{0, 0, 2, 2}));
    // Subtitle 2 is the last one, so the next-subtitle box and its cue show nothing.
    f.window->GoToSubtitle(2);
    EXPECT_EQ(boxes[3]->Lines().first(), QString());
    EXPECT_EQ(stage.cueBoxes()[3]->text(), Mq::Core::EmptyTimeCode);
}

TEST(EditorBridge, CaretAfterLoadFollowsCursorAtBottomLine)
{
    for (bool bottom : {true, false}) {
        WindowFixture f;
        f.preferences.CursorAtBottomLine = bottom;
        f.loadDocument(3);
        // Rows 8 and 11 are the first and last filled rows.
        f.document.current().Put(2, record({{8, "top"}, {11, "bottom"}}, 1));
        f.window->GoToSubtitle(2);
        int line = 0, column = 0;
        f.window->Bridge().GetEditPos(line, column);
        // With CursorAtBottomLine the caret starts on the last filled row, otherwise on the first,
        // and always at column 0.
        EXPECT_EQ(line, bottom ? 11 : 8);
        EXPECT_EQ(column, 0);
    }
}

// Paging with the keys through a subtitle whose red row stands over a plain one stores nothing:
// the rows keep their colours, no undo step is taken, and New has nothing to ask about.
TEST(EditorBridge, PagingThroughAColouredSubtitleChangesNothing)
{
    WindowFixture f;
    f.loadDocument(3);
    auto &doc = f.document.current();
    // Row 10 is listed first only so it takes justification 1; its coloured text is set just
    // below.
    MQText t = record({{10, ""}, {11, "and normal words"}}, 1);
    t.Tags = {QStringLiteral("font color=\"#FF0000\" back-color=\"#000000\"")};
    t.Lines[10] = Mq::Core::TagMarker(0) + QStringLiteral("Red words here");
    doc.Put(1, t);
    // The window must be shown and active so that the key clicks reach the focused editor.
    f.window->show();
    QApplication::setActiveWindow(f.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    QWidget *editor = f.window->StageArea().editor()->widget();
    editor->setFocus();
    // With three subtitles this goes 0, 1, 2 and back to 0, storing subtitle 1 on each pass
    // through it.
    QTest::keyClick(editor, Qt::Key_PageDown);
    QTest::keyClick(editor, Qt::Key_PageDown);
    QTest::keyClick(editor, Qt::Key_PageUp);
    QTest::keyClick(editor, Qt::Key_PageUp);
    EXPECT_EQ(doc.GetCurrent(), 0);
    // The two rows are compared one by one before the whole record, so a failure shows which row
    // lost its colour.
    EXPECT_EQ(doc.At(1).Lines[10], t.Lines[10]);
    EXPECT_EQ(doc.At(1).Lines[11], t.Lines[11]);
    EXPECT_TRUE(Mq::Core::SameRecord(doc.At(1), t));
    EXPECT_EQ(doc.UndoCount(), 0);
    EXPECT_FALSE(f.window->Session().Modified);
    EXPECT_FALSE(f.window->Commands().action(Cmd::EditUndo).isEnabled());

    // New asks to save only when there are changes, so any prompt recorded here is reported as a
    // failure.
    f.window->Commands().action(Cmd::FileNew).trigger();
    for (const auto &p : f.prompts.asked())
        ADD_FAILURE() << p.text.toStdString();
}
