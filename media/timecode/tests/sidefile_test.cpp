// SPDX-License-Identifier: GPL-3.0-or-later
#include <core/atomicfile.h>
#include <media/fileio/tests/fixtures.h>
#include <media/timecode/editlist.h>
#include <media/timecode/sidefile.h>
#include <media/timecode/tests/frameratescope.h>
#include <media/timecode/timecodesynclist.h>

#include <core/framerate.h>
#include <core/timecode.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <iterator>
#include <sys/file.h>
#include <unistd.h>

using namespace Mq::Media;
using Mq::Core::ErrnoText;
using namespace Mq::Media::Testing;

namespace {

// Holds one ParseSideFile call's outputs. fps starts at -1, so a test can tell that no rate was
// accepted.
struct Parsed
{
    bool ok = false;
    std::vector<TimeCodeSync> entries;
    double fps = -1;
    QStringList warnings;
    int badLine = 0;
};

Parsed parse(const QByteArray &text)
{
    Parsed p;
    p.ok = ParseSideFile(text, p.entries, p.fps, p.warnings, p.badLine);
    return p;
}

} // namespace

// At 25 fps with 400000 media-time units per frame, entry 25 is 00:00:01:00 at media time
// 10000000. Entry 29, at 11600000, has no time code and is written as "__:__:__:__". Each line
// holds time code, media time, capture clock, flag and difference, ends in CRLF, and the file
// closes with an error count.
TEST(SideFile, WritesTheFixedLayoutAndReadsItBack)
{
    FrameRateScope rate(25);
    TTimeCodeSyncList list;
    list.Generate(0, 30, 0, 400000, 0);
    TimeCodeSync e = list.Entry(25);
    e.flag = TimeCodeSync::Examined;
    e.difference = 372;
    e.captureClock = 1000;
    list.SetEntry(25, e);
    TimeCodeSync unset = list.Entry(29);
    unset.timeCode = -1;
    unset.flag = TimeCodeSync::SceneChange;
    list.SetEntry(29, unset);

    QTemporaryDir dir;
    const QString clip = dir.filePath("talk.avi");
    SideFileReport report;
    ASSERT_TRUE(list.SaveToFile(clip, report)) << report.message.toStdString();
    const QByteArray bytes = ReadTestFile(dir.filePath("talk.txt"));
    EXPECT_TRUE(bytes.startsWith("$FPS 25.000\r\n00:00:00:00, 0, 0, 0, 0\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n00:00:01:00, 10000000, 1000, 1, 372\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n__:__:__:__, 11600000, 0, 2, 0\r\nErrors in timecode: 0\r\n"));

    // The program's rate moves to 30, so the load must count frames at the file's 25 to match.
    Mq::Core::FrameRate::Instance().Set(30, Mq::Core::FrameRate::Source::Preferences);
    TTimeCodeSyncList loaded;
    double fps = 0;
    // The clip's extension is replaced by ".txt", so "talk.mpg" finds the file saved for
    // "talk.avi".
    ASSERT_TRUE(loaded.LoadFromFile(dir.filePath("talk.mpg"), fps, report)); // any extension
    EXPECT_EQ(fps, 25.0);
    // Adopting the file's rate is the caller's question.
    EXPECT_EQ(Mq::Core::GetFrameRate(), 30.0);
    auto expected = list.Entries();
    for (TimeCodeSync &x : expected) {
        x.difference = 0; // not read back
        x.frameIndex = 0; // not stored
    }
    EXPECT_EQ(loaded.Entries(), expected);
}

