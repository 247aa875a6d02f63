// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/spell/hunspellengine.h>
#include <editing/spell/spellwalk.h>
#include <editing/spell/testsupport/testdictionary.h>

#include <core/memmanager.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Readable failures: gtest finds this through the argument's namespace (the global one).
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace Mq::Editing::Spell;
using Mq::Core::MQText;
using Mq::Core::TMemManager;

namespace {

// One subtitle from its shown rows, bottom-aligned like the editor stores them.
MQText subtitle(const QStringList &rows)
{
    // Rows fill the last entries of Lines: with three rows the first goes to MaxLines - 3, which a
    // test below expects back from FirstRow() as 9.
    MQText t = Mq::Core::InitMQText();
    const int first = Mq::Core::MaxLines - int(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        t.Lines[first + i] = rows[i];
    return t;
}

// One stop of the walk, subtitle index, shown row, column and word, compared as a whole.
struct Stop
{
    int index;
    int row;
    int column;
    QString word;
    bool operator==(const Stop &) const = default;
};

// Lets gtest print a Stop in failure messages.
std::ostream &operator<<(std::ostream &os, const Stop &s)
{
    return os << "(" << s.index << "," << s.row << "," << s.column << "," << s.word.toStdString()
              << ")";
}

class SpellWalkTest : public ::testing::Test
{
protected:
    // Every test gets the test dictionary "en_TEST", its own user folder and an empty document.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(Testing::WriteTestDictionary(dir.filePath("dicts"), userFolder()));
        engine = makeEngine();
        ASSERT_EQ(engine->mainDictionary(), "en_TEST");
        doc.Clear();
    }
    // An empty user name builds an engine without a personal word list, which the Add test relies
    // on.
    std::unique_ptr<HunspellEngine> makeEngine(const QString &user = QStringLiteral("tester"))
    {
        return std::make_unique<HunspellEngine>(userFolder(), QStringList{dir.filePath("dicts")},
                                                user);
    }
    QString userFolder() const { return dir.filePath("Marrowquill/Dictionaries"); }
    void add(const QStringList &rows) { doc.Add(subtitle(rows)); }
    Stop stop(const SpellWalk &w) const
    {
        return {w.Index(), w.WordRow(), w.WordColumn(), w.Word()};
    }
    // Every stop from start to the end, answering "Ignore" each time.
    std::vector<Stop> ignoreAll(int start)
    {
        SpellWalk walk(doc, *engine);
        walk.Start(start);
        std::vector<Stop> stops;
        // The step calls Ignore and then reads the state, so the loop ends once Ignore leaves the
        // walk Finished.
        for (auto s = walk.Check(); s == SpellWalk::State::AtWord; walk.Ignore(), s = walk.state())
            stops.push_back(stop(walk));
        return stops;
    }

    QTemporaryDir dir;
    std::unique_ptr<HunspellEngine> engine;
    TMemManager doc;
};

} // namespace

TEST(SplitWords, SplitsAtEveryNonLetter)
{
    // Turns the spans back into text for comparison.
    const auto words = [](const QString &row) {
        QStringList out;
        for (const WordSpan &w : SplitWords(row))
            out.append(row.mid(w.start, w.length));
        return out;
    };
    const struct
    {
        QString row;
        QStringList words;
    } cases[] = {
        {"", {}},
        {"  ,.-?!:;<>\"|", {}},
        {"don't", {"don", "t"}},
        {"it\u2019s", {"it", "s"}},
        {"abc1def 42", {"abc", "def"}},
        {"<Hello> world", {"Hello", "world"}},
        {"well-known", {"well", "known"}},
        {"wo\u00BBrd", {"wo", "rd"}},                   // a shown tag marker
        {"wo\uE003rd", {"wo", "rd"}},                   // a stored one
        {"e\u0301te caf\u00E9", {"e\u0301te", "café"}}, // a typed accent stays with its letter
        {"\u0301e", {"e"}},                             // a mark alone is no word
        {"Ελλάδα!", {"Ελλάδα"}},
        {"\U0001D400x \U0001F600y", {"\U0001D400x", "y"}}, // a letter beyond the BMP, an emoji
    };
    for (const auto &c : cases)
        EXPECT_EQ(words(c.row), c.words) << c.row.toStdString();
    // Columns too: " ab  c" has words at 1 (length 2) and 5 (length 1).
    const auto spans = SplitWords(" ab  c");
    EXPECT_EQ(spans, (QList<WordSpan>{{1, 2}, {5, 1}}));
}

