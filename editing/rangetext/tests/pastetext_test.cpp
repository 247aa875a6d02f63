// SPDX-License-Identifier: GPL-3.0-or-later
// PasteText's choice between range text, a row insert and free text, and the free-text splitting.
#include <editing/rangetext/pastetext.h>
#include <editing/rangetext/rangecopy.h>

#include <core/memmanager.h>
#include <core/taggedtext.h>

#include <gtest/gtest.h>

using namespace Mq::Editing::RangeText;
using Mq::Core::InitMQText;
using Mq::Core::MQText;
using Mq::Core::TMemManager;

namespace {

// A length-only line fit of maxChars characters, plus the rows per subtitle that free text is
// split at. The defaults of 2 rows and 37 characters are what most cases use.
PasteRules rules(int split = 2, int maxChars = 37)
{
    PasteRules r;
    r.lineFits = TemporaryLineFitsByLength(maxChars);
    r.splitLargeTextAtLine = split;
    return r;
}

// Clears the document first, so each case starts from exactly count subtitles. Each one holds only
// "abcd" on the bottom row, so any change to row 11 shows in one string.
void fill(TMemManager &doc, int count)
{
    doc.SetCount(0);
    for (int i = 0; i < count; ++i) {
        MQText t = InitMQText();
        t.Lines[11] = QStringLiteral("abcd");
        doc.Add(t);
    }
}

// Range text without time codes, as the copy action writes it.
QString CopyRangeText(const TMemManager &doc, int from, int to)
{
    return CopyRange(doc, Range{from, to}, false);
}

// Drops the empty rows, so two records compare by their text whatever rows the text sits on.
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

// Each paste goes into subtitle 1 at row 11, position 3, which the expected rows show lands
// between "ab" and "cd". A result of -1 means the text became whole subtitles. A positive result
// is the pasted length with tag markers gone, so 5 for "Hello" and 3 for "a b". A result of 0
// means nothing was pasted.
TEST(PasteText, ChoosesBetweenRangeTextTheRowAndFreeText)
{
    const QString longText = QStringLiteral("This sentence is far too long to fit one row of the "
                                            "subtitle and must be split");
    // The separator case goes from 3 subtitles to 5, so its text gave two blocks. In the free-text
    // case, 37 characters and 2 rows per subtitle fill two new subtitles. The first new subtitle,
    // at index 1, gets "This sentence is far too long to fit" (36 characters) and then the row
    // tested here. Adding " split" would make that row 41 characters, so "split" starts a second
    // new subtitle.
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
        // Any paste is one undo step however many subtitles it adds; a paste that changed nothing
        // leaves the undo list empty.
        EXPECT_EQ(doc.UndoCount(), c.result == 0 ? 0 : 1) << c.name;
        // Undoes until Undo gives a negative value. After that the three "abcd" subtitles must be
        // back unchanged.
        while (doc.Undo() >= 0) {
        }
        ASSERT_EQ(doc.Count(), 3) << c.name;
        EXPECT_EQ(doc.At(1).Lines[11], QStringLiteral("abcd")) << c.name;
    }
}

TEST(PasteText, FreeTextIsSplitIntoSubtitles)
{
    const QString word40 = QString(40, QLatin1Char('w'));
    // In the paragraph case at 8 characters, "aaa bbb" is 7 characters, and adding " ccc" would
    // make 11. So each row takes two words and each subtitle takes split rows.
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
    // The text is pasted after the one filler subtitle, so the layout from index 1 to the end
    // covers only the new subtitles. The cue checks show that free text never carries cues.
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
        // However many subtitles were made, the paste undoes in one step back to the filler alone.
        EXPECT_EQ(doc.UndoCount(), 1) << c.name;
        doc.Undo();
        EXPECT_EQ(doc.Count(), 1) << c.name;
    }
}

