// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-ins we ship: they load, and the CSV export and import round-trip a document through
// the format registry.
#include "pluginfixture.h"

#include <formats/registry/filefactory.h>

using namespace Mq::Formats::Plugins;
using namespace Mq::Formats::Plugins::Testing;
using Mq::Core::MQText;

namespace {

// The shipped folder, copied with the permissions an installation gives it (a checkout's may
// be looser, and would rightly be refused).
void copySamples(PluginFixture &f)
{
    // The path is fixed at build time through MQ_SOURCE_DIR; only *.rops files count, and there
    // must be exactly three of them, one for each registry entry the tests below expect.
    const QDir samples(QStringLiteral(MQ_SOURCE_DIR "/data/plugins"));
    const QStringList files = samples.entryList({QStringLiteral("*.rops")}, QDir::Files);
    ASSERT_EQ(files.size(), 3);
    for (const QString &name : files) {
        QFile in(samples.filePath(name));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // The contents are copied through f.write rather than the file itself, so the fixture
        // decides how the copy is created in its plug-in folder.
        f.write(name, in.readAll());
    }
}

TEST(SamplePlugins, LoadAndRegisterTheirFormatsAndTool)
{
    PluginFixture f;
    Mq::Formats::Registry::TFileFactory registry;
    // The factory is set before LoadPlugins so that the formats and the tool the plug-ins register
    // land in this registry.
    f.host->SetFileFactory(&registry);
    copySamples(f);
    ASSERT_TRUE(f.host->LoadPlugins(f.folder()))
        << f.host->Log().join(QLatin1Char('\n')).toStdString();
    // The checks by index assume the three entries arrive as export, then import, then tool.
    ASSERT_EQ(registry.Count(), 3);
    EXPECT_EQ(registry.Items(0)->PluginType, Mq::Formats::Registry::ptExportFile);
    EXPECT_EQ(registry.Items(1)->PluginType, Mq::Formats::Registry::ptImportFile);
    EXPECT_EQ(registry.Items(2)->PluginType, Mq::Formats::Registry::ptTool);
    EXPECT_EQ(registry.Items(0)->Caption, QStringLiteral("Comma separated values"));
}

TEST(SamplePlugins, CsvExportAndImportRoundTrip)
{
    PluginFixture f;
    Mq::Formats::Registry::TFileFactory registry;
    f.host->SetFileFactory(&registry);
    copySamples(f);
    ASSERT_TRUE(f.host->LoadPlugins(f.folder()));

    Mq::Core::TMemManager source;
    const struct
    {
        int in, out;
        const char *above, *bottom;
    } rows[] = {{1000, 2500, "", "One line"},
                {3000, 4200, "Two, with a comma", "and \"quotes\""},
                {5000, 6000, "Ελληνικά", "日本語 and Ærø"}};
    for (const auto &r : rows) {
        MQText t = Mq::Core::InitMQText();
        t.InCue = r.in;
        t.OutCue = r.out;
        t.Lines[10] = QString::fromUtf8(r.above);
        t.Lines[11] = QString::fromUtf8(r.bottom);
        t.Alignment[10] = t.Alignment[11] = Mq::Core::subCenter;
        source.Add(t);
    }
    const QString file = f.folder() + QStringLiteral("/out/film.csv");
    ASSERT_TRUE(QDir().mkpath(f.folder() + QStringLiteral("/out")));
    QStringList warnings;
    const auto *writer = registry.FindByExtension(file, Mq::Formats::Registry::ptExportFile);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(registry.SaveFile(file, writer, source, &warnings))
        << warnings.join(QLatin1Char('\n')).toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Expected bytes: a UTF-8 byte order mark, a header, CRLF line ends and one quoted Text field
    // per subtitle, with its lines joined by '|' and inner quotes doubled; the first row shows
    // only "One line" because its empty top line is left out.
    EXPECT_EQ(written.readAll(),
              QByteArray("\xEF\xBB\xBFIn,Out,Text\r\n1000,2500,\"One line\"\r\n"
                         "3000,4200,\"Two, with a comma|and \"\"quotes\"\"\"\r\n") +
                  QStringLiteral("5000,6000,\"Ελληνικά|日本語 and Ærø\"\r\n").toUtf8());

    Mq::Core::TMemManager read;
    ASSERT_TRUE(registry.LoadFile(file, read, &warnings))
        << warnings.join(QLatin1Char('\n')).toStdString();
    // The source's zero subtitle was left out; the file's first subtitle is subtitle 0.
    ASSERT_EQ(read.Count(), source.Count() - 1);
    // Subtitle i of the source is compared with subtitle i - 1 of the file, so the loop starts at
    // 1.
    for (int i = 1; i < source.Count(); ++i)
        EXPECT_TRUE(Mq::Core::SameRecord(read.Get(i - 1), source.Get(i))) << i;
    EXPECT_EQ(read.GetMetaData().FileName, file);
    // Scripts ran against the documents they were given, never the main one.
    EXPECT_EQ(f.document.Count(), 1);
}

TEST(SamplePlugins, ImportOfAFileWithoutSubtitlesFailsWithItsReason)
{
    PluginFixture f;
    Mq::Formats::Registry::TFileFactory registry;
    f.host->SetFileFactory(&registry);
    copySamples(f);
    ASSERT_TRUE(f.host->LoadPlugins(f.folder()));
    // A header alone gives no subtitle; the import script then returns False, and LoadFile reports
    // that as one warning prefixed with the format's caption.
    const QString empty = f.write(QStringLiteral("empty.csv"), "In,Out,Text\r\n");
    Mq::Core::TMemManager read;
    QStringList warnings;
    EXPECT_FALSE(registry.LoadFile(empty, read, &warnings));
    EXPECT_EQ(warnings,
              QStringList{QStringLiteral("Comma separated values: ImportCsv returned False")});
    // The list keeps the earlier warning, so only the last one is checked.
    EXPECT_FALSE(registry.LoadFile(f.folder() + QStringLiteral("/missing.csv"), read, &warnings));
    EXPECT_TRUE(
        warnings.last().startsWith(QStringLiteral("Comma separated values: Cannot open \"")))
        << warnings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
