// SPDX-License-Identifier: GPL-3.0-or-later
#include <formats/usf/tagtext.h>
#include <formats/usf/usfreader.h>
#include <formats/usf/usfwriter.h>

#include <core/memmanager.h>
#include <core/taggedtext.h>
#include <core/timecode.h>
#include <formats/testsupport/documentfixtures.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace Mq;
using namespace Mq::Formats;
using namespace Mq::Formats::Usf;
using Core::MQText;

namespace {

// Builds the path of a file in this test's data folder from the source root that the build passes
// in as MQ_SOURCE_DIR, so the golden and backup files are found whatever the working folder is.
QString dataPath(const char *name)
{
    return QStringLiteral(MQ_SOURCE_DIR "/formats/usf/tests/data/") + QLatin1String(name);
}

// A fixed clock for the date the writer stamps.
class FixedClock
{
public:
    // Saves the current clock and puts in one that always returns the same moment, so the date the
    // writer stamps is fixed and output can be compared byte for byte. The destructor puts the
    // saved clock back, so one must stay alive until the last write that needs the fixed date.
    FixedClock() : m_saved(Core::MetaData::Clock())
    {
        Core::MetaData::Clock() = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)); };
    }
    ~FixedClock() { Core::MetaData::Clock() = m_saved; }

private:
    // The clock in force before this one, restored on destruction so later tests see the clock
    // they expect.
    std::function<QDateTime()> m_saved;
};

// Starts from the core's initial text and sets only the cues, in milliseconds. -1 is passed
// elsewhere in this file for a cue that is unset.
MQText subtitle(int32_t in, int32_t out)
{
    MQText t = Core::InitMQText();
    t.InCue = in;
    t.OutCue = out;
    return t;
}

// Bundles what one read yields: the document the subtitles go into, the metadata read beside it,
// and the operation that collects warnings. The document sits on the heap so the result can be
// moved out of read().
struct ReadResult
{
    std::unique_ptr<Core::TMemManager> doc = std::make_unique<Core::TMemManager>();
    Core::MetaData meta;
    FormatOperation op;
    bool ok = false;
};

// Reads whole XML from memory into a fresh result. The prompter is handed to the operation so a
// test can check that a failed read asks the user nothing.
ReadResult read(const QByteArray &xml, FormatPrompter *prompter = nullptr)
{
    ReadResult r;
    // Cleared before reading so Count() reflects only what this read added.
    r.doc->Clear();
    r.op = FormatOperation({}, prompter);
    r.ok = ReadUSF(xml, *r.doc, r.meta, r.op);
    return r;
}

// Wraps subtitle and metadata markup in the smallest USF frame the reader takes. Either part may
// be empty, giving empty metadata or subtitles elements.
QByteArray usf(const QByteArray &subtitles, const QByteArray &metadata = {})
{
    return "<?xml version=\"1.0\"?><USFSubtitles version=\"1.0\"><metadata>" + metadata +
           "</metadata><subtitles>" + subtitles + "</subtitles></USFSubtitles>";
}

// One subtitle, from one second to two, of the given content.
QByteArray oneSubtitle(const QByteArray &content)
{
    // Start and stop are fixed, so tests of text layout do not depend on the cue parser.
    return usf("<subtitle start=\"00:00:01.000\" stop=\"00:00:02.000\">" + content + "</subtitle>");
}

// The non-empty lines of t, top to bottom.
QStringList nonEmptyLines(const MQText &t)
{
    // Empty rows are skipped, so a two-row subtitle gives a two-item list whichever slots hold it.
    QStringList lines;
    for (int row = 0; row < Core::MaxLines; ++row)
        if (!t.Lines[size_t(row)].isEmpty())
            lines << t.Lines[size_t(row)];
    return lines;
}

// Reads a file of the one subtitle content into t.
void readTheOneSubtitle(const QByteArray &content, MQText &t)
{
    // ASSERT inside a helper returns only from the helper, so callers wrap this call in
    // ASSERT_NO_FATAL_FAILURE to stop their own loop iteration too.
    ReadResult r = read(oneSubtitle(content));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.doc->Count(), 1);
    t = r.doc->Get(0);
}

// open and close around two whole subtitles lend nothing of the first to the second.
void expectTheSecondSubtitleAlone(const QByteArray &open, const QByteArray &close)
{
    // Two subtitles, each of one line ended by a br, placed between open and close. The second
    // must come out as the plain letter, with no tag marker or italic mark carried over from the
    // markup opened before the first.
    ReadResult around = read(usf(open +
                                 "<subtitle><text>a<br/></text></subtitle>"
                                 "<subtitle><text>b<br/></text></subtitle>" +
                                 close));
    ASSERT_TRUE(around.ok);
    ASSERT_EQ(around.doc->Count(), 2);
    EXPECT_EQ(around.doc->Get(1).Lines[11], QStringLiteral("b"));
}

// Writes a one-subtitle document and cuts out the first subtitle element, with its closing tag
// included.
QByteArray subtitleXml(const MQText &t, const UsfWriteSettings &settings = {})
{
    Core::TMemManager doc;
    doc.Clear();
    doc.Add(t);
    FormatOperation op;
    const QByteArray all = BuildUSFDocument(doc, QStringLiteral("x.usf"), settings, op);
    // A worked cut: with the opening at 40 and the closing tag at 200, the slice runs from 40 for
    // 200 - 40 + 11 characters. The 11 is the length of "</subtitle>", so the slice ends just
    // after that tag.
    const qsizetype from = all.indexOf("<subtitle "), to = all.indexOf("</subtitle>");
    return all.mid(from, to - from + 11);
}

} // namespace

