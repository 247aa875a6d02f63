// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/range/rangeselection.h>
#include <editing/range/recut.h>

#include <core/memmanager.h>
#include <core/timecode.h>

#include <gtest/gtest.h>

#include <set>

namespace Mq::Editing::Range {
namespace {

// A list whose selection the test sets.
struct FakeView final : Core::IDocumentView
{
    void beginUpdate() override {}
    void endUpdate() override {}
    void rowsReset(int) override {}
    void rowInserted(int) override {}
    void rowRemoved(int) override {}
    void rowChanged(int) override {}
    bool isVisible() const override { return true; }
    int selectedCount() const override { return int(selected.size()); }
    int firstSelected() const override { return selected.empty() ? -1 : *selected.begin(); }
    // Returns the end of the first run of consecutive selected rows, or -1 when nothing is
    // selected.
    int lastSelected() const override
    {
        if (selected.empty())
            return -1;
        int last = *selected.begin();
        while (selected.count(last + 1))
            ++last;
        return last;
    }
    void selectRow(int index, bool) override { selected = {index}; }
    std::set<int> selected;
};

// Current subtitle 3 of twelve: no selection or a single row gives 3 to 11, {4, 5, 6, 9} stops at
// 6 before the gap, and {0, 1} is taken whole.
TEST(InitialRange, FromTheSelectionOrFromTheCurrentSubtitle)
{
    FakeView view;
    Core::TMemManager doc(&view);
    doc.SetCount(12);
    doc.SetCurrent(3);
    struct Case
    {
        std::set<int> selected;
        SubtitleRange range;
    } cases[] = {
        {{}, {3, 11}},
        {{7}, {3, 11}}, // one row is no range
        {{4, 5, 6, 9}, {4, 6}},
        {{0, 1}, {0, 1}},
    };
    for (const Case &c : cases) {
        view.selected = c.selected;
        EXPECT_EQ(InitialRange(doc), c.range) << c.selected.size() << " selected";
    }
    // With no list bound, the selection cannot be asked and the current-to-last fallback is used.
    doc.SetListView(nullptr);
    EXPECT_EQ(InitialRange(doc), (SubtitleRange{3, 11}));
}

// Subtitle i: in cue 10 + 100 i frames, out cue 50 frames later.
void fill(Core::TMemManager &doc, int count)
{
    doc.SetCount(count);
    for (int i = 0; i < count; ++i) {
        doc.InsertTime(i, Core::FramesToMs(10 + 100 * i), false, 1);
        doc.InsertTime(i, Core::FramesToMs(60 + 100 * i), false, 0);
    }
}

TEST(Recut, ShiftsBothCuesOfTheRangeAsOneModifiedStep)
{
    Core::TMemManager doc;
    fill(doc, 5);
    // Subtitle 2 loses its out cue, so it keeps its in cue too, and only subtitles 1 and 3 move by
    // 1000.
    doc.InsertTime(2, -1, false, 0); // no out cue: both cues stay
    const Core::MQTexts before = doc.Texts();
    ASSERT_EQ(Recut(doc, 1, 3, true, 1000), RecutResult::Done);
    for (int i = 0; i < 5; ++i) {
        const int32_t shift = (i == 1 || i == 3) ? 1000 : 0;
        EXPECT_EQ(doc.At(i).InCue, before[i].InCue + shift) << i;
        EXPECT_EQ(doc.At(i).OutCue, before[i].OutCue == -1 ? -1 : before[i].OutCue + shift) << i;
    }
    ASSERT_EQ(doc.UndoCount(), 1);
    EXPECT_EQ(doc.UndoTop()->Kind, Core::ukRange);
    EXPECT_EQ(doc.UndoTop()->SubKind, Core::urModified);
    // One undo brings every cue back, including those of rows that were skipped.
    doc.Undo();
    EXPECT_EQ(doc.Texts(), before);
    ASSERT_EQ(Recut(doc, 0, 4, false, 400), RecutResult::Done);
    EXPECT_EQ(doc.At(0).InCue, before[0].InCue - 400);
}

TEST(Recut, ANegativeResultCancelsWithoutAnyStep)
{
    Core::TMemManager doc;
    fill(doc, 3); // the first in cue is 00:00:00:10
    ASSERT_EQ(Recut(doc, 0, 0, true, 40), RecutResult::Done);
    // Recutting one subtitle forward and undoing it leaves a redo entry for the cancelled recut to
    // leave alone.
    doc.Undo(); // leaves one redo entry behind
    const Core::MQTexts before = doc.Texts();
    const int undoCount = doc.UndoCount();
    ASSERT_TRUE(doc.CanRedo());
    // The expected NegativeCue shows that moving the first subtitle 1000 ms earlier would take its
    // in cue below zero.
    EXPECT_EQ(Recut(doc, 0, 2, false, 1000), RecutResult::NegativeCue);
    EXPECT_EQ(RecutMessage(RecutResult::NegativeCue),
              QStringLiteral("Recut cancelled due to negative timecode result!"));
    EXPECT_EQ(doc.Texts(), before);
    EXPECT_EQ(doc.UndoCount(), undoCount);
    // The redo list still holds the earlier recut, not a step of the cancelled one.
    ASSERT_GE(doc.Redo(), 0);
    EXPECT_EQ(doc.At(0).InCue, before[0].InCue + 40);
}

TEST(Recut, BadRangesChangeNothing)
{
    Core::TMemManager doc;
    fill(doc, 3);
    const Core::MQTexts before = doc.Texts();
    // Each pair fails on its own: a word, an empty To, a negative From, a reversed range, To past
    // the last row 2, and a decimal fraction.
    const std::pair<const char *, const char *> ranges[] = {{"x", "2"}, {"0", ""},  {"-1", "1"},
                                                            {"2", "1"}, {"0", "3"}, {"1.5", "2"}};
    for (const auto &[from, to] : ranges) {
        EXPECT_EQ(Recut(doc, QString::fromLatin1(from), QString::fromLatin1(to), true, 40),
                  RecutResult::RangeError)
            << from << ".." << to;
    }
    EXPECT_EQ(RecutMessage(RecutResult::RangeError), QStringLiteral("Error in Recut range!"));
    EXPECT_EQ(doc.Texts(), before);
    EXPECT_EQ(doc.UndoCount(), 0);
    // Surrounding spaces are trimmed, and a one-row range is valid.
    EXPECT_EQ(Recut(doc, QStringLiteral(" 2 "), QStringLiteral("2"), true, 40), RecutResult::Done);
}

} // namespace
} // namespace Mq::Editing::Range
