// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/charmap/characternames.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Mq::Editing::Charmap;

namespace {

// First and last lines in the shape the reader used to miss: the file's very first line and a
// short last block without a final line feed.
const QByteArray Fixture =
    "0000;<control>;Cc;0;BN;;;;;N;NULL;;;;\n"
    "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n"
    "# a note line\n"
    "00E9;LATIN SMALL LETTER E WITH ACUTE;Ll;0;L;0065 0301;;;;N;;;00C9;;00C9\r\n"
    "0E9;SHORT CODE\n"
    "00E9;SECOND NAME FOR THE SAME CODE\n"
    "1F600;GRINNING FACE;So\n"
    "FFFD;REPLACEMENT CHARACTER";

} // namespace

// The note line is skipped, and the test expects the three-digit code and the second 00E9 line to
// add nothing: five names, with the first name for 00E9 kept. The last line, which has no line
// feed, still counts.
TEST(CharacterNames, FindsTheFirstAMiddleAndTheLastLine)
{
    const CharacterNames names = CharacterNames::Parse(Fixture);
    QString name;
    EXPECT_TRUE(names.GetCharInfo(0x0000, name));
    EXPECT_EQ(name, "<control>");
    EXPECT_TRUE(names.GetCharInfo(0x00E9, name));
    EXPECT_EQ(name, "LATIN SMALL LETTER E WITH ACUTE");
    EXPECT_TRUE(names.GetCharInfo(0xFFFD, name));
    EXPECT_EQ(name, "REPLACEMENT CHARACTER");
    EXPECT_TRUE(names.GetCharInfo(0x1F600, name));
    // A failed lookup returns false and empties the name.
    EXPECT_FALSE(names.GetCharInfo(0x0042, name));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_FALSE(names.GetCharInfo(0x0E9F, name)); // a prefix of a longer code is no match
    EXPECT_EQ(names.size(), 5);
    EXPECT_EQ(CharacterInfoText(0xE9, names), "LATIN SMALL LETTER E WITH ACUTE ($00E9)");
    EXPECT_EQ(CharacterInfoText(0x42, names), " ($0042)");
}

// With no file there are no names, yet the info text still shows the code; loading again after the
// same path is written gives the fixture's five names.
TEST(CharacterNames, AMissingFileGivesCodesWithoutNames)
{
    QTemporaryDir dir;
    const CharacterNames none = CharacterNames::Load(dir.filePath("UnicodeData.txt"));
    EXPECT_EQ(none.size(), 0);
    EXPECT_EQ(CharacterInfoText(0xE9, none), " ($00E9)");
    QFile f(dir.filePath("UnicodeData.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Fixture);
    f.close();
    EXPECT_EQ(CharacterNames::Load(f.fileName()).size(), 5);
}

// Reads the data file from the source tree, which must give more than 16000 names.
TEST(CharacterNames, TheShippedFileNamesTheWholePlaneFromStartToEnd)
{
    const CharacterNames names =
        CharacterNames::Load(QStringLiteral(MQ_SOURCE_DIR "/data/UnicodeData.txt"));
    QString name;
    ASSERT_TRUE(names.GetCharInfo(0x0000, name));
    EXPECT_TRUE(names.GetCharInfo(0x00E9, name));
    EXPECT_EQ(name, "LATIN SMALL LETTER E WITH ACUTE");
    EXPECT_TRUE(names.GetCharInfo(0xFFFD, name));
    EXPECT_EQ(name, "REPLACEMENT CHARACTER");
    EXPECT_GT(names.size(), 16000);
}