// Compares the whole written file with the checked-in golden file. Together the two subtitles
// cover an escaped ampersand and quote, an italic word, a note with a CR LF, a coloured tag with a
// background colour, an unset out cue and Teletext type.
TEST(Usf, WritesTheDocumentByteForByte)
{
    // Without the fixed clock the stamped date would change on every run and the golden file would
    // never match.
    FixedClock clock;
    Core::TMemManager doc;
    doc.Clear();
    MQText a = subtitle(1000, 2500);
    a.Lines[10] = QStringLiteral("Line & \"quote\"");
    a.Lines[11] = QStringLiteral("<word>");
    a.Alignment[10] = a.Alignment[11] = Core::subCenter;
    a.Notes = QStringLiteral("a <note>\r\nsecond");
    doc.Add(a);
    MQText b = subtitle(3000, -1);
    b.Tags << QStringLiteral("font color=\"#FF0000\" back-color=\"#000000\"");
    b.Lines[11] = Core::TagMarker(0) + QStringLiteral("red");
    b.Alignment[11] = Core::subRight;
    b.TextType = Core::MQTextType::Teletext;
    doc.Add(b);
    Core::MetaData &m = doc.GetMetaData();
    m.TranslatorName = QStringLiteral("T & N");
    m.RevisionNumber = 3;
    // 36000000 ms is ten hours, written as the program's start time.
    m.StartTimeCode = 36000000;
    m.Comment = QStringLiteral("<c>");
    UsfWriteSettings settings;
    settings.LocaleLanguageName = QStringLiteral("English");
    settings.LocaleLanguageCode = QStringLiteral("ENU");
    FormatOperation op;
    Core::MetaData written;
    // The last argument receives the metadata as written. Its title is derived from the path's
    // file name without the folder, while the document's own metadata stays unchanged.
    const QByteArray bytes =
        BuildUSFDocument(doc, QStringLiteral("/some/folder/golden.usf"), settings, op, &written);
    EXPECT_EQ(written.Title, QStringLiteral("golden.usf"));
    EXPECT_TRUE(doc.GetMetaData().Title.isEmpty()); // the writer leaves the document alone
    const QByteArray golden = TestSupport::ReadFileBytes(dataPath("golden.usf"));
    // On a mismatch the actual bytes are saved in a temporary folder so they can be compared with
    // the golden file by hand. A failed open only skips that save; the check below still fails.
    if (bytes != golden) {
        QFile out(QStringLiteral("/tmp/golden.actual.usf"));
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
    EXPECT_EQ(bytes, golden) << "actual output in /tmp/golden.actual.usf";
}

namespace {

// The text of the first element of that name in written XML.
QByteArray element(const QByteArray &xml, const QByteArray &name)
{
    // Returns the text between the first opening and its matching closing tag, or "(none)" when
    // either is absent, so a missing element fails the comparison with a readable value. The
    // closing tag is searched from the opening's index onward.
    const QByteArray open = '<' + name + '>';
    const qsizetype from = xml.indexOf(open);
    const qsizetype to = xml.indexOf("</" + name + '>', from);
    return from < 0 || to < 0 ? QByteArray("(none)")
                              : xml.mid(from + open.size(), to - from - open.size());
}

} // namespace

// The statistics come from the subtitles that are written: the new document's placeholder counts
// only when it is written, unset cues are passed over at either end, and the count is always the
// document's.
TEST(Usf, StatisticsFollowTheZeroSubtitleSettingAndSkipUnsetCues)
{
    // A subtitle from 0 to frame 8 with no text is the new document's placeholder. It is counted
    // in the statistics only when the setting writes it.
    const MQText placeholder = subtitle(0, Core::FramesToMs(8));
    // Each row gives the subtitles, the setting, the four expected statistics elements and how
    // many subtitle elements are written. The length is stop minus start. For example, with the
    // placeholder left out, start 00:00:02.000 and stop 00:00:04.000 give a length of
    // 00:00:02.000.
    const struct
    {
        const char *name;
        std::vector<MQText> subtitles;
        bool includeZero;
        const char *count, *start, *stop, *length;
        int written;
    } cases[] = {
        {"placeholder written",
         {placeholder, subtitle(2000, 4000)},
         true,
         "2",
         "00:00:00.000",
         "00:00:04.000",
         "00:00:04.000",
         2},
        {"placeholder left out",
         {placeholder, subtitle(2000, 4000)},
         false,
         "2",
         "00:00:02.000",
         "00:00:04.000",
         "00:00:02.000",
         1},
        {"a first subtitle with text at frames 0 and 8 is no placeholder",
         {[&] {
              // The same cues as the placeholder but with text, so it is written even when the
              // placeholder setting is off, and its 0 counts as the start.
              MQText t = placeholder;
              t.Lines[11] = QStringLiteral("Opening words");
              return t;
          }(),
          subtitle(2000, 4000)},
         false,
         "2",
         "00:00:00.000",
         "00:00:04.000",
         "00:00:04.000",
         2},
        {"only the placeholder, left out",
         {placeholder},
         false,
         "1",
         "00:00:00.000",
         "00:00:00.000",
         "00:00:00.000",
         0},
        {"unset cues at both ends",
         {subtitle(-1, 1000), subtitle(3000, 5000), subtitle(6000, -1)},
         false,
         "3",
         "00:00:03.000",
         "00:00:05.000",
         "00:00:02.000",
         3},
        {"a cue of 0 that is no placeholder",
         {subtitle(0, 2000), subtitle(2500, 3000)},
         false,
         "2",
         "00:00:00.000",
         "00:00:03.000",
         "00:00:03.000",
         2},
    };
    // SCOPED_TRACE tags every failure with the row's name, so one loop covers all rows.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Core::TMemManager doc;
        doc.Clear();
        for (const MQText &t : c.subtitles)
            doc.Add(t);
        UsfWriteSettings settings;
        settings.IncludeZeroSubtitle = c.includeZero;
        FormatOperation op;
        const QByteArray xml = BuildUSFDocument(doc, QStringLiteral("s.usf"), settings, op);
        EXPECT_EQ(element(xml, "SubtitleCount"), c.count);
        EXPECT_EQ(element(xml, "StartTime"), c.start);
        EXPECT_EQ(element(xml, "StopTime"), c.stop);
        EXPECT_EQ(element(xml, "Length"), c.length);
        // Counting "<subtitle " with its trailing blank matches each subtitle element but not
        // "<subtitles>".
        EXPECT_EQ(xml.count("<subtitle "), c.written);
    }
}

// Each header default applies only to its own empty field, and what the document holds wins.
TEST(Usf, HeaderDefaultsFillOnlyTheirOwnEmptyFields)
{
    // Each section changes one part of the metadata and writes again with the same settings,
    // showing which source fills each field.
    FixedClock clock;
    Core::TMemManager doc;
    doc.Clear();
    doc.Add(subtitle(1000, 2000));
    UsfWriteSettings settings;
    settings.LocaleLanguageName = QStringLiteral("English");
    settings.LocaleLanguageCode = QStringLiteral("ENU");
    settings.FontName = QStringLiteral("Verdana");
    FormatOperation op;

    Core::MetaData &m = doc.GetMetaData();
    m.Title = QStringLiteral("Own title");
    m.Language = QStringLiteral("Danish");
    // The document's title and language name win over the file name and the settings. The
    // settings' language code still fills the empty code. No source file is set, so no sourcefile
    // element is written.
    QByteArray xml = BuildUSFDocument(doc, QStringLiteral("/f/name.usf"), settings, op);
    EXPECT_EQ(element(xml, "title"), "Own title");
    EXPECT_TRUE(xml.contains("<language code=\"ENU\">Danish</language>")) << xml.constData();
    EXPECT_TRUE(xml.contains("face=\"Verdana\""));
    EXPECT_FALSE(xml.contains("<sourcefile>"));

    m.Title.clear();
    m.Language.clear();
    m.LanguageCode = QStringLiteral("DAN");
    m.TranslatorName = QStringLiteral("Tina");
    m.EditorName = QStringLiteral("Ed");
    // With an empty title the writer falls back to the file name without its folder.
    xml = BuildUSFDocument(doc, QStringLiteral("/f/name.usf"), settings, op);
    EXPECT_EQ(element(xml, "title"), "name.usf");
    // A backup's title is the name of the file whose work it holds, never the backup's own.
    settings.SourceFile = QStringLiteral("/work/from.pac");
    // When a source file is set, its file name replaces the file being written as the title, and
    // it is also written as the sourcefile element after the comment.
    xml = BuildUSFDocument(doc, QStringLiteral("/f/name.usf"), settings, op);
    EXPECT_EQ(element(xml, "title"), "from.pac");
    // The document's code DAN wins, and the settings' name fills the empty language name.
    EXPECT_TRUE(xml.contains("<language code=\"DAN\">English</language>")) << xml.constData();
    // The author is the translator; the editor keeps its own name.
    EXPECT_TRUE(xml.contains("<author>\n      <name>Tina</name>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<editor>\n      <name>Ed</name>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<comment></comment>\n    <sourcefile>/work/from.pac</sourcefile>\n"
                             "  </metadata>"))
        << xml.constData();
}