// Every field at the edges of its type, byte for byte, and back: the file must stay readable by
// the versions that wrote it before.
TEST(SideFile, WritesEveryFieldAtItsLimitsByteForByteAndReadsItBack)
{
    // 29.97 is needed for a frame 29 label. A flag of -1 comes out as 65535, the difference
    // reaches 4294967295, media time reaches 2^63 - 1, and hours go to 99. frameIndex 77 is never
    // written.
    FrameRateScope rate(29.97);
    TTimeCodeSyncList list;
    auto add = [&](const char *code, int64_t mediaTime, int64_t clock, int16_t flag,
                   uint32_t difference) {
        TimeCodeSync e;
        e.timeCode = code ? Mq::Core::StringToMilisec(QString::fromLatin1(code)) : -1;
        e.mediaTime = mediaTime;
        e.captureClock = clock;
        e.flag = flag;
        e.difference = difference;
        e.frameIndex = 77;
        list.Add(e);
    };
    add("00:00:00:00", 0, 0, TimeCodeSync::NotExamined, 0);
    add("00:59:59:29", 36000000000, -5, TimeCodeSync::SceneChange, 4294967295u);
    add(nullptr, 9223372036854775807, 1234567890123, -1, 1);
    add("99:00:00:01", -333667, 0, 32767, 372);

    QTemporaryDir dir;
    SideFileReport report;
    ASSERT_TRUE(list.SaveToFile(dir.filePath("tape.mxf"), report)) << report.message.toStdString();
    EXPECT_EQ(ReadTestFile(dir.filePath("tape.txt")),
              QByteArray("$FPS 29.970\r\n"
                         "00:00:00:00, 0, 0, 0, 0\r\n"
                         "00:59:59:29, 36000000000, -5, 2, 4294967295\r\n"
                         "__:__:__:__, 9223372036854775807, 1234567890123, 65535, 1\r\n"
                         "99:00:00:01, -333667, 0, 32767, 372\r\n"
                         "Errors in timecode: 0\r\n"));

    // Frame 29 does not exist at 25 fps, so loading it correctly shows that the file's 29.97
    // governs.
    Mq::Core::FrameRate::Instance().Set(25, Mq::Core::FrameRate::Source::Preferences);
    TTimeCodeSyncList loaded;
    double fps = 0;
    ASSERT_TRUE(loaded.LoadFromFile(dir.filePath("tape.avi"), fps, report));
    EXPECT_EQ(fps, 29.97);
    // Frame 29 is read at the file's rate, not at the program's, which stays.
    EXPECT_EQ(Mq::Core::GetFrameRate(), 25.0);
    auto expected = list.Entries();
    for (TimeCodeSync &x : expected) {
        x.difference = 0; // not read back
        x.frameIndex = 0; // not stored
    }
    EXPECT_EQ(loaded.Entries(), expected);
}

// A file with a damaged number in any field it reads is refused whole, with its line, and the
// list is left empty.
TEST(SideFile, RefusesADamagedNumberInEveryFieldItReads)
{
    FrameRateScope rate(25);
    const char *const damaged[] = {
        "00:00:00:01, 4O0000, 0, 1, 0",               // a letter O in the media time
        "00:00:00:01, 400000, 1e3, 1, 0",             // an exponent in the capture clock
        "00:00:00:01, 400000, 0, one, 0",             // the flag
        "00:00:00:01, , 0, 1, 0",                     // an empty media time
        "00:00:00:01, 99999999999999999999, 0, 1, 0", // past 64 bits
    };
    for (size_t i = 0; i < std::size(damaged); ++i) {
        const QByteArray text =
            QByteArray("$FPS 25.000\r\n00:00:00:00, 0, 0, 0, 0\r\n") + damaged[i] + "\r\n";
        const Parsed p = parse(text);
        EXPECT_FALSE(p.ok) << damaged[i];
        EXPECT_EQ(p.badLine, 3) << damaged[i];

        QTemporaryDir dir;
        WriteTestFile(dir.filePath("clip.txt"), text);
        // The list holds five entries before the load, to show that a refused file empties it.
        TTimeCodeSyncList list;
        list.Generate(0, 5, 0, 400000, 0);
        double fps = 0;
        SideFileReport report;
        EXPECT_FALSE(list.LoadFromFile(dir.filePath("clip.avi"), fps, report)) << damaged[i];
        EXPECT_EQ(list.Count(), 0) << damaged[i];
        EXPECT_TRUE(report.message.contains("line 3")) << report.message.toStdString();
    }
}

TEST(SideFile, ParsesPartialLinesRatesAndLineEnds)
{
    FrameRateScope rate(25);
    // Line ends mix LF and CRLF. The first entry lacks a comma after its media time, which is
    // therefore left at 0; on the second, the capture clock 7 is dropped the same way. 65537 cut
    // to 16 bits is 1, the difference is never read back, and the closing count line adds no
    // entry.
    const Parsed p = parse("$FPS 29.970\n"
                           "00:00:01:00, 10000000\n"
                           "00:00:02:00, 20000000, 7\r\n"
                           "00:00:03:00, 30000000, 8, 2\n"
                           "00:00:04:00,40000000,9,65537,123\n"
                           "Errors in timecode: 0\n");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.fps, 29.97);
    EXPECT_EQ(Mq::Core::GetFrameRate(), 25.0);
    ASSERT_EQ(p.entries.size(), 4u);
    EXPECT_EQ(p.entries[0].timeCode, 1000);
    EXPECT_EQ(p.entries[0].mediaTime, 0); // a field counts only with its closing comma
    EXPECT_EQ(p.entries[1].mediaTime, 20000000);
    EXPECT_EQ(p.entries[1].captureClock, 0);
    EXPECT_EQ(p.entries[2].captureClock, 8);
    EXPECT_EQ(p.entries[2].flag, 2);
    EXPECT_EQ(p.entries[3].flag, 1); // cut to 16 bits
    EXPECT_EQ(p.entries[3].difference, 0u);
}

