// SPDX-License-Identifier: GPL-3.0-or-later
// Every file a plug-in writes, written on a full disk: the file that was there stays whole, the
// script is told as it is told of any other failure of that call, and nothing else is left.
#include "pluginfixture.h"

#include <tests/support/filesizecap.h>

#include <QDir>

using namespace Mq::Formats::Plugins::Testing;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

TEST(PluginFileWrites, AFullDiskKeepsTheOldFileAndIsReportedToTheScript)
{
    // Each writer stores more than the cap lets a file hold. %1 is the folder, the target is
    // %1/out; the script prints "stored" when the call says it stored the file.
    const struct
    {
        const char *writer;
        const char *script;
        const char *reported; // what the script prints instead, at its start
    } writers[] = {
        {"TMemoryStream.SaveToFile", R"(
var m: TMemoryStream; begin m := TMemoryStream.Create; m.SetSize(4000);
try m.SaveToFile('%1\out'); Print('stored'); except Print(GetExceptionMessage); end; end.)",
         "Cannot write \""},
        {"TStringList.SaveToFile", R"(
var l: TStringList; i: Integer; begin l := TStringList.Create;
for i := 1 to 400 do l.Add('0123456789');
try l.SaveToFile('%1\out'); Print('stored'); except Print(GetExceptionMessage); end; end.)",
         "Cannot write \""},
        {"TPluginWideStringList.SaveToFile", R"(
var l: TPluginWideStringList; i: Integer; begin l := TPluginWideStringList.Create;
for i := 1 to 400 do l.Add('0123456789');
try l.SaveToFile('%1\out', ''); Print('stored'); except Print(GetExceptionMessage); end; end.)",
         "Cannot write \""},
        {"TRicheditPlugin.SaveToFile", R"(
var r: TRicheditPlugin; s: WideString; i: Integer; begin r := TRicheditPlugin.Create;
for i := 1 to 400 do s := s + '0123456789';
r.CreateTable(1, 1); r.SetCellText(0, 0, s, subLeft);
if r.SaveToFile('%1\out') then Print('stored') else Print('not stored'); end.)",
         "not stored"},
        {"TXMLUtility.SaveToFile", R"(
var x: TXMLUtility; begin x := PluginFactory.XMLUtility; x.LoadDataSource('%1\big.xml');
if x.SaveToFile('%1\out') then Print('stored') else Print(x.GetErrorMsg(0)); end.)",
         "Cannot write \""},
        {"TXMLUtility.FilterSaveToFile", R"(
var x: TXMLUtility; s: WideString; begin x := PluginFactory.XMLUtility;
x.LoadDataSource('%1\big.xml'); x.StyleURL := '%1\text.xsl'; x.CreateTextFilter;
x.ApplyStyle(s);
if x.FilterSaveToFile('%1\out') then Print('stored') else Print(x.GetErrorMsg(0)); end.)",
         "Cannot write \""},
        {"TZipPlugin.ExtractFiles", R"(
var z: TZipPlugin; begin z := TZipPlugin.Create; z.OpenZipFile('%1\big.zip');
try z.ExtractFiles('%1', True); Print('stored'); except Print(GetExceptionMessage); end; end.)",
         "Cannot extract \""},
    };
    const QByteArray old = "the old file, whole\r\n";
    const QByteArray big = QByteArray(4000, 'x');
    for (const auto &w : writers) {
        SCOPED_TRACE(w.writer);
        PluginFixture f;
        const QString dir = f.folder() + QStringLiteral("/w");
        ASSERT_TRUE(QDir().mkpath(dir));
        const auto put = [&](const char *name, const QByteArray &bytes) {
            QFile file(dir + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        put("big.xml", "<r>" + big + "</r>");
        put("text.xsl", R"(<xsl:stylesheet version="1.0"
 xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><xsl:output method="text"/>
<xsl:template match="/"><xsl:value-of select="r"/></xsl:template></xsl:stylesheet>)");
        // The archive holds a large "out"; it is made before the cap.
        put("out", big);
        ASSERT_EQ(f.run(QStringLiteral("var z: TZipPlugin; begin z := TZipPlugin.Create;"
                                       "z.OpenZipFile('%1/big.zip'); z.AddFile('%1/out'); end.")
                            .arg(dir)),
                  QString());
        put("out", old);
        const QStringList before = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden);

        QString printed;
        {
            const Mq::Testing::FileSizeCap cap(1024);
            printed = f.run(QString::fromUtf8(w.script).arg(dir));
        }
        EXPECT_TRUE(printed.startsWith(QLatin1String(w.reported))) << printed.toStdString();
        const QByteArray kept = readAll(dir + QStringLiteral("/out"));
        EXPECT_TRUE(kept == old) << "the file holds " << kept.size()
                                 << " bytes: " << kept.left(24).toStdString();
        EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden), before)
            << "nothing is left of the write";
    }
}

} // namespace