TEST(Usf, WriterMarkupEdgeCases)
{
    // Each text below is written alone through subtitleXml and must hold the expected markup
    // fragment. Every fragment is then wrapped and read back, so no writer output is left that the
    // reader rejects.
    MQText centred = subtitle(1000, 2000);
    centred.Lines[10] = QStringLiteral("line eleven");
    centred.Lines[11] = QStringLiteral("<word>");
    centred.Alignment[10] = centred.Alignment[11] = Core::subCenter;
    MQText split = subtitle(1000, 2000);
    split.Lines[10] = QStringLiteral("left");
    split.Lines[11] = QStringLiteral("right");
    split.Alignment[10] = Core::subLeft;
    split.Alignment[11] = Core::subRight;
    MQText nested = subtitle(1000, 2000);
    nested.Tags << QStringLiteral("font color=\"#00FF00\"")
                << QStringLiteral("font color=\"#0000FF\"");
    // The stored line opens an italic, starts a colour inside it, ends the italic, then starts a
    // second colour and has a stray italic end. The expected markup shows the italic closing the
    // font opened within it, and the stray end being dropped.
    nested.Lines[11] = QStringLiteral("<a") + Core::TagMarker(0) + QStringLiteral("b>c") +
                       Core::TagMarker(1) + QStringLiteral("d>");
    MQText hostile = subtitle(1000, 2000);
    // The first tag's value holds a double quote, a less-than and an ampersand inside single
    // quotes. The second tag's name is not one the writer emits, and the third does not parse.
    // Markers 0 and 2 point to the first and third tags.
    hostile.Tags << QStringLiteral("font color='a\"<&b'") << QStringLiteral("bad name=\"x\"")
                 << QStringLiteral("1x");
    hostile.Lines[11] =
        Core::TagMarker(0) + QStringLiteral("x") + Core::TagMarker(2) + QStringLiteral("y\u0001z");
    MQText colouredRow = subtitle(1000, 2000);
    colouredRow.Tags << QStringLiteral("font color=\"#FF0000\"");
    // A colour and an italic that continue over three rows. The expected markup closes both at
    // each row's end and opens the colour again on the next row.
    colouredRow.Lines[9] = QStringLiteral("<in ") + Core::TagMarker(0) + QStringLiteral("red");
    colouredRow.Lines[10] = QStringLiteral("italic> ") + Core::TagMarker(0) + QStringLiteral("Red");
    colouredRow.Lines[11] = QStringLiteral("and normal words");
    MQText controls = subtitle(1000, 2000);
    // The line holds control characters, a NUL, a tab, an ordinary blank and a non-character. Only
    // the tab and the blank survive into the markup.
    controls.Lines[11] = QStringLiteral("a\u001Fb\u0000c\td\u0020e\uFFFEf");
    MQText italics = subtitle(1000, 2000);
    italics.Lines[10] = QStringLiteral("<Whole line>");
    italics.Lines[11] = QStringLiteral("one <word> inside");
    // With SpacedItalics the writer puts two blanks around italic markers that fall inside a line,
    // but none at a line's start or end. The expected pair of outputs shows both cases.
    UsfWriteSettings spaced;
    spaced.SpacedItalics = true;
    const struct
    {
        const char *name;
        MQText text;
        QByteArray markup;
        // Defaulted, so rows that need no special settings can leave this field out of their
        // initializer.
        UsfWriteSettings settings = {};
    } cases[] = {
        {"two centred lines with an italic word", centred,
         "<text alignment=\"BottomCenter\">line eleven<br></br><i>word</i><br></br></text>"},
        {"alignment change starts a new text element", split,
         "<text alignment=\"BottomLeft\">left<br></br></text>\n      "
         "<text alignment=\"BottomRight\">right<br></br></text>"},
        {"italic end closes what opened inside it; stray end ignored", nested,
         "<i>a<font color=\"#00FF00\">b</font></i>c<font color=\"#0000FF\">d<br></br></font>"},
        {"attribute values escaped, bad tag and control character dropped", hostile,
         "<font color=\"a&quot;&lt;&amp;b\">xyz<br></br></font>"},
        {"a colour and an italic end with their row", colouredRow,
         "<i>in <font color=\"#FF0000\">red</font></i><br></br>italic "
         "<font color=\"#FF0000\">Red</font><br></br>and normal words<br></br></text>"},
        {"every character XML cannot hold is dropped, tab and blank stay", controls,
         "<text alignment=\"BottomLeft\">abc\td ef<br></br></text>"},
        {"italics as they are", italics,
         "<i>Whole line</i><br></br>one <i>word</i> inside<br></br>"},
        {"spaced italics: blanks around markers inside a line only", italics,
         "<i>Whole line</i><br></br>one  <i>word</i>  inside<br></br>", spaced},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray xml = subtitleXml(c.text, c.settings);
        EXPECT_TRUE(xml.contains(c.markup)) << xml.constData();
        // What is written always reads back.
        ReadResult r = read(usf(xml));
        EXPECT_TRUE(r.ok);
        ASSERT_EQ(r.doc->Count(), 1);
    }
}

TEST(Usf, ReaderEdgeCases)
{
    // Three subtitles with zero and short cue forms, a text whose last line has no br, a start
    // time that cannot be parsed, and metadata numbers that cannot be parsed.
    ReadResult r = read(usf(
        "<subtitle start=\"00:00:00.000\" stop=\"00:00:01.000\"><text alignment=\"BottomLeft\">a"
        "<br></br>dropped</text></subtitle>"
        "<subtitle start=\"00:00:00.000\" stop=\"0:00:02.5\"><text>b<br/></text></subtitle>"
        "<subtitle start=\"xx:00\" stop=\"00:00:03.000\"><text>c<br/></text></subtitle>",
        "<additional><programstarttime>nonsense</programstarttime>"
        "<revisionnumber>12a</revisionnumber></additional>"
        "<statistics><SubtitleCount>0</SubtitleCount></statistics>"));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.doc->Count(), 3);
    // A start of zero is kept as 0 on the first subtitle, but on any later subtitle it is read as
    // an unset cue.
    EXPECT_EQ(r.doc->Get(0).InCue, 0);  // zero on the first subtitle
    EXPECT_EQ(r.doc->Get(1).InCue, -1); // zero later means unset
    // "0:00:02.5" shows the short form is accepted: one-digit hours and a one-digit fraction give
    // 2500 ms.
    EXPECT_EQ(r.doc->Get(1).OutCue, 2500);
    EXPECT_EQ(r.doc->Get(0).Lines[10], QStringLiteral("a"));
    EXPECT_EQ(r.doc->Get(0).Lines[11], QStringLiteral("dropped")); // read without a br after it
    EXPECT_EQ(r.doc->Get(2).InCue, -1);
    // The start time that cannot be parsed is left as -1 and the bad revision number falls back to
    // 1, while the statistics count of 0 is taken as written. The warning count is pinned at
    // three.
    EXPECT_EQ(r.meta.StartTimeCode, -1);
    EXPECT_EQ(r.meta.RevisionNumber, 1);
    EXPECT_EQ(r.meta.SubtitleCount, 0);
    EXPECT_EQ(r.op.warnings().size(), 3);
}

