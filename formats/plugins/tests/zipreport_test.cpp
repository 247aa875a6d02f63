// SPDX-License-Identifier: GPL-3.0-or-later
// A whole plug-in through the host and the format registry: it imports a zip of XML episode
// files into the document and writes an RTF report of what it read, one table row per file.
#include "pluginfixture.h"

#include <formats/plugins/ziputility.h>
#include <formats/registry/filefactory.h>

using namespace Mq::Formats::Plugins;
using namespace Mq::Formats::Plugins::Testing;

namespace {

// The script under test. InitPlugin registers ImportZip as the import for "zip" files under the
// description "Zipped episodes". ImportZip extracts the archive into "<name> files" beside it. It
// parses index.xml, where OnAttribute adds every "name" attribute to Files. It then parses each
// listed file with the same callbacks, building one subtitle per closed <subtitle> element from
// the "in", "out" and text values. Finally it saves a report as "<name>.rtf". If index.xml fails
// to parse, it returns False before the subtitle list is touched. A failing episode logs its error
// and returns False without saving the report.
const char *const ZipReport =
    R"(// Imports every episode file an archive's "index.xml" lists and reports them as RTF.
program ZipReport;

var
  Files: TPluginWideStringList;
  Element, Text, Title: WideString;
  InTime, OutTime, Found: Integer;

procedure OnAttribute(oOwner: TObject; sName, sValue: WideString; bSpecified: Boolean);
begin
  if sName = 'name' then Files.Add(sValue)
  else if sName = 'title' then Title := sValue
  else if sName = 'in' then InTime := StrToInt(sValue)
  else if sName = 'out' then OutTime := StrToInt(sValue);
end;

procedure OnStart(oOwner: TObject; sValue: WideString);
begin
  Element := sValue;
  Text := '';
end;

procedure OnChars(oOwner: TObject; sValue: WideString);
begin
  if Element = 'subtitle' then Text := Text + sValue;
end;

procedure OnEnd(oOwner: TObject; sValue: WideString);
var Sub: TSubtitle;
begin
  if sValue = 'subtitle' then
  begin
    Sub := TSubtitle.Create;
    Sub.InTime := InTime;
    Sub.OutTime := OutTime;
    Sub.InsertLineAtBottom(Text, subCenter);
    PluginFactory.SubtitleList.Add(Sub);
    Sub.Free;
    Inc(Found);
  end;
  Element := '';
end;

function ImportZip(sFileName: WideString): Boolean;
var
  Zip: TZipPlugin;
  Xml: TXMLUtility;
  Report: TRicheditPlugin;
  U: TPluginUtility;
  Folder: WideString;
  i: Integer;
begin
  Result := False;
  U := PluginFactory.PluginUtility;
  Folder := U.ChangeFileExt(sFileName, '') + ' files';
  Zip := TZipPlugin.Create;
  Zip.OpenZipFile(sFileName);
  Zip.ExtractFiles(Folder, True);
  Zip.Free;
  Files := TPluginWideStringList.Create;
  Xml := PluginFactory.XMLUtility;
  Xml.ParserAttributeCallBack := @OnAttribute;
  Xml.ParserStartElementCallBack := @OnStart;
  Xml.ParserCharDataCallBack := @OnChars;
  Xml.ParserEndElementCallBack := @OnEnd;
  if not Xml.ParseDataSource(Folder + '\index.xml') then Exit;
  PluginFactory.SubtitleList.Clear;
  PluginFactory.SubtitleList.Add(TSubtitle.Create); // the zero subtitle
  Report := TRicheditPlugin.Create;
  Report.CreateTable(3, Files.Count + 1);
  Report.SetCellText(0, 0, 'File', subLeft);
  Report.SetCellText(1, 0, 'Title', subLeft);
  Report.SetCellText(2, 0, 'Subtitles', subRight);
  Report.SetCellWidth(2, 0, -20);
  for i := 0 to Files.Count - 1 do
  begin
    Found := 0;
    Title := '';
    if not Xml.ParseDataSource(Folder + '\' + Files.Line[i]) then
    begin
      LogInfo(Files.Line[i] + ': ' + Xml.GetErrorMsg(0));
      Exit;
    end;
    Report.SetCellText(0, i + 1, Files.Line[i], subLeft);
    Report.SetCellText(1, i + 1, Title, subLeft);
    Report.SetCellText(2, i + 1, IntToStr(Found), subRight);
  end;
  Result := Report.SaveToFile(U.ChangeFileExt(sFileName, '.rtf'));
  Report.Free;
  Files.Free;
end;

function InitPlugin: Boolean;
var e: TImportFile;
begin
  e := PluginFactory.CreatePluginTool(ptImportFile, 'Episodes', 'Zipped episodes', 'zip');
  e.ProcessFileFunction := 'ImportZip';
  PluginFactory.AddImportFile(e);
  Result := True;
end;

begin
end.
)";

// The registry is handed to the host before the plug-ins load, because InitPlugin registers its
// import type while loading. Both tests then import through that same registry.
struct ZipReportFixture : PluginFixture
{
    Mq::Formats::Registry::TFileFactory registry;

    ZipReportFixture()
    {
        host->SetFileFactory(&registry);
        write(QStringLiteral("ZipReport.rops"), ZipReport);
        // The host's log goes into the failure message, so a script that does not compile shows
        // its errors here.
        EXPECT_TRUE(host->LoadPlugins(folder()))
            << host->Log().join(QLatin1Char('\n')).toStdString();
    }

