// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/spell/hunspellengine.h>
#include <editing/spell/hunspellforwards.h>
#include <editing/spell/spellfiles.h>
#include <editing/spell/testsupport/testdictionary.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace Mq::Editing::Spell;

namespace {

// Each test gets a fresh temporary directory holding the user folder; tests are skipped when no
// system dictionary is found.
class HunspellEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (FindDictionaries(SystemDictionaryFolders()).isEmpty())
            GTEST_SKIP() << "no hunspell dictionary installed (hunspell-en-us)";
    }
    // Each call builds a new engine for user "tester" on the same folders, so a second call stands
    // for a restart.
    std::unique_ptr<HunspellEngine> engine() const
    {
        return std::make_unique<HunspellEngine>(userFolder(), SystemDictionaryFolders(),
                                                QStringLiteral("tester"));
    }
    QString userFolder() const { return dir.filePath("Marrowquill/Dictionaries"); }
    // ASSERT_TRUE here leaves only this helper on failure; the file is closed when f goes out of
    // scope.
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(userFolder() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(HunspellEngineTest, FindsMisspeltWordsAndSuggestsTheRightOnes)
{
    auto e = engine();
    // With a fresh user folder the engine is expected to pick en_US.
    EXPECT_EQ(e->mainDictionary(), "en_US");
    EXPECT_TRUE(e->mainDictionaries().contains("en_US"));
    EXPECT_FALSE(e->isAcceptable("teh"));
    EXPECT_TRUE(e->isAcceptable("the"));
    EXPECT_TRUE(e->isAcceptable("The"));
    EXPECT_TRUE(e->suggest("teh").contains("the"));
    // The apostrophe splits "don't" into words the dictionary knows.
    EXPECT_TRUE(e->isAcceptable("don"));
    EXPECT_TRUE(e->isAcceptable("t"));
}

TEST_F(HunspellEngineTest, PersonalWordIsAcceptedAcrossARestart)
{
    auto e = engine();
    EXPECT_FALSE(e->isAcceptable("Marrowquillish"));
    ASSERT_TRUE(e->hasCustomDictionary());
    // Adding the same word again, or a blank one, returns false.
    EXPECT_TRUE(e->addWord("Marrowquillish"));
    EXPECT_FALSE(e->addWord("Marrowquillish"));
    EXPECT_FALSE(e->addWord("  "));
    EXPECT_TRUE(e->isAcceptable("Marrowquillish"));
    EXPECT_TRUE(e->addWord("Ελλάδα"));
    // Destroying the engine and building a new one shows the words were written to the user
    // folder.
    e.reset();

    auto again = engine();
    EXPECT_TRUE(again->isAcceptable("Marrowquillish"));
    EXPECT_TRUE(again->isAcceptable("Ελλάδα"));
    EXPECT_EQ(again->customWords(), QStringList({"Marrowquillish", "Ελλάδα"}));
    // The list file is named after the user, "tester.adu", and holds the words in the order they
    // were added.
    EXPECT_EQ(LoadWordList(userFolder() + "/tester.adu"), again->customWords());
    EXPECT_TRUE(again->removeWord("Marrowquillish"));
    EXPECT_FALSE(again->removeWord("Marrowquillish"));
    EXPECT_FALSE(again->isAcceptable("Marrowquillish"));
    // A fresh engine still rejects the removed word, so the removal was written too.
    EXPECT_FALSE(engine()->isAcceptable("Marrowquillish"));
}

TEST_F(HunspellEngineTest, OptionsChangeWhatIsAcceptedAndAreKept)
{
    auto e = engine();
    SpellOptions o = e->options();
    EXPECT_TRUE(e->isAcceptable("abc1def")); // numbers are ignored by default
    // With the defaults an all-capitals run and a dual capital are both reported.
    EXPECT_FALSE(e->isAcceptable("QXZW"));
    EXPECT_FALSE(e->isAcceptable("THe"));
    o.ignoreNumbers = false;
    o.ignoreAbbreviations = true;
    o.reportDualCapitals = false;
    e->setOptions(o);
    EXPECT_FALSE(e->isAcceptable("abc1def"));
    EXPECT_TRUE(e->isAcceptable("QXZW"));
    EXPECT_TRUE(e->isAcceptable("THe"));
    EXPECT_FALSE(e->isAcceptable("THx")); // the dual capital is forgiven, not the spelling
    // A fresh engine reads the changed options back.
    EXPECT_TRUE(engine()->options() == o);
}

TEST_F(HunspellEngineTest, SplitSuggestionsOnlyWhenAsked)
{
    auto e = engine();
    // A split suggestion is one holding a space or a hyphen.
    const auto hasSplit = [](const QStringList &list) {
        return std::any_of(list.begin(), list.end(),
                           [](const QString &s) { return s.contains(' ') || s.contains('-'); });
    };
    EXPECT_FALSE(hasSplit(e->suggest("thecat")));
    SpellOptions o = e->options();
    o.suggestWordSplit = true;
    e->setOptions(o);
    // Only with the option on does "thecat" get "the cat".
    EXPECT_TRUE(e->suggest("thecat").contains("the cat"));
    EXPECT_FALSE(engine()->options().suggestWordSplit); // the preferences own this one
}

TEST_F(HunspellEngineTest, LegacyEightBitDictionaryGetsWordsInItsEncoding)
{
    engine(); // makes the user folder
    // The affix file declares ISO8859-1 and the word file is written as Latin-1 bytes, so the
    // checks below pass only if words reach the dictionary in that encoding.
    write("da_TEST.aff", "SET ISO8859-1\nTRY aeiouøæå\n");
    write("da_TEST.dic", QString("2\nsmørrebrød\nkage\n").toLatin1());
    auto e = engine();
    // The dictionary is found in the user folder.
    ASSERT_TRUE(e->setMainDictionary("da_TEST"));
    EXPECT_TRUE(e->isAcceptable("smørrebrød"));
    EXPECT_FALSE(e->isAcceptable("smørrebrod"));
    EXPECT_TRUE(e->suggest("smørrebrod").contains("smørrebrød"));
    EXPECT_FALSE(e->isAcceptable("Ελλάδα")); // not representable: not in this dictionary
    // A word the dictionary's encoding cannot hold still goes into the personal list and is then
    // accepted.
    EXPECT_TRUE(e->addWord("Ελλάδα"));
    EXPECT_TRUE(e->isAcceptable("Ελλάδα"));
    // The choice is kept for the next engine.
    EXPECT_EQ(engine()->mainDictionary(), "da_TEST");
}

TEST_F(HunspellEngineTest, UnknownOrOldDictionaryNamesFallBackToEnglish)
{
    engine();
    // A name without a matching dictionary, and one shaped like a path out of the folders, both
    // leave en_US in place.
    write("Spell.cfg", "MainDictionary=American.adm\n");
    EXPECT_EQ(engine()->mainDictionary(), "en_US");
    write("Spell.cfg", "MainDictionary=../../etc/passwd\n");
    auto e = engine();
    EXPECT_EQ(e->mainDictionary(), "en_US");
    // A failed choice keeps the current dictionary.
    EXPECT_FALSE(e->setMainDictionary("xx_NONE"));
    EXPECT_EQ(e->mainDictionary(), "en_US");
}

// While hunspell cannot be loaded the engine says why and keeps the chosen dictionary, so options
// stored meanwhile leave the choice in Spell.cfg as it was; once hunspell can be loaded, the next
// ask loads that dictionary. In a process of its own, started afresh, so no earlier test has
// loaded the library.
TEST(HunspellEngine, WithoutHunspellTheChosenDictionaryIsKeptAndLoadedOnceItCanBe)
{
    // The "threadsafe" style runs the statement in a newly started copy of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports its result only through its exit code; the empty pattern accepts any
    // stderr, and the printed values are there to read when it fails.
    EXPECT_EXIT(
        {
            QTemporaryDir dir;
            const QString user = dir.filePath("user");
            Testing::WriteTestDictionary(dir.filePath("dicts"), user); // chooses "en_TEST"
            const QString installed =
                HunspellLibrary().setFileName(QStringLiteral("libhunspell-not-installed.so.0"));
            HunspellEngine e(user, {dir.filePath("dicts")}, QStringLiteral("tester"));
            const QString why = e.unavailable();
            SpellOptions options = e.options();
            options.ignoreAbbreviations = !options.ignoreAbbreviations;
            e.setOptions(options);
            const QString stored = LoadSpellConfig(user + "/Spell.cfg").mainDictionary;
            const bool waiting = why.startsWith(QStringLiteral("hunspell cannot be loaded (")) &&
                                 why.contains(QStringLiteral("libhunspell-not-installed.so.0")) &&
                                 stored == QStringLiteral("en_TEST") &&
                                 e.mainDictionary() == stored;
            HunspellLibrary().setFileName(installed);
            const QString after = e.unavailable();
            const bool loaded =
                after.isEmpty() && e.mainDictionary() == QStringLiteral("en_TEST") &&
                !e.isAcceptable(QStringLiteral("zork")) && e.isAcceptable(QStringLiteral("cat")) &&
                e.suggest(QStringLiteral("teh")).contains(QStringLiteral("the"));
            std::fprintf(stderr, "why: %s\nstored: %s\nafter: %s\n", qPrintable(why),
                         qPrintable(stored), qPrintable(after));
            std::_Exit(waiting && loaded ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(NullSpellEngine, AcceptsEverythingAndHasNoWordList)
{
    // The null engine accepts every word, suggests nothing and takes no personal words.
    NullSpellEngine e;
    EXPECT_TRUE(e.isAcceptable("teh"));
    EXPECT_TRUE(e.suggest("teh").isEmpty());
    EXPECT_FALSE(e.hasCustomDictionary());
    EXPECT_FALSE(e.addWord("word"));
}
