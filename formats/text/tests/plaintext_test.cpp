// SPDX-License-Identifier: GPL-3.0-or-later
#include <formats/text/plaintext.h>
#include <formats/text/textfile.h>

#include <core/memmanager.h>
#include <core/taggedtext.h>
#include <core/timecode.h>
#include <formats/testsupport/documentfixtures.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Mq;
using namespace Mq::Formats;
using namespace Mq::Formats::Text;
using Core::MQText;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ASSERT_TRUE only returns from this helper; the calling test goes on and fails later on the
    // missing contents.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Reads text from bytes through a real file, as the program does.
std::unique_ptr<Core::TMemManager> load(const QByteArray &bytes, FormatOperation *opOut = nullptr)
{
    // The directory and its file are removed when load returns, after the document has been read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.txt"));
    writeFile(path, bytes);
    auto doc = std::make_unique<Core::TMemManager>();
    FormatOperation op;
    EXPECT_TRUE(LoadTextFile(path, *doc, op));
    // The operation is copied out so callers can check its warnings.
    if (opOut)
        *opOut = op;
    return doc;
}

MQText centredTwoLines()
{
    MQText t = Core::InitMQText();
    t.InCue = 1000;
    t.OutCue = 2000;
    t.Lines[10] = QStringLiteral("first line");
    // The en dash becomes '-' when written, which the byte-for-byte test expects.
    t.Lines[11] = QStringLiteral("second \u2013 line");
    t.Alignment[10] = t.Alignment[11] = Core::subCenter;
    return t;
}

} // namespace

TEST(PlainText, WritesCentredSubtitleWithCuesByteForByte)
{
    QTemporaryDir dir;
    Core::TMemManager doc;
    doc.Clear();
    doc.Add(centredTwoLines());
    FormatOperation op;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(SaveTextFile(path, true, doc, op));
    // Two cue lines of four tabs, each centred line with one tab, then the two-tab separator, all
    // with CRLF ends.
    EXPECT_EQ(TestSupport::ReadFileBytes(path),
              QByteArray("\t\t\t\t00:00:01:00\r\n\t\t\t\t00:00:02:00\r\n"
                         "\tfirst line\r\n\tsecond - line\r\n\t\t\r\n"));
    EXPECT_TRUE(op.warnings().isEmpty());
}

TEST(PlainText, RoundTripsWithAndWithoutCues)
{
    for (bool withCues : {true, false}) {
        SCOPED_TRACE(withCues);
        TestSupport::RandomDocumentOptions o;
        o.count = 40;
        o.seed = 7;
        o.maxJustification = 3; // justification 4 is written like 1
        auto doc = TestSupport::MakeRandomDocument(o);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rt.txt"));
        FormatOperation op;
        ASSERT_TRUE(SaveTextFile(path, withCues, *doc, op));
        auto back = load(TestSupport::ReadFileBytes(path));
        ASSERT_EQ(back->Count(), doc->Count());
        for (int i = 0; i < doc->Count(); ++i) {
            // The expected record is adjusted for what the layout cannot keep: dashes become
            // hyphens, empty upper rows take the bottom row's justification, and cues are -1 when
            // none were written.
            MQText expected = doc->Get(i);
            for (QString &l : expected.Lines)
                l.replace(QChar(0x2013), u'-');
            for (int row = 0; row < Core::MaxLines - 1; ++row)
                if (expected.Lines[size_t(row)].isEmpty())
                    expected.Alignment[size_t(row)] = expected.Alignment[Core::MaxLines - 1];
            if (!withCues)
                expected.InCue = expected.OutCue = -1;
            EXPECT_EQ(back->Get(i), expected) << i;
        }
    }
}

TEST(PlainText, ReadsBlocksAsTheLayoutSays)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int count;
        int subtitle;
        int row; // 0-based
        QString text;
        int justification;
        int32_t inCue;
    };
    const Case cases[] = {
        {"last block without separator keeps its last line", "a\r\n\t\t\r\nb\r\nc", 2, 1, 11, "c",
         1, -1},
        {"three tabs give the centred block", "\t\t\tx\r\n\t\t\r\n", 1, 0, 11, "x", 4, -1},
        {"many tabs are clamped", QByteArray(300, '\t') + "x\n\t\t\n", 1, 0, 11, "x", 4, -1},
        {"cue at the first column", "00:00:03:00\n00:00:04:00\ny\n", 1, 0, 11, "y", 1, 3000},
        {"cue after other text", "TC 00:00:05:00\n", 1, 0, 11, "", 1, 5000},
        {"empty lines above take the bottom line's justification", "\tm\n\t\t\n", 1, 0, 3, "", 2,
         -1},
        {"LF and CR line ends", "a\rb\n\t\t\n", 1, 0, 10, "a", 1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = load(c.bytes);
        ASSERT_EQ(doc->Count(), c.count);
        const MQText t = doc->Get(c.subtitle);
        EXPECT_EQ(t.Lines[size_t(c.row)], c.text);
        EXPECT_EQ(t.Alignment[size_t(c.row)], c.justification);
        EXPECT_EQ(t.InCue, c.inCue);
    }
}

