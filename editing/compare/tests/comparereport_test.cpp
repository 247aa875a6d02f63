// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/compare/comparelines.h>
#include <editing/compare/comparereport.h>

#include <core/memmanager.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Mq::Editing::Compare;

namespace {

// The span that inline marking wraps around each changed stretch.
const QString Open = QStringLiteral("<span class=\"sc2\">");
const QString Close = QStringLiteral("</span>");

// "[" and "]" in expectations stand for the open and close marks.
QString marks(const char *s)
{
    QString out = QString::fromUtf8(s);
    out.replace(QLatin1Char('['), Open);
    out.replace(QLatin1Char(']'), Close);
    return out;
}

// Builds a document named fileName with one subtitle per text. Cues start at 1000 ms, each
// subtitle lasts 1000 ms, and the next one starts 2000 ms later, so the second runs from 3000 to
// 4000.
std::unique_ptr<Mq::Core::TMemManager> document(const QString &fileName, const QStringList &texts)
{
    auto doc = std::make_unique<Mq::Core::TMemManager>();
    doc->SetCount(0);
    int32_t at = 1000;
    for (const QString &text : texts) {
        Mq::Core::MQText t = Mq::Core::InitMQText();
        t.InCue = at;
        t.OutCue = at + 1000;
        at += 2000;
        const QStringList rows = text.split(QLatin1Char('|'));
        for (int i = 0; i < rows.size(); ++i)
            t.Lines[size_t(Mq::Core::MaxLines - rows.size() + i)] = rows[i];
        doc->Add(t);
    }
    doc->GetMetaData().FileName = fileName;
    return doc;
}

// Holds every placeholder, with the counters in the order matches, modified, added, deleted,
// number of changes, so each test can see how each one is filled.
const QString Template =
    QStringLiteral("<h1>###LEFTTITLE### / ###RIGHTTITLE###</h1>\n<div>###LEFTCONTENT###</div>\n"
                   "<div>###RIGHTCONTENT###</div>\n<p>###MATCHESLEGEND### ###MODIFIEDLEGEND### "
                   "###ADDEDLEGEND### ###DELETEDLEGEND### ###NUMBEROFCHANGES###</p>");

} // namespace

TEST(CompareReport, EscapesTheFourHtmlCharacters)
{
    // Less-than, greater-than, ampersand and double quote are escaped, and the apostrophe is left
    // as it is.
    EXPECT_EQ(HtmlEscape(QStringLiteral("a<b>&\"c'")), QStringLiteral("a&lt;b&gt;&amp;&quot;c'"));
}

