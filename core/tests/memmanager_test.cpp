// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakedocumentview.h"

#include <core/framerate.h>
#include <core/memmanager.h>
#include <core/timecode.h>

#include <gtest/gtest.h>

#include <functional>

using namespace Mq::Core;
using Mq::Core::Testing::FakeDocumentView;

namespace {

// Builds a record whose given lines fill the bottom rows and whose cues are as given. Rows run up
// to index 11 in these tests, so two lines land on rows 10 and 11.
MQText textWith(std::initializer_list<QString> bottomRows, int32_t in = -1, int32_t out = -1)
{
    MQText t = InitMQText();
    int row = MaxLines - int(bottomRows.size());
    for (const QString &s : bottomRows)
        t.Lines[size_t(row++)] = s;
    t.InCue = in;
    t.OutCue = out;
    return t;
}

// Builds a document holding only the given records. Each record's bottom line is its position as a
// number, and its out cue is in + 1000, or -1 when in is -1. For example, {5000, -1} gives "0"
// from 5000 to 6000 and "1" with both cues unset.
std::unique_ptr<TMemManager> docWithCues(std::initializer_list<int32_t> ins)
{
    auto doc = std::make_unique<TMemManager>();
    doc->Clear();
    int n = 0;
    for (int32_t in : ins)
        doc->Add(textWith({QString::number(n++)}, in, in < 0 ? -1 : in + 1000));
    return doc;
}

} // namespace

// A fresh document holds one record, index 0, running from 0 to 320 ms at 25 fps. Statistics skip
// that record unless told to include it; with nothing else they return false and report start -1.
TEST(MemManager, NewDocumentHoldsTheZeroSubtitle)
{
    FrameRate::Instance().Set(25, FrameRate::Source::Preferences);
    TMemManager doc;
    ASSERT_EQ(doc.Count(), 1);
    EXPECT_EQ(doc.GetTime(0, 1), 0);
    EXPECT_EQ(doc.GetTime(0, 2), 320);
    int32_t start, stop;
    EXPECT_FALSE(doc.GetStatistics(start, stop, false));
    EXPECT_EQ(start, -1);
    EXPECT_TRUE(doc.GetStatistics(start, stop, true));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(stop, 320);
}

// Put at index 5 on a two-record document fills indices 2 to 4 with zeroed records, whose
// alignment and times are 0. The view ends at 5 rows because record 0 has no row, and every row
// event came inside a bracket that was closed again.
TEST(MemManager, PutBeyondTheEndGrowsWithZeroFilledRecords)
{
    FakeDocumentView view;
    TMemManager doc(&view);
    doc.Add(InitMQText());
    EXPECT_EQ(view.rows, 1); // no row for the zero subtitle
    doc.Put(5, textWith({"X"}));
    ASSERT_EQ(doc.Count(), 6);
    for (int i = 2; i <= 4; ++i) {
        EXPECT_EQ(doc.GetAlignment(i, 0), 0);
        EXPECT_EQ(doc.GetTime(i, 1), 0);
        EXPECT_EQ(doc.GetTime(i, 2), 0);
    }
    EXPECT_EQ(view.rows, 5);
    EXPECT_TRUE(view.inBracket);
    EXPECT_EQ(view.depth, 0);
}