TEST(Usf, AHeaderOfAnotherToolFillsEachFieldFromItsOwnElement)
{
    // Another tool's order, an author without a translator, contact details of the editor only.
    const QByteArray xml =
        usf("<subtitle start=\"00:00:01.000\" stop=\"00:00:02.000\"><text>a<br/></text></subtitle>",
            "<video><path>clip.mp4</path></video><publisher><name>Pub</name></publisher>"
            "<editor><contactdetails>ed@example.org</contactdetails><name>Ed</name></editor>"
            "<author><name>Ann</name></author>"
            "<additional><profile>Broadcast</profile><referencecode>R-7</referencecode>"
            "<revisionnumber>3</revisionnumber><programstarttime>10:00:00.000</programstarttime>"
            "</additional>");
    // The same bytes go through the whole reader and through the header-only reader on a device.
    // The loop then requires both to fill each field identically.
    const ReadResult whole = read(xml);
    ASSERT_TRUE(whole.ok);
    // The backup list reads the header alone, through the same reader.
    Core::MetaData header;
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    FormatOperation op;
    ASSERT_TRUE(ReadUSFHeader(buffer, header, op));
    // The cast gives both pointers in the braced list the same type, so the list can deduce its
    // element type.
    for (const Core::MetaData *m : {&whole.meta, static_cast<const Core::MetaData *>(&header)}) {
        EXPECT_EQ(m->TranslatorName, QStringLiteral("Ann"));
        EXPECT_EQ(m->EditorName, QStringLiteral("Ed"));
        EXPECT_EQ(m->EditorContactDetails, QStringLiteral("ed@example.org"));
        // The editor's contact details must not spill into the translator's field, even though the
        // author has none of its own.
        EXPECT_EQ(m->TranslatorContactDetails, QString());
        EXPECT_EQ(m->PublisherName, QStringLiteral("Pub"));
        EXPECT_EQ(m->VideoPath, QStringLiteral("clip.mp4"));
        EXPECT_EQ(m->Profile, QStringLiteral("Broadcast"));
        EXPECT_EQ(m->ReferenceCode, QStringLiteral("R-7"));
        EXPECT_EQ(m->RevisionNumber, 3);
        // 10 * 3600 * 1000 is ten hours in milliseconds, as parsed from 10:00:00.000.
        EXPECT_EQ(m->StartTimeCode, 10 * 3600 * 1000);
    }
}

TEST(Usf, TextAfterTheLastBrIsALineOfItsOwn)
{
    // Files of other programs end the last line with the element, not with a br.
    const struct
    {
        const char *name;
        QByteArray text;
        // Lines are stored bottom-aligned, so the last expected line must be the one in slot 11.
        QStringList lines; // from line 11 (or fewer from 12)
    } cases[] = {
        {"no br at all", "<text alignment=\"BottomCenter\">Only line</text>", {"Only line"}},
        {"second line without br", "<text>One<br/>Two</text>", {"One", "Two"}},
        {"italic last line", "<text>One<br/><i>Two</i></text>", {"One", "<Two>"}},
        {"coloured last line",
         "<text>Één<br/><font color=\"#FF0000\">Два</font></text>",
         {"Één", Core::TagMarker(0) + QStringLiteral("Два")}},
        {"indented, one line per row", "<text>\n  One<br/>\n  Two\n</text>", {"  One", "  Two"}},
        {"only layout after the last br", "<text>One<br/>\n  </text>", {"One"}},
        {"empty element", "<text></text>", {}},
    };
    // For every case with lines, slot 11 must hold the last of them. This shows that text after
    // the last br becomes the bottom row rather than being dropped.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MQText t;
        ASSERT_NO_FATAL_FAILURE(readTheOneSubtitle(c.text, t));
        const QStringList lines = nonEmptyLines(t);
        EXPECT_EQ(lines, c.lines);
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(t.Lines[11], c.lines.last());
        }
    }
    // The alignment given on the text element also applies to a last line that has no br.
    ReadResult centred =
        read(usf("<subtitle><text alignment=\"BottomRight\">a<br/>b</text></subtitle>"));
    EXPECT_EQ(centred.doc->Get(0).Alignment[11], Core::subRight);
}

TEST(Usf, AColourOfAnotherToolKeepsEveryRowItSpans)
{
    // Marker 0 and marker 1 refer to the first and second tag that the reader stores for the
    // subtitle.
    const QString red = Core::TagMarker(0), blue = Core::TagMarker(1);
    const struct
    {
        const char *name;
        QByteArray text;
        QStringList lines; // the non-empty lines, top to bottom
        int tags;
    } cases[] = {
        {"colour across a br",
         "<font color=\"#FF0000\">One<br/>Two</font><br/>",
         {red + "One", red + "Two"},
         1},
        {"colour across a br, layout between",
         "<font color=\"#FF0000\">\n  One<br/>\n  <i>Two</i>\n</font><br/>",
         {red + "  One", QStringLiteral("  <") + red + "Two>"},
         1},
        {"inner colour ends: the outer one goes on",
         "<font color=\"#FF0000\">a<font color=\"#0000FF\">b</font>c</font><br/>",
         {red + "a" + blue + "b" + red + "c"},
         2},
        // What this program writes closes a colour with its row: no second marker.
        {"own file: colour closed and opened again per row",
         "<font color=\"#FF0000\">One<br></br></font><font color=\"#FF0000\">Two<br></br></font>",
         {red + "One", Core::TagMarker(1) + "Two"},
         2},
        {"colour ends before the next row: nothing to carry",
         "<font color=\"#FF0000\">One</font><br/>Two<br/>",
         {red + "One", "Two"},
         1},
    };
    // Besides the rows, the number of stored tags is checked. This shows that a colour spanning
    // rows reuses one tag, while two font elements of the same colour, as this program writes
    // them, give two.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MQText t;
        ASSERT_NO_FATAL_FAILURE(readTheOneSubtitle("<text>" + c.text + "</text>", t));
        const QStringList lines = nonEmptyLines(t);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(t.Tags.size(), c.tags);
    }
    // A font around whole subtitles must not lend the first one's tag to the next.
    expectTheSecondSubtitleAlone("<font color=\"#FF0000\">", "</font>");
}

