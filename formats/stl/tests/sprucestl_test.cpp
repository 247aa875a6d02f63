// SPDX-License-Identifier: GPL-3.0-or-later
#include <formats/stl/sprucestl.h>
#include <formats/text/textfile.h>

#include <core/memmanager.h>
#include <core/taggedtext.h>
#include <core/timecode.h>
#include <formats/testsupport/documentfixtures.h>
#include <platform/codepage/codepage.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace Mq;
using namespace Mq::Formats;
using namespace Mq::Formats::Stl;
using Core::MQText;

namespace {

// Runs only the parsing step on text split into lines, ignoring its return value. The operation is
// copied out when asked for, so a test can check its warnings.
std::unique_ptr<Core::TMemManager> parse(const QString &text, FormatOperation *opOut = nullptr)
{
    auto doc = std::make_unique<Core::TMemManager>();
    doc->Clear();
    FormatOperation op;
    ParseSpruceLines(Text::SplitLines(text, true), *doc, op);
    if (opOut)
        *opOut = op;
    return doc;
}

// Fills rows from the bottom up, so the last given line lands in row MaxLines-1. With two lines,
// "first" goes to row 10 and "second" to row 11, each with the same justification. An empty list
// leaves every row as InitMQText made it.
MQText subtitle(int32_t in, int32_t out, std::initializer_list<QString> lines, uint8_t just)
{
    MQText t = Core::InitMQText();
    t.InCue = in;
    t.OutCue = out;
    int row = Core::MaxLines - int(lines.size());
    for (const QString &l : lines) {
        t.Lines[size_t(row)] = l;
        t.Alignment[size_t(row++)] = just;
    }
    return t;
}

QStringList subtitlePart(const QStringList &lines)
{
    // Skips the five header lines and the sixteen fixed directive lines, leaving only what each
    // subtitle adds.
    return lines.mid(21);
}

} // namespace

TEST(SpruceStl, WritesHeaderDirectivesAndSubtitlesByteForByte)
{
    Core::TMemManager doc;
    doc.Clear();
    // The first subtitle is not italic, so it writes only "$HorzAlign = Center", the first
    // alignment state.
    doc.Add(subtitle(10000, 12200, {"first", "second"}, Core::subCenter));
    // The second subtitle is wholly italic with an unset out cue: it writes "$Italic = TRUE",
    // drops its brackets and gets a zero out cue.
    doc.Add(subtitle(13000, -1, {"<all italic>"}, Core::subCenter));
    SpruceWriteSettings settings;
    settings.ProducerAddress = QStringLiteral("example.org");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("g.stl"));
    FormatOperation op;
    ASSERT_EQ(SaveSpruceSTLFile(path, doc, settings, op), SaveResult::Saved);
    // Mirrors RuleLine with CR LF, the default separator.
    const QByteArray rule = "//" + QByteArray(63, '=') + "\r\n";
    const QByteArray expected =
        rule + "// DVD Spruce Subtitle file\r\n// Produced by Marrowquill\r\n// example.org\r\n" +
        rule +
        "$FontName\t\t\t=\tArial\r\n$FontSize\t\t\t=\t37\r\n$XOffset\t\t\t=\t20\r\n"
        "$YOffset\t\t\t=\t0\r\n$TextContrast\t\t\t=\t15\r\n$OutLine1Contrast\t\t=\t15\r\n"
        "$OutLine2Contrast\t\t=\t7\r\n$BackgroundContrast\t\t=\t0\r\n"
        "$ForceDisplay\t\t\t=\tTRUE\r\n$FadeIn\t\t\t\t=\t0\r\n$FadeOut\t\t\t=\t0\r\n"
        "$TapeOffset\t\t\t=\tFALSE\r\n$Bold\t\t\t\t= \tFALSE\r\n$Underlined\t\t\t= \tFALSE\r\n"
        "$Italic\t\t\t\t=\tFALSE\r\n$VertAlign \t\t\t=\tBottom\r\n"
        "$HorzAlign = Center\r\n00:00:10:00,00:00:12:05,first|second\r\n"
        "$Italic = TRUE\r\n00:00:13:00,00:00:00:00,all italic\r\n";
    EXPECT_EQ(TestSupport::ReadFileBytes(path), expected);
}