TEST(SideFile, IgnoresRatesThatAreNotSaneAndStopsAtFieldsThatAreNotNumbers)
{
    FrameRateScope rate(25);
    // Each rejected rate gives exactly one warning and leaves fps at -1. The entry after it is
    // still read, and the program's rate is untouched.
    for (const char *line :
         {"$FPS 0", "$FPS abc", "$FPS -25", "$FPS nan", "$FPS inf", "$FPS 1000", "$FPS "}) {
        const Parsed p = parse(QByteArray(line) + "\r\n00:00:01:00, 0, 0, 1, 0\r\n");
        EXPECT_TRUE(p.ok) << line;
        EXPECT_EQ(p.fps, -1) << line;
        EXPECT_EQ(p.warnings.size(), 1) << line;
        EXPECT_EQ(Mq::Core::GetFrameRate(), 25.0) << line;
        EXPECT_EQ(p.entries.size(), 1u);
    }
    // A non-number followed by its comma refuses the line. The last case shows a trailing
    // non-number refused even without a comma, in a file with no rate line.
    const Parsed bad = parse("$FPS 25.000\r\n00:00:00:00, 0, 0, 0, 0\r\n00:00:00:01, x1, 0, 0\r\n");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.badLine, 3);
    EXPECT_FALSE(parse("00:00:00:01, 5, 0, zz\r\n").ok);
}

// The rate line takes effect before the lines after it are read, so their frame numbers count at
// the file's rate; the sane range includes its ends.
TEST(SideFile, TheRateLineGovernsTheLinesAfterItAndItsRangeIncludesItsEnds)
{
    FrameRateScope rate(25);
    // At 30 fps frame 15 is 15 × 1000 / 30 = 500 ms, and one second plus frame 27 is 1000 + 900 =
    // 1900 ms. At 25 fps frame 15 would be 600 ms.
    const Parsed p = parse("$FPS 30.000\r\n00:00:00:15, 0, 0, 0, 0\r\n00:00:01:27, 0, 0, 0, 0\r\n");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.fps, 30.0);
    ASSERT_EQ(p.entries.size(), 2u);
    EXPECT_EQ(p.entries[0].timeCode, 500);  // frame 15 of 30, not of 25 (600)
    EXPECT_EQ(p.entries[1].timeCode, 1900); // frame 27 does not exist at 25

    const struct
    {
        const char *rate;
        double fps; // -1: ignored
    } cases[] = {{"1", 1.0}, {"0.999", -1}, {"300", 300.0}, {"300.001", -1}, {"59.940", 59.94}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        Mq::Core::FrameRate::Instance().Set(25, Mq::Core::FrameRate::Source::Preferences);
        const Parsed q = parse(QByteArray("$FPS ") + c.rate + "\r\n");
        EXPECT_TRUE(q.ok);
        EXPECT_EQ(q.fps, c.fps);
        // Reading hands the rate out; whether to adopt it is the caller's decision.
        EXPECT_EQ(Mq::Core::GetFrameRate(), 25.0);
        EXPECT_EQ(q.warnings.size(), c.fps < 0 ? 1 : 0);
    }
}

