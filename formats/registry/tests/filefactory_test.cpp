// SPDX-License-Identifier: GPL-3.0-or-later
#include <formats/registry/filefactory.h>

#include <core/memmanager.h>
#include <formats/testsupport/documentfixtures.h>
#include <formats/textroutines/textfileroutines.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

using namespace Mq;
using namespace Mq::Formats;
using namespace Mq::Formats::Registry;

namespace {

// Stands in for the plug-in host: answers with a scripted result and records the calls.
class FakePluginHost final : public IPluginHost
{
public:
    // What CallPluginFunction returns; when true it also replaces the document with one empty
    // subtitle, so a test can tell the plug-in's result from a built-in reader's.
    bool result = false;
    QStringList calls;

    // Succeeds only for ByteCode "compiled", and run skips CallPluginFunction when this fails.
    bool RunPluginByteCode(const TExportFile &entry) override
    {
        calls << QStringLiteral("run ") + entry.Name;
        return entry.ByteCode == "compiled";
    }
    bool CallPluginFunction(const TExportFile &entry, const QString &fileName,
                            Core::TMemManager &document) override
    {
        // Recorded before the result is chosen, so a failing call still shows in calls.
        calls << entry.ProcessFileFunction + QStringLiteral(" ") + fileName;
        if (result) {
            document.Clear();
            document.AddEmpty();
        }
        return result;
    }
};

// The closure keeps log by reference, so log must outlive every entry holding it; each call logs
// the name, adds "<name> warning" and returns result.
NativeFileFunction fake(QStringList &log, const QString &name, bool result = true)
{
    return [&log, name, result](const QString &, Core::TMemManager &, FormatOperation &op) {
        log << name;
        op.warn(name + QStringLiteral(" warning"));
        return result;
    };
}

struct Fixture
{
    // Declared before host and factory, so both log and host outlive the factory, whose fakes
    // write to log and which keeps a pointer to host.
    QStringList log;
    FakePluginHost host;
    TFileFactory factory;

    Fixture()
    {
        // Added before the built-ins and without a FileName, so it is the dialog's own entry, not
        // a plug-in.
        auto philips = TExportFile::Create(ptExportFile, QStringLiteral("PhilipsDVD"),
                                           QStringLiteral("Philips dvd subtitling format"),
                                           QStringLiteral("zip"));
        factory.Add(std::move(philips));
        auto plugin = TExportFile::Create(ptImportFile, QStringLiteral("Plug-in text"),
                                          QStringLiteral("Text via script"), QStringLiteral("txt"));
        // A non-empty FileName makes this a plug-in entry for the dialog filters; its "txt"
        // extension competes with the built-in text reader.
        plugin->FileName = QStringLiteral("textimport.rops");
        plugin->ProcessFileFunction = QStringLiteral("ImportText");
        plugin->ByteCode = "compiled";
        factory.Add(std::move(plugin));
        BuiltInRoutines routines;
        routines.LoadPacFile = fake(log, QStringLiteral("load pac"));
        routines.LoadRacFile = fake(log, QStringLiteral("load rac"));
        routines.LoadScantitlingFile = fake(log, QStringLiteral("load 890"));
        routines.SavePacFile = fake(log, QStringLiteral("save pac"));
        routines.SaveRacFile = fake(log, QStringLiteral("save rac"));
        routines.SaveScantitlingFile = fake(log, QStringLiteral("save 890"));
        // Supplies the txt, stl and usf routines: the order test expects those entries and only
        // this call can have set them.
        TextRoutines::AddTextFormatRoutines(routines,
                                            [] { return TextRoutines::TextFormatSettings{}; });
        factory.RegisterBuiltInFormats(routines, &host);
    }
};

} // namespace

TEST(FileFactory, OrdersDialogAndPluginEntriesAheadOfTheBuiltIns)
{
    Fixture f;
    QStringList order;
    for (int i = 0; i < f.factory.Count(); ++i)
        order << QStringLiteral("%1 %2")
                     .arg(int(f.factory.Items(i)->PluginType))
                     .arg(f.factory.Items(i)->Name);
    // PluginType prints as its number, 1 for export and 2 for import: two added entries, six
    // imports, then five exports with no text export.
    EXPECT_EQ(order,
              (QStringList{"1 PhilipsDVD", "2 Plug-in text", "2 PAC file", "2 RAC file",
                           "2 890 file", "2 txt file", "2 stl file", "2 usf file", "1 PAC file",
                           "1 RAC file", "1 890 file", "1 stl file", "1 usf file"}));
    EXPECT_EQ(f.factory.Items(13), nullptr);
    EXPECT_EQ(f.factory.Items(-1), nullptr);
}

