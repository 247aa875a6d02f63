// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"

#include <editing/control/tagnormalizer.h>

#include <gtest/gtest.h>

namespace Mq::Editing::Control::Test {

namespace {

struct TagCase
{
    const char *name;
    const char *before; // rows separated by '\n', '^' the caret
    const char *after;
};

const QStringList Tags = {QStringLiteral("font color=\"#FF0000\""),
                          QStringLiteral("font color=\"#FFFFFF\""),
                          QStringLiteral("font color=\"#FF0000\"")};

// Runs the clean-up on rows in fixture notation.
QString normalized(const QString &text, const QStringList &tags)
{
    QStringList rows = Markers(text).split(QLatin1Char('\n'));
    int caretRow = 0, caretX = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const auto at = rows[r].indexOf(QLatin1Char('^'));
        if (at >= 0) {
            caretRow = r;
            caretX = int(at);
            rows[r].remove(at, 1);
        }
    }
    NormalizeTags(rows, tags, caretX, caretRow);
    rows[caretRow].insert(caretX, QLatin1Char('^'));
    return Unmarkers(rows.join(QLatin1Char('\n')));
}

class TagCleanUpTable : public ::testing::TestWithParam<TagCase>
{
};

TEST_P(TagCleanUpTable, GivesRows)
{
    const TagCase &c = GetParam();
    EXPECT_EQ(normalized(QString::fromUtf8(c.before), Tags), QString::fromUtf8(c.after));
}

const TagCase TagCases[] = {
    {"FirstOfAdjacentMarkersGoes", "ab@#cd^", "ab#cd^"},
    {"CaretFollowsRemovedMarker", "@#ab^", "#ab^"},
    {"MarkerBlankMarkerBecomesBlank", "ab@ @cd^", "ab cd^"},
    {"EqualTagsOneBlankApartMerge", "@ab# $cd^#", "@ab cd^#"},
    {"EqualTagsDirectlyAdjacentMerge", "@ab$cd^", "@abcd^"},
    {"MergedTagRenamesLaterMarkers", "@ab$cd#\nx$y^", "@abcd#\nx@y^"},
    {"DifferentTagsStay", "@ab# cd^", "@ab# cd^"},
    // A marker colours up to the end of its row; the row below keeps its own colour.
    {"RowBelowAColouredRowKeepsItsColour", "@abc\nde^f", "@abc\nde^f"},
    {"RowBelowARowEndingInBarKeepsItsColour", "@abc|\nd^", "@abc|\nd^"},
    {"ClosedSpanStaysClosed", "@abc@\n@def^", "@abc@\n@def^"},
    {"NextRowWithOwnMarkerStays", "@abc\n#def^", "@abc\n#def^"},
    {"EmptyNextRowStays", "@abc^\n", "@abc^\n"},
};

INSTANTIATE_TEST_SUITE_P(Tags, TagCleanUpTable, ::testing::ValuesIn(TagCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TagCleanUp, NothingHappensWithoutTags)
{
    EXPECT_EQ(normalized(QStringLiteral("ab@#cd^\nx"), {}), QStringLiteral("ab@#cd^\nx"));
}

TEST(TagCleanUp, RunsOnEveryChangeOfTheControl)
{
    EditorFixture f(40);
    f.model.SetTags(Tags);
    f.Load(QStringLiteral("@ab^"));
    f.Key(Qt::Key_Return);
    EXPECT_EQ(f.Shown(), QStringLiteral("@ab\n^")); // nothing runs on into an empty row
    f.Type(QStringLiteral("x"));
    EXPECT_EQ(f.Shown(), QStringLiteral("@ab\nx^")); // nor into a row typed afresh
    f.model.InsertText(Markers(QStringLiteral("#$")));
    f.Key(Qt::Key_End);
    EXPECT_EQ(f.Shown(), QStringLiteral("@ab\nx$^"));
}

// Typing, deleting and joining on a row under a coloured row leave that row's colour alone.
TEST(TagCleanUp, EditsBelowAColouredRowKeepTheirColour)
{
    EditorFixture f(40);
    f.model.SetTags(Tags);
    f.Load(QStringLiteral("@Red words here\nand normal words^"));
    f.Type(QStringLiteral("!"));
    EXPECT_EQ(f.Shown(), QStringLiteral("@Red words here\nand normal words!^"));
    f.Key(Qt::Key_Backspace);
    f.Key(Qt::Key_Home);
    f.Type(QStringLiteral("x"));
    EXPECT_EQ(f.Shown(), QStringLiteral("@Red words here\nx^and normal words"));
}

// A stored subtitle is shown as it is: adjacent markers, an empty span, a red row over a plain
// one and a row too long for the control stay through a new size, and the first edit tidies and
// wraps them.
TEST(TagCleanUp, ALoadedSubtitleIsShownAsStoredUntilItIsEdited)
{
    EditorFixture f(20);
    const QString rows = Markers(
        QStringLiteral("@#ab $$cd\n@Red words here  \nand normal words that run on too far"));
    f.model.LoadLines(QString(9, QLatin1Char('\n')) + rows, Tags);
    const QStringList loaded = f.model.Lines();
    EXPECT_EQ(loaded.mid(9).join(QLatin1Char('\n')), rows);
    EXPECT_TRUE(f.model.AsLoaded());
    f.model.SetSize(120, f.model.Height());
    f.model.Rewrap();
    for (int row : {10, 11, 10, 9})
        f.model.SetCaretXY(QPoint(0, row));
    EXPECT_EQ(f.model.Lines(), loaded);

    f.model.SetCaretXY(QPoint(0, 9));
    f.Type(QStringLiteral("x"));
    EXPECT_FALSE(f.model.AsLoaded());
    EXPECT_TRUE(f.model.Lines().contains(Markers(QStringLiteral("x#ab $cd"))));
    EXPECT_FALSE(f.model.Lines().contains(loaded[11])); // wrapped
}

struct SplitCase
{
    const char *name;
    const char *before;
    const char *inserted; // null: the Enter key
    const char *after;
};

class RowBreakTable : public ::testing::TestWithParam<SplitCase>
{
};

// Where an edit breaks a row inside a span, the span goes on at the start of the new row, and
// only there.
TEST_P(RowBreakTable, CarriesTheSpanOnlyOverTheBreak)
{
    const SplitCase &c = GetParam();
    EditorFixture f(40);
    f.model.SetTags(Tags);
    f.Load(QString::fromUtf8(c.before));
    if (c.inserted)
        f.model.SetCaretXY(f.model.InsertText(QString::fromUtf8(c.inserted)));
    else
        f.Key(Qt::Key_Return);
    EXPECT_EQ(f.Shown(), QString::fromUtf8(c.after));
}

const SplitCase SplitCases[] = {
    {"EnterInsideASpan", "@ab^cd", nullptr, "@ab@\n@^cd"},
    {"EnterInsideASpanOverAPlainRow", "@ab^cd\nplain", nullptr, "@ab@\n@^cd\nplain"},
    {"EnterInsideTheSecondSpan", "@ab#c^d", nullptr, "@ab#c#\n#^d"},
    {"EnterAtTheRowEnd", "@ab^\nplain", nullptr, "@ab\n^\nplain"},
    {"EnterBeforeTheNextSpan", "@ab^#cd", nullptr, "@ab\n^#cd"},
    {"EnterInAPlainRowUnderASpan", "@ab\ncd^ef", nullptr, "@ab\ncd\n^ef"},
    {"PastedRowsInsideASpan", "@ab^", "x\ny", "@abx@\n@y^"},
    {"PastedRowsAfterARowEndingInBar", "@ab|^", "\ncd", "@ab|\n@cd^"},
};

INSTANTIATE_TEST_SUITE_P(Tags, RowBreakTable, ::testing::ValuesIn(SplitCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

} // namespace Mq::Editing::Control::Test