// A side file that a text editor saved again with a byte-order mark, or that a hand edit
// indented, keeps its rate: its time codes count at the file's rate, and new time codes may
// replace it.
TEST(SideFile, ARateLineAfterAByteOrderMarkOrBlanksStillGovernsAndTheFileMayBeReplaced)
{
    FrameRateScope rate(25);
    // The leads are a UTF-8 byte-order mark, one and two blanks, a tab, and a mark followed by a
    // blank. None of them may turn the rate line into a warning.
    for (const QByteArray &lead :
         {QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray(" "), QByteArray("  "),
          QByteArray("\t"), QByteArray("\xEF\xBB\xBF ")}) {
        SCOPED_TRACE(lead.toHex().toStdString());
        QTemporaryDir dir;
        const QString clip = dir.filePath("clip.avi");
        WriteTestFile(dir.filePath("clip.txt"),
                      lead +
                          "$FPS 30.000\r\n00:00:00:15, 0, 0, 0, 0\r\n00:00:01:27, 0, 0, 0, 0\r\n");
        TTimeCodeSyncList list;
        double fps = 0;
        SideFileReport report;
        ASSERT_TRUE(list.LoadFromFile(clip, fps, report)) << report.message.toStdString();
        EXPECT_EQ(fps, 30.0);
        EXPECT_TRUE(report.warnings.isEmpty()) << report.warnings.join('\n').toStdString();
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.Entry(0).timeCode, 500) << "frame 15 of 30";
        EXPECT_EQ(list.Entry(1).timeCode, 1900) << "frame 27 of 30";

        // Saving afterwards must replace the file, so the side-file check on the old contents
        // accepts these leads too.
        list.Generate(0, 5, 0, 400000, 0);
        EXPECT_TRUE(list.SaveToFile(clip, report)) << report.message.toStdString();
        EXPECT_TRUE(ReadTestFile(dir.filePath("clip.txt")).startsWith("$FPS "));
    }
}

TEST(SideFile, FailedLoadClearsTheListAndNeverWritesBackOverTheFile)
{
    FrameRateScope rate(25);
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.avi");
    const QByteArray damaged = "$FPS 25.000\r\n00:00:00:00, 0, 0, 0, 0\r\n00:00:00:01, ?, 0\r\n";
    WriteTestFile(dir.filePath("clip.txt"), damaged);

    TTimeCodeSyncList list;
    list.Generate(0, 5, 0, 400000, 0);
    double fps = 0;
    SideFileReport report;
    EXPECT_FALSE(list.LoadFromFile(clip, fps, report));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(report.message.contains("line 3")) << report.message.toStdString();

    // A scan that adds entries afterwards must not replace what the subtitler may still repair.
    list.Add({});
    EXPECT_FALSE(list.SaveToFile(clip, report));
    EXPECT_EQ(ReadTestFile(dir.filePath("clip.txt")), damaged);
    // Another clip saves as usual; new time codes from the subtitler replace the damaged file.
    EXPECT_TRUE(list.SaveToFile(dir.filePath("other.avi"), report));
    list.Generate(0, 5, 0, 400000, 0);
    EXPECT_TRUE(list.SaveToFile(clip, report));
    EXPECT_TRUE(ReadTestFile(dir.filePath("clip.txt")).endsWith("Errors in timecode: 0\r\n"));

    // A clip with no side file loads nothing and returns false.
    TTimeCodeSyncList missing;
    EXPECT_FALSE(missing.LoadFromFile(dir.filePath("none.avi"), fps, report));
}

TEST(SideFile, RefusesToReplaceATextFileThatIsNotASideFile)
{
    FrameRateScope rate(25);
    QTemporaryDir dir;
    // Subtitle text that does not pass as a side file.
    const QByteArray subtitles = "00:00:01:00 00:00:02:00\r\nHello\r\n";
    WriteTestFile(dir.filePath("clip.txt"), subtitles);
    TTimeCodeSyncList list;
    list.Generate(0, 5, 0, 400000, 0);
    SideFileReport report;
    EXPECT_FALSE(list.SaveToFile(dir.filePath("clip.avi"), report));
    EXPECT_TRUE(report.message.contains("is not a timecode file"));
    EXPECT_EQ(ReadTestFile(dir.filePath("clip.txt")), subtitles);

    TTimeCodeSyncList empty;
    EXPECT_FALSE(empty.SaveToFile(dir.filePath("new.avi"), report));
    EXPECT_FALSE(QFile::exists(dir.filePath("new.txt")));
}

TEST(SideFile, GivesUpOnLockedFilesAfterOneAndFiveSeconds)
{
    FrameRateScope rate(25);
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.avi");
    const QString name = dir.filePath("clip.txt");
    const QByteArray good = "$FPS 25.000\r\n00:00:00:00, 0, 0, 0, 0\r\nErrors in timecode: 0\r\n";
    WriteTestFile(name, good);
    // StepClock advances its time instead of sleeping. clock.now after each attempt shows how long
    // the code waited.
    StepClock clock;
    TTimeCodeSyncList list;
    list.SetRetryClock(&clock);
    SideFileReport report;
    double fps = 0;
    {
        // An exclusive lock held through another descriptor makes the read-mode acquire report
        // Busy.
        ForeignLock writer(name, LOCK_EX);
        EXPECT_FALSE(list.LoadFromFile(clip, fps, report));
        EXPECT_EQ(report.message, "Timecode file " + name +
                                      " is locked by another program, cannot load video "
                                      "timecodes.");
        EXPECT_EQ(clock.now, 1000);
    }
    ASSERT_TRUE(list.LoadFromFile(clip, fps, report));
    list.Generate(0, 3, 0, 400000, 0);
    {
        // A shared lock is enough to block the write-mode acquire. The file must stay byte for
        // byte as it was.
        ForeignLock reader(name, LOCK_SH);
        clock.now = 0;
        EXPECT_FALSE(list.SaveToFile(clip, report));
        EXPECT_EQ(report.message, "Timecode file " + name +
                                      " is locked by another program, video timecodes will not "
                                      "be saved.");
        EXPECT_EQ(clock.now, 5000);
        EXPECT_EQ(ReadTestFile(name), good);
    }
}

