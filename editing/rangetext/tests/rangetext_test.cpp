// SPDX-License-Identifier: GPL-3.0-or-later
// The range text writer and reader, and the copy and cut actions on documents.
#include <editing/rangetext/rangecopy.h>
#include <editing/rangetext/rangetext.h>

#include <core/framerate.h>
#include <core/memmanager.h>
#include <core/timecode.h>

#include <gtest/gtest.h>

using namespace Mq::Editing::RangeText;
using Mq::Core::InitMQText;
using Mq::Core::MQText;
using Mq::Core::TMemManager;

namespace {

// The 58-underscore line that separates blocks.
const QString Sep = QString(58, QLatin1Char('_'));

// Subtitle i: "Sub i" on row 11 (and row 10 from i 2 on), alignments varied, cues i s..i s + 2 s.
void fill(TMemManager &doc, int count)
{
    doc.SetCount(0);
    // Alignments cycle 1, 2, 3, 4 by index. The writer puts one TAB fewer than the alignment value
    // before a row.
    const uint8_t alignments[] = {1, 2, 3, 4};
    for (int i = 0; i < count; ++i) {
        MQText t = InitMQText();
        t.Lines[11] = QStringLiteral("Sub %1").arg(i);
        t.Alignment[11] = alignments[i % 4];
        if (i >= 2) {
            t.Lines[10] = QStringLiteral("Top %1").arg(i);
            t.Alignment[10] = alignments[(i + 1) % 4];
        }
        // At 25 frames per second, an InCue of 1000 writes as 00:00:01:00.
        t.InCue = i * 1000;
        t.OutCue = i * 1000 + 2000;
        doc.Add(t);
    }
}

// Records as the reader gives them back: the text fields that travel in range text.
bool sameTravelling(const MQText &a, const MQText &b)
{
    return a.Lines == b.Lines && a.Alignment == b.Alignment && a.InCue == b.InCue &&
           a.OutCue == b.OutCue;
}

} // namespace

TEST(RangeText, WritesBlocksWithAlignmentTabsCueLinesAndSeparators)
{
    // Cue text depends on the frame rate, so the rate is fixed first.
    Mq::Core::FrameRate::Instance().Set(25, Mq::Core::FrameRate::Source::Preferences);
    TMemManager doc;
    fill(doc, 4);
    MQText t = doc.Get(3);
    t.Lines[8] = QStringLiteral("high");
    // Row 9 stays empty between "high" and row 10, so the block writes an empty line there.
    // Subtitle 2 writes row 10 with alignment 4 as three TABs and row 11 with alignment 3 as two.
    // Subtitle 3 writes row 10 with alignment 1 and no TABs.
    t.Alignment[8] = 0; // unset: no TABs
    doc.Put(3, t);
    EXPECT_EQ(BuildRangeText(doc, 2, 3, false),
              QStringLiteral("\t\t\tTop 2\r\n\t\tSub 2\r\n") + Sep + QStringLiteral("\r\n") +
                  QStringLiteral("high\r\n\r\nTop 3\r\n\t\t\tSub 3\r\n"));
    // Subtitle 1 has alignment 2, which gives one TAB. Its cues of 1000 and 3000 give two cue
    // lines, and a single block ends without a separator.
    EXPECT_EQ(HentTekst(doc, 1, true),
              QStringLiteral("\tSub 1\r\n\t\t\t\t00:00:01:00\r\n\t\t\t\t00:00:03:00\r\n"));
    // An empty subtitle is one empty row, so a range of them comes back as many subtitles.
    doc.Put(0, InitMQText());
    // The unset cues of an empty subtitle write as underscores in place of digits.
    EXPECT_EQ(HentTekst(doc, 0, true),
              QStringLiteral("\r\n\t\t\t\t__:__:__:__\r\n\t\t\t\t__:__:__:__\r\n"));
}

// Copy 3..5 with cues into another document: the same rows, alignments (centred block too) and
// cues, inserted as one undo step.
TEST(RangeText, ACopiedRangePastesBackAsTheSameSubtitles)
{
    // Cue text depends on the frame rate, so the rate is fixed first.
    Mq::Core::FrameRate::Instance().Set(25, Mq::Core::FrameRate::Source::Preferences);
    for (bool withCues : {true, false}) {
        TMemManager source;
        fill(source, 8);
        const QString text = CopyRange(source, Range{3, 5}, withCues);
        TMemManager target;
        fill(target, 2);
        // The blocks become subtitles 1..3 of the target, and its old subtitle 1 moves to index 4.
        const SaveResult r = SaveTextToWordFormat(target, 1, text, SaveMode::Insert);
        EXPECT_EQ(r.first, 1);
        EXPECT_EQ(r.last, 3);
        ASSERT_EQ(target.Count(), 5);
        for (int k = 0; k < 3; ++k) {
            MQText expected = source.Get(3 + k);
            // Without cue lines, the reader leaves both cues at -1.
            if (!withCues)
                expected.InCue = expected.OutCue = -1;
            EXPECT_TRUE(sameTravelling(target.Get(1 + k), expected)) << k << withCues;
        }
        EXPECT_EQ(target.Get(4).Lines[11], QStringLiteral("Sub 1"));
        EXPECT_EQ(target.UndoCount(), 1);
        target.Undo();
        ASSERT_EQ(target.Count(), 2);
        EXPECT_EQ(target.Get(1).Lines[11], QStringLiteral("Sub 1"));
    }
}