    // An archive of the given files (name, content), made with the zip helper itself.
    QString archive(const QString &name, const std::vector<std::pair<QString, QByteArray>> &files)
    {
        // Each file is first written under "source" and then added to the archive from there, so
        // the archive is built by the zip helper the plug-in itself uses.
        const QString source = folder() + QStringLiteral("/source");
        QDir().mkpath(source);
        ZipPluginObject zip;
        const QString path = folder() + QLatin1Char('/') + name;
        zip.OpenZipFile(path);
        for (const auto &[file, content] : files) {
            QFile f(source + QLatin1Char('/') + file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
            f.close();
            zip.AddFile(f.fileName());
        }
        return path;
    }
};

// The root element carries the title that OnAttribute stores in Title. The subtitles are inserted
// verbatim, so they must already be well-formed markup with escaped entities such as "&amp;".
QByteArray episode(const char *title, const char *subtitles)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<episode title=\"") + title +
           "\">" + subtitles + "</episode>\n";
}

TEST(ZipReportPlugin, ImportsTheArchiveAndWritesItsReport)
{
    ZipReportFixture f;
    // Greek names in the archive, an entry and a title take Unicode through extraction, parsing
    // and the report. ChangeFileExt turns "Σειρά.zip" into the "Σειρά.rtf" checked below.
    const QString zip = f.archive(
        QStringLiteral("Σειρά.zip"),
        {{QStringLiteral("index.xml"),
          "<files><file name=\"one.xml\"/><file name=\"δύο.xml\"/></files>"},
         {QStringLiteral("one.xml"), episode("Pilot", "<subtitle in=\"1000\" out=\"2500\">Hello "
                                                      "&amp; welcome</subtitle>"
                                                      "<subtitle in=\"3000\" out=\"4000\">Bye"
                                                      "</subtitle>")},
         {QStringLiteral("δύο.xml"),
          episode("Καλημέρα", "<subtitle in=\"5000\" out=\"6000\">Γειά σου</subtitle>")}});
    Mq::Core::TMemManager read;
    QStringList warnings;
    // The registry reaches ImportZip through the import the plug-in registered. Any failure
    // reasons land in warnings and are printed if the load fails.
    ASSERT_TRUE(f.registry.LoadFile(zip, read, &warnings))
        << warnings.join(QLatin1Char('\n')).toStdString();

    // ImportZip clears the list and adds an empty subtitle first, so the parsed subtitles sit at
    // indexes 1 to 3.
    ASSERT_EQ(read.Count(), 4); // the zero subtitle and three
    const struct
    {
        int in, out;
        const char *text;
    } expected[] = {{1000, 2500, "Hello & welcome"}, {3000, 4000, "Bye"}, {5000, 6000, "Γειά σου"}};
    for (int i = 0; i < 3; ++i) {
        const Mq::Core::MQText t = read.Get(i + 1);
        EXPECT_EQ(t.InCue, expected[i].in) << i;
        EXPECT_EQ(t.OutCue, expected[i].out) << i;
        // InsertLineAtBottom puts the text in the last of the MaxLines slots. OnChars joins
        // character chunks, and the parser has already decoded "&amp;", so the line reads "Hello &
        // welcome".
        EXPECT_EQ(t.Lines[Mq::Core::MaxLines - 1], QString::fromUtf8(expected[i].text)) << i;
    }

    QFile report(f.folder() + QStringLiteral("/Σειρά.rtf"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray rtf = report.readAll();
    // Three columns over two files plus the header give 3 rows and 3 × 3 = 9 cells.
    EXPECT_EQ(rtf.count("\\row\n"), 3);
    EXPECT_EQ(rtf.count("\\cell\n"), 9);
    // The first file's row: its name and title are left-aligned, and the count 2 (Pilot's two
    // subtitles) is right-aligned, as SetCellText was asked.
    EXPECT_TRUE(rtf.contains("\\ql\\f0\\fs20\\cf1 one.xml\\cell\n"
                             "\\pard\\plain\\intbl\\ql\\f0\\fs20\\cf1 Pilot\\cell\n"
                             "\\pard\\plain\\intbl\\qr\\f0\\fs20\\cf1 2\\cell"))
        << rtf.toStdString();
    // "Καλημέρα", every letter kept
    EXPECT_TRUE(rtf.contains("\\u922?\\u945?\\u955?\\u951?\\u956?\\u941?\\u961?\\u945?\\cell"));
    // SetCellWidth(2, 0, -20) comes out as a percentage width. In RTF, \clftsWidth2 counts
    // fiftieths of a percent, so 20% is written as 1000.
    EXPECT_TRUE(rtf.contains("\\clftsWidth2\\clwWidth1000"));
}

TEST(ZipReportPlugin, UnsafeArchiveContentFailsTheImportWithItsReason)
{
    ZipReportFixture f;
    // The entities nest seven levels deep, each repeating the one before ten times. "a" is 40
    // characters, so "&g;" would expand to 40 × 10^6 = 40,000,000 characters; the import is
    // expected to stop instead.
    const QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE l [<!ENTITY a "
                              "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                              "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                              "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                              "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                              "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                              "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
                              "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>\n"
                              "<files><file name=\"&g;\"/></files>";
    const QString zip =
        f.archive(QStringLiteral("laughs.zip"), {{QStringLiteral("index.xml"), laughs}});
    Mq::Core::TMemManager read;
    QStringList warnings;
    // Parsing index.xml fails, so ImportZip returns False. The single warning must begin with the
    // import's description and its reason must mention entities.
    EXPECT_FALSE(f.registry.LoadFile(zip, read, &warnings));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Zipped episodes: ")))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("entit"), Qt::CaseInsensitive))
        << warnings[0].toStdString();
    // ImportZip exits before it creates the report, so no RTF may appear.
    EXPECT_FALSE(QFile::exists(f.folder() + QStringLiteral("/laughs.rtf")));
}

} // namespace