TEST(SideFile, ReportsWriteFailuresWithTheSystemText)
{
    FrameRateScope rate(25);
    QTemporaryDir dir;
    // A directory named clip.txt makes the save fail. The expected message is the general one, not
    // the access advice.
    ASSERT_TRUE(QDir(dir.path()).mkdir("clip.txt"));
    TTimeCodeSyncList list;
    list.Generate(0, 3, 0, 400000, 0);
    SideFileReport report;
    EXPECT_FALSE(list.SaveToFile(dir.filePath("clip.avi"), report));
    EXPECT_TRUE(report.message.startsWith(
        "There was an error writing timecodes to the videoclip folder, message was: "));

    // EACCES, EPERM and EROFS get the folder-access advice; other codes end with the system text
    // of the errno.
    for (int err : {EACCES, EPERM, EROFS})
        EXPECT_TRUE(SideFileWriteFailureMessage(err).startsWith(
            "Error program needs write access to the videoclip folder, timecodes will not be "
            "saved to disk.\nAlternately try storing videoclips in a folder created in the \""));
    EXPECT_TRUE(SideFileWriteFailureMessage(ENOSPC).endsWith(ErrnoText(ENOSPC)));
}

TEST(EditList, GeneratesTheListFromTheStartTimeCode)
{
    FrameRateScope rate(25);
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mp4");
    // At 25 fps, 10:00:00:00 is 36000000 ms, and entry 3 is three 40 ms frames later.
    WriteTestFile(dir.filePath("clip.edlv"), "<x><tc><start>10:00:00:00</start>"
                                             "<stop>10:01:00:00</stop></tc></x>");
    TTimeCodeSyncList list;
    ASSERT_TRUE(list.LoadInfoFile(clip, 4, 0, 400000));
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Entry(0).timeCode, 36000000);
    EXPECT_EQ(list.Entry(3).timeCode, 36000120);

    EXPECT_FALSE(list.LoadInfoFile(dir.filePath("none.mp4"), 4, 0, 400000));
    // Two stops and no start leave the start unset, so LoadInfoFile fails and the four entries
    // from before remain.
    WriteTestFile(dir.filePath("nostart.edlv"), "<x><tc><stop>1</stop><stop>2</stop></tc></x>");
    EXPECT_FALSE(list.LoadInfoFile(dir.filePath("nostart.mp4"), 4, 0, 400000));
    EXPECT_EQ(list.Count(), 4); // untouched
}

TEST(EditList, TakesValuesOnlyUnderTcAtDepthThreeAndRefusesDtds)
{
    struct Case
    {
        const char *xml;
        bool ok;
        const char *start;
        const char *stop;
    } cases[] = {
        {"<a><tc><start>S</start><stop>E</stop><start>S2</start></tc></a>", true, "S", "E"},
        {"<tc><start>S</start><stop>E</stop></tc>", true, "old", "old"}, // too shallow
        {"<a><b><tc><start>S</start></tc></b></a>", true, "old", "old"}, // one value only
        {"<a><tc><start>S</start><start>T</start></tc></a>", true, "S", ""},
        {"<a><tc><start>S</start>", false, "old", "old"},
        {"<!DOCTYPE a [<!ENTITY e \"x\">]><a><tc><start>&e;</start><stop>1</stop></tc></a>", false,
         "old", "old"},
    };
    // Start and stop count only at depth three under tc, and the first start wins. Once a value is
    // taken, the one not found comes back empty. An unterminated document, or one with a DTD,
    // fails with both strings left as given.
    for (const Case &c : cases) {
        QString start = "old", stop = "old";
        EXPECT_EQ(ReadEditList(c.xml, start, stop), c.ok) << c.xml;
        EXPECT_EQ(start, c.start) << c.xml;
        EXPECT_EQ(stop, c.stop) << c.xml;
    }
}