// Each case gives both texts and both expected results, with brackets standing for the marks.
TEST(CompareReport, MarksInlineChangesWithinLinesAndEntities)
{
    const struct
    {
        const char *left, *right, *markedLeft, *markedRight;
    } cases[] = {
        {"abc\r\n", "axc\r\n", "a[bc\r\n]", "a[xc\r\n]"},
        // A change on the second line stops there instead of running to the end of the text.
        {"line one\r\nline two here\r\n", "line one\r\nline 2wo here\r\n",
         "line one\r\nline [tw]o here\r\n", "line one\r\nline [2w]o here\r\n"},
        {"ab\r\ncd\r\n", "xb\r\nyd\r\n", "[ab\r\n][cd\r\n]", "[xb\r\n][yd\r\n]"},
        // A change inside an entity is marked from its '&', and the mark closes after its ';'.
        {"&lt;\r\n", "&gt;\r\n", "[&lt;\r\n]", "[&gt;\r\n]"},
        {"a &amp; b\r\n", "a &amp; c\r\n", "a &amp; [b\r\n]", "a &amp; [c\r\n]"},
        {"x&amp;y\r\n", "x&lt;y\r\n", "x[&amp;y\r\n]", "x[&lt;y\r\n]"},
        // A run followed by an entity closes before its '&'.
        {"a &lt;b&gt;x\r\n", "a &lt;i&gt;x\r\n", "a &lt;[b]&gt;x\r\n", "a &lt;[i]&gt;x\r\n"},
        // The character right after a mark is compared too.
        {"xAQz\r\n", "yARz\r\n", "[xA][Qz\r\n]", "[yA][Rz\r\n]"},
        // A run that reaches the end of the shorter text closes after its line break.
        {"abc\r\n", "abcdef\r\n", "abc[\r\n]", "abc[d]ef\r\n"},
        {"same\r\n", "same\r\n", "same\r\n", "same\r\n"},
        // Marks never stand between the two halves of a character outside the BMP.
        {"Smile \xF0\x9F\x98\x80\r\n", "Smilf \xF0\x9F\x98\x80\r\n", "Smil[e ]\xF0\x9F\x98\x80\r\n",
         "Smil[f ]\xF0\x9F\x98\x80\r\n"},
        {"a\xF0\x9F\x98\x80"
         "b\r\n",
         "b\xF0\x9F\x98\x80"
         "b\r\n",
         "[a\xF0\x9F\x98\x80]"
         "b\r\n",
         "[b\xF0\x9F\x98\x80]"
         "b\r\n"},
        {"x\xF0\x9F\x98\x80"
         "z\r\n",
         "x\xF0\x9F\x98\x81"
         "z\r\n",
         "x[\xF0\x9F\x98\x80"
         "z\r\n]",
         "x[\xF0\x9F\x98\x81"
         "z\r\n]"},
        {"ab\xF0\x9F\x98\x80\r\n", "ab\xF0\x9F\x98\x81\r\n", "ab[\xF0\x9F\x98\x80\r\n]",
         "ab[\xF0\x9F\x98\x81\r\n]"},
        {"", "abc\r\n", "", "abc\r\n"},
    };
    for (const auto &c : cases) {
        QString left = QString::fromUtf8(c.left), right = QString::fromUtf8(c.right);
        SCOPED_TRACE(c.left);
        // Marks both texts in place, so each side's result is read back from the same variable.
        MarkInlineChanges(left, right);
        EXPECT_EQ(left.toStdString(), marks(c.markedLeft).toStdString());
        EXPECT_EQ(right.toStdString(), marks(c.markedRight).toStdString());
    }
}

TEST(CompareReport, RowMarkupPerKind)
{
    auto one = document(QStringLiteral("a.usf"), {QStringLiteral("Same"), QStringLiteral("Gone")});
    auto two = document(QStringLiteral("b.pac"), {QStringLiteral("Same"), QStringLiteral("x<y")});
    // Fields in order: kind, mark colour, side-1 index, side-2 index, then the two hash values. An
    // add has no side-1 index, so it is -1.
    CompareRecord add{dkAdd, 0, -1, 1, 0, 5};
    // The 3 is the row number, shown in the title as "Diff #3". The empty left side of this add
    // carries the anchor, and the right side shows its index as "1 -- ", the time codes and the
    // escaped rows joined with <br>.
    ReportRowLines lines = ReportRow(add, 3, *one, *two, {});
    EXPECT_EQ(lines.Left,
              QStringLiteral("<div class=\"la\" style=\"height:36px;\" title=\"Diff #3\">"
                             "<a name=\"Diff3\"></a><span class=\"num\"></span>"
                             "<span class=\"sa\" style=\"\"></span></div>"));
    EXPECT_EQ(lines.Right,
              QStringLiteral("<div class=\"la\" style=\"height:36px;\" title=\"Diff #3\">"
                             "<span class=\"num\">1 -- </span>"
                             "<span class=\"sa\">00:00:03:00  -  00:00:04:00<br>x&lt;y<br>"
                             "</span></div>"));

    // A match row gets class li, and its mark colour is added to the style as a background colour.
    // This row carries no anchor.
    CompareRecord match{dkMatch, MarkGreen, 0, 0, 1, 1};
    lines = ReportRow(match, 0, *one, *two, {});
    EXPECT_EQ(lines.Left,
              QStringLiteral("<div class=\"li\" style=\"height:36px; background-color:#008000;\" "
                             "title=\"Diff #0\"><span class=\"num\">0 -- </span>"
                             "<span class=\"si\" style=\"\">00:00:01:00  -  00:00:02:00<br>Same<br>"
                             "</span></div>"));

    // A delete leaves side 2 empty, with classes ld and sd.
    CompareRecord del{dkDelete, 0, 1, 0, 2, 0};
    lines = ReportRow(del, 1, *one, *two, {});
    EXPECT_EQ(lines.Right, QStringLiteral("<div class=\"ld\" style=\"height:36px;\" "
                                          "title=\"Diff #1\">"
                                          "<span class=\"num\"></span><span class=\"sd\"></span>"
                                          "</div>"));

    // An empty side 1 gives an empty text rather than a failure.
    Mq::Core::TMemManager empty;
    empty.SetCount(0);
    lines = ReportRow(add, 0, empty, *two, {});
    EXPECT_TRUE(lines.Left.contains(QStringLiteral("<span class=\"num\"></span>")));
}