// Each indexed operation is tried at -1 and at Count(). It must throw ERangeError naming the
// operation and the index, for example "Function TMemManager.Get generated an exception at index
// 2" for this two-record document.
TEST(MemManager, RangeErrorsNameTheOperationAndChangeNothing)
{
    FakeDocumentView view;
    TMemManager doc(&view);
    doc.Clear();
    doc.Add(textWith({"A"}));
    doc.Add(textWith({"B"}));
    const MQTexts before = doc.Texts();
    const MQText r = InitMQText();
    const std::vector<std::pair<const char *, std::function<void(int)>>> ops = {
        {"Get", [&](int i) { doc.Get(i); }},
        {"GetIntoString", [&](int i) { doc.GetIntoString(i, 0); }},
        {"GetAllIntoLargeString", [&](int i) { doc.GetAllIntoLargeString(i, true); }},
        {"SetAllFromLargeString", [&](int i) { doc.SetAllFromLargeString(i, "X\r\n"); }},
        {"GetAlignment", [&](int i) { doc.GetAlignment(i, 0); }},
        {"SetAlignment", [&](int i) { doc.SetAlignment(i, 0, 2); }},
        {"GetTime", [&](int i) { doc.GetTime(i, 1); }},
        {"InsertTime", [&](int i) { doc.InsertTime(i, 5, false, 1); }},
        {"InsertLine", [&](int i) { doc.InsertLine(i, "x", 1); }},
        {"GetAllCharCount", [&](int i) { doc.GetAllCharCount(i); }},
        {"Delete", [&](int i) { doc.Delete(i); }},
    };
    for (const auto &[name, op] : ops) {
        for (int bad : {-1, doc.Count()}) {
            try {
                op(bad);
                ADD_FAILURE() << name << " accepted index " << bad;
            } catch (const ERangeError &e) {
                EXPECT_EQ(std::string(e.what()), std::string("Function TMemManager.") + name +
                                                     " generated an exception at index " +
                                                     std::to_string(bad));
            }
        }
    }
    // Operations that grow or insert still refuse what would corrupt memory.
    EXPECT_THROW(doc.Put(-1, r), ERangeError);
    EXPECT_THROW(doc.Insert(-1, r), ERangeError);
    EXPECT_THROW(doc.Insert(doc.Count() + 1, r), ERangeError);
    EXPECT_THROW(doc.SetCount(-1), ERangeError);
    // Row 12 and alignment row -1 fall outside the row range and must be refused as well.
    EXPECT_THROW(doc.GetIntoString(0, 12), ERangeError);
    EXPECT_THROW(doc.SetAlignment(0, -1, 1), ERangeError);
    // None of the refused calls may alter the records or the view's row count, or leave an update
    // bracket open.
    EXPECT_EQ(doc.Texts(), before);
    EXPECT_EQ(view.rows, doc.Count());
    EXPECT_EQ(view.depth, 0);
}

// Record 0 never has a view row, so after the inserts and the delete the view holds Count()-1
// rows. SetCount and Clear are checked against fixed row counts, and destroying the document
// leaves the view with no rows.
TEST(MemManager, ListKeepsOneRowPerRecord)
{
    FakeDocumentView view;
    auto doc = std::make_unique<TMemManager>(&view);
    doc->Add(textWith({"A"}));
    doc->Insert(0, textWith({"B"}));
    doc->Insert(doc->Count(), textWith({"C"}));
    doc->Delete(1);
    EXPECT_EQ(view.rows, doc->Count() - 1); // the zero subtitle never got a row
    doc->SetCount(7);
    EXPECT_EQ(view.rows, 7);
    doc->Clear();
    EXPECT_EQ(view.rows, 0);
    doc->Add(textWith({"A"}));
    doc.reset();
    EXPECT_EQ(view.rows, 0);
    EXPECT_TRUE(view.inBracket);
    EXPECT_EQ(view.depth, 0);
}

// Taking a whole read file at once leaves the document and its list as adding one by one does,
// whether the document was cleared first or already held records.
TEST(MemManager, AppendIsAddOneByOne)
{
    const MQTexts read = {textWith({"A"}, 0, 1000), textWith({"B", "b"}, 2000, 3000),
                          textWith({"C"}, 4000, 5000)};
    // Runs once on cleared documents and once on documents still holding the zero subtitle. Append
    // must give equal records, equal row counts and the same sequence of inserted row indices as
    // adding one record at a time.
    for (const bool cleared : {true, false}) {
        FakeDocumentView addedView, appendedView;
        TMemManager added(&addedView), appended(&appendedView);
        if (cleared) {
            added.Clear();
            appended.Clear();
        }
        for (const MQText &t : read)
            added.Add(t);
        appended.Append(read);
        ASSERT_EQ(appended.Count(), added.Count()) << cleared;
        for (int i = 0; i < added.Count(); ++i)
            EXPECT_TRUE(appended.At(i) == added.At(i)) << cleared << " record " << i;
        EXPECT_EQ(appendedView.rows, addedView.rows) << cleared;
        EXPECT_EQ(appendedView.inserted, addedView.inserted) << cleared;
        EXPECT_TRUE(appendedView.inBracket);
        EXPECT_EQ(appendedView.depth, 0);
        added.SetListView(nullptr);
        appended.SetListView(nullptr);
    }
}