TEST(RangeText, ReaderRules)
{
    Mq::Core::FrameRate::Instance().Set(25, Mq::Core::FrameRate::Source::Preferences);
    struct Row
    {
        int row;
        const char *text;
        int alignment;
    };
    struct Case
    {
        const char *name;
        QString text;
        int blocks;
        QList<Row> rows; // of the first block
        int32_t in, out;
    };
    const QString cue1 = QStringLiteral("\t\t\t\t00:00:01:00"),
                  cue2 = QStringLiteral("\t\t\t\t00:00:02:00");
    // Thirteen rows, r0..r12, one more than a subtitle's rows 0..11 hold.
    QString thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen += QStringLiteral("r%1\r\n").arg(i);
    const Case cases[] = {
        {"tabs give alignment",
         QStringLiteral("a\r\n\tb\r\n\t\tc\r\n\t\t\td\r\n"),
         1,
         {{8, "a", 1}, {9, "b", 2}, {10, "c", 3}, {11, "d", 4}},
         -1,
         -1},
        {"first cue line in, later ones out",
         QStringLiteral("a\r\n") + cue1 + QStringLiteral("\r\n") + cue2 + QStringLiteral("\r\n") +
             cue2.left(4) + QStringLiteral("00:00:03:00\r\n"),
         1,
         {{11, "a", 1}},
         1000,
         3000},
        {"missing cues are -1", QStringLiteral("a\r\n"), 1, {{11, "a", 1}}, -1, -1},
        {"a junk cue is -1",
         QStringLiteral("a\r\n\t\t\t\tjunk\r\n\t\t\t\t\r\n"),
         1,
         {{11, "a", 1}},
         -1,
         -1},
        {"separator ends the block",
         QStringLiteral("a\r\n") + Sep + QStringLiteral("\r\nb\r\nc\r\n"),
         2,
         {{11, "a", 1}},
         -1,
         -1},
        {"an unterminated last line is a line",
         QStringLiteral("a\r\n") + cue1 + QStringLiteral("\r\n") + cue2,
         1,
         {{11, "a", 1}},
         1000,
         2000},
        {"bare LF line ends", QStringLiteral("a\nb"), 1, {{10, "a", 1}, {11, "b", 1}}, -1, -1},
        {"empty text", QString(), 0, {}, -1, -1},
    };
    for (const Case &c : cases) {
        const QList<Block> blocks = ReadBlocks(c.text);
        ASSERT_EQ(blocks.size(), c.blocks) << c.name;
        if (blocks.isEmpty())
            continue;
        const MQText &t = blocks[0].text;
        for (const Row &r : c.rows) {
            EXPECT_EQ(t.Lines[size_t(r.row)], QString::fromUtf8(r.text)) << c.name;
            EXPECT_EQ(t.Alignment[size_t(r.row)], r.alignment) << c.name;
        }
        // Counting the non-empty rows catches any row the reader put where no case expects it.
        int nonEmpty = 0;
        for (const QString &l : t.Lines)
            nonEmpty += !l.isEmpty();
        EXPECT_EQ(nonEmpty, c.rows.size()) << c.name;
        EXPECT_EQ(t.InCue, c.in) << c.name;
        EXPECT_EQ(t.OutCue, c.out) << c.name;
    }
    // A thirteenth row ends the block and is dropped; the next line starts a new block.
    const QList<Block> blocks = ReadBlocks(thirteen + QStringLiteral("next"));
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].text.Lines[0], QStringLiteral("r0"));
    EXPECT_EQ(blocks[0].text.Lines[11], QStringLiteral("r11"));
    EXPECT_EQ(blocks[1].text.Lines[11], QStringLiteral("next"));
    EXPECT_EQ(blocks[1].text.Lines[10], QString());
}

TEST(RangeText, CopyRangeRefusesBadIndexes)
{
    const struct
    {
        const char *from, *to;
        bool ok;
    } cases[] = {{"0", "4", true},   {" 2 ", "2", true}, {"3", "2", false}, {"0", "5", false},
                 {"-1", "2", false}, {"x", "2", false},  {"1", "", false},  {"1.5", "2", false}};
    for (const auto &c : cases)
        EXPECT_EQ(
            CheckCopyRange(QString::fromLatin1(c.from), QString::fromLatin1(c.to), 5).has_value(),
            c.ok)
            << c.from << ".." << c.to;
    EXPECT_EQ(CopyRangeError, QStringLiteral("Error in copyrange"));
}