// In the stored rows "<" opens an italic and ">" closes it. A row whose italic continues below has
// no ">", and the row that continues it starts with "<" again.
TEST(Usf, AnItalicOfAnotherToolKeepsEveryRowItSpans)
{
    const QString red = Core::TagMarker(0);
    const struct
    {
        const char *name;
        QByteArray text;
        QStringList lines; // the non-empty lines, top to bottom
    } cases[] = {
        {"italic across a br", "<i>One<br/>Two</i><br/>", {"<One", "<Two>"}},
        {"italic across two brs", "<i>One<br/>Two<br/>Three</i><br/>", {"<One", "<Two", "<Three>"}},
        {"italic ending the text without a br", "<i>One<br/>Two</i>", {"<One", "<Two>"}},
        {"italic inside a colour",
         "<font color=\"#FF0000\"><i>One<br/>Two</i></font><br/>",
         {red + "<One", red + "<Two>"}},
        {"colour inside an italic",
         "<i><font color=\"#FF0000\">One<br/>Two</font></i><br/>",
         {"<" + red + "One", "<" + red + "Two>"}},
        {"a colour starting on the next row of an italic",
         "<i>One<br/><font color=\"#FF0000\">Two</font></i><br/>",
         {"<One", red + "<Two>"}},
        // How this program wrote a row's italic under one left open on the row above.
        {"older own file: a row's italic inside one left open",
         "<i>One<br></br><i>Two</i><br></br></i>",
         {"<One", "<Two>"}},
        {"italic ends before the br: nothing to carry",
         "<i>One</i><br/>Two<br/>",
         {"<One>", "Two"}},
        {"italic ends right after a br: no stray end", "<i>One<br/></i>Two<br/>", {"<One", "Two"}},
        {"italic over an empty row", "<i>One<br/><br/>Three</i><br/>", {"<One", "<Three>"}},
    };
    // The failure message joins the rows with "|", so a mismatch shows exactly where an italic
    // mark landed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MQText t;
        ASSERT_NO_FATAL_FAILURE(readTheOneSubtitle("<text>" + c.text + "</text>", t));
        const QStringList lines = nonEmptyLines(t);
        EXPECT_EQ(lines, c.lines) << lines.join(u'|').toStdString();
    }
    // An italic around whole subtitles does not reach into the next one.
    expectTheSecondSubtitleAlone("<i>", "</i>");
}

// What this program writes reads back as what is stored again byte for byte, whatever italics
// its rows leave open or close without opening.
TEST(Usf, OwnFilesWithItalicsAcrossRowsStoreBackByteForByte)
{
    // Each set is written, read back and written again. The two writes must be identical, so every
    // unmatched italic open or close survives the trip.
    const QString red = Core::TagMarker(0);
    const QStringList rowSets[] = {
        {"<One", "Two"},
        {"<One", "Two>"},
        {"<One", "<Two"},
        {"<One>", "<Two>"},
        {"One", "<Two"},
        {"<in " + red + "red", "italic> " + red + "Red", "and normal words"},
        {red + "<One", "Two>"},
        {"<a " + red + "b", "<c> d", "e"},
    };
    FixedClock clock;
    for (const QStringList &rows : rowSets) {
        SCOPED_TRACE(rows.join(u'|').toStdString());
        Core::TMemManager doc;
        doc.Clear();
        MQText t = subtitle(1000, 2000);
        t.Tags << QStringLiteral("font color=\"#FF0000\"");
        // The rows are placed in the bottom slots: with two rows, i = 0 and 1 go to MaxLines - 2
        // and MaxLines - 1.
        for (int i = 0; i < rows.size(); ++i)
            t.Lines[size_t(Core::MaxLines - rows.size() + i)] = rows[i];
        doc.Add(t);
        FormatOperation op;
        const QByteArray first = BuildUSFDocument(doc, QStringLiteral("own.usf"), {}, op);
        ReadResult r = read(first);
        ASSERT_TRUE(r.ok);
        // The metadata read is put into the document so the second write sees the same header as
        // the first. The fixed clock keeps the date equal too.
        r.doc->SetMetaData(r.meta);
        FormatOperation again;
        const QByteArray second = BuildUSFDocument(*r.doc, QStringLiteral("own.usf"), {}, again);
        EXPECT_EQ(second, first);
    }
}

// Thirteen lines, each ended by a br, are read into twelve slots. The first line falls out, so
// slot 0 holds "2" and slot 11 holds "13".
TEST(Usf, ThirteenthLinePushesOutTheFirstAndAlignmentIsPerRead)
{
    QByteArray lines;
    for (int i = 1; i <= 13; ++i)
        lines += QByteArray::number(i) + "<br/>";
    ReadResult r = read(usf("<subtitle start=\"00:00:01.000\" stop=\"00:00:02.000\">"
                            "<text alignment=\"BottomRight\">" +
                            lines + "</text></subtitle>"));
    ASSERT_EQ(r.doc->Count(), 1);
    EXPECT_EQ(r.doc->Get(0).Lines[0], QStringLiteral("2"));
    EXPECT_EQ(r.doc->Get(0).Lines[11], QStringLiteral("13"));
    // The next read, with no alignment attribute, gives left alignment. The right alignment of the
    // previous read does not carry over.
    ReadResult next = read(usf("<subtitle><text>x<br/></text></subtitle>"));
    EXPECT_EQ(next.doc->Get(0).Alignment[11], Core::subLeft);
}

TEST(Usf, RoundTripsGeneratedDocuments)
{
    // Sixty random subtitles from a fixed seed, with italics, tags, notes, closed type and
    // non-ASCII text. Every metadata field the writer emits is also set, including characters XML
    // must escape and a comment with CR LF and indentation.
    TestSupport::RandomDocumentOptions o;
    o.count = 60;
    o.seed = 11;
    o.italics = o.tags = o.notes = o.closedType = o.unicode = true;
    auto doc = TestSupport::MakeRandomDocument(o);
    Core::MetaData &m = doc->GetMetaData();
    m.Title = QStringLiteral("Title <&> \"q\"");
    m.OriginalTitle = QStringLiteral("Orig");
    m.Episode = QStringLiteral("E1");
    m.OriginalEpisode = QStringLiteral("OE1");
    m.EditorName = QStringLiteral("Ed");
    m.EditorContactDetails = QStringLiteral("ed@example.org");
    m.TranslatorName = QStringLiteral("Tr");
    m.TranslatorContactDetails = QStringLiteral("tr@example.org");
    m.PublisherName = QStringLiteral("Pub");
    m.Language = QStringLiteral("Danish");
    m.LanguageCode = QStringLiteral("DAN");
    m.Comment = QStringLiteral("line one\r\n  indented two");
    m.StartTimeCode = 3600000;
    m.RevisionNumber = 42;
    m.ReferenceCode = QStringLiteral("R-1");
    m.VideoPath = QStringLiteral("/videos/a b.mp4");
    m.Profile = QStringLiteral("p");
    m.Date = QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5));
    FixedClock clock;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rt.usf"));
    FormatOperation op;
    ASSERT_TRUE(WriteUSFFile(path, *doc, {}, op));
    Core::TMemManager back;
    back.Clear();
    Core::MetaData meta;
    FormatOperation readOp;
    // The read must succeed with no warnings at all. Any warning is printed, one per line.
    ASSERT_TRUE(ReadUSFFile(path, back, meta, readOp));
    EXPECT_TRUE(readOp.warnings().isEmpty()) << readOp.warnings().join(u'\n').toStdString();
    ASSERT_EQ(back.Count(), doc->Count());
    for (int i = 0; i < doc->Count(); ++i) {
        MQText expected = doc->Get(i);
        // Empty rows carry no alignment in the file, so the expectation takes the read alignment
        // for rows that are empty on both sides. The loop stops before the last row, whose
        // alignment is always compared.
        for (size_t row = 0; row + 1 < size_t(Core::MaxLines); ++row)
            if (expected.Lines[row].isEmpty() && back.Get(i).Lines[row].isEmpty())
                expected.Alignment[row] = back.Get(i).Alignment[row];
        EXPECT_EQ(back.Get(i), expected) << i;
    }
    // The expected metadata is what was set, with three changes. The count is the document's, the
    // date is the fixed clock's stamp since the writer replaces it, and the file name is not read
    // back.
    Core::MetaData expectedMeta = m;
    expectedMeta.SubtitleCount = doc->Count();
    expectedMeta.Date = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15));
    expectedMeta.FileName.clear();
    EXPECT_EQ(meta, expectedMeta);
}