TEST(ReplaceWholeWords, ReplacesEveryWholeOccurrenceCaseSensitively)
{
    const struct
    {
        QString row, word, replacement, result;
        int count;
    } cases[] = {
        {"cat catalog cat", "cat", "dog", "dog catalog dog", 2},
        {"Cat cat", "cat", "dog", "Cat dog", 1},
        {"<cat>, cat's", "cat", "kitten", "<kitten>, kitten's", 2},
        {"concat cats", "cat", "dog", "concat cats", 0},
        {"cat1cat", "cat", "x", "x1x", 2},
        {"\uE000cat", "cat", "dog", "\uE000dog", 1},
    };
    // "<cat>" and "cat's" count because brackets and the apostrophe separate words; "concat" and
    // "cats" are not whole matches.
    for (const auto &c : cases) {
        QString row = c.row;
        EXPECT_EQ(ReplaceWholeWords(row, c.word, c.replacement), c.count) << c.row.toStdString();
        EXPECT_EQ(row, c.result);
    }
}

TEST_F(SpellWalkTest, StopsAtEachUnknownWordAcrossRowsAndSubtitles)
{
    add({"the cat"});                 // 0: before the start, never checked
    add({"teh cat sat", "on a mta"}); // 1
    add({"<Hello> wrld, don't"});     // 2: italics and an apostrophe
    add({"well-knwn 42 cat5dgo"});    // 3: hyphen and numbers
    MQText tagged = subtitle({"the c\uE000at", "\uE001xyz dog"}); // 4: tag markers
    tagged.Tags = QStringList{"b", "i"};
    doc.Add(tagged);
    add({"this is very nice"}); // 5
    add({"", "", "cme home"});  // 6: the last subtitle, empty rows shown too
    // "mta" sits at column 5 of row 1; "dgo" is at 17 because the digit ends "cat"; the marker
    // splits "c" from "at", both unknown; subtitle 5 has no unknown word; in subtitle 6 the empty
    // rows are skipped, so "cme" is on shown row 0.
    const std::vector<Stop> expected = {
        {1, 0, 0, "teh"}, {1, 1, 5, "mta"}, {2, 0, 8, "wrld"}, {3, 0, 5, "knwn"}, {3, 0, 17, "dgo"},
        {4, 0, 4, "c"},   {4, 0, 6, "at"},  {4, 1, 1, "xyz"},  {6, 0, 0, "cme"},
    };
    EXPECT_EQ(ignoreAll(1), expected);
    MQText shownDoc = doc.At(6);
    // Ignoring leaves the document's rows as they were.
    EXPECT_TRUE(shownDoc.Lines[9].isEmpty() && shownDoc.Lines[10].isEmpty());
}

TEST_F(SpellWalkTest, ShowsRowsFromTheFirstNonEmptyOneWithMarkersAsGuillemets)
{
    MQText t = subtitle({"teh\uE000 cat", "", "dog"});
    t.Tags = QStringList{"b"};
    doc.Add(t);
    SpellWalk walk(doc, *engine);
    walk.Start(0);
    ASSERT_EQ(walk.Check(), SpellWalk::State::AtWord);
    EXPECT_EQ(walk.FirstRow(), 9);
    // The marker shows as one "»" and the empty middle row is kept because it follows the first
    // non-empty one.
    EXPECT_EQ(walk.ShownRows(), (QStringList{"teh\u00BB cat", "", "dog"}));
    EXPECT_EQ(walk.Suggestions().value(0), "the");
    // The stop reports subtitle 0 once; the second read gets -1.
    EXPECT_EQ(walk.TakeReportedIndex(), 0);
    EXPECT_EQ(walk.TakeReportedIndex(), -1);
}