TEST(SpruceStl, WriterEdgeCases)
{
    struct Case
    {
        const char *name;
        std::vector<MQText> subtitles;
        QString delimiter;
        QStringList lines;
    };
    MQText top = subtitle(1000, 2000, {"a"}, Core::subLeft);
    std::swap(top.Lines[0], top.Lines[11]);
    // Each case lists its expected lines after the fixed block. In the tab case, subCenteredLeft
    // has no HorzAlign name, so no directive line appears. In the empty case, the justification
    // argument has no effect, because no row is filled.
    const Case cases[] = {
        {"italic word between ^I pairs",
         {subtitle(1000, 2000, {"one <word> here"}, Core::subLeft)},
         "None",
         {"$HorzAlign = Left", "00:00:01:00,00:00:02:00,one  ^Iword^I  here"}},
        {"empty subtitle counts as italic",
         {subtitle(1000, 2000, {"plain"}, Core::subRight), subtitle(3000, 4000, {}, 1)},
         "None",
         {"$HorzAlign = Right", "00:00:01:00,00:00:02:00,plain", "$Italic = TRUE",
          "00:00:03:00,00:00:04:00"}},
        {"line 1 written means Top; the empty rows under it are no parts",
         {top},
         "None",
         {"$HorzAlign = Left", "$VertAlign = Top", "00:00:01:00,00:00:02:00,a"}},
        {"tab delimiter",
         {subtitle(1000, 2000, {"x", "y"}, Core::subCenteredLeft)},
         "Tabulator",
         {"00:00:01:00\t,\t00:00:02:00\t,\tx|y"}},
        {"blank delimiter keeps only the blank before the text",
         {subtitle(1000, 2000, {"x"}, Core::subCenter)},
         "Space (non standard)",
         {"$HorzAlign = Center", "00:00:01:00,00:00:02:00, x"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::TMemManager doc;
        doc.Clear();
        for (const MQText &t : c.subtitles)
            doc.Add(t);
        SpruceWriteSettings settings;
        settings.ElementDelimiter = c.delimiter;
        FormatOperation op;
        // Only the lines after the fixed block are compared, so these cases do not depend on the
        // header.
        EXPECT_EQ(subtitlePart(BuildSpruceLines(doc, settings, op)), c.lines);
    }
}

// Reads a file whose subtitles mix Top, Bottom, a gap and a full subtitle, then saves it back in
// place and checks the bytes match exactly.
TEST(SpruceStl, OpeningAndSavingAgainKeepsTheFileByteForByte)
{
    // Top rows, a gap between text rows and a subtitle that fills all twelve rows: each must come
    // back as it was, on the first save and on every one after it.
    const QByteArray rule = "//" + QByteArray(63, '=') + "\r\n";
    const QByteArray file =
        rule + "// DVD Spruce Subtitle file\r\n// Produced by Marrowquill\r\n// example.org\r\n" +
        rule +
        "$FontName\t\t\t=\tArial\r\n$FontSize\t\t\t=\t37\r\n$XOffset\t\t\t=\t20\r\n"
        "$YOffset\t\t\t=\t0\r\n$TextContrast\t\t\t=\t15\r\n$OutLine1Contrast\t\t=\t15\r\n"
        "$OutLine2Contrast\t\t=\t7\r\n$BackgroundContrast\t\t=\t0\r\n"
        "$ForceDisplay\t\t\t=\tTRUE\r\n$FadeIn\t\t\t\t=\t0\r\n$FadeOut\t\t\t=\t0\r\n"
        "$TapeOffset\t\t\t=\tFALSE\r\n$Bold\t\t\t\t= \tFALSE\r\n$Underlined\t\t\t= \tFALSE\r\n"
        "$Italic\t\t\t\t=\tFALSE\r\n$VertAlign \t\t\t=\tBottom\r\n"
        "$HorzAlign = Left\r\n$VertAlign = Top\r\n00:00:01:00,00:00:02:00,top|second\r\n"
        "$VertAlign = Bottom\r\n00:00:03:00,00:00:04:00,above||below\r\n"
        "$VertAlign = Top\r\n00:00:05:00,00:00:06:00,1|2|3|4|5|6|7|8|9|10|11|12\r\n"
        "$VertAlign = Bottom\r\n00:00:07:00,00:00:08:00,bottom\r\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.stl"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    SpruceWriteSettings settings;
    settings.ProducerAddress = QStringLiteral("example.org");
    // Round two reads the file that round one wrote, so any drift between reading and writing
    // would show on the second pass.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        Core::TMemManager doc;
        FormatOperation readOp, writeOp;
        ASSERT_TRUE(LoadSpruceSTLFile(path, doc, readOp));
        ASSERT_EQ(doc.Count(), 4);
        // "top|second" under Top fills rows 0 and 1 from the top; row 2 must stay empty rather
        // than be padded with text rows.
        EXPECT_EQ(doc.Get(0).Lines[1], QStringLiteral("second"));
        EXPECT_EQ(doc.Get(0).Lines[2], QString());
        ASSERT_EQ(SaveSpruceSTLFile(path, doc, settings, writeOp), SaveResult::Saved);
        EXPECT_EQ(TestSupport::ReadFileBytes(path), file);
    }
}

TEST(SpruceStl, ReaderEdgeCases)
{
    struct Case
    {
        const char *name;
        QString text;
        int row;
        QString line;
        int justification;
        int32_t in, out;
    };
    // A justification of 1 is what every case without a HorzAlign directive gets; Center gives 2
    // and Right gives 3. Row 11 is the bottom row, where a one-line Bottom subtitle lands. In the
    // last case, fourteen parts keep the last twelve, so part "3" is at row 0.
    const Case cases[] = {
        {"Top puts a one-line subtitle on line 1", "$VertAlign = Top\n00:00:01:00,00:00:02:00,x", 0,
         "x", 1, 1000, 2000},
        {"Center directive", "$HorzAlign=Center\n00:00:01:00,00:00:02:00,a|b", 10, "a", 2, 1000,
         2000},
        {"whole-subtitle italic", "$Italic = TRUE\n00:00:01:00,00:00:02:00,a", 11, "<a>", 1, 1000,
         2000},
        {"^I pairs", "00:00:01:00,00:00:02:00,x ^Iy^I z", 11, "x<y>z", 1, 1000, 2000},
        {"a slash that starts no comment", "00:00:01:00,00:00:02:00,a/b //c", 11, "a/b //c", 1,
         1000, 2000},
        {"a comment is cut", "00:00:01:00,00:00:02:00,see //c", 11, "see", 1, 1000, 2000},
        {"two slashes that end the line start no comment", "00:00:01:00,00:00:02:00,wait //", 11,
         "wait //", 1, 1000, 2000},
        {"in cue and comma alone", "00:00:01:00,", 11, "", 1, 1000, -1},
        {"out cue without text", "00:00:01:00,00:00:02:00", 11, "", 1, 1000, 2000},
        {"zero cue on the first subtitle is zero", "00:00:00:00,00:00:02:00,z", 11, "z", 1, 0,
         2000},
        {"blanks before $ make an unknown directive",
         " $HorzAlign=Right\n00:00:01:00,00:00:02:00,r", 11, "r", 1, 1000, 2000},
        {"a bad number skips the directive only",
         "$FontSize = big\n$HorzAlign = Right\n00:00:01:00,00:00:02:00,r", 11, "r", 3, 1000, 2000},
        {"more than twelve parts keep the last twelve",
         "00:00:01:00,00:00:02:00,1|2|3|4|5|6|7|8|9|10|11|12|13|14", 0, "3", 1, 1000, 2000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = parse(c.text);
        // Each text holds exactly one subtitle line, so any extra subtitle points to a line read
        // wrongly.
        ASSERT_EQ(doc->Count(), 1);
        const MQText t = doc->Get(0);
        EXPECT_EQ(t.Lines[size_t(c.row)], c.line);
        EXPECT_EQ(t.Alignment[size_t(c.row)], c.justification);
        EXPECT_EQ(t.InCue, c.in);
        EXPECT_EQ(t.OutCue, c.out);
    }
    FormatOperation op;
    // The second subtitle has a zero in cue after a first subtitle; the two fade directives carry
    // values that are not whole numbers.
    auto doc = parse(QStringLiteral("00:00:01:00,00:00:02:00,a\n00:00:00:00,00:00:00:00,b\n"
                                    "$FadeIn = 1.5\n$FadeOut = x"),
                     &op);
    EXPECT_EQ(doc->Get(1).InCue, -1); // zero is unset once the document has a subtitle
    // Checks that the two bad fade values produce warnings without stopping the read.
    EXPECT_EQ(op.warnings().size(), 2);
}

TEST(SpruceStl, FilesThatAreNoScriptAreRefusedWithTheReason)
{
    // Builds a 1024-byte header from a code page and version text padded with blanks, followed by
    // two 128-byte blocks. Each block is filled with one byte value and starts with a zero byte.
    auto ebu = [](const char *codePage, const char *version) {
        QByteArray gsi = QByteArray(codePage) + version;
        gsi.append(QByteArray(1024 - gsi.size(), ' '));
        QByteArray tti(128, '\x8F');
        tti[0] = 0;
        return gsi + tti + tti;
    };
    QByteArray binary = QByteArray::fromHex("01000000000000000000000000000000000000000000600000");
    binary += QByteArray(200, '\x80');
    // Each reason is a piece of text that must appear somewhere in the joined warnings.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"EBU, code page 850", ebu("850", "STL25.01"), "binary EBU subtitle file (\"STL25.01\")"},
        {"EBU, code page 437, 30 frames", ebu("437", "STL30.01"), "(\"STL30.01\")"},
        {"binary data", binary, "binary data"},
        // The EBU mark is checked field by field; with one field off it is binary data only.
        {"EBU with a letter in its code page", ebu("85O", "STL25.01"), "holds binary data"},
        {"EBU without its STL", ebu("850", "STX25.01"), "holds binary data"},
        {"EBU without its version", ebu("850", "STL25.02"), "holds binary data"},
        {"EBU mark cut short", "850STL25.0", "none of its lines starts with a time code"},
        {"control characters without a NUL", QByteArray(20, '\x01') + "00:00:01:00,00:00:02:00,a",
         "holds binary data"},
        {"USF text", "<?xml version=\"1.0\"?>\n<USFSubtitles version=\"1.0\">\n</USFSubtitles>\n",
         "none of its lines starts with a time code (line 1 reads"},
        {"prose", "Dear diary,\r\ntoday, at 10:00 I went out.\r\n",
         "none of its lines starts with a time code"},
        {"prose in UTF-16",
         Text::EncodeText(QStringLiteral("Kære dagbog,\r\nidag\r\n"), Text::TextEncoding::Utf16LE,
                          true),
         "none of its lines starts with a time code"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Core::TMemManager doc;
        FormatOperation op;
        EXPECT_FALSE(ReadSpruceSTL(c.bytes, doc, op));
        EXPECT_TRUE(op.warnings().join(u' ').contains(QString::fromUtf8(c.reason)))
            << op.warnings().join(u'\n').toStdString();
    }

    // A script with stray lines is read, and says so.
    Core::TMemManager doc;
    FormatOperation op;
    EXPECT_TRUE(ReadSpruceSTL("// comment\r\n00:00:01:00,00:00:02:00,one\r\nstray words\r\n"
                              "00:00:03:00,00:00:04:00,two\r\nmore, words\r\n",
                              doc, op));
    EXPECT_EQ(doc.Count(), 4);
    EXPECT_EQ(op.warnings(), QStringList{"2 line(s) are no subtitle lines (the first is line 3); "
                                         "each was read as a subtitle without cues."});

    // Too large or missing: false with a reason, never silently.
    QTemporaryDir dir;
    // A 100 MiB sparse file has to be refused as too large, and a missing file as unreadable. Each
    // must leave exactly one warning naming its path.
    QFile huge(dir.filePath("huge.stl"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(100 * 1024 * 1024)); // sparse
    huge.close();
    for (const char *name : {"huge.stl", "missing.stl"}) {
        FormatOperation fileOp;
        EXPECT_FALSE(LoadSpruceSTLFile(dir.filePath(name), doc, fileOp)) << name;
        ASSERT_EQ(fileOp.warnings().size(), 1) << name;
        EXPECT_TRUE(fileOp.warnings()[0].contains(dir.filePath(name)));
    }
}

// 25 random subtitles with italics, justification up to 3 and non-ASCII text. They are saved and
// read back under all eighteen combinations of encoding, separator and delimiter.
TEST(SpruceStl, EveryEncodingSeparatorAndDelimiterReadsBack)
{
    TestSupport::RandomDocumentOptions o;
    o.count = 25;
    o.seed = 3;
    o.maxJustification = 3;
    o.italics = true;
    o.unicode = true;
    auto doc = TestSupport::MakeRandomDocument(o);
    const auto &ansi1252 = Platform::CodePage::systemAnsi();
    for (const char *encoding : {"Ansi", "UTF-8", "Unicode (Used on Apple computers)"})
        for (const char *separator : {"Carriagereturn and Linefeed (Default)", "Unicode Linefeed"})
            for (const char *delimiter : {"None", "Tabulator", "Space (non standard)"}) {
                SCOPED_TRACE(QStringLiteral("%1 / %2 / %3")
                                 .arg(encoding, separator, delimiter)
                                 .toStdString());
                // "Unicode (Used on Apple computers)" falls to UTF-16LE in the writer, as any
                // choice other than "Ansi" and "UTF-8" does.
                SpruceWriteSettings s{encoding, separator, delimiter, QStringLiteral("x")};
                const bool ansi = QLatin1String(encoding) == QLatin1String("Ansi");
                QTemporaryDir dir;
                const QString path = dir.filePath(QStringLiteral("rt.stl"));
                TestSupport::ScriptedPrompter prompter;
                FormatOperation op({}, &prompter);
                ASSERT_EQ(SaveSpruceSTLFile(path, *doc, s, op), SaveResult::Saved);
                const QByteArray bytes = TestSupport::ReadFileBytes(path);
                const bool unicodeSeparator =
                    !ansi && QLatin1String(separator) == QLatin1String("Unicode Linefeed");
                // U+2028 appears only with Unicode Linefeed in a non-ANSI encoding; ANSI falls
                // back to CR LF.
                EXPECT_EQ(Text::DecodeText(bytes).contains(QChar(0x2028)), unicodeSeparator);
                // The random text holds characters the ANSI page lacks, so ANSI saves ask the loss
                // question exactly once, while the others never ask.
                EXPECT_EQ(prompter.questions.size(), ansi ? 1 : 0);
                Core::TMemManager back;
                FormatOperation readOp;
                ASSERT_TRUE(LoadSpruceSTLFile(path, back, readOp));
                ASSERT_EQ(back.Count(), doc->Count());
                for (int i = 0; i < doc->Count(); ++i) {
                    const MQText a = doc->Get(i), b = back.Get(i);
                    EXPECT_EQ(b.InCue, a.InCue);
                    EXPECT_EQ(b.OutCue, a.OutCue);
                    for (size_t row = 0; row < size_t(Core::MaxLines); ++row) {
                        QString expected = a.Lines[row];
                        // The expected ANSI text goes through the same en-dash change and a pass
                        // through the system code page, so only the writer's own losses are
                        // allowed.
                        if (ansi) {
                            expected.replace(QChar(0x2013), u'-');
                            expected = ansi1252.toUnicode(ansi1252.fromUnicode(expected));
                        }
                        EXPECT_EQ(b.Lines[row], expected) << i << " row " << row;
                    }
                    // Only the bottom row's alignment is compared.
                    EXPECT_EQ(b.Alignment[11], a.Alignment[11]);
                }
            }
}

TEST(SpruceStl, AnsiLossQuestionOnlyForCharactersThePageLacks)
{
    // The file already holds other bytes, so the cancelled save below can show that it leaves them
    // untouched.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("q.stl"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    Core::TMemManager doc;
    doc.Clear();
    // Curly quotes, the euro sign and the ellipsis exist in the system ANSI page: the file is
    // saved with no question asked.
    doc.Add(subtitle(1000, 2000, {QStringLiteral("\u2019quoted\u201D \u20AC \u2026")}, 1));
    TestSupport::ScriptedPrompter prompter;
    FormatOperation op({}, &prompter);
    EXPECT_EQ(SaveSpruceSTLFile(path, doc, {}, op), SaveResult::Saved);
    EXPECT_TRUE(prompter.questions.isEmpty());
    EXPECT_TRUE(
        TestSupport::ReadFileBytes(path).contains("00:00:02:00,\x92quoted\x94 \x80 \x85\r\n"));

    // Greek letters are missing from the page: the same save now has to ask before writing.
    doc.Add(subtitle(3000, 4000, {QStringLiteral("Ωμέγα")}, 1));
    prompter.answers = {false};
    const QByteArray before = TestSupport::ReadFileBytes(path);
    FormatOperation cancelOp({}, &prompter);
    // Answering No gives Cancelled, asks the question once and leaves the file's bytes exactly as
    // before.
    EXPECT_EQ(SaveSpruceSTLFile(path, doc, {}, cancelOp), SaveResult::Cancelled);
    EXPECT_EQ(prompter.questions.size(), 1);
    EXPECT_EQ(prompter.questions[0], ConfirmAnsiLoss);
    EXPECT_EQ(TestSupport::ReadFileBytes(path), before);

    prompter.answers = {true};
    FormatOperation yesOp({}, &prompter);
    EXPECT_EQ(SaveSpruceSTLFile(path, doc, {}, yesOp), SaveResult::Saved);
    // Answering Yes saves anyway: each of the five Greek letters becomes '?', and the loss warning
    // is recorded.
    EXPECT_TRUE(TestSupport::ReadFileBytes(path).contains(",?????\r\n"));
    EXPECT_TRUE(yesOp.warnings().contains(Text::AnsiLossWarning));
}

// ANSI cannot hold U+2028, so the writer keeps CR LF and records a single warning, asking nothing.
TEST(SpruceStl, AnsiWithUnicodeLinefeedFallsBackToCrLf)
{
    Core::TMemManager doc;
    doc.Clear();
    doc.Add(subtitle(1000, 2000, {"a"}, 1));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.stl"));
    TestSupport::ScriptedPrompter prompter;
    FormatOperation op({}, &prompter);
    SpruceWriteSettings s;
    s.Delimiter = QStringLiteral("Unicode Linefeed");
    ASSERT_EQ(SaveSpruceSTLFile(path, doc, s, op), SaveResult::Saved);
    EXPECT_TRUE(prompter.questions.isEmpty());
    EXPECT_EQ(op.warnings().size(), 1);
    EXPECT_TRUE(TestSupport::ReadFileBytes(path).endsWith("00:00:01:00,00:00:02:00,a\r\n"));
}
