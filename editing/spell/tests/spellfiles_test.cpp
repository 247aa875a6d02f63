// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/spell/spellfiles.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Mq::Editing::Spell;

TEST(WordList, ParsesUtf8LinesWithoutBlanksOrDuplicates)
{
    // One input with a byte-order mark, a "\r\n" ending, a blank line, padding, a repeated word, a
    // line one unit too long and a last line without a newline.
    const QByteArray bytes = "\xEF\xBB\xBF"
                             "colour\r\n\n  Smørrebrød \ncolour\n" +
                             QByteArray(MaxWordLength + 1, 'x') + "\nlast";
    EXPECT_EQ(ParseWordList(bytes), QStringList({"colour", "Smørrebrød", "last"}));
}

TEST(WordList, SavesAsUtf8AndReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("me.adu");
    const QStringList words{"Smørrebrød", "Ελλάδα", "Marrowquill"};
    ASSERT_TRUE(SaveWordList(path, words));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each word, the last included, is written as UTF-8 followed by '\n'.
    EXPECT_EQ(file.readAll(), QString("Smørrebrød\nΕλλάδα\nMarrowquill\n").toUtf8());
    EXPECT_EQ(LoadWordList(path), words);
    // A missing file reads as empty, and saving into a missing folder fails.
    EXPECT_TRUE(LoadWordList(dir.filePath("missing.adu")).isEmpty());
    EXPECT_FALSE(SaveWordList(dir.filePath("no/such/folder/me.adu"), words));
}

TEST(SpellConfig, KeepsDefaultsForWhatIsMissingOrMalformed)
{
    const SpellConfig config = ParseSpellConfig(
        "MainDictionary = da_DK\nIgnoreAbbreviations=1\nReportDualCapitals=yes\njunk\n");
    EXPECT_EQ(config.mainDictionary, "da_DK");
    EXPECT_TRUE(config.options.ignoreAbbreviations);
    EXPECT_TRUE(config.options.reportDualCapitals); // "yes" is no value: the default stays
    EXPECT_TRUE(config.options.ignoreNumbers);
    // Formatting and parsing again keeps every value.
    const SpellConfig again = ParseSpellConfig(FormatSpellConfig(config));
    EXPECT_EQ(again.mainDictionary, config.mainDictionary);
    EXPECT_TRUE(again.options == config.options);
}

TEST(CurrentUserName, ComesFromThePasswordDatabase)
{
    // USER names someone else, so a name taken from the environment would show.
    qputenv("USER", "someone-else");
    EXPECT_NE(CurrentUserName(), "someone-else");
    EXPECT_FALSE(CurrentUserName().isEmpty());
}