TEST_F(SpellWalkTest, IgnoreAllSkipsTheWordInThisDocumentOnly)
{
    add({"zork the zork"});
    add({"zork", "Zork blah"});
    SpellWalk walk(doc, *engine);
    walk.Start(0);
    walk.Check();
    ASSERT_EQ(walk.Word(), "zork");
    walk.IgnoreAll();
    // After IgnoreAll the later "zork"s in both subtitles are skipped, while "Zork" still stops.
    EXPECT_EQ(stop(walk), (Stop{1, 1, 0, "Zork"})); // exact words only
    EXPECT_TRUE(doc.IsIgnoredWord("zork"));

    // The list belongs to the document: another document still stops at the same word.
    TMemManager other;
    other.Clear();
    other.Add(subtitle({"zork"}));
    SpellWalk second(other, *engine);
    second.Start(0);
    EXPECT_EQ(second.Check(), SpellWalk::State::AtWord);
}

TEST_F(SpellWalkTest, AddNeedsAPersonalWordListAndKeepsTheWordForTheNextRun)
{
    add({"zork blah zork"});
    // An empty user name gives no personal list.
    auto noList = makeEngine(QString());
    ASSERT_FALSE(noList->hasCustomDictionary());
    SpellWalk without(doc, *noList);
    without.Start(0);
    without.Check();
    EXPECT_EQ(without.Add(), "Error you need to select a custom dictionary!");
    EXPECT_EQ(without.Word(), "zork"); // still at the word

    SpellWalk walk(doc, *engine);
    walk.Start(0);
    walk.Check();
    EXPECT_EQ(walk.Add(), "");
    // After Add the walk goes on to "blah" at column 5.
    EXPECT_EQ(stop(walk), (Stop{0, 0, 5, "blah"}));
    walk.Ignore();
    // The second "zork" is now accepted, so Ignore ends the walk.
    EXPECT_EQ(walk.state(), SpellWalk::State::Finished);
    engine.reset();
    auto next = makeEngine();
    // A new engine finds the added word in the saved list.
    EXPECT_TRUE(next->isAcceptable("zork"));
}

TEST_F(SpellWalkTest, ReplaceChangesTheRightRowAndColumnWithOneUndoStep)
{
    MQText t = subtitle({"the cat", "\uE000teh dog teh"});
    t.Tags = QStringList{"i"};
    doc.Add(t);
    add({"dgo"});
    SpellWalk walk(doc, *engine);
    walk.Start(0);
    walk.Check();
    // The shown row "»teh dog teh" puts the word at column 1, the same column as in the stored row
    // after its marker.
    ASSERT_EQ(stop(walk), (Stop{0, 1, 1, "teh"}));
    EXPECT_EQ(walk.Replace(""), ""); // nothing to replace with: nothing happens
    // No undo step is pushed, so there is nothing to undo.
    EXPECT_EQ(doc.UndoCount(), 0);
    EXPECT_FALSE(walk.CanUndo());

    walk.Replace("the\uE005"); // a typed marker is dropped
    // The stored marker before the word stays while the typed one is gone; the other row and the
    // tags are untouched.
    EXPECT_EQ(doc.At(0).Lines[11], "\uE000the dog teh");
    EXPECT_EQ(doc.At(0).Lines[10], "the cat");
    EXPECT_EQ(doc.At(0).Tags, QStringList{"i"});
    EXPECT_EQ(doc.UndoCount(), 1);
    EXPECT_EQ(doc.UndoTop()->Kind, Mq::Core::ukGeneral);
    EXPECT_TRUE(walk.CanUndo());
    // Checking resumes after the replacement, at the second occurrence.
    EXPECT_EQ(stop(walk), (Stop{0, 1, 9, "teh"}));
    // The shown row is patched in place.
    EXPECT_EQ(walk.ShownRows().value(1), "\u00BBthe dog teh");
    walk.Replace("the");
    EXPECT_EQ(doc.At(0).Lines[11], "\uE000the dog the");
    // The second replacement finishes subtitle 0, and the walk moves to "dgo" in subtitle 1.
    EXPECT_EQ(stop(walk), (Stop{1, 0, 0, "dgo"}));
}

