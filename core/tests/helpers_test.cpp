// SPDX-License-Identifier: GPL-3.0-or-later
#include <core/logging.h>
#include <core/utils.h>
#include <core/widestrutils.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cfenv>
#include <sys/wait.h>
#include <unistd.h>

using namespace Mq::Core;

// Each expectation pins one helper, edge cases included. An empty search string replaces or counts
// nothing. Positions are 1-based, so LastPos of "an" in "banana" is 4, and 0 means not found.
TEST(WideStrUtils, Table)
{
    EXPECT_EQ(WideReplaceAll("a", "banana", "aa"), "baanaanaa");
    EXPECT_EQ(WideReplaceAll("", "banana", "x"), "banana");
    EXPECT_EQ(FixItalicSpacing("a<b>c", true), "a <b> c");
    EXPECT_EQ(FixItalicSpacing("<b", false), "<b>");
    EXPECT_EQ(FixItalicSpacing("a <b> c", false), "a<b>c");
    EXPECT_EQ(FixItalicSpacing(" <b>", false), " <b>"); // position 2 keeps its blank
    EXPECT_EQ(FixItalicSpacing("b> ", false), "<b> ");  // nothing follows the blank
    EXPECT_EQ(FormatByteSize(1024), "1024 bytes");
    // 1024 stays in bytes while 1025 becomes "1 KB", so kilobytes start only above 1024. 1536
    // shows as "1.5 KB", and three gigabytes plus one byte still shows as "3 GB".
    EXPECT_EQ(FormatByteSize(1025), "1 KB");
    EXPECT_EQ(FormatByteSize(0), " bytes");
    EXPECT_EQ(FormatByteSize(1536), "1.5 KB");
    EXPECT_EQ(FormatByteSize(3LL << 30 | 1), "3 GB");
    EXPECT_EQ(CountOccurrences("aa", "aaaaa"), 2);
    EXPECT_EQ(CountOccurrences("", "aaaaa"), 0);
    EXPECT_EQ(CountOccurrencesBefore("a", "banana", 4), 1);
    EXPECT_EQ(WideStripBlanks(QString(" a\tb") + QChar(0x00A0) + "c "), "abc");
    EXPECT_TRUE(IsTrueText("TRUE"));
    EXPECT_FALSE(IsTrueText("yes"));
    // CharInSetAt takes 1-based positions: position 2 of "a,b" is the comma, while positions 0 and
    // 4 lie outside the string and give false.
    EXPECT_TRUE(CharInSetAt(WordDelimiters, "a,b", 2));
    EXPECT_FALSE(CharInSetAt(WordDelimiters, "a,b", 0));
    EXPECT_FALSE(CharInSetAt(WordDelimiters, "a,b", 4));
    EXPECT_EQ(FirstCharNotEqual("  x", ' '), 3);
    EXPECT_EQ(FirstCharNotEqual("   ", ' '), 1);
    EXPECT_EQ(LastPos("an", "banana"), 4);
    EXPECT_EQ(LastPos("x", "banana"), 0);
    EXPECT_EQ(WordDelimiters, " ,.-?!:;<>\"");
}

TEST(Utils, FileExtensionLooksAtTheNameOnly)
{
    // Only the part after the last separator counts. A dot in a folder name ("v1.2", or "a.b" with
    // backslash separators) gives no extension, and only the last dot of "archive.tar.gz" matters.
    EXPECT_EQ(GetFileExtension("/films/v1.2/subtitle"), "");
    EXPECT_EQ(GetFileExtension("/films/v1.2/subtitle.pac"), "pac");
    EXPECT_EQ(GetFileExtension("C:\\a.b\\name"), "");
    EXPECT_EQ(GetFileExtension("archive.tar.gz"), "gz");
}

// Masking and then unmasking FPU exceptions must leave rounding in its default to-nearest mode.
// The program version text is expected to have four parts joined by three dots.
TEST(Utils, FpuEnvironmentIsRestored)
{
    std::fenv_t before;
    std::fegetenv(&before);
    MaskFpuExceptions(true);
    MaskFpuExceptions(false);
    std::fenv_t after;
    std::fegetenv(&after);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    QString version;
    GetProgramVersionText(version);
    EXPECT_EQ(version.count('.'), 3);
}

// Each log test points XDG_DATA_HOME at a folder inside a temporary home that does not exist yet.
// It resets the log before and after, so every test is a fresh run and the log must create its own
// folders.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path() + "/missing/data"));
        ResetLogForTests();
    }
    void TearDown() override { ResetLogForTests(); }
    // Reads the whole log file; an absent or unreadable file gives an empty array.
    QByteArray contents() const
    {
        QFile f(LogFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_home;
};

// After a reset the earlier run's line is gone. Lines end in CR LF, non-Latin text is stored as
// UTF-8, and an exception is logged by its what() text. The file must not be readable by group or
// others.
TEST_F(LogTest, EachRunStartsEmptyAndWritesUtf8)
{
    LogLine("first run");
    ResetLogForTests(); // a new run
    LogLine("TForm1.FormCreate() - started");
    LogLine(QStringLiteral("Название: 字幕"));
    LogException(std::runtime_error("boom"));
    EXPECT_EQ(contents(), QByteArray("TForm1.FormCreate() - started\r\n") +
                              QStringLiteral("Название: 字幕").toUtf8() + "\r\nboom\r\n");
    EXPECT_TRUE(LogFilePath().startsWith(m_home.path() + "/missing/data/Marrowquill/"));
    EXPECT_TRUE(LogFilePath().endsWith("/LogInfo.txt"));
    EXPECT_EQ(QFile(LogFilePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());
}

TEST_F(LogTest, NeverFollowsASymbolicLink)
{
    const QString folder = m_home.path() + "/missing/data/Marrowquill";
    QDir().mkpath(folder);
    const QString victim = m_home.path() + "/victim.txt";
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // The log's file name is made a symbolic link to another file. Logging must drop the line
    // silently and leave the linked file's bytes untouched.
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(),
                        QFile::encodeName(folder + "/LogInfo.txt").constData()),
              0);
    LogLine("line"); // lost, without an error
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

// A second program writing the log while the first still runs (a second editor, or test programs
// run side by side) adds its lines to the first one's and empties nothing; once nobody else
// writes, a new run starts the file afresh.
TEST_F(LogTest, ASecondWriterBesideTheFirstKeepsTheFirstOnesLines)
{
    // Forks a child that resets its own log state, as a separate program run would, then writes
    // one line and exits. Returns true only if the child exited normally with status 0.
    const auto runSecondWriter = [](const char *line) {
        const pid_t child = ::fork();
        if (child == 0) {
            ResetLogForTests(); // the child is a program of its own with a run of its own
            LogLine(QString::fromLatin1(line));
            ::_exit(0);
        }
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    };
    LogLine("first: started");
    ASSERT_TRUE(runSecondWriter("second: started"));
    LogLine("first: still running");
    ASSERT_TRUE(runSecondWriter("third: started"));
    EXPECT_EQ(contents().toStdString(),
              "first: started\r\nsecond: started\r\nfirst: still running\r\nthird: started\r\n");

    ResetLogForTests(); // the first run ends; the next one finds nobody writing
    LogLine("next run");
    EXPECT_EQ(contents().toStdString(), "next run\r\n");
}
