// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/search/searchengine.h>

#include <core/memmanager.h>
#include <core/undostep.h>

#include <gtest/gtest.h>

using namespace Mq;
using namespace Mq::Editing::Search;

namespace {

// Subtitles whose bottom rows hold the given texts (row 11; "a/b" puts a on row 10, b on 11).
std::unique_ptr<Core::TMemManager> documentOf(const QStringList &texts)
{
    auto doc = std::make_unique<Core::TMemManager>();
    doc->SetCount(0);
    for (const QString &t : texts) {
        Core::MQText s = Core::InitMQText();
        const QStringList rows = t.split(QLatin1Char('/'));
        for (int i = 0; i < rows.size(); ++i)
            s.Lines[size_t(Core::MaxLines - rows.size() + i)] = rows[i];
        doc->Add(s);
    }
    return doc;
}

SearchOptions opts(bool down, bool matchCase, bool wholeWord)
{
    return {down, matchCase, wholeWord};
}

} // namespace

TEST(FindInRow, Table)
{
    const QChar marker(0xE000);
    struct Case
    {
        QString row, text;
        bool matchCase, wholeWord;
        QList<int> hits;
    } cases[] = {
        {"the cat and the dog", "the", false, false, {0, 12}},
        {"The cat and THE dog", "the", true, false, {}},
        {"The cat and THE dog", "the", false, false, {0, 12}},
        {"other the", "the", false, true, {6}},
        {"bathe", "the", false, true, {}},
        {"<word>", "word", false, true, {1}},
        {QStringLiteral("wo") + marker + "rd", "word", false, false, {}},
        {QStringLiteral("a") + marker + "b", QStringLiteral("a") + marker + "b", false, false, {}},
        {"x|ab", "ab", false, false, {}},     // character before is '|'
        {"x|ab", "|ab", false, false, {}},    // first character is '|'
        {"|ab", "|ab", false, false, {0}},    // column 0 is never passed over
        {"aaaa", "aa", false, false, {0, 2}}, // hits do not overlap
        {QStringLiteral("Straße STRASSE"), QStringLiteral("straße"), false, false, {0}},
        {QStringLiteral("Мир и мир"), QStringLiteral("мир"), false, true, {0, 6}},
        {"anything", "", false, false, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindInRow(c.row, c.text, opts(true, c.matchCase, c.wholeWord)), c.hits)
            << c.row.toStdString() << " / " << c.text.toStdString();
}

TEST(SearchDocument, FindNextWalksHitsThenSubtitles)
{
    auto doc = documentOf({"a word and a word", "nothing", "last word"});
    const SearchOptions down = opts(true, false, false);
    SearchPosition last;
    QList<SearchPosition> seen;
    for (int i = 0; i < 4; ++i) {
        last = SearchDocument(*doc, last.valid() ? last.subtitle : 0, "word", down, false, last);
        seen.append(last);
    }
    EXPECT_EQ(seen, (QList<SearchPosition>{{0, 11, 2}, {0, 11, 13}, {2, 11, 5}, {}}));
}

TEST(SearchDocument, BackwardFromRowElevenAndWithinRowFromTheEnd)
{
    auto doc = documentOf({"word/up word", "no"});
    const SearchOptions up = opts(false, false, false);
    SearchPosition last = SearchDocument(*doc, 1, "word", up, false, {});
    EXPECT_EQ(last, (SearchPosition{0, 11, 3}));
    last = SearchDocument(*doc, 0, "word", up, false, last);
    EXPECT_EQ(last, (SearchPosition{0, 10, 0}));
    EXPECT_FALSE(SearchDocument(*doc, 0, "word", up, false, last).valid());
    // The replace dialog searches each subtitle forward even when the loop goes up.
    EXPECT_EQ(SearchDocument(*doc, 1, "word", up, true, {}), (SearchPosition{0, 10, 0}));
}

TEST(SearchDocument, LastHitFiltersOnlyItsOwnSubtitle)
{
    // The last hit ended at column 5 of row 11 in subtitle 0; the hit at row 0, column 2 of the
    // next subtitle must not be filtered by that stale column.
    auto doc = std::make_unique<Core::TMemManager>();
    doc->SetCount(2);
    Core::MQText first = Core::InitMQText(), second = Core::InitMQText();
    first.Lines[0] = "x";
    first.Lines[11] = "at   word";
    second.Lines[0] = "a word here";
    doc->Put(0, first);
    doc->Put(1, second);
    const SearchOptions down = opts(true, false, false);
    const SearchPosition last{0, 11, 5};
    EXPECT_EQ(SearchDocument(*doc, 0, "word", down, false, last), (SearchPosition{1, 0, 2}));
    // Going up, the hit at column 0 of row 11 in the subtitle before is not filtered by the
    // column of the last hit either.
    second.Lines[0].clear();
    second.Lines[11] = "word";
    doc->Put(1, second);
    first.Lines[11] = "word";
    doc->Put(0, first);
    EXPECT_EQ(SearchDocument(*doc, 1, "word", opts(false, false, false), false, {1, 11, 0}),
              (SearchPosition{0, 11, 0}));
}

TEST(AdaptCase, Table)
{
    struct Case
    {
        QString matched, replacement, expected;
    } cases[] = {
        {"HELLO", "bye", "BYE"}, {"hello", "BYE", "bye"},   {"Hello", "bye", "Bye"},
        {"hELLo", "bye", "bye"}, {"H", "bye", "BYE"},       {"h", "Bye", "bye"},
        {"12", "Bye", "Bye"},    {"Ärger", "ölig", "Ölig"}, {"МИР", "война", "ВОЙНА"},
        {"Hello", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AdaptCase(c.matched, c.replacement), c.expected) << c.matched.toStdString();
}

TEST(ReplaceAll, CaseAdaptedPerHitOneUndoStep)
{
    auto doc = documentOf({"SAY HELLO", "Hello there/hello", "untouched", "HeLLo"});
    const int undoBefore = doc->UndoCount();
    const ReplaceAllResult r =
        ReplaceAll(*doc, {0, 0, 0}, "hello", "bye", opts(true, false, false));
    EXPECT_EQ(r.count, 4);
    EXPECT_EQ(doc->At(0).Lines[11], "SAY BYE");
    EXPECT_EQ(doc->At(1).Lines[10], "Bye there");
    EXPECT_EQ(doc->At(1).Lines[11], "bye");
    EXPECT_EQ(doc->At(3).Lines[11], "bye");
    EXPECT_EQ(r.lastHit, (SearchPosition{3, 11, 3}));
    ASSERT_EQ(doc->UndoCount(), undoBefore + 1);
    EXPECT_EQ(doc->UndoTop()->Kind, Core::ukRange);
    doc->Undo();
    EXPECT_EQ(doc->At(0).Lines[11], "SAY HELLO");
    EXPECT_EQ(doc->At(3).Lines[11], "HeLLo");
}

TEST(ReplaceAll, MatchCaseStartPositionAndGrowingReplacement)
{
    auto doc = documentOf({"a a a", "a", "A"});
    // From the second hit of subtitle 0 on; the replacement holds the search text.
    ReplaceAllResult r = ReplaceAll(*doc, {0, 11, 2}, "a", "aa", opts(true, true, false));
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(doc->At(0).Lines[11], "a aa aa");
    EXPECT_EQ(doc->At(1).Lines[11], "aa");
    EXPECT_EQ(doc->At(2).Lines[11], "A");
    // Up: the start subtitle and every one before it.
    r = ReplaceAll(*doc, {1, 0, 0}, "aa", "b", opts(false, true, true));
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(doc->At(0).Lines[11], "a b b");
    EXPECT_EQ(doc->At(1).Lines[11], "b");
    EXPECT_EQ(ReplaceAll(*doc, {0, 0, 0}, "zzz", "y", opts(true, false, false)).count, 0);
}

// The start's subtitle lost its hit since it was shown (the subtitler typed over it): every hit
// beyond it is still replaced, in either direction, under one step.
TEST(ReplaceAll, StartSubtitleWithoutItsHitStillReachesTheLaterOnes)
{
    struct Case
    {
        bool down;
        QStringList texts;
        SearchPosition start;
        QStringList after;
    } cases[] = {
        {true, {"a", "gone", "a", "a a"}, {1, 11, 0}, {"a", "gone", "b", "b b"}},
        {false, {"a a", "a", "gone", "a"}, {2, 11, 0}, {"b b", "b", "gone", "a"}},
    };
    for (const Case &c : cases) {
        auto doc = documentOf(c.texts);
        const ReplaceAllResult r = ReplaceAll(*doc, c.start, "a", "b", opts(c.down, true, false));
        QStringList after;
        for (int i = 0; i < doc->Count(); ++i)
            after << doc->At(i).Lines[11];
        EXPECT_EQ(after, c.after) << "down " << c.down;
        EXPECT_EQ(r.count, 3);
        ASSERT_EQ(doc->UndoCount(), 1);
        doc->Undo();
        EXPECT_EQ(doc->At(c.down ? 3 : 0).Lines[11], "a a");
    }
}

TEST(ReplaceAt, GeneralUndoAndColumnPastTheReplacement)
{
    auto doc = documentOf({"one Two three"});
    const SearchOptions o = opts(true, false, false);
    EXPECT_EQ(ReplaceAt(*doc, {0, 11, 4}, "two", "seven", o), 9);
    EXPECT_EQ(doc->At(0).Lines[11], "one Seven three");
    EXPECT_EQ(doc->UndoTop()->Kind, Core::ukGeneral);
    // The row changed since: no replacement.
    EXPECT_EQ(ReplaceAt(*doc, {0, 11, 4}, "two", "x", o), -1);
    doc->Undo();
    EXPECT_EQ(doc->At(0).Lines[11], "one Two three");
}

TEST(NextNote, BothDirections)
{
    auto doc = documentOf({"a", "b", "c", "d"});
    Core::MQText t = doc->At(1);
    t.Notes = "check";
    doc->Put(1, t);
    t = doc->At(3);
    t.Notes = "again";
    doc->Put(3, t);
    EXPECT_EQ(NextNote(*doc, 0, true), 1);
    EXPECT_EQ(NextNote(*doc, 1, true), 3);
    EXPECT_EQ(NextNote(*doc, 3, true), -1);
    EXPECT_EQ(NextNote(*doc, 3, false), 1);
    EXPECT_EQ(NextNote(*doc, 1, false), -1);
}
