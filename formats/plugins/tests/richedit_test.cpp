// SPDX-License-Identifier: GPL-3.0-or-later
// The rich-text report writer: its RTF for a small document, Unicode kept as escapes, tables one
// after another, and the faulty calls that scripts get as run-time errors.
#include "pluginfixture.h"

#include <formats/plugins/rtfdocument.h>

using namespace Mq::Formats::Plugins;
using namespace Mq::Formats::Plugins::Testing;

namespace {

// Clears the document that every TRicheditPlugin object shares, both before and after each test,
// so no table from one test leaks into the next.
struct RichTextFixture : PluginFixture
{
    RichTextFixture() { Rtf::SharedDocument().Clear(); }
    ~RichTextFixture() { Rtf::SharedDocument().Clear(); }

    // Runs `body` between creating a TRicheditPlugin and saving it, and returns the saved bytes,
    // or empty if the file cannot be read.
    QByteArray saved(const QString &body)
    {
        // The Ω puts a non-ASCII character into the path the script hands to SaveToFile.
        const QString path = folder() + QStringLiteral("/Ωreport.rtf");
        const QString result =
            run(QStringLiteral("var r: TRicheditPlugin; begin r := TRicheditPlugin.Create;\n%1\n"
                               "if not r.SaveToFile('%2') then Print('not saved'); end.")
                    .arg(body, path));
        // An empty result means the body printed nothing and raised no error; a failed save adds
        // 'not saved'.
        EXPECT_EQ(result, QString()) << body.toStdString();
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// In the second cell the CR LF pair becomes a single \line and the tab becomes \tab; braces and
// the backslash in the first cell are escaped.
TEST(RicheditPlugin, SmallDocumentGivesTheExpectedRtf)
{
    RichTextFixture f;
    const QByteArray rtf = f.saved(QStringLiteral(
        "r.CreateTable(2, 1); r.SetCellText(0, 0, 'a{b}\\', subLeft);\n"
        "r.SetCellText(1, 0, 'é' + #13#10 + 'Ω' + #9, subRight); r.SetCellWidth(0, 0, 100);"));
    // A width of 100 on column 0 gives \clwWidth1500 and \cellx1500; the last column runs on to
    // 9360.
    EXPECT_EQ(rtf, QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
                              "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n"
                              "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;"
                              "\\red0\\green0\\blue128;\\red128\\green0\\blue0;"
                              "\\red0\\green128\\blue0;}\n"
                              "\\trowd\\trgaph108\\trleft0\\trftsWidth2\\trwWidth5000"
                              "\\clftsWidth3\\clwWidth1500\\cellx1500\\cellx9360\n"
                              "\\pard\\plain\\intbl\\ql\\f0\\fs20\\cf1 a\\{b\\}\\\\\\cell\n"
                              "\\pard\\plain\\intbl\\qr\\f0\\fs20\\cf1 \\u233?\\line \\u937?\\tab "
                              "\\cell\n"
                              "\\row\n"
                              "\\pard\n}\n"));
}

// The first table has 3 columns and 2 rows, the second 2 columns and 3 rows.
TEST(RicheditPlugin, TablesAlignmentWidthsAndSpacing)
{
    RichTextFixture f;
    // Row 2 exists only in the second table, and every call after the second CreateTable targets
    // it. A Print of table lines would make the result non-empty, so the saved check also proves a
    // table has no Line text.
    const QByteArray rtf = f.saved(
        QStringLiteral("r.CreateTable(3, 2); r.CreateTable(2, 3);\n"
                       "r.SetCellText(1, 2, 'second', subCenter); r.SetCellWidth(0, 0, -30);\n"
                       "r.SetLineSpacing(150); r.SetCellText(0, 0, 'x', subCenteredLeft);\n"
                       "if r.Line[0] + r.Line[1] <> '' then Print('a table has no text');"));
    // Both tables' rows are written: 2 + 3 = 5.
    EXPECT_EQ(rtf.count("\\trowd"), 5);
    EXPECT_EQ(rtf.count("\\row\n"), 5);
    EXPECT_EQ(rtf.count("\\cell\n"), 3 * 2 + 2 * 3);
    // The paragraph that keeps the two tables apart, and both cells written land in the second.
    const qsizetype gap = rtf.indexOf("\\pard\\plain\\f0\\fs20\\par\n");
    ASSERT_GT(gap, 0);
    // 'second' is written before SetLineSpacing, yet it still carries \sl360. Spacing is applied
    // when the document is written out: 150 % of 240 is 360.
    EXPECT_GT(rtf.indexOf("\\qc\\sl360\\slmult1\\f0\\fs20\\cf1 second\\cell"), gap);
    EXPECT_GT(rtf.indexOf("\\ql\\sl360\\slmult1\\f0\\fs20\\cf1 x\\cell"), gap);
    // -30 means 30 %, which is 1500 fiftieths of a percent. Its right edge is 30 % of 9360 = 2808.
    EXPECT_GT(rtf.indexOf("\\clftsWidth2\\clwWidth1500\\cellx2808\\cellx9360"), gap);
}

TEST(RicheditPlugin, EveryCharacterSurvivesAsAnEscape)
{
    Rtf::Document d;
    d.CreateTable(1, 1);
    // Greek, Arabic, a full-width sign (above 32767: negative) and a character outside the BMP.
    d.SetCellText(0, 0, QStringLiteral("Ωع！😀?"), 0);
    const QByteArray rtf = d.ToRtf();
    EXPECT_TRUE(rtf.contains("\\cf1 \\u937?\\u1593?\\u-255?\\u-10179?\\u-8704??\\cell"))
        << rtf.toStdString();
    // Every byte of the output is ASCII.
    for (const char c : rtf)
        EXPECT_LT(uchar(c), 0x80);
}

TEST(RicheditPlugin, FaultyCallsAreRunTimeErrors)
{
    struct Row
    {
        const char *statements, *error;
    } rows[] = {
        {"r.SetCellText(0, 0, 'a', subLeft)",
         "There is no table: CreateTable must come before cell access"},
        {"r.SetCellWidth(0, 0, 5)", "There is no table: CreateTable must come before cell access"},
        {"r.CreateTable(2, 3); r.SetCellText(2, 0, 'a', subLeft)",
         "Cell (column 2, row 0) is outside the table of 2 columns and 3 rows"},
        {"r.CreateTable(2, 3); r.SetCellText(0, 3, 'a', subLeft)",
         "Cell (column 0, row 3) is outside the table of 2 columns and 3 rows"},
        {"r.CreateTable(2, 3); r.SetCellWidth(-1, 0, 5)",
         "Cell (column -1, row 0) is outside the table of 2 columns and 3 rows"},
        {"r.CreateTable(2, 3); r.SetCellWidth(0, 0, -101)",
         "Cell width -101 is not within -100..100000 (negative: percent)"},
        {"r.CreateTable(0, 3)",
         "A table of 0 columns and 3 rows cannot be made (1..1000 columns, at most 1000000 cells)"},
        {"r.CreateTable(1000, 1001)",
         "A table of 1000 columns and 1001 rows cannot be made (1..1000 "
         "columns, at most 1000000 cells)"},
        {"r.SetLineSpacing(-1)", "Line spacing -1 % is not within 0..1000 %"},
        {"Print(r.Line[0])", "Line index 0 is not within 0..-1"},
        {"r.CreateTable(1, 1); r.Line[1] := 'x'", "Line index 1 is not within 0..0"},
        // A table replaced through Line is no longer the one cells are written to.
        {"r.CreateTable(1, 1); r.Line[0] := 'x'; Print(r.Line[0]); r.SetCellText(0, 0, 'a', "
         "subLeft)",
         "x|run: There is no table: CreateTable must come before cell access"},
    };
    // A fresh fixture per row keeps each row on an empty shared document.
    for (const Row &row : rows) {
        RichTextFixture f;
        const QString got =
            f.run(QStringLiteral("var r: TRicheditPlugin; begin r := TRicheditPlugin.Create; %1; "
                                 "end.")
                      .arg(QString::fromUtf8(row.statements)));
        const QString want = QString::fromUtf8(row.error);
        // Errors may come with or without the "run: " prefix. In the last row, the printed "x"
        // comes before it, joined by '|'.
        EXPECT_TRUE(got == QStringLiteral("run: ") + want || got == want)
            << row.statements << " gave " << got.toStdString();
    }
}

TEST(RicheditPlugin, ObjectsShareOneDocumentThatFreeEmpties)
{
    RichTextFixture f;
    // Through `b`, 'x' lands in the table `a` created. `a.Line[0]` still has length 0, and after
    // `b.Free` empties the shared document, `a` finds no table.
    EXPECT_EQ(f.run(QStringLiteral(
                  "var a, b: TRicheditPlugin; begin a := TRicheditPlugin.Create;\n"
                  "a.CreateTable(1, 1); b := TRicheditPlugin.Create; b.SetCellText(0, 0, 'x', "
                  "subLeft);\n"
                  "Print(IntToStr(Length(a.Line[0]))); b.Free; a.SetCellText(0, 0, 'y', "
                  "subLeft); end.")),
              QStringLiteral("0|run: There is no table: CreateTable must come before cell access"));
    // Free leaves the shared document with no items.
    EXPECT_EQ(Rtf::SharedDocument().ItemCount(), 0);
    // A handle that goes out of scope without Free leaves the document as it is.
    EXPECT_EQ(f.run(QStringLiteral(
                  "procedure Part; var t: TRicheditPlugin; begin t := TRicheditPlugin.Create;\n"
                  "t.CreateTable(1, 1); end;\n"
                  "var r: TRicheditPlugin; begin Part; r := TRicheditPlugin.Create;\n"
                  "r.SetCellText(0, 0, 'kept', subLeft); Print(IntToStr(Length(r.Line[0]))); "
                  "end.")),
              QStringLiteral("0"));
    // The table made inside Part survived, and 'kept' was written into it, so one item remains.
    EXPECT_EQ(Rtf::SharedDocument().ItemCount(), 1);
    // Saving into a folder that does not exist makes SaveToFile return False rather than raise a
    // run-time error.
    EXPECT_EQ(f.run(QStringLiteral("var r: TRicheditPlugin; begin r := TRicheditPlugin.Create;\n"
                                   "if not r.SaveToFile('%1/no/such/folder/x.rtf') then "
                                   "Print('False'); end.")
                        .arg(f.folder())),
              QStringLiteral("False"));
}

} // namespace