TEST_F(SpellWalkTest, ReplaceOfAWordEditedMeanwhileChecksTheSubtitleAgain)
{
    add({"teh cat"});
    SpellWalk walk(doc, *engine);
    walk.Start(0);
    walk.Check();
    // The record changes after the stop, so "teh" is no longer at column 0.
    doc.Put(0, subtitle({"a teh cat"}));
    // A message comes back and the document is left as it is.
    EXPECT_FALSE(walk.Replace("the").isEmpty());
    EXPECT_EQ(doc.At(0).Lines[11], "a teh cat");
    // Checked again from the start, the walk stops at "teh" in its new column.
    EXPECT_EQ(stop(walk), (Stop{0, 0, 2, "teh"}));
}

TEST_F(SpellWalkTest, ReplaceAllChangesWholeWordsOnlyAndCountsThem)
{
    add({"tteh tehran tteh zzq"});
    add({"Tteh tteh tteh", "tteh's tteha"});
    add({"the cat"});
    SpellWalk walk(doc, *engine);
    walk.Start(0);
    walk.Check();
    walk.Ignore(); // the marked occurrence is the second one of its row
    // "tehran" is no stop, so after one Ignore the walk stands at the second "tteh", column 12.
    ASSERT_EQ(stop(walk), (Stop{0, 0, 12, "tteh"}));
    const int undoBefore = doc.UndoCount();
    // Five: two in subtitle 0, two in row 10 of subtitle 1 and one in "tteh's"; "Tteh", "tehran"
    // and "tteha" are not exact whole words.
    EXPECT_EQ(walk.ReplaceAll("the"), "Replaced 5 occurrences of the word tteh");
    // Row 0 becomes "the tehran the zzq"; the resume column 12 + 3 - 1 = 14 is the end of its
    // second "the", so "zzq" at 15 is next.
    EXPECT_EQ(doc.At(0).Lines[11], "the tehran the zzq");
    EXPECT_EQ(doc.At(1).Lines[10], "Tteh the the");
    EXPECT_EQ(doc.At(1).Lines[11], "the's tteha");
    // Subtitle 2 holds no "tteh" and gets no step.
    EXPECT_EQ(doc.UndoCount(), undoBefore + 2); // one step per changed subtitle
    // Checking goes on after the marked word, whose row got shorter before it.
    EXPECT_EQ(stop(walk), (Stop{0, 0, 15, "zzq"}));
}

// After a replacement of another length, checking goes on right after the new text: never inside
// it (its words are the subtitler's own), never past the next word.
TEST_F(SpellWalkTest, CheckingResumesRightAfterAReplacementOfAnotherLength)
{
    // Each case gives one row, the Ignores that bring the walk to the marked word, the answer, the
    // expected row and the next stop.
    const struct
    {
        const char *name;
        const char *row;
        int ignores; // answers before the replacement
        bool all;
        const char *replacement;
        const char *changed;
        Stop next; // index -1: the walk finishes
    } cases[] = {
        {"shorter: the next word starts inside the old word's length",
         "tehhh zq",
         0,
         false,
         "the",
         "the zq",
         {0, 0, 4, "zq"}},
        {"longer, with a word of its own the engine does not know",
         "teh zq",
         0,
         false,
         "zzz cat",
         "zzz cat zq",
         {0, 0, 8, "zq"}},
        {"replace all: earlier occurrences in the row shrink too",
         "ttehhh ttehhh zq",
         1,
         true,
         "the",
         "the the zq",
         {0, 0, 8, "zq"}},
        {"replace all, longer: earlier occurrences grow",
         "teh teh teh zq",
         2,
         true,
         "zzzz",
         "zzzz zzzz zzzz zq",
         {0, 0, 15, "zq"}},
        {"replace all of the last word", "zq teh", 1, true, "the", "zq the", {-1, 0, 0, ""}},
    };
    // Each case starts from a cleared document holding only its row.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        doc.Clear();
        add({QString::fromUtf8(c.row)});
        SpellWalk walk(doc, *engine);
        walk.Start(0);
        walk.Check();
        for (int i = 0; i < c.ignores; ++i)
            walk.Ignore();
        ASSERT_EQ(walk.state(), SpellWalk::State::AtWord);
        const QString replacement = QString::fromUtf8(c.replacement);
        if (c.all)
            walk.ReplaceAll(replacement);
        else
            walk.Replace(replacement);
        // In the second case the resume column is 7, the end of "zzz cat", so the unknown "zzz" is
        // never checked and "zq" at 8 is next.
        EXPECT_EQ(doc.At(0).Lines[11], QString::fromUtf8(c.changed));
        // In the last case the resume column 6 is the row's end, so the walk finishes.
        if (c.next.index < 0) {
            EXPECT_EQ(walk.state(), SpellWalk::State::Finished) << stop(walk);
        } else {
            EXPECT_EQ(walk.state(), SpellWalk::State::AtWord);
            EXPECT_EQ(stop(walk), c.next);
        }
    }
}