TEST(Usf, ReadsAnOldIndentedBackup)
{
    // A checked-in backup with indentation between elements. The reads below show the layout
    // blanks are not taken as text, while the note keeps its CR LF.
    ReadResult r = read(TestSupport::ReadFileBytes(dataPath("indented.usf")));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.meta.Title, QStringLiteral("Old backup"));
    EXPECT_EQ(r.meta.TranslatorName, QStringLiteral("Ann"));
    EXPECT_EQ(r.meta.SubtitleCount, 2);
    // 36000000 ms is ten hours.
    EXPECT_EQ(r.meta.StartTimeCode, 36000000);
    EXPECT_EQ(r.meta.Date, QDateTime(QDate(2009, 11, 20), QTime(10, 15, 0)));
    ASSERT_EQ(r.doc->Count(), 2);
    const MQText a = r.doc->Get(0);
    EXPECT_EQ(a.InCue, 10000);
    EXPECT_EQ(a.OutCue, 12480);
    EXPECT_EQ(a.Lines[10], QStringLiteral("First line"));
    EXPECT_EQ(a.Lines[11], QStringLiteral("<second> line"));
    EXPECT_EQ(a.Alignment[11], Core::subCenter);
    EXPECT_EQ(a.Notes, QStringLiteral("check this\r\nwith the client"));
    const MQText b = r.doc->Get(1);
    EXPECT_EQ(b.Lines[11], Core::TagMarker(0) + QStringLiteral("Red"));
    EXPECT_EQ(b.Tags, QStringList{QStringLiteral("font color=\"#FF0000\" back-color=\"#000000\"")});
    EXPECT_TRUE(b.Notes.isEmpty());
    EXPECT_EQ(b.TextType, Core::MQTextType::Teletext);

    // The header read stops at the end of the metadata: what follows is never looked at.
    QByteArray headerOnly = TestSupport::ReadFileBytes(dataPath("indented.usf"));
    // Everything from the styles onward is replaced by markup that cannot be parsed. The header
    // read must still succeed without warnings, so it cannot reach past the metadata.
    headerOnly.truncate(headerOnly.indexOf("<styles>"));
    headerOnly += "<subtitles><subtitle start=\"garbage\"><<<";
    QBuffer buffer(&headerOnly);
    buffer.open(QIODevice::ReadOnly);
    Core::MetaData header;
    FormatOperation op;
    EXPECT_TRUE(ReadUSFHeader(buffer, header, op));
    EXPECT_EQ(header.Title, QStringLiteral("Old backup"));
    EXPECT_EQ(header.SubtitleCount, 2);
    EXPECT_TRUE(op.warnings().isEmpty());
}

TEST(Usf, HostileAndBrokenXmlIsRejectedCleanly)
{
    // Each case must fail with exactly one warning, whether it is an external entity, an external
    // parameter entity, entity expansion that grows geometrically, an undeclared entity with an
    // outside DTD, a truncated file, or well-formed XML that is not USF. The header reader must
    // refuse each as well.
    const struct
    {
        const char *name;
        QByteArray xml;
    } cases[] = {
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE USFSubtitles [<!ENTITY e SYSTEM "
         "\"file:///etc/passwd\">]><USFSubtitles><metadata><title>&e;</title></metadata>"
         "</USFSubtitles>"},
        {"external parameter entity",
         "<?xml version=\"1.0\"?><!DOCTYPE USFSubtitles [<!ENTITY % p SYSTEM "
         "\"http://127.0.0.1:9/x.dtd\"> %p;]><USFSubtitles/>"},
        {"billion laughs",
         "<?xml version=\"1.0\"?><!DOCTYPE USFSubtitles [<!ENTITY a \"aaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
         "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e "
         "\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
         "]><USFSubtitles><metadata><title>&e;&e;&e;</title></metadata></USFSubtitles>"},
        {"undeclared entity with an outside DTD",
         "<?xml version=\"1.0\"?><!DOCTYPE USFSubtitles SYSTEM \"http://127.0.0.1:9/usf.dtd\">"
         "<USFSubtitles><metadata><title>&x;</title></metadata></USFSubtitles>"},
        {"truncated file", usf({}, "<title>A long title</title>").left(80)},
        {"other XML", "<?xml version=\"1.0\"?><html><body><subtitle>x</subtitle></body></html>"},
        {"edit list", "<?xml version=\"1.0\"?><edl><tc><start>00:00:01:00</start></tc></edl>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::ScriptedPrompter prompter;
        ReadResult r = read(c.xml, &prompter);
        EXPECT_FALSE(r.ok);
        // The reason comes back with the failed read, for the caller to show.
        EXPECT_TRUE(prompter.messages.isEmpty());
        ASSERT_EQ(r.op.warnings().size(), 1);
        EXPECT_TRUE(
            r.op.warnings()[0].startsWith(
                QStringLiteral("There was an error parsing xml file the reason was: ")) ||
            r.op.warnings()[0].startsWith(QStringLiteral("The file is not a USF subtitle file")));
        // Copied because QBuffer over a pointer needs a non-const array.
        QByteArray bytes = c.xml;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        Core::MetaData header;
        FormatOperation op;
        EXPECT_FALSE(ReadUSFHeader(buffer, header, op));
    }
    // Small internal entities are still expanded.
    ReadResult ok = read("<?xml version=\"1.0\"?><!DOCTYPE USFSubtitles [<!ENTITY t \"Film\">]>"
                         "<USFSubtitles><metadata><title>&t;</title></metadata></USFSubtitles>");
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.meta.Title, QStringLiteral("Film"));
}

// Three hundred font elements, each around one "x", with colours taken modulo 260. The counter is
// padded to six digits, so colours 260 to 299 repeat 0 to 39. The stored tags stop at MaxTags with
// one warning, and every character left is an x or a stored tag marker.
TEST(Usf, FontElementsBeyondTheTagLimitAreCappedAndDeduplicated)
{
    QByteArray text;
    for (int i = 0; i < 300; ++i)
        text +=
            "<font color=\"#" + QByteArray::number(i % 260).rightJustified(6, '0') + "\">x</font>";
    ReadResult r = read(usf("<subtitle><text>" + text + "<br/></text></subtitle>"));
    ASSERT_EQ(r.doc->Count(), 1);
    const MQText t = r.doc->Get(0);
    EXPECT_EQ(t.Tags.size(), Core::MaxTags);
    EXPECT_EQ(t.Lines[11].size(), 600 - 4); // the repeated colours reuse their tags
    for (QChar c : t.Lines[11])
        EXPECT_TRUE(c == u'x' || Core::IsStoredTagMarker(c));
    EXPECT_EQ(r.op.warnings().size(), 1);
}

