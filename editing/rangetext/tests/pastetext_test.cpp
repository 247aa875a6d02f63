// SPDX-License-Identifier: GPL-3.0-or-later
// PasteText's choice between range text, a row insert and free text, and the free-text splitting.
#include <editing/rangetext/pastetext.h>

#include <core/memmanager.h>
#include <core/taggedtext.h>

#include <gtest/gtest.h>

using namespace Mq::Editing::RangeText;
using Mq::Core::InitMQText;
using Mq::Core::MQText;
using Mq::Core::TMemManager;

namespace {

PasteRules rules(int split = 2, int maxChars = 37)
{
    PasteRules r;
    r.lineFits = TemporaryLineFitsByLength(maxChars);
    r.splitLargeTextAtLine = split;
    return r;
}

void fill(TMemManager &doc, int count)
{
    doc.SetCount(0);
    for (int i = 0; i < count; ++i) {
        MQText t = InitMQText();
        t.Lines[11] = QStringLiteral("abcd");
        doc.Add(t);
    }
}

QStringList rowsOf(const MQText &t)
{
    QStringList rows;
    for (const QString &l : t.Lines)
        if (!l.isEmpty())
            rows << l;
    return rows;
}

// Every row of the document from first on, subtitles separated by "|".
QString layout(const TMemManager &doc, int first, int last)
{
    QStringList parts;
    for (int i = first; i <= last; ++i)
        parts << rowsOf(doc.At(i)).join(QLatin1Char('/'));
    return parts.join(QLatin1Char('|'));
}

} // namespace

TEST(PasteText, ChoosesBetweenRangeTextTheRowAndFreeText)
{
    const QString longText = QStringLiteral("This sentence is far too long to fit one row of the "
                                            "subtitle and must be split");
    struct Case
    {
        const char *name;
        QString text;
        int result;
        int count;    // subtitles afterwards (3 before)
        QString row1; // row 11 of subtitle 1 afterwards
    } cases[] = {
        {"separator", QString(58, QLatin1Char('_')) + QStringLiteral("\r\nx"), -1, 5, QString()},
        {"cue line", QStringLiteral("x\r\n\t\t\t\t00:00:01:00"), -1, 4, QStringLiteral("x")},
        {"a single word", QStringLiteral("Hello"), 5, 3, QStringLiteral("abHellocd")},
        {"a word with its line end", QStringLiteral("Hello\r\n"), 5, 3,
         QStringLiteral("abHellocd")},
        {"fitting text", QStringLiteral("a b\r\n"), 3, 3, QStringLiteral("aba bcd")},
        {"tag markers go", QStringLiteral("Hel") + Mq::Core::TagMarker(0) + QStringLiteral("lo"), 5,
         3, QStringLiteral("abHellocd")},
        {"free text", longText, -1, 5, QStringLiteral("one row of the subtitle and must be")},
        {"nothing", Mq::Core::TagMarker(1), 0, 3, QStringLiteral("abcd")},
    };
    for (const Case &c : cases) {
        TMemManager doc;
        fill(doc, 3);
        EXPECT_EQ(PasteText(doc, 1, 11, 3, c.text, rules()), c.result) << c.name;
        EXPECT_EQ(doc.Count(), c.count) << c.name;
        if (!c.row1.isNull()) {
            EXPECT_EQ(doc.At(1).Lines[11], c.row1) << c.name;
        }
        EXPECT_EQ(doc.UndoCount(), c.result == 0 ? 0 : 1) << c.name;
        while (doc.Undo() >= 0) {
        }
        ASSERT_EQ(doc.Count(), 3) << c.name;
        EXPECT_EQ(doc.At(1).Lines[11], QStringLiteral("abcd")) << c.name;
    }
}

TEST(PasteText, FreeTextIsSplitIntoSubtitles)
{
    const QString word40 = QString(40, QLatin1Char('w'));
    struct Case
    {
        const char *name;
        QString text;
        int split;
        int maxChars;
        QString layout;
    } cases[] = {
        {"fitting lines pair up", QStringLiteral("one\r\ntwo\r\nthree\r\nfour\r\nfive"), 2, 37,
         QStringLiteral("one/two|three/four|five")},
        {"a long paragraph fills rows, split at SplitLargeTextAtLine",
         QStringLiteral("aaa bbb ccc ddd eee fff ggg"), 2, 8,
         QStringLiteral("aaa bbb/ccc ddd|eee fff/ggg")},
        {"three rows per subtitle", QStringLiteral("aaa bbb ccc ddd eee fff ggg"), 3, 8,
         QStringLiteral("aaa bbb/ccc ddd/eee fff|ggg")},
        {"a 40-character word is cut after 33 with a hyphen", word40 + QStringLiteral(" tail"), 2,
         37, QString(33, QLatin1Char('w')) + QStringLiteral("- /wwwwwww tail")},
        {"SplitLargeTextAtLine 0 counts as 1", QStringLiteral("aaa bbb ccc"), 0, 8,
         QStringLiteral("aaa bbb|ccc")},
        {"SplitLargeTextAtLine above 11 counts as 11, so no row is lost",
         QStringLiteral("a1 a2 a3 a4 a5 a6 a7 a8 a9 b0 b1 b2 b3"), 20, 2,
         QStringLiteral("a1/a2/a3/a4/a5/a6/a7/a8/a9/b0/b1|b2/b3")},
        {"an empty line ends a subtitle", QStringLiteral("one\n\ntwo\nthree"), 2, 37,
         QStringLiteral("one|two/three")},
        {"a short word too long for the row takes a row alone", QStringLiteral("abcdef gh ij"), 2,
         4, QStringLiteral("abcdef/gh|ij")},
        {"only the first TAB pair goes", QStringLiteral("\t\ta\r\n\t\t\tb"), 2, 37,
         QStringLiteral("a/b")},
    };
    for (const Case &c : cases) {
        TMemManager doc;
        fill(doc, 1);
        const SaveResult r = PastePlainText(doc, 1, c.text, rules(c.split, c.maxChars));
        EXPECT_EQ(layout(doc, 1, doc.Count() - 1), c.layout) << c.name;
        EXPECT_EQ(r.first, 1) << c.name;
        EXPECT_EQ(r.last, doc.Count() - 1) << c.name;
        for (int i = 1; i < doc.Count(); ++i) {
            EXPECT_EQ(doc.At(i).InCue, -1) << c.name;
            EXPECT_EQ(doc.At(i).OutCue, -1) << c.name;
        }
        EXPECT_EQ(doc.UndoCount(), 1) << c.name;
        doc.Undo();
        EXPECT_EQ(doc.Count(), 1) << c.name;
    }
}

TEST(PasteText, LeadingTabsGiveTheAlignmentOfAFittingLine)
{
    TMemManager doc;
    fill(doc, 1);
    PastePlainText(doc, 0, QStringLiteral("\t\t\tright\r\n\tleft"), rules());
    ASSERT_EQ(doc.Count(), 2);
    EXPECT_EQ(doc.At(0).Lines[10], QStringLiteral("right"));
    EXPECT_EQ(doc.At(0).Alignment[10], Mq::Core::subCenter);
    EXPECT_EQ(doc.At(0).Lines[11], QStringLiteral("left"));
    EXPECT_EQ(doc.At(0).Alignment[11], Mq::Core::subCenter);
}