// Lines "1" to "12" fill rows 0 to 11, "13" is dropped with one warning, the separator then forms
// an empty subtitle without cues, and "next" makes the third.
TEST(PlainText, ThirteenLineBlockGivesTwelveLinesAndAnEmptySubtitle)
{
    QByteArray bytes;
    for (int i = 1; i <= 13; ++i)
        bytes += QByteArray::number(i) + "\r\n";
    bytes += "\t\t\r\nnext\r\n";
    FormatOperation op;
    auto doc = load(bytes, &op);
    ASSERT_EQ(doc->Count(), 3);
    EXPECT_EQ(doc->Get(0).Lines[0], QStringLiteral("1"));
    EXPECT_EQ(doc->Get(0).Lines[11], QStringLiteral("12"));
    EXPECT_FALSE(doc->HasText(1));
    EXPECT_EQ(doc->Get(1).InCue, -1);
    EXPECT_EQ(doc->Get(2).Lines[11], QStringLiteral("next"));
    EXPECT_EQ(op.warnings().size(), 1);
}

TEST(PlainText, DecodesByteOrderMarksAndAnsi)
{
    const struct
    {
        QByteArray bytes;
        TextEncoding encoding;
    } cases[] = {
        {"\xEF\xBB\xBF\xC3\xA9t\xC3\xA9", TextEncoding::Utf8},
        {QByteArray("\xFF\xFE\xE9\x00t\x00\xE9\x00", 8), TextEncoding::Utf16LE},
        {QByteArray("\xFE\xFF\x00\xE9\x00t\x00\xE9", 8), TextEncoding::Utf16BE},
        {"\xE9t\xE9", TextEncoding::Ansi},
        {"\xC3\xA9t\xC3\xA9", TextEncoding::Utf8},
    };
    for (const auto &c : cases) {
        TextEncoding found = TextEncoding::Ansi;
        EXPECT_EQ(DecodeText(c.bytes, &found), QStringLiteral("été"));
        EXPECT_EQ(found, c.encoding);
    }
}

// Two subtitles each with notes, a tag and Greek text give three warnings in all: notes, tags and
// ANSI loss, each once.
TEST(PlainText, WarnsAboutNotesTagsAndAnsiLossOnce)
{
    Core::TMemManager doc;
    doc.Clear();
    for (int i = 0; i < 2; ++i) {
        MQText t = centredTwoLines();
        t.Notes = QStringLiteral("n");
        t.Tags << Core::WhiteColorTag;
        t.Lines[11] = Core::TagMarker(0) + QStringLiteral("Ωμέγα");
        doc.Add(t);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.txt"));
    FormatOperation op;
    ASSERT_TRUE(SaveTextFile(path, false, doc, op));
    EXPECT_EQ(op.warnings().size(), 3);
    // The tag marker is dropped and the five Greek letters become five question marks behind the
    // centred line's tab.
    EXPECT_TRUE(TestSupport::ReadFileBytes(path).contains("\t?????\r\n"));
}

TEST(PlainText, FailedSaveKeepsTheOldFileAndMissingFileLoadsNothing)
{
    QTemporaryDir dir;
    Core::TMemManager doc;
    FormatOperation op;
    // A folder in place of the file: the save fails and the folder is untouched.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("busy.txt")));
    EXPECT_FALSE(SaveTextFile(dir.filePath(QStringLiteral("busy.txt")), true, doc, op));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("busy.txt"))).isDir());
    EXPECT_TRUE(op.warnings().join(u' ').contains(u"could not be saved"));

    TestSupport::ScriptedPrompter prompter;
    FormatOperation loadOp({}, &prompter);
    const int before = doc.Count();
    // A missing file gives one warning for the caller and nothing through the prompter.
    EXPECT_FALSE(LoadTextFile(dir.filePath(QStringLiteral("missing.txt")), doc, loadOp));
    EXPECT_EQ(doc.Count(), before);
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(loadOp.warnings().size(), 1); // why, for the caller to show
}

