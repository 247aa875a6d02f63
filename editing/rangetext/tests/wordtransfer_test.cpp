// SPDX-License-Identifier: GPL-3.0-or-later
// The word edit mode's round trip through a session that keeps the text in memory.
#include <editing/rangetext/wordtransfer.h>

#include <core/memmanager.h>
#include <core/taggedtext.h>
#include <platform/wordproc/wordprocessorsession.h>

#include <gtest/gtest.h>

#include <functional>

using namespace Mq::Editing::RangeText;
using Mq::Core::InitMQText;
using Mq::Core::MQText;
using Mq::Core::TMemManager;
using Mq::Platform::WordProc::MemorySession;

namespace {

void fill(TMemManager &doc, int count)
{
    doc.SetCount(0);
    for (int i = 0; i < count; ++i) {
        MQText t = InitMQText();
        t.Lines[11] = QStringLiteral("Line %1").arg(i);
        t.Alignment[11] = Mq::Core::subCenteredLeft;
        t.InCue = 1000 * i;
        t.OutCue = 1000 * i + 800;
        t.Notes = QStringLiteral("note %1").arg(i);
        t.Tags = QStringList{QStringLiteral("<i>")};
        doc.Add(t);
    }
}

} // namespace

// Text edited in the word processor comes back into the same subtitles with their tags, notes and
// cues; the last line comes back although the editor gives no mark after it.
TEST(WordTransfer, EditedTextComesBackIntoTheSameSubtitles)
{
    TMemManager doc;
    fill(doc, 3);
    doc.GetMetaData().LanguageCode = QStringLiteral("DAN");
    MemorySession session;
    ASSERT_TRUE(InitWindowWord(session, doc));
    EXPECT_EQ(session.language(), QStringLiteral("DAN"));
    const QString sep = QString(58, QLatin1Char('_'));
    EXPECT_EQ(session.text, QStringLiteral("\t\t\tLine 0\n") + sep +
                                QStringLiteral("\n\t\t\tLine 1\n") + sep +
                                QStringLiteral("\n\t\t\tLine 2"));
    session.text.replace(QStringLiteral("Line 2"), QStringLiteral("Changed\n\tsecond row"));
    const auto before = doc.Texts();
    const SaveResult r = CloseWindowWord(session, doc);
    EXPECT_FALSE(session.active());
    EXPECT_EQ(r.removed, 0);
    ASSERT_EQ(doc.Count(), 3);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(doc.At(i), before[i]) << i;
    const MQText &t = doc.At(2);
    EXPECT_EQ(t.Lines[10], QStringLiteral("Changed"));
    EXPECT_EQ(t.Alignment[10], Mq::Core::subCenteredLeft);
    EXPECT_EQ(t.Lines[11], QStringLiteral("second row"));
    EXPECT_EQ(t.Alignment[11], Mq::Core::subCenter);
    EXPECT_EQ(t.Notes, QStringLiteral("note 2"));
    EXPECT_EQ(t.Tags, QStringList{QStringLiteral("<i>")});
    EXPECT_EQ(t.InCue, 2000);
    EXPECT_EQ(t.OutCue, 2800);
    doc.Undo();
    EXPECT_EQ(doc.Texts(), before);
}

// Blocks beyond the end append subtitles, and undoing the transfer removes them again; subtitles
// whose blocks are gone are deleted, and undo brings them back.
TEST(WordTransfer, UndoRemovesAppendedSubtitlesToo)
{
    TMemManager doc;
    fill(doc, 2);
    const auto before = doc.Texts();
    MemorySession session;
    ASSERT_TRUE(InitWindowWord(session, doc));
    const QString sep = QString(58, QLatin1Char('_'));
    session.text += QLatin1Char('\n') + sep + QStringLiteral("\nThird\n") + sep +
                    QStringLiteral("\nFourth\n\t\t\t\t00:00:09:00");
    const SaveResult r = CloseWindowWord(session, doc);
    EXPECT_EQ(r.appended, 2);
    ASSERT_EQ(doc.Count(), 4);
    EXPECT_EQ(doc.At(3).Lines[11], QStringLiteral("Fourth"));
    EXPECT_EQ(doc.At(3).InCue, 9000);
    EXPECT_EQ(doc.At(2).InCue, -1);
    while (doc.Undo() >= 0) {
    }
    EXPECT_EQ(doc.Texts(), before);

    fill(doc, 3);
    ASSERT_TRUE(InitWindowWord(session, doc));
    const auto three = doc.Texts();
    session.text = QStringLiteral("Only one");
    EXPECT_EQ(CloseWindowWord(session, doc).removed, 2);
    ASSERT_EQ(doc.Count(), 1);
    EXPECT_EQ(doc.At(0).Lines[11], QStringLiteral("Only one"));
    EXPECT_EQ(doc.At(0).InCue, 0) << "the edited block stays on its subtitle's cues";
    doc.Undo();
    EXPECT_EQ(doc.Texts(), three);
}