TEST(FileFactory, FileDialogFiltersListThePluginFormatsOfOneKind)
{
    Fixture f;
    // A second plug-in importer with the same extension in other case.
    auto second = TExportFile::Create(ptImportFile, QStringLiteral("Other"),
                                      QStringLiteral("Other text"), QStringLiteral("TXT"));
    second->FileName = QStringLiteral("other.rops");
    f.factory.Add(std::move(second));
    // Filters keep each caption and extension as stored, while the types list lower-cases and
    // keeps "txt" once.
    EXPECT_EQ(f.factory.PluginFileFilters(ptImportFile),
              (QStringList{"Text via script (*.txt)", "Other text (*.TXT)"}));
    EXPECT_EQ(f.factory.PluginFileTypes(ptImportFile), QStringList{"txt"});
    // The dialog's own Philips entry is no plug-in.
    EXPECT_TRUE(f.factory.PluginFileFilters(ptExportFile).isEmpty());
}

TEST(FileFactory, FindsByTheRealExtensionIgnoringCase)
{
    Fixture f;
    // The cases cover case-insensitive extensions, the plug-in winning "txt" over the built-in, an
    // extension only in a directory name, a name without a dot, an export of a type that has only
    // a reader, and backslash separators.
    const struct
    {
        const char *file;
        TPluginType type;
        const char *name; // nullptr: none
    } cases[] = {
        {"/films/EPISODE.PAC", ptImportFile, "PAC file"},
        {"/films/episode.Usf", ptExportFile, "usf file"},
        {"/films/old.pac/notes.txt", ptImportFile, "Plug-in text"},
        {"/films/old.pac/notes", ptImportFile, nullptr},
        {"/films/notes.txt", ptExportFile, nullptr},
        {"/films/pac", ptImportFile, nullptr},
        {"C:\\films.stl\\a.890", ptImportFile, "890 file"},
    };
    for (const auto &c : cases) {
        const TExportFile *entry = f.factory.FindByExtension(QString::fromLatin1(c.file), c.type);
        if (c.name)
            EXPECT_EQ(entry ? entry->Name : QString(), QLatin1String(c.name)) << c.file;
        else
            EXPECT_EQ(entry, nullptr) << c.file;
    }
}

TEST(FileFactory, PluginImporterComesFirstAndBuiltInIsTheFallback)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub.TXT"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("built-in text\r\n\t\t\r\n");
    file.close();

    Fixture f;
    Core::TMemManager doc;
    QStringList warnings;
    // host.result is still false, so the plug-in runs and fails first and the built-in text reader
    // then loads the upper-case ".TXT" file.
    ASSERT_TRUE(f.factory.LoadFile(path, doc, &warnings));
    // The failed attempt shows both calls: the bytecode ran, then the script function with the
    // path.
    EXPECT_EQ(f.host.calls, (QStringList{"run Plug-in text", "ImportText " + path}));
    EXPECT_EQ(doc.Get(0).Lines[11], QStringLiteral("built-in text"));
    EXPECT_EQ(doc.GetMetaData().FileName, path);

    f.host.calls.clear();
    // Now the plug-in succeeds, so the built-in reader never runs and row 11 stays empty.
    f.host.result = true;
    Core::TMemManager other;
    ASSERT_TRUE(f.factory.LoadFile(path, other));
    EXPECT_EQ(f.host.calls.size(), 2);
    EXPECT_TRUE(other.Get(0).Lines[11].isEmpty()); // the plug-in's document, not the built-in's
    EXPECT_EQ(other.GetMetaData().FileName, path);

    Core::TMemManager none;
    // No importer for ".doc": the load fails and the metadata file name stays empty.
    EXPECT_FALSE(f.factory.LoadFile(dir.filePath(QStringLiteral("x.doc")), none));
    EXPECT_TRUE(none.GetMetaData().FileName.isEmpty());
}