TEST(Usf, ClockTimes)
{
    const struct
    {
        // Each row is a clock text and the milliseconds expected from it, or -2 when
        // ParseClockTime must refuse it.
        const char *text;
        int32_t ms; // -2: refused
    } cases[] = {{"00:00:01.000", 1000},
                 {"1:02:03.4", 3723400},
                 {"10:00:00,25", 36000250},
                 {"00:00:05", 5000},
                 {"00:00:05.", -2},
                 {"aa:00:00.000", -2},
                 {"00:00", -2},
                 {"0:0:0.0000", -2},
                 {"999:00:00.000", -2},
                 {"-1:00:00.000", -2},
                 // One row per checked field, and the limit of a time value.
                 {"0000:00:00.000", -2},
                 {"00:000:00.000", -2},
                 {"00:00:000.000", -2},
                 {"00::00.000", -2},
                 {"00:00:.500", -2},
                 {"00:00:00:00.000", -2},
                 {"00:0a:00.000", -2},
                 {"00:00:0a.000", -2},
                 {"00:00:00.5a", -2},
                 {"596:31:23.647", 2147483647},
                 {"596:31:23.648", -2}};
    for (const auto &c : cases) {
        // ms starts at the refusal value, and on failure the check uses -2 whatever ParseClockTime
        // left in ms.
        int32_t ms = -2;
        const bool ok = ParseClockTime(QString::fromLatin1(c.text), ms);
        EXPECT_EQ(ok ? ms : -2, c.ms) << c.text;
    }
}

