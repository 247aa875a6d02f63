// SPDX-License-Identifier: GPL-3.0-or-later
#include <core/memmanager.h>
#include <core/taggedtext.h>

#include <gtest/gtest.h>

using namespace Mq::Core;

namespace {
// Tests tagged text: subtitle lines in which private-use characters act as markers, where marker n
// refers to entry n of the text's Tags list. The free helpers find, count, strip and show markers
// and parse tag text. TMemManager's AddTagToLines, AddTagPair and RemoveTag edit an MQText's Lines
// and Tags together, so marker numbers stay in step with list indexes. M0, M1 and M2 are the
// stored markers for tags 0 to 2, reused to build the test lines.
const QString M0 = TagMarker(0), M1 = TagMarker(1), M2 = TagMarker(2);
}

TEST(TaggedText, MarkerHelpers)
{
    int count = 0;
    EXPECT_EQ(StripTagMarkers("A" + M0 + "B" + M1), "AB");
    // Each marker is shown as », and the count comes back as 2.
    EXPECT_EQ(ShowTagMarkers("A" + M0 + "B" + M1, count), "A»B»");
    EXPECT_EQ(count, 2);
    // IsTagMarker accepts the shown » as well as stored markers up to 0xE0FF; IsStoredTagMarker
    // accepts only the stored form.
    EXPECT_TRUE(IsTagMarker(QChar(0x00BB)));
    EXPECT_TRUE(IsTagMarker(QChar(0xE0FF)));
    EXPECT_FALSE(IsTagMarker(QChar(0xE100)));
    EXPECT_FALSE(IsStoredTagMarker(QChar(0x00BB)));

    // A real » in French text is text: never found, stripped or counted as a marker.
    const QString french = QStringLiteral("« Bonjour »") + M1;
    int len = 0, pos = 0;
    // The « and » are plain text and are skipped; M1 sits at index 11, and pos comes back 1-based
    // as 12.
    EXPECT_EQ(FindTagMarker(french, 1, 1, len, pos), 1);
    EXPECT_EQ(pos, int(french.size()));
    count = 0;
    EXPECT_EQ(StripTagMarkersCount(french, count), QStringLiteral("« Bonjour »"));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(FindTagMarker(QStringLiteral("« a »"), 1, 1, len, pos), -1);
    EXPECT_EQ(pos, -1);

    // M2 sits at index 3, reported 1-based as 4, and the return value is its tag number, 2.
    EXPECT_EQ(LastTagMarker("a" + M0 + "b" + M2 + "c", pos), 2);
    EXPECT_EQ(pos, 4);
    // The marker is the second character: a search from 2 finds it and a search from 3 does not,
    // so the start is 1-based and inclusive.
    EXPECT_EQ(HasTagMarkerFrom("a" + M0 + "b", 2), 1);
    EXPECT_EQ(HasTagMarkerFrom("a" + M0 + "b", 3), 0);
}

TEST(TaggedText, TagTexts)
{
    EXPECT_EQ(GetTagColor("font color=\"#FF0000\""), "#FF0000");
    EXPECT_EQ(GetTagColor(WhiteColorTag), "#FFFFFF");
    // Only a font tag yields a colour, and a bare name without attributes gives an empty
    // GetTagName.
    EXPECT_EQ(GetTagColor("span color=\"#FF0000\""), "");
    EXPECT_EQ(GetTagName("font"), "");
    EXPECT_EQ(GetTagName("font color=x"), "font");
    uint32_t rgb = 0;
    // Quotes and lowercase hex are accepted; the bad list covers empty text, five or seven digits,
    // non-hex digits, a name and a sign.
    EXPECT_TRUE(ParseTagColor("\"#00FF7f\"", rgb));
    EXPECT_EQ(rgb, 0x00FF7Fu);
    for (const char *bad : {"", "#FF00", "#GG0000", "#FF00001", "red", "#-10000"})
        EXPECT_FALSE(ParseTagColor(bad, rgb)) << bad;
    // Rows (y) are compared first, so (5, 1) comes before (1, 2).
    EXPECT_EQ(MinTextPos(QPoint(5, 1), QPoint(1, 2)), QPoint(5, 1));
    EXPECT_EQ(MinTextPos(QPoint(5, 2), QPoint(1, 2)), QPoint(1, 2));
}

TEST(TaggedText, FindTagRangeAcrossRows)
{
    // Rows break at LineSeparator and columns are 1-based. M0 is third on row 0, so it starts at
    // (3, 0), and tag 0 stops at M1, second on row 1, at (2, 1). Tag 1 has no later marker, so it
    // stops one past the last column of row 1, at (4, 1).
    const QString s = "ab" + M0 + "cd" + QChar(LineSeparator) + "x" + M1 + "y";
    QPoint start, stop;
    ASSERT_TRUE(FindTagRange(s, 0, start, stop));
    EXPECT_EQ(start, QPoint(3, 0));
    EXPECT_EQ(stop, QPoint(2, 1));
    ASSERT_TRUE(FindTagRange(s, 1, start, stop));
    EXPECT_EQ(stop, QPoint(4, 1)); // the end of the text
    EXPECT_FALSE(FindTagRange(s, 2, start, stop));
}

