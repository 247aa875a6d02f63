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
    {"SpanOverRowEndIsClosedAndReopened", "@abc\nde^f", "@abc@\n@de^f"},
    {"NoCloseAfterRowEndingInBar", "@abc|\nd^", "@abc|\n@d^"},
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
    EXPECT_EQ(f.Shown(), QStringLiteral("@ab@\n@x^"));
}

} // namespace

} // namespace Mq::Editing::Control::Test