// A cut of everything leaves one empty subtitle, and one Undo gives back exactly the document
// that was there (Redo the one empty subtitle); a cut of a part moves the current subtitle into
// the document.
TEST(RangeText, CutsAndTheirUndoRestoreTheDocumentExactly)
{
    TMemManager doc;
    fill(doc, 5);
    const auto before = doc.Texts();
    // The current subtitle lies inside the cut range.
    doc.SetCurrent(3);
    const QString text = CutRange(doc, Range{0, 4}, true);
    // The cut has already changed doc, so the expected text is built from a freshly filled
    // document.
    EXPECT_EQ(text, BuildRangeText(
                        *[&] {
                            auto d = std::make_unique<TMemManager>();
                            fill(*d, 5);
                            return d;
                        }(),
                        0, 4, true));
    ASSERT_EQ(doc.Count(), 1);
    EXPECT_EQ(doc.Get(0), InitMQText());
    // With only the empty subtitle left, the current index falls back to 0.
    EXPECT_EQ(doc.GetCurrent(), 0);
    doc.Undo();
    EXPECT_EQ(doc.Texts(), before);
    doc.Redo();
    EXPECT_EQ(doc.Texts(), Mq::Core::MQTexts{InitMQText()});
    doc.Undo();
    EXPECT_EQ(doc.Texts(), before);

    // The document is filled again the same way, so one Undo must give back the same texts as
    // before.
    fill(doc, 5);
    doc.SetCurrent(4);
    CutRange(doc, Range{2, 4}, false);
    ASSERT_EQ(doc.Count(), 2);
    // The current subtitle 4 was cut, and the current index moves to 1, the last subtitle left.
    EXPECT_EQ(doc.GetCurrent(), 1);
    doc.Undo();
    EXPECT_EQ(doc.Texts(), before);
}

namespace {

// Keeps one row per record as a list view must.
struct CountingView final : Mq::Core::IDocumentView
{
    // The depth goes up on each beginUpdate and down on each endUpdate, so a value of 0 afterwards
    // means every update was closed.
    void beginUpdate() override { ++depth; }
    void endUpdate() override { --depth; }
    // The row count follows resets, inserts and removals the way a list view's row count would.
    void rowsReset(int count) override { rows = count; }
    void rowInserted(int) override { ++rows; }
    void rowRemoved(int) override { --rows; }
    void rowChanged(int) override {}
    bool isVisible() const override { return false; }
    int selectedCount() const override { return 0; }
    int firstSelected() const override { return -1; }
    int lastSelected() const override { return -1; }
    void selectRow(int, bool) override {}
    int rows = 0, depth = 0;
};

} // namespace

// Large inserts and removals take the linear path; the list still has one row per subtitle and
// the order is kept.
TEST(RangeText, LargeInsertsAndRemovalsKeepOrderAndTheListRows)
{
    CountingView view;
    TMemManager doc(&view);
    // 3000 subtitles, so the inserts and removals below take the large path.
    fill(doc, 3000);
    Mq::Core::MQTexts records;
    for (int i = 0; i < 50; ++i) {
        MQText t = InitMQText();
        t.Lines[11] = QStringLiteral("New %1").arg(i);
        records.append(t);
    }
    InsertRecords(doc, 1000, records);
    ASSERT_EQ(doc.Count(), 3050);
    EXPECT_EQ(view.rows, 3050);
    EXPECT_EQ(view.depth, 0);
    EXPECT_EQ(doc.Get(999).Lines[11], QStringLiteral("Sub 999"));
    EXPECT_EQ(doc.Get(1000).Lines[11], QStringLiteral("New 0"));
    // The old subtitle 1000 is now 50 places on, after the inserted records.
    EXPECT_EQ(doc.Get(1050).Lines[11], QStringLiteral("Sub 1000"));
    RemoveRecords(doc, 1000, 1049);
    EXPECT_EQ(doc.Count(), 3000);
    EXPECT_EQ(view.rows, 3000);
    EXPECT_EQ(doc.Get(1000).Lines[11], QStringLiteral("Sub 1000"));
    // Removes everything but the last subtitle, so only "Sub 2999" remains at index 0.
    RemoveRecords(doc, 0, 2998);
    ASSERT_EQ(doc.Count(), 1);
    EXPECT_EQ(view.rows, 1);
    EXPECT_EQ(doc.Get(0).Lines[11], QStringLiteral("Sub 2999"));
    doc.SetListView(nullptr);
}