TEST_F(SpellWalkTest, ReplaceAllStartsAtTheSubtitleBeingChecked)
{
    add({"tteh before"});         // 0: before the start, left alone
    add({"tteh", "cat tteh"});    // 1: the walk starts here; both rows change
    add({"cat", "", "dog tteh"}); // 2: a later row after an empty one
    SpellWalk walk(doc, *engine);
    walk.Start(1);
    walk.Check();
    walk.Ignore();
    // One Ignore passes the first row's "tteh", so the marked one is at column 4 of shown row 1.
    ASSERT_EQ(stop(walk), (Stop{1, 1, 4, "tteh"}));
    // Three: both rows of subtitle 1 and the last row of subtitle 2; subtitle 0 lies before the
    // start.
    EXPECT_EQ(walk.ReplaceAll("the"), "Replaced 3 occurrences of the word tteh");
    EXPECT_EQ(doc.At(0).Lines[11], "tteh before");
    EXPECT_EQ(doc.At(1).Lines[10], "the");
    EXPECT_EQ(doc.At(1).Lines[11], "cat the");
    EXPECT_EQ(doc.At(2).Lines[11], "dog the");
    // Every remaining word is known, so the walk finishes.
    EXPECT_EQ(walk.state(), SpellWalk::State::Finished);
}

TEST_F(SpellWalkTest, UndoGoesBackOneReplacementAtATimeAndStopsAtTheStart)
{
    add({"the cat"});
    add({"teh cat"});
    add({"dgo"});
    // Two steps made before checking, a general one on subtitle 0 and an insert on subtitle 1;
    // start records their count, 2.
    doc.PushUndo(subtitle({"the dog"}), 0, Mq::Core::ukGeneral); // done before checking
    doc.Put(0, subtitle({"the dog"}));
    doc.PushUndo(Mq::Core::InitMQText(), 1, Mq::Core::ukInsert);
    const int start = doc.UndoCount();
    SpellWalk walk(doc, *engine);
    walk.Start(0);
    walk.Check();
    // Each Replace pushes one general step, bringing the count to 4.
    walk.Replace("the");
    ASSERT_EQ(stop(walk), (Stop{2, 0, 0, "dgo"}));
    walk.Replace("dog");
    EXPECT_EQ(walk.state(), SpellWalk::State::Finished);
    walk.TakeReportedIndex();

    // Only the "dgo" replacement is taken back, because the step under it is general too.
    walk.Undo();
    EXPECT_EQ(doc.At(2).Lines[11], "dgo");
    // Its subtitle is reported and the walk stops at "dgo" again.
    EXPECT_EQ(walk.TakeReportedIndex(), 2);
    EXPECT_EQ(stop(walk), (Stop{2, 0, 0, "dgo"}));
    EXPECT_TRUE(walk.CanUndo());
    // A general step over another kind: only down to where checking began.
    walk.Undo();
    EXPECT_EQ(doc.At(1).Lines[11], "teh cat");
    EXPECT_EQ(stop(walk), (Stop{1, 0, 0, "teh"}));
    // The insert step under the undone replacement lies at the floor, so it stays.
    EXPECT_EQ(doc.UndoCount(), start);
    EXPECT_FALSE(walk.CanUndo());
    // At the floor Undo does nothing, and subtitle 0 keeps the text from before checking.
    walk.Undo();
    EXPECT_EQ(doc.UndoCount(), start);
    EXPECT_EQ(doc.At(0).Lines[11], "the dog");
}