TEST(Usf, TagTexts)
{
    // A value in single quotes may hold a double quote, and the second attribute's value comes
    // back without its quotes.
    const auto parsed = ParseTagText(QStringLiteral("font color=\"#FF0000\" face='a\"b'"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->name, QStringLiteral("font"));
    ASSERT_EQ(parsed->attributes.size(), 2);
    EXPECT_EQ(parsed->attributes[1].second, QStringLiteral("a\"b"));
    // Refused, in order: empty text, a name starting with a digit, an attribute with no value, an
    // unclosed quote, a repeated attribute, and a less-than where a name should be.
    for (const char *bad :
         {"", "1font", "font color", "font color=\"x", "font a=\"1\" a=\"2\"", "font <x=\"1\""})
        EXPECT_FALSE(ParseTagText(QString::fromLatin1(bad))) << bad;
    // With a double quote in the value, AttributeText quotes with single quotes instead of
    // escaping.
    EXPECT_EQ(AttributeText(QStringLiteral("a"), QStringLiteral("x\"y")),
              QStringLiteral("a='x\"y'"));
}

namespace {

// A device over bytes that counts what the reader pulled from it.
class CountingBuffer final : public QBuffer
{
public:
    // Opened read-only at construction, so it is ready to hand straight to a reader.
    explicit CountingBuffer(const QByteArray &bytes)
    {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }
    // Total bytes the reader has taken through readData so far.
    qint64 pulled = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = QBuffer::readData(data, maxSize);
        // A negative return signals an error and is not subtracted from the tally.
        pulled += std::max<qint64>(n, 0);
        return n;
    }
};

// Encodes UTF-8 text as UTF-16 code units, each split into its high and low byte and ordered by
// endianness. For example, '<' (0x003C) becomes 3C 00 little-endian or 00 3C big-endian. The byte
// order mark is put first only when withBom is set.
QByteArray utf16(const QByteArray &utf8, bool bigEndian, bool withBom)
{
    QByteArray out =
        withBom ? (bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE")) : QByteArray();
    for (const QChar c : QString::fromUtf8(utf8)) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

// Repeats the pattern until it reaches at least size, then cuts to exactly size; "Hello " to 8
// gives "Hello He".
QByteArray repeatedTo(const QByteArray &pattern, qsizetype size)
{
    QByteArray out;
    out.reserve(size);
    while (out.size() < size)
        out += pattern;
    return out.left(size);
}

} // namespace

// Large files of other content are refused from their first bytes (the stream reader would
// otherwise work through megabytes of them before it gives up), with the parse message and the
// empty subtitle that was under construction; XML in any encoding the reader takes still reads.
TEST(UsfRefusal, WhatDoesNotBeginLikeXmlIsRefusedFromItsFirstBytes)
{
    // Four mebibytes, far above the 64 KiB the reader may take before refusing.
    constexpr qsizetype Large = 4 * 1024 * 1024;
    QByteArray noise(Large, '\0');
    QRandomGenerator generator(7);
    for (char &c : noise)
        c = char(generator.bounded(256));
    // The first byte is forced to a letter so the random data can never begin with a tag by
    // chance.
    noise[0] = 'x';
    const QByteArray pac = QByteArray(1, '\x01') + QByteArray(Large - 1, '\0');
    const struct
    {
        const char *name;
        QByteArray bytes;
    } refused[] = {
        {"random bytes", noise},
        {"a PAC image", pac},
        {"blanks", QByteArray(Large, ' ')},
        {"blank lines, then text", QByteArray(200, '\n') + repeatedTo("plain text ", Large)},
        {"UTF-8 text after its mark", "\xEF\xBB\xBF" + repeatedTo("Hello ", Large)},
        {"UTF-16 text after its mark", utf16(repeatedTo("Hello ", Large / 2), false, true)},
        {"UTF-16 text without a mark", utf16(repeatedTo("Hello ", Large / 2), true, false)},
        {"UTF-16 with a mark that is no character", "\xFF\xFE<\x01" + QByteArray(Large, 'a')},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        CountingBuffer device(c.bytes);
        ReadResult r;
        r.doc->Clear();
        // The reader is given the counting device, so the test can check how far it read before
        // giving up.
        EXPECT_FALSE(ReadUSF(device, *r.doc, r.meta, r.op));
        EXPECT_LE(device.pulled, 64 * 1024);
        EXPECT_EQ(r.op.warnings().join(u'\n').toStdString(),
                  "There was an error parsing xml file the reason was: The file is not XML: it "
                  "does not begin with a tag, At line: 1, At lineposition: 0");
        // The one subtitle is the empty one that was under construction when the read stopped.
        EXPECT_EQ(r.doc->Count(), 1);
        // A fresh device, so the header reader's pull is counted from zero.
        CountingBuffer headerDevice(c.bytes);
        Core::MetaData header;
        FormatOperation op;
        EXPECT_FALSE(ReadUSFHeader(headerDevice, header, op));
        EXPECT_LE(headerDevice.pulled, 64 * 1024);
    }

    const QByteArray xml =
        usf("<subtitle start=\"00:00:01.000\" stop=\"00:00:02.000\"><text>Hej<br/></text>"
            "</subtitle>");
    // From the root element on, without the declaration. This lets the UTF-16 cases work without a
    // declaration that names a different encoding.
    const QByteArray declared = xml.mid(xml.indexOf("<USF"));
    const struct
    {
        const char *name;
        QByteArray bytes;
    } readable[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + xml},
        {"blank lines first", "\r\n\t \n" + declared},
        {"UTF-16LE with its mark", utf16(declared, false, true)},
        {"UTF-16BE with its mark", utf16(declared, true, true)},
        {"UTF-16LE without a mark",
         utf16("<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>" + declared, false, false)},
    };
    for (const auto &c : readable) {
        SCOPED_TRACE(c.name);
        ReadResult r = read(c.bytes);
        EXPECT_TRUE(r.ok) << r.op.warnings().join(u'\n').toStdString();
        EXPECT_EQ(r.doc->Count(), 1);
        if (r.doc->Count() > 0) {
            EXPECT_EQ(r.doc->Get(0).Lines[11], QStringLiteral("Hej"));
        }
    }
    // A short empty or blank file is left to the parser, whose reason names what is missing.
    for (const QByteArray &bytes : {QByteArray(), QByteArray(40, ' ')}) {
        ReadResult r = read(bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.op.warnings().size(), 1);
        EXPECT_TRUE(r.op.warnings().join(u'\n').contains(u"Premature end of document"))
            << r.op.warnings().join(u'\n').toStdString();
    }
}

// The file is parsed as it is read: every byte once (the first few are looked at before).
TEST(UsfRefusal, ALargeFileIsReadInOnePass)
{
    // Three thousand random subtitles make a file large enough that reading it twice would exceed
    // the byte bound below.
    TestSupport::RandomDocumentOptions o;
    o.count = 3000;
    o.italics = o.tags = o.notes = o.unicode = true;
    const auto doc = TestSupport::MakeRandomDocument(o);
    FormatOperation op;
    const QByteArray bytes = BuildUSFDocument(*doc, QStringLiteral("big.usf"), {}, op);
    CountingBuffer device(bytes);
    ReadResult r;
    r.doc->Clear();
    ASSERT_TRUE(ReadUSF(device, *r.doc, r.meta, r.op));
    // The device must be read to the end, and at most XmlSniffBytes more in total, which covers
    // the bytes peeked before parsing.
    EXPECT_GE(device.pulled, bytes.size());
    EXPECT_LE(device.pulled, bytes.size() + XmlSniffBytes);
    EXPECT_EQ(r.doc->Count(), 3000);

    // From a file the result is the same as from memory.
    QTemporaryDir dir;
    const QString path = dir.filePath("big.usf");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ReadResult fromFile;
    fromFile.doc->Clear();
    ASSERT_TRUE(ReadUSFFile(path, *fromFile.doc, fromFile.meta, fromFile.op));
    ASSERT_EQ(fromFile.doc->Count(), 3000);
    // The first, middle and last subtitles stand in for the whole file when comparing the file
    // read with the memory read.
    for (int i : {0, 1499, 2999})
        EXPECT_EQ(fromFile.doc->Get(i).Lines, r.doc->Get(i).Lines) << i;
}

// Damage inside a file that is XML: what was read stays, with the reason; a cue that cannot be
// read is unset alone, the rest of its subtitle kept; numbers past the integer limits are warned
// about and never wrap.
TEST(UsfRefusal, DamagedFilesKeepWhatWasReadAndSayWhy)
{
    // Three subtitles and a title and revision number. The cases below cut or alter this file in
    // one place each.
    const QByteArray three =
        usf("<subtitle start=\"00:00:01.000\" stop=\"00:00:02.000\"><text>one<br/></text>"
            "</subtitle><subtitle start=\"00:00:03.000\" stop=\"00:00:04.000\"><text>two<br/>"
            "</text></subtitle><subtitle start=\"00:00:05.000\" stop=\"00:00:06.000\"><text>three"
            "<br/></text></subtitle>",
            "<title>Film</title><additional><revisionnumber>7</revisionnumber></additional>");
    // Only checked to be found. The cases locate their own cut points.
    const qsizetype third = three.lastIndexOf("<subtitle ");
    const struct
    {
        const char *name;
        QByteArray xml;
        bool ok;
        int count;
        int32_t lastIn, lastOut;
        const char *warning; // the start of the only warning; nullptr: none
    } cases[] = {
        {"whole", three, true, 3, 5000, 6000, nullptr},
        {"cut inside the metadata", three.left(three.indexOf("Film") + 2), false, 1, -1, -1,
         "There was an error parsing xml file the reason was: Premature end of document"},
        {"cut inside the third subtitle's text", three.left(three.lastIndexOf("three") + 3), false,
         3, 5000, 6000, "There was an error parsing xml file the reason was: Premature end"},
        {"damaged out cue alone",
         QByteArray(three).replace("stop=\"00:00:06.000\"", "stop=\"00:00:0x.000\""), true, 3, 5000,
         -1, "The time \"00:00:0x.000\" is not valid; the cue was left unset."},
        {"out cue past the limit of a time value",
         QByteArray(three).replace("stop=\"00:00:06.000\"", "stop=\"596:31:23.648\""), true, 3,
         5000, -1, "The time \"596:31:23.648\" is not valid"},
        {"out cue at the limit of a time value",
         QByteArray(three).replace("stop=\"00:00:06.000\"", "stop=\"596:31:23.647\""), true, 3,
         5000, 2147483647, nullptr},
        {"revision number past the integer limit", QByteArray(three).replace(">7<", ">2147483648<"),
         true, 3, 5000, 6000, "The revision number \"2147483648\" is not a whole number"},
        {"foreign element after the subtitles",
         QByteArray(three).insert(three.indexOf("</USFSubtitles>"), "<trailer>x</trailer>"), true,
         3, 5000, 6000, nullptr},
        // The subtitle under construction is kept with the others, empty here.
        {"content after the root element", three + "<trailer/>", false, 4, -1, -1,
         "There was an error parsing xml file the reason was: Extra content"},
    };
    ASSERT_GT(third, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult r = read(c.xml);
        EXPECT_EQ(r.ok, c.ok);
        // Not ASSERT: a failed row must not hide the rows after it.
        EXPECT_EQ(r.doc->Count(), c.count);
        // Cues are checked only when the count matches, so a wrong count does not also index past
        // the end.
        if (r.doc->Count() == c.count) {
            EXPECT_EQ(r.doc->Get(c.count - 1).InCue, c.lastIn);
            EXPECT_EQ(r.doc->Get(c.count - 1).OutCue, c.lastOut);
        }
        if (c.warning) {
            EXPECT_EQ(r.op.warnings().size(), 1) << r.op.warnings().join(u'\n').toStdString();
            EXPECT_TRUE(r.op.warnings().join(u'\n').startsWith(QLatin1String(c.warning)))
                << r.op.warnings().join(u'\n').toStdString();
        } else {
            EXPECT_EQ(r.op.warnings(), QStringList());
        }
    }
    // 4294967297 is 2^32 + 1, past the 32-bit range, so the count is left at -1 rather than
    // wrapping to 1. A revision at exactly INT32_MAX is accepted.
    ReadResult limits = read(usf({}, "<statistics><SubtitleCount>4294967297</SubtitleCount>"
                                     "</statistics><additional><revisionnumber>2147483647"
                                     "</revisionnumber></additional>"));
    EXPECT_EQ(limits.meta.SubtitleCount, -1);
    EXPECT_EQ(limits.meta.RevisionNumber, 2147483647);
}