TEST(PlainText, OversizedFileIsRefusedWithAReadableMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the limit is enough; the size check refuses it before any read.
    ASSERT_TRUE(f.resize(MaxTextFileSize + 1)); // sparse
    f.close();
    TestSupport::ScriptedPrompter prompter;
    FormatOperation op({}, &prompter);
    Core::TMemManager doc;
    EXPECT_FALSE(LoadTextFile(path, doc, op));
    EXPECT_TRUE(prompter.messages.isEmpty()); // the caller shows the reason
    EXPECT_EQ(op.warnings(), QStringList{QStringLiteral("Subtitle file ") + path +
                                         QStringLiteral(" is too large, cannot load subtitles.")});
}

// Binary contents are read as text only when the question is answered Yes; No, or nobody to ask,
// leaves the document alone with the reason. Text with the odd control character, and Unicode
// text whose bytes hold zeros, is read without a question.
TEST(PlainText, BinaryContentsAreReadOnlyWhenTheQuestionSaysSo)
{
    // The ratio test in LooksBinary counts controls times 20 against length: 5 controls in 100
    // characters gives 100, not more than 100, so text; 10 in 100 gives 200, so binary.
    const QByteArray line = "Hello world, a subtitle line\r\n"; // 30 characters
    QByteArray oneInTwenty = QByteArray(19, 'a') + '\x1B';
    QByteArray moreThanOneInTwenty = QByteArray(18, 'a') + "\x1B\x01";
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool binary;
    } cases[] = {
        {"Scantitling file",
         TestSupport::ReadFileBytes(
             QStringLiteral(MQ_SOURCE_DIR "/formats/broadcast/fuzz/corpus/scantitling/three.bin")),
         true},
        {"PAC file", TestSupport::ReadFileBytes(QStringLiteral(MQ_SOURCE_DIR "/data/welcome.pac")),
         true},
        {"text with one NUL", line + line + '\0' + line, true},
        {"controls, no NUL, more than one in twenty", moreThanOneInTwenty.repeated(5), true},
        {"controls, no NUL, one in twenty", oneInTwenty.repeated(5), false},
        {"text with tabs, page breaks and an end-of-file mark", "\t\tHello\f\r\n\vworld\r\n\x1A",
         false},
        {"UTF-16LE text with its mark", QByteArrayLiteral("\xFF\xFEH\0i\0\r\0\n\0"), false},
        {"UTF-16BE text with its mark", QByteArrayLiteral("\xFE\xFF\0H\0i\0\r\0\n"), false},
        {"UTF-8 text",
         "Gr\xC3\xB8"
         "d p\xC3\xA5 \xC3\xA5"
         "en\r\n",
         false},
        {"empty", QByteArray(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A null array means a corpus file could not be read, which would make a binary case pass
        // without testing anything.
        ASSERT_FALSE(c.bytes.isNull() && c.binary);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("renamed.txt"));
        writeFile(path, c.bytes);
        const QString name = QDir::toNativeSeparators(path);
        // -1 attaches no prompter, 0 answers No and 1 answers Yes.
        for (const int answer : {-1, 0, 1}) { // nobody to ask, No, Yes
            SCOPED_TRACE(answer);
            TestSupport::ScriptedPrompter prompter;
            if (answer >= 0)
                prompter.answers = {answer == 1};
            FormatOperation op({}, answer >= 0 ? &prompter : nullptr);
            Core::TMemManager doc;
            // The document starts with one subtitle so that a refused load can be seen to leave
            // the count alone.
            doc.Add(Core::InitMQText());
            const int before = doc.Count();
            // Text files are read whatever the answer; binary ones only on Yes.
            const bool read = !c.binary || answer == 1;
            EXPECT_EQ(LoadTextFile(path, doc, op), read);
            EXPECT_EQ(prompter.questions, c.binary && answer >= 0
                                              ? QStringList{BinaryContentQuestion.arg(name)}
                                              : QStringList());
            EXPECT_EQ(op.warnings(),
                      read ? QStringList() : QStringList{BinaryContentRefused.arg(name)});
            if (!read)
                EXPECT_EQ(doc.Count(), before) << "a refused file must leave the document alone";
        }
    }
}