TEST_F(SpellWalkTest, UndoTakesTheEditorsStepUnderAReplacementWithIt)
{
    add({"teh cat"});
    add({"the cat"});
    SpellWalk walk(doc, *engine);
    walk.Start(0);
    walk.Check();
    // The user typed into subtitle 1 while the dialog was open, then replaced.
    doc.PushUndo(subtitle({"the cat sat"}), 1, Mq::Core::ukTyping);
    doc.Put(1, subtitle({"the cat sat"}));
    // The replacement's general step lies on the typing step.
    walk.Replace("the");
    ASSERT_EQ(doc.UndoCount(), 2);
    walk.Undo();
    // One Undo removes both, back to 0, the count when Start ran.
    EXPECT_EQ(doc.UndoCount(), 0);
    EXPECT_EQ(doc.At(0).Lines[11], "teh cat");
    EXPECT_EQ(doc.At(1).Lines[11], "the cat");
}

TEST_F(SpellWalkTest, WordsReachALegacyDictionaryInItsOwnEncoding)
{
    // Writes the test dictionary under the name da_TEST; its two files are then overwritten with a
    // Latin-1 dictionary.
    ASSERT_TRUE(
        Testing::WriteTestDictionary(dir.filePath("dicts"), userFolder(), "da_TEST", {"x"}));
    QFile aff(dir.filePath("dicts/da_TEST.aff"));
    ASSERT_TRUE(aff.open(QIODevice::WriteOnly));
    aff.write("SET ISO8859-1\nTRY aeiouøæå\n");
    aff.close();
    QFile dic(dir.filePath("dicts/da_TEST.dic"));
    ASSERT_TRUE(dic.open(QIODevice::WriteOnly));
    dic.write(QString("2\nsmørrebrød\nkage\n").toLatin1());
    dic.close();
    ASSERT_TRUE(engine->setMainDictionary("da_TEST"));
    add({"smørrebrød kage", "Ελλάδα smorrebrod"});
    SpellWalk walk(doc, *engine);
    walk.Start(0);
    walk.Check();
    // The Greek word cannot be in a Latin-1 dictionary, so it is the first stop; "smørrebrød" and
    // "kage" are known.
    EXPECT_EQ(stop(walk), (Stop{0, 1, 0, "Ελλάδα"}));
    walk.Ignore();
    // "Ελλάδα " is 7 UTF-16 units, so the next word starts at column 7.
    EXPECT_EQ(stop(walk), (Stop{0, 1, 7, "smorrebrod"}));
    EXPECT_TRUE(walk.Suggestions().contains("smørrebrød"));
}

TEST_F(SpellWalkTest, EmptyDocumentsAndStartsPastTheEndFinishAtOnce)
{
    SpellWalk walk(doc, *engine);
    walk.Start(0);
    // With no subtitles the walk finishes at once.
    EXPECT_EQ(walk.Check(), SpellWalk::State::Finished);
    add({"", ""});
    add({"teh"});
    // 5 lies past the two subtitles.
    walk.Start(5);
    EXPECT_EQ(walk.Check(), SpellWalk::State::Finished);
    walk.Start(0);
    EXPECT_EQ(walk.Check(), SpellWalk::State::AtWord);
    // Subtitle 0 has only empty rows and shows nothing, so the walk passes on to subtitle 1.
    EXPECT_EQ(walk.Index(), 1);
    EXPECT_EQ(walk.TakeReportedIndex(), 1);
}