TEST(FileFactory, SavesOnlyThroughExportEntriesAndHandsBackWarnings)
{
    QTemporaryDir dir;
    Fixture f;
    Core::TMemManager doc;
    const QString path = dir.filePath(QStringLiteral("out.pac"));
    // out.pac's import entry is the PAC reader; SaveFile refuses it, as it does null, so no
    // routine runs and no file appears.
    EXPECT_FALSE(f.factory.SaveFile(path, f.factory.FindByExtension(path, ptImportFile), doc));
    EXPECT_FALSE(f.factory.SaveFile(path, nullptr, doc));
    EXPECT_TRUE(f.log.isEmpty());
    EXPECT_FALSE(QFile::exists(path));

    QStringList warnings;
    EXPECT_TRUE(
        f.factory.SaveFile(path, f.factory.FindByExtension(path, ptExportFile), doc, &warnings));
    EXPECT_EQ(f.log, QStringList{"save pac"});
    EXPECT_EQ(warnings, QStringList{"save pac warning"});

    const QString usf = dir.filePath(QStringLiteral("out.usf"));
    // The usf writer is the real one from the text routines, so the file exists afterwards.
    EXPECT_TRUE(f.factory.SaveFile(usf, f.factory.FindByExtension(usf, ptExportFile), doc));
    EXPECT_TRUE(QFile::exists(usf));
}

TEST(FileFactory, AThrowingFormatFailsWithAWarning)
{
    TFileFactory factory;
    auto entry =
        TExportFile::Create(ptExportFile, QStringLiteral("PAC file"),
                            QStringLiteral("Screen PAC subtitling file"), QStringLiteral("pac"));
    entry->OnSaveFile = [](const QString &, Core::TMemManager &, FormatOperation &) -> bool {
        throw std::runtime_error("PU2020 format detected");
    };
    const TExportFile *raw = entry.get();
    // raw stays valid because the factory now owns the entry.
    factory.Add(std::move(entry));
    Core::TMemManager doc;
    QStringList warnings;
    // The exception's message follows the caption; no generic reason is added because the catch
    // already left a warning.
    EXPECT_FALSE(factory.SaveFile(QStringLiteral("/tmp/none.pac"), raw, doc, &warnings));
    EXPECT_EQ(warnings,
              QStringList{QStringLiteral("Screen PAC subtitling file: PU2020 format detected")});
    // A plug-in entry without a host cannot run.
    auto plugin = TExportFile::Create(ptExportFile, QStringLiteral("p"), QStringLiteral("p"),
                                      QStringLiteral("p"));
    // This entry was never added; SaveFile takes any export entry, and with neither a native
    // routine nor a host, run returns false.
    EXPECT_FALSE(factory.SaveFile(QStringLiteral("/tmp/x.p"), plugin.get(), doc));
}

TEST(FileFactory, ProgressReachesTheCallbackAndEndsAtZeroAfterEveryOutcome)
{
    // Each reader reports 30 and 60; then it returns true, returns false or throws (a format that
    // fails that way). The plug-in reports nothing. Every outcome ends with 0.
    struct Case
    {
        const char *name;
        int outcome; // 0 true, 1 false, 2 throws
        bool loaded;
    };
    const Case cases[] = {{"ok", 0, true}, {"fails", 1, false}, {"throws", 2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFileFactory factory;
        auto entry = TExportFile::Create(ptImportFile, QStringLiteral("PAC file"),
                                         QStringLiteral("Screen PAC subtitling file"),
                                         QStringLiteral("pac"));
        entry->OnLoadFile = [outcome = c.outcome](const QString &, Core::TMemManager &,
                                                  FormatOperation &op) -> bool {
            op.progress(30);
            op.progress(60);
            // The thrown message contains "Reading was cancelled.", so the warning check below is
            // met by the exception text, not by a cancel query, which this factory never gets.
            if (outcome == 2)
                throw std::runtime_error("Reading was cancelled.");
            return outcome == 0;
        };
        factory.Add(std::move(entry));
        QList<int> seen;
        factory.SetFileStatusCallBackProc([&seen](int v) { seen.append(v); });
        Core::TMemManager doc;
        QStringList warnings;
        EXPECT_EQ(factory.LoadFile(QStringLiteral("/tmp/x.pac"), doc, &warnings), c.loaded);
        // 30 and 60 from the reader, then run's closing 0, in all three outcomes.
        EXPECT_EQ(seen, (QList<int>{30, 60, 0}));
        if (c.outcome == 2) {
            EXPECT_TRUE(warnings.join(' ').contains(QStringLiteral("Reading was cancelled.")));
        }
    }
    Fixture f;
    QList<int> seen;
    f.factory.SetFileStatusCallBackProc([&seen](int v) { seen.append(v); });
    f.host.result = true;
    Core::TMemManager doc;
    // The plug-in importer succeeds first and reports nothing, so only run's closing 0 arrives.
    EXPECT_TRUE(f.factory.LoadFile(QStringLiteral("/tmp/x.txt"), doc));
    EXPECT_EQ(seen, QList<int>{0});
}
