// SPDX-License-Identifier: GPL-3.0-or-later
// The word edit mode's round trip through a session that keeps the text in memory.
#include <editing/rangetext/wordtransfer.h>

#include <core/memmanager.h>
#include <platform/wordproc/wordprocessorsession.h>

#include <gtest/gtest.h>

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