TEST(WordTransfer, AFailingWordProcessorChangesNothing)
{
    TMemManager doc;
    fill(doc, 2);
    MemorySession session;
    session.failWith = QStringLiteral("no editor");
    const Mq::Core::Result<void> started = InitWindowWord(session, doc);
    const QString error = started.error();
    EXPECT_FALSE(started);
    EXPECT_EQ(error, QStringLiteral("no editor"));
    EXPECT_FALSE(session.active());
    EXPECT_EQ(CloseWindowWord(session, doc).first, -1);
    EXPECT_EQ(doc.UndoCount(), 0);
}

TEST(WordTransfer, WordTextBecomesRangeText)
{
    EXPECT_EQ(WordTextToRangeText(QStringLiteral("a\rb\r")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(WordTextToRangeText(QStringLiteral("a\rb\rdropped")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(WordTextToRangeText(QStringLiteral("no mark")), QString());
}

namespace {

const QString Rule = QString(58, QLatin1Char('_'));

// The session's text as its blocks, between the rules.
QStringList blocksOf(const MemorySession &session)
{
    return session.text.split(QLatin1Char('\n') + Rule + QLatin1Char('\n'));
}

// The session's text made of blocks, as blocksOf reads it.
void setBlocks(MemorySession &session, const QStringList &blocks)
{
    session.text = blocks.join(QLatin1Char('\n') + Rule + QLatin1Char('\n'));
}

// Subtitles "Line i" with cues, notes, and a red tag on every odd one.
void fillTagged(TMemManager &doc, int count)
{
    doc.SetCount(0);
    for (int i = 0; i < count; ++i) {
        MQText t = InitMQText();
        t.Lines[11] = QStringLiteral("Line %1").arg(i);
        if (i % 2 == 1) {
            t.Tags = {QStringLiteral("font color=\"#FF0000\"")};
            t.Lines[11].prepend(Mq::Core::TagMarker(0));
        }
        t.InCue = 1000 * i;
        t.OutCue = 1000 * i + 800;
        t.Notes = QStringLiteral("note %1").arg(i);
        doc.Add(t);
    }
}

} // namespace

// Blocks deleted, added, moved, edited and joined in the word processor: each subtitle that comes
// back is the one its block was written from, with its cues, tags and notes; a joined subtitle
// keeps the first one's and the warning names both. One undo gives the document back.
TEST(WordTransfer, BlocksFindTheSubtitlesTheyCameFrom)
{
    struct Case
    {
        const char *name;
        std::function<void(QStringList &)> edit;
        QList<int> from; // the subtitle each block came from; -1 added
        int warnings = 0;
    } cases[] = {
        {"nothing", [](QStringList &) {}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"deleted", [](QStringList &b) { b.removeAt(3); }, {0, 1, 2, 4, 5, 6, 7}},
        {"first and last deleted",
         [](QStringList &b) {
             b.removeFirst();
             b.removeLast();
         },
         {1, 2, 3, 4, 5, 6}},
        {"added",
         [](QStringList &b) { b.insert(3, QStringLiteral("New")); },
         {0, 1, 2, -1, 3, 4, 5, 6, 7}},
        {"moved", [](QStringList &b) { b.insert(6, b.takeAt(1)); }, {0, 2, 3, 4, 5, 6, 1, 7}},
        {"edited",
         [](QStringList &b) { b[5] += QStringLiteral(" and more"); },
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"deleted next to an edited one",
         [](QStringList &b) {
             b.removeAt(2);
             b[2] = QStringLiteral("Line 3 changed");
         },
         {0, 1, 3, 4, 5, 6, 7}},
        {"edited and added in one place",
         [](QStringList &b) {
             b[4] = QStringLiteral("Line 4 changed");
             b.insert(5, QStringLiteral("Brand new"));
         },
         {0, 1, 2, 3, 4, -1, 5, 6, 7}},
        {"joined",
         [](QStringList &b) { b[5] += QLatin1Char('\n') + b.takeAt(6); },
         {0, 1, 2, 3, 4, 5, 7},
         1},
        {"all replaced by one", [](QStringList &b) { b = {QStringLiteral("Only one")}; }, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMemManager doc;
        fillTagged(doc, 8);
        const auto before = doc.Texts();
        MemorySession session;
        ASSERT_TRUE(InitWindowWord(session, doc));
        QStringList blocks = blocksOf(session);
        c.edit(blocks);
        setBlocks(session, blocks);
        const SaveResult r = CloseWindowWord(session, doc);
        EXPECT_EQ(r.warnings.size(), c.warnings)
            << r.warnings.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(doc.Count(), c.from.size());
        for (int k = 0; k < c.from.size(); ++k) {
            const MQText &t = doc.At(k);
            const int i = c.from[k];
            if (i < 0) {
                EXPECT_EQ(t.InCue, -1) << k;
                EXPECT_TRUE(t.Tags.isEmpty() && t.Notes.isEmpty()) << k;
                continue;
            }
            EXPECT_EQ(t.InCue, before[i].InCue) << k;
            EXPECT_EQ(t.OutCue, before[i].OutCue) << k;
            EXPECT_EQ(t.Notes, before[i].Notes) << k;
            EXPECT_EQ(t.Tags, before[i].Tags) << k;
        }
        for (int k = 0; k < c.from.size(); ++k) {
            QStringList rows;
            for (const QString &row : doc.At(k).Lines)
                if (!row.isEmpty())
                    rows << row;
            EXPECT_EQ(rows.join(QLatin1Char('\n')), blocks[k]) << k;
        }
        if (c.warnings > 0)
            EXPECT_TRUE(r.warnings[0].startsWith(QStringLiteral("Subtitles 5 and 6 were joined")))
                << r.warnings[0].toStdString();
        if (doc.Texts() != before)
            doc.Undo();
        EXPECT_EQ(doc.Texts(), before);
        EXPECT_EQ(doc.UndoCount(), 0);
    }
}

// A joined block holds the rows of two subtitles with their own tags: each row keeps its colour,
// the second subtitle's tag added to the first one's list. A row copied into a new block takes its
// colour along.
TEST(WordTransfer, ColouredRowsKeepTheirColourInAnotherBlock)
{
    TMemManager doc;
    fillTagged(doc, 4);
    MQText two = doc.At(2);
    two.Tags = {QStringLiteral("font color=\"#00FFFF\"")};
    two.Lines[11] = Mq::Core::TagMarker(0) + two.Lines[11];
    doc.Put(2, two);
    MemorySession session;
    ASSERT_TRUE(InitWindowWord(session, doc));
    QStringList blocks = blocksOf(session);
    const QString redRow = blocks[1];
    blocks[0] += QLatin1Char('\n') + blocks.takeAt(2); // 0 (plain) joins 2 (cyan)
    blocks.append(QStringLiteral("Copied\n") + redRow);
    setBlocks(session, blocks);
    CloseWindowWord(session, doc);
    ASSERT_EQ(doc.Count(), 4);
    const MQText &joined = doc.At(0);
    EXPECT_EQ(joined.InCue, 0);
    EXPECT_EQ(joined.Lines[10], QStringLiteral("Line 0"));
    ASSERT_EQ(joined.Tags.size(), 1);
    EXPECT_EQ(joined.Tags[0], QStringLiteral("font color=\"#00FFFF\""));
    EXPECT_EQ(joined.Lines[11], Mq::Core::TagMarker(0) + QStringLiteral("Line 2"));
    const MQText &copied = doc.At(3);
    EXPECT_EQ(copied.InCue, -1);
    EXPECT_EQ(copied.Tags, QStringList{QStringLiteral("font color=\"#FF0000\"")});
    EXPECT_EQ(copied.Lines[11], Mq::Core::TagMarker(0) + QStringLiteral("Line 1"));
}

// A long document whose first and last blocks change places: too long for the comparison table,
// its blocks are matched by the texts found once on each side, and still every one comes back to
// its subtitle.
TEST(WordTransfer, ALongDocumentWithBlocksSwappedEndToEnd)
{
    TMemManager doc;
    fillTagged(doc, 2600);
    const auto before = doc.Texts();
    MemorySession session;
    ASSERT_TRUE(InitWindowWord(session, doc));
    QStringList blocks = blocksOf(session);
    blocks.swapItemsAt(0, blocks.size() - 1);
    blocks.removeAt(1300);
    setBlocks(session, blocks);
    CloseWindowWord(session, doc);
    ASSERT_EQ(doc.Count(), 2599);
    QList<int> from;
    for (int i = 0; i < 2600; ++i)
        from << i;
    from.swapItemsAt(0, 2599);
    from.removeAt(1300);
    for (int k = 0; k < from.size(); ++k)
        ASSERT_EQ(doc.At(k), before[from[k]]) << k;
}