TEST(PasteText, LeadingTabsGiveTheAlignmentOfAFittingLine)
{
    TMemManager doc;
    fill(doc, 1);
    // Both lines fit, so they become rows 10 and 11 of one new subtitle at index 0, and the filler
    // moves to index 1. Both rows come out subCenter, although one line has three leading TABs and
    // the other has one.
    PastePlainText(doc, 0, QStringLiteral("\t\t\tright\r\n\tleft"), rules());
    ASSERT_EQ(doc.Count(), 2);
    EXPECT_EQ(doc.At(0).Lines[10], QStringLiteral("right"));
    EXPECT_EQ(doc.At(0).Alignment[10], Mq::Core::subCenter);
    EXPECT_EQ(doc.At(0).Lines[11], QStringLiteral("left"));
    EXPECT_EQ(doc.At(0).Alignment[11], Mq::Core::subCenter);
}

// A range copied here comes with its tags: pasted with them, its subtitles keep tags and markers.
// Tags made for another text, damaged data, or a count that does not fit the blocks leave the
// paste as it is for outside text: markers stripped, no tags.
TEST(PasteText, OwnRangeTextKeepsItsTagsOnlyWhenTheyBelongToIt)
{
    // Subtitle 2 gets both tags, so its markers 0 and 1 point at different entries of its own
    // list.
    const QString red = QStringLiteral("font color=\"#FF0000\" back-color=\"#000000\"");
    const QString cyan = QStringLiteral("font color=\"#00FFFF\" back-color=\"#000000\"");
    TMemManager source;
    fill(source, 4);
    for (int i : {1, 2}) {
        MQText t = source.At(i);
        t.Tags = i == 1 ? QStringList{red} : QStringList{cyan, red};
        t.Lines[11] = Mq::Core::TagMarker(0) + QStringLiteral("col") +
                      Mq::Core::TagMarker(i == 1 ? 0 : 1) + QStringLiteral("our %1").arg(i);
        source.Put(i, t);
    }
    // The text and its tag data are taken from the same range 1..3. Only this pairing is expected
    // to be accepted by ReadRangeTags.
    const QString text = CopyRangeText(source, 1, 3);
    const QByteArray data = RangeTags(source, Range{1, 3}, text);

    struct Case
    {
        const char *name;
        QByteArray data;
        bool kept;
    } cases[] = {
        {"its own tags", data, true},
        {"tags of another text", RangeTags(source, Range{0, 2}, CopyRangeText(source, 0, 2)),
         false},
        {"damaged", data.left(data.size() / 2), false},
        {"not ours", QByteArray("plain bytes"), false},
        {"none", QByteArray(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMemManager doc;
        fill(doc, 2);
        // Has a value only when the data was made for exactly this text.
        const auto tags = ReadRangeTags(c.data, text);
        EXPECT_EQ(tags.has_value(), c.kept);
        EXPECT_EQ(PasteText(doc, 1, 11, 1, text, rules(), tags.value_or(QList<QStringList>())), -1);
        ASSERT_EQ(doc.Count(), 5);
        for (int k = 0; k < 3; ++k) {
            const MQText &want = source.At(1 + k);
            const MQText &got = doc.At(1 + k);
            // Rejected tags leave each subtitle with no tags and with the markers stripped from
            // its rows.
            EXPECT_EQ(got.Tags, c.kept ? want.Tags : QStringList()) << k;
            EXPECT_EQ(got.Lines[11],
                      c.kept ? want.Lines[11] : Mq::Core::StripTagMarkers(want.Lines[11]))
                << k;
        }
        EXPECT_EQ(doc.At(4).Lines[11], QStringLiteral("abcd"));
        doc.Undo();
        EXPECT_EQ(doc.Count(), 2);
    }

    // Fewer tag lists than blocks: not this text's.
    TMemManager doc;
    fill(doc, 1);
    // One tag list for three blocks is rejected as a whole. The first block, from source subtitle
    // 1, comes in as plain "colour 1".
    PasteText(doc, 0, 11, 1, text, rules(), {QStringList{red}});
    EXPECT_TRUE(doc.At(0).Tags.isEmpty());
    EXPECT_EQ(doc.At(0).Lines[11], QStringLiteral("colour 1"));
}