// With true, the empty upper rows are included, so two bottom lines come after ten CR LF pairs.
// With false, leading empty rows are dropped, but an empty row between text rows stays as an empty
// line.
TEST(MemManager, LinesToLargeString)
{
    const MQText t = textWith({"A", "B"});
    EXPECT_EQ(TMemManager::LinesToLargeString(t, false), "A\r\nB\r\n");
    EXPECT_EQ(TMemManager::LinesToLargeString(t, true),
              QString("\r\n").repeated(10) + "A\r\nB\r\n");
    EXPECT_EQ(TMemManager::LinesToLargeString(InitMQText(), false), "");
    const MQText gap = textWith({"A", "", "B"});
    EXPECT_EQ(TMemManager::LinesToLargeString(gap, false), "A\r\n\r\nB\r\n");
}

// Lines are placed so the last one lands on row 11, and rows above them keep their content. Text
// without a final CR LF joins its last two lines: "P\r\nQ" leaves "PQ" on row 11 with "A" still
// above it.
TEST(MemManager, LargeStringToLines)
{
    struct Case
    {
        QString text;
        std::vector<QString> bottomRows; // rows ending at row 11
    };
    const std::vector<Case> cases = {
        {"X\r\n", {"A", "X"}}, // rows above the text keep their content
        {"", {"A", "B"}},      // nothing changes
        {"P\r\nQ\r\n", {"P", "Q"}},
        {"P\r\nQ", {"A", "PQ"}}, // no final line break joins the last two lines
        {"1\r\n2\r\n3\r\n", {"1", "2", "3"}},
    };
    for (const Case &c : cases) {
        MQText t = textWith({"A", "B"});
        TMemManager::LargeStringToLines(t.Lines, c.text);
        const int first = MaxLines - int(c.bottomRows.size());
        for (size_t k = 0; k < c.bottomRows.size(); ++k)
            EXPECT_EQ(t.Lines[size_t(first) + k], c.bottomRows[k]) << c.text.toStdString();
    }
    MQText many = InitMQText();
    QString fourteen;
    for (int i = 0; i < 14; ++i)
        fourteen += QString::number(i) + "\r\n";
    TMemManager::LargeStringToLines(many.Lines, fourteen);
    EXPECT_EQ(many.Lines[0], "2");
    EXPECT_EQ(many.Lines[11], "13");
}

// Setting the record from "X\r\n" changes only row 11, so row 10 keeps "A".
TEST(MemManager, SetAllFromLargeStringKeepsUpperRows)
{
    TMemManager doc;
    doc.Put(0, textWith({"A", "B"}));
    doc.SetAllFromLargeString(0, "X\r\n");
    EXPECT_EQ(doc.GetIntoString(0, 10), "A");
    EXPECT_EQ(doc.GetIntoString(0, 11), "X");
}

// Records with cue -1 move behind the set ones, keeping their order: {5000, -1, 1000, -1} becomes
// 2, 0, 1, 3, and the sort leaves a "Modified range" undo step. With no cue set nothing moves.
// Equal cues keep their order, so {200, 100, 200, 100} becomes 1, 3, 0, 2.
TEST(MemManager, SortByInCueMovesUnsetCuesBehindAndRecordsARangeStep)
{
    auto doc = docWithCues({5000, -1, 1000, -1});
    doc->SortByInCue();
    std::vector<QString> order;
    for (const MQText &t : doc->Texts())
        order.push_back(t.Lines[11]);
    EXPECT_EQ(order, (std::vector<QString>{"2", "0", "1", "3"}));
    ASSERT_NE(doc->UndoTop(), nullptr);
    EXPECT_EQ(GetUndoKindText(*doc->UndoTop()), "Modified range");

    auto unset = docWithCues({-1, -1, -1});
    const MQTexts before = unset->Texts();
    unset->SortByInCue();
    EXPECT_EQ(unset->Texts(), before);

    auto ties = docWithCues({200, 100, 200, 100});
    ties->SortByInCue();
    std::vector<QString> tieOrder;
    for (const MQText &t : ties->Texts())
        tieOrder.push_back(t.Lines[11]);
    EXPECT_EQ(tieOrder, (std::vector<QString>{"1", "3", "0", "2"}));
}