// Only the first row of the middle subtitle differs, "Old" against "New", so the diff gives two
// matches and one modify.
TEST(CompareReport, FillsTheTemplateForFullAndDifferencesReports)
{
    auto one = document(QStringLiteral("one.usf"),
                        {QStringLiteral("Same"), QStringLiteral("Old|two"), QStringLiteral("End")});
    auto two = document(QStringLiteral("two.pac"),
                        {QStringLiteral("Same"), QStringLiteral("New|two"), QStringLiteral("End")});
    TDiff diff;
    ASSERT_TRUE(diff.Execute(HashDocument(*one, {}), HashDocument(*two, {})));
    ASSERT_EQ(diff.DiffStats(), (TDiffStats{2, 0, 0, 1}));

    ReportOptions full;
    const QString html =
        BuildCompareReport(Template, diff.Changes(), diff.DiffStats(), *one, *two, full);
    EXPECT_TRUE(
        html.startsWith(QStringLiteral("<h1>one.usf / two.pac</h1>\n<div><div class=\"li\"")));
    // The counters follow the template's order: 2 matches, 1 modified, 0 added, 0 deleted, and
    // then 3, which here equals the number of rows.
    EXPECT_TRUE(html.endsWith(QStringLiteral("<p>2 1 0 0 3</p>")));
    // Three rows, each written once per side, give six row divs.
    EXPECT_EQ(html.count(QStringLiteral("<div class=\"l")), 6);
    // In the modified row the mark covers "Old" with its line break and stops before the second
    // row, which is equal.
    EXPECT_TRUE(html.contains(QStringLiteral("<br>[Old<br>]two<br>")
                                  .replace(QLatin1Char('['), Open)
                                  .replace(QLatin1Char(']'), Close)));

    // With only differences kept and no inline marks, the single modify row remains, still
    // numbered 1 as in the full list, and no mark span appears.
    ReportOptions differences;
    differences.DifferencesOnly = true;
    differences.MarkInline = false;
    const QString diffHtml =
        BuildCompareReport(Template, diff.Changes(), diff.DiffStats(), *one, *two, differences);
    EXPECT_EQ(diffHtml.count(QStringLiteral("<div class=\"l")), 2);
    EXPECT_EQ(diffHtml.count(QStringLiteral("title=\"Diff #1\"><a name=\"Diff1\"></a>")), 1);
    EXPECT_FALSE(diffHtml.contains(QStringLiteral("sc2")));

    // No comparison: the template with empty contents and zero counters.
    Mq::Core::TMemManager none1, none2;
    // With no rows every placeholder is still replaced: the titles by the empty file names, the
    // contents by nothing and the counters by zero.
    EXPECT_EQ(BuildCompareReport(Template, {}, {}, none1, none2, full),
              QStringLiteral("<h1> / </h1>\n<div></div>\n<div></div>\n<p>0 0 0 0 0</p>"));
}