TEST(TaggedText, AddTagToLinesMarksEveryNonEmptyRow)
{
    MQText t = InitMQText();
    t.Lines[10] = "Hello";
    t.Lines[11] = "World";
    // Column 3 puts M0 before the third letter of "Hello", and the following row gets its marker
    // at column 1; the new tag takes index 0 in the empty list.
    ASSERT_TRUE(TMemManager::AddTagToLines(t, QPoint(3, 10), QPoint(1, 11), WhiteColorTag));
    EXPECT_EQ(t.Lines[10], "He" + M0 + "llo");
    EXPECT_EQ(t.Lines[11], M0 + "World");
    EXPECT_EQ(t.Tags, QStringList{WhiteColorTag});

    MQText gap = InitMQText();
    gap.Lines[9] = "a";
    gap.Lines[11] = "b";
    // Row 10 is empty between the two marked rows and is expected to stay without a marker.
    TMemManager::AddTagToLines(gap, QPoint(1, 9), QPoint(1, 11), "font color=\"#FF0000\"");
    EXPECT_TRUE(gap.Lines[10].isEmpty());
}

TEST(TaggedText, AddTagPairPlacesTheCloseMarkerAfterTheSelection)
{
    MQText t = InitMQText();
    t.Lines[11] = "Hello world  end";
    // "world  " selected: columns 7..13, exclusive end 14; the blanks stay outside the tag.
    ASSERT_TRUE(TMemManager::AddTagPair(t, QPoint(7, 11), QPoint(14, 11), WhiteColorTag,
                                        "font color=\"#FF0000\""));
    EXPECT_EQ(t.Lines[11], "Hello " + M0 + "world" + M1 + "  end");
    // Both tags go into the empty list, with the fourth argument's text first.
    EXPECT_EQ(t.Tags, (QStringList{"font color=\"#FF0000\"", WhiteColorTag}));
}

TEST(TaggedText, RemoveTagRenumbersLaterMarkers)
{
    TMemManager doc;
    MQText t = InitMQText();
    t.Lines[11] = M0 + "a" + M1 + "b" + M2 + "c";
    t.Tags = {"t0", "t1", "t2"};
    doc.Put(0, t);
    // Dropping tag 0 removes its marker and shifts markers 1 and 2 down to 0 and 1, matching the
    // shortened list.
    doc.RemoveTag(0, 0);
    EXPECT_EQ(doc.GetTags(0), (QStringList{"t1", "t2"}));
    EXPECT_EQ(doc.GetIntoString(0, 11), "a" + M0 + "b" + M1 + "c");
    EXPECT_EQ(doc.FindTag(0, "t", true), 0);
    EXPECT_EQ(doc.FindTag(0, "t", false), 1);
    EXPECT_EQ(doc.FindTag(0, "zz", true), -1);
    EXPECT_TRUE(doc.HasTags());
}

TEST(TaggedText, OrphanedTagsAreDroppedBeforeMarkersRunOut)
{
    MQText t = InitMQText();
    t.Lines[11] = "text";
    // The line has no markers while Tags fills to MaxTags, so every tag is unreferenced until
    // marker 100 is written into the line.
    for (int i = 0; i < MaxTags; ++i)
        t.Tags << QString("orphan %1").arg(i);
    // Keep one referenced tag in the middle: it must survive with its marker renumbered.
    t.Lines[11] = "te" + TagMarker(100) + "xt";
    ASSERT_TRUE(TMemManager::AddTagToLines(t, QPoint(1, 11), QPoint(-1, -1), "font new"));
    // Adding one more tag must drop unreferenced tags rather than fail. "orphan 100" survives at a
    // new index, its marker follows it, and the new tag goes last; every character at or above
    // 0xE000 must remain a valid stored marker.
    EXPECT_LT(t.Tags.size(), MaxTags + 1);
    const int kept = int(t.Tags.indexOf("orphan 100"));
    ASSERT_GE(kept, 0);
    EXPECT_TRUE(t.Lines[11].contains(TagMarker(kept)));
    EXPECT_EQ(t.Tags.back(), "font new");
    for (const QChar ch : t.Lines[11]) {
        if (ch.unicode() >= 0xE000) {
            EXPECT_TRUE(IsStoredTagMarker(ch));
        }
    }

    // 256 tags all in use: adding is refused and nothing changes.
    MQText full = InitMQText();
    // Here every tag has a marker on the line, so none can be dropped: the add is refused and the
    // text is left equal to its copy.
    for (int i = 0; i < MaxTags; ++i) {
        full.Tags << QString("t%1").arg(i);
        full.Lines[11] += TagMarker(i);
    }
    const MQText before = full;
    EXPECT_FALSE(TMemManager::AddTagToLines(full, QPoint(1, 11), QPoint(-1, -1), "one more"));
    EXPECT_EQ(full, before);
}