// Comparison ignores the text type and the alignment of an empty row (row 0 here). Alignment on
// the filled row 11, or an added tag, makes the records differ.
TEST(MemManager, SameRecordIgnoresAlignmentOfEmptyRowsAndTextType)
{
    TMemManager doc;
    MQText a = textWith({"Hello"});
    doc.Put(0, a);
    MQText b = a;
    b.Alignment[0] = 3;
    b.TextType = MQTextType::Teletext;
    EXPECT_TRUE(doc.EqualsAt(b, 0));
    b.Alignment[11] = 3;
    EXPECT_FALSE(doc.EqualsAt(b, 0));
    MQText c = a;
    c.Tags << "font color=\"#FF0000\"";
    EXPECT_FALSE(SameRecord(a, c));
}

// The clone's records and undo stack are its own, but its metadata is shared: a title set through
// the clone is seen by the original.
TEST(MemManager, CloneIsIndependentButSharesMetadata)
{
    TMemManager doc;
    doc.Put(0, textWith({"A"}));
    doc.GetMetaData().Title = "Film";
    auto clone = doc.Clone();
    clone->Put(0, textWith({"B"}));
    clone->Add(textWith({"C"}));
    EXPECT_EQ(doc.GetIntoString(0, 11), "A");
    EXPECT_EQ(doc.Count(), 1);
    clone->GetMetaData().Title = "Other";
    EXPECT_EQ(doc.GetMetaData().Title, "Other");
    EXPECT_EQ(clone->UndoCount(), 0);
}

// At 25 fps a frame is 40 ms, so 1000 and 2000 are already aligned and nothing is reported. 1013
// rounds to 1000 and 2031 to 2040, so the call returns true with a single warning covering both
// changes.
TEST(MemManager, AlignTimesToFramesWarnsOnceAndOnlyOnChange)
{
    FrameRate::Instance().Set(25, FrameRate::Source::Preferences);
    auto doc = docWithCues({1000, 2000});
    QStringList warnings;
    EXPECT_FALSE(doc->AlignTimesToFrames(&warnings));
    EXPECT_TRUE(warnings.isEmpty());
    doc->SetTime(0, 1013, 1);
    doc->SetTime(1, 2031, 2);
    EXPECT_TRUE(doc->AlignTimesToFrames(&warnings));
    EXPECT_EQ(warnings, QStringList{"Corrected timecodes that were not completely aligned by "
                                    "miliseconds to the current framerate."});
    EXPECT_EQ(doc->GetTime(0, 1), 1000);
    EXPECT_EQ(doc->GetTime(1, 2), 2040);
}

// "a b" and "c" count 3 characters, so blanks are not counted. InsertLine with alignment 3 puts
// "new" on row 11 and moves "c" up to row 10. Ignored words match case-sensitively. SetCurrent
// selects the row in the view, centred after SetCentreRow(true), and a document with no view
// reports -1 for the selected count and the node index.
TEST(MemManager, SmallQueries)
{
    FakeDocumentView view;
    TMemManager doc(&view);
    doc.Put(0, textWith({"a b", "c"}));
    EXPECT_EQ(doc.GetAllCharCount(0), 3);
    EXPECT_TRUE(doc.HasText(0));
    doc.InsertLine(0, "new", 3);
    EXPECT_EQ(doc.GetIntoString(0, 11), "new");
    EXPECT_EQ(doc.GetIntoString(0, 10), "c");
    EXPECT_EQ(doc.GetAlignment(0, 11), 3);
    doc.AddIgnoredWord("Kalle");
    EXPECT_TRUE(doc.IsIgnoredWord("Kalle"));
    EXPECT_FALSE(doc.IsIgnoredWord("kalle"));
    doc.SetCentreRow(true);
    doc.SetCurrent(0);
    EXPECT_EQ(view.selected, 0);
    EXPECT_TRUE(view.centred);
    EXPECT_EQ(doc.FirstSelected(), 0);
    TMemManager unbound;
    EXPECT_EQ(unbound.SelectedCount(), -1);
    EXPECT_EQ(unbound.NodeAtIndex(0), -1);
}