TEST(CompareReport, FileNamesAndTextsCannotInjectMarkup)
{
    // The file name holds both markup and a placeholder name. The title must show it escaped with
    // the placeholder left unexpanded, so inserted text is not scanned again.
    const QString name = QStringLiteral("/tmp/<script>alert(\"x\")</script>###LEFTCONTENT###.usf");
    auto one = document(name, {QStringLiteral("<b>bold</b> & \"quoted\"")});
    auto two = document(QStringLiteral("plain.usf"), {QStringLiteral("Other")});
    TDiff diff;
    ASSERT_TRUE(diff.Execute(HashDocument(*one, {}), HashDocument(*two, {})));
    const QString html =
        BuildCompareReport(Template, diff.Changes(), diff.DiffStats(), *one, *two, {});
    EXPECT_TRUE(html.startsWith(QStringLiteral(
        "<h1>/tmp/&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;###LEFTCONTENT###.usf / "
        "plain.usf</h1>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt; &amp; &quot;quoted&quot;")));
}

TEST(CompareReport, PlaceholdersNeedTheirFullName)
{
    Mq::Core::TMemManager a, b;
    a.GetMetaData().FileName = QStringLiteral("A");
    // A placeholder is replaced only when spelled out in full: the extra leading '#', the unknown
    // name and the lone "###" all stay.
    EXPECT_EQ(
        BuildCompareReport(QStringLiteral("####LEFTTITLE### ###NOPE### ###"), {}, {}, a, b, {}),
        QStringLiteral("#A ###NOPE### ###"));
}

TEST(CompareReport, TemplateAndReportFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.htm"));
    const struct
    {
        QByteArray bytes;
    } encodings[] = {{QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("\xC3\xA6###X").toUtf8()},
                     {QByteArray("\xFF\xFE\xE6\x00#\x00#\x00#\x00X\x00", 12)},
                     {QString::fromUtf8("\xC3\xA6###X").toUtf8()}};
    // Three byte forms of the same text are written in turn, and each must read back as that same
    // text.
    for (const auto &e : encodings) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(e.bytes);
        f.close();
        const Mq::Core::Result<QString> text = ReadReportTemplate(path);
        ASSERT_TRUE(text) << text.error().toStdString();
        EXPECT_EQ(text.value(), QString::fromUtf8("\xC3\xA6###X"));
    }
    const Mq::Core::Result<QString> missing =
        ReadReportTemplate(dir.filePath(QStringLiteral("missing.htm")));
    // A missing file is a failure whose message names the file.
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.error().contains(QStringLiteral("missing.htm")));

    const QString out = dir.filePath(QStringLiteral("Report.htm"));
    // The written report is expected to be the three bytes that begin the first template form,
    // followed by the text's UTF-8 bytes.
    ASSERT_TRUE(WriteReport(out, QStringLiteral("\u00e6")));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF\xC3\xA6"));
    const Mq::Core::Result<void> unwritten =
        WriteReport(dir.filePath(QStringLiteral("no/such/folder/r.htm")), {});
    EXPECT_FALSE(unwritten);
    EXPECT_FALSE(unwritten.error().isEmpty());

    // The template that ships holds every placeholder once.
    const Mq::Core::Result<QString> shipped = ReadReportTemplate(ReportTemplatePath());
    ASSERT_TRUE(shipped) << shipped.error().toStdString();
    const QString &text = shipped.value();
    for (const char *name :
         {"LEFTTITLE", "RIGHTTITLE", "LEFTCONTENT", "RIGHTCONTENT", "MATCHESLEGEND",
          "MODIFIEDLEGEND", "ADDEDLEGEND", "DELETEDLEGEND", "NUMBEROFCHANGES"})
        EXPECT_EQ(text.count(QStringLiteral("###%1###").arg(QLatin1String(name))), 1) << name;
}
