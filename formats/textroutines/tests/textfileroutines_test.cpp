// SPDX-License-Identifier: GPL-3.0-or-later
#include <formats/textroutines/textfileroutines.h>

#include <core/memmanager.h>
#include <formats/registry/filefactory.h>
#include <formats/testsupport/documentfixtures.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace Mq;
using namespace Mq::Formats;
using namespace Mq::Formats::TextRoutines;

// SaveUSFBackup runs first, so the checks that Title and Language are still empty see the document
// before SaveUSFFile stamps its defaults. Swapping the two saves would make those checks fail.
TEST(TextFileRoutines, UsfSaveStampsDefaultsButBackupsLeaveTheDocumentAlone)
{
    QTemporaryDir dir;
    // The empty checks after the backup rely on this random document starting with no Title and no
    // Language.
    auto doc = TestSupport::MakeRandomDocument({});
    TextFormatSettings settings;
    settings.Usf.LocaleLanguageName = QStringLiteral("English");
    TFileRoutines routines(doc.get(), settings);
    ASSERT_TRUE(routines.SaveUSFBackup(dir.filePath(QStringLiteral("MarrowquillBackup0.usf"))));
    EXPECT_TRUE(doc->GetMetaData().Title.isEmpty());
    EXPECT_TRUE(doc->GetMetaData().Language.isEmpty());
    ASSERT_TRUE(routines.SaveUSFFile(dir.filePath(QStringLiteral("film.usf"))));
    EXPECT_EQ(doc->GetMetaData().Title, QStringLiteral("film.usf"));
    EXPECT_EQ(doc->GetMetaData().Language, QStringLiteral("English"));

    // A separate scratch document does the reading, so doc stays as saved and can be compared with
    // what is read back.
    Core::TMemManager scratch;
    TFileRoutines reader(&scratch, settings);
    std::vector<int> progress;
    reader.SetProgressCallback([&](int p) { progress.push_back(p); });
    // The header read fills only the metadata. Title is the backup's own file name and
    // SubtitleCount is doc's count. Because loadUsfInto adds one empty subtitle to a document left
    // empty, the scratch document holds exactly one.
    ASSERT_TRUE(reader.ReadAutoSaveHeader(dir.filePath(QStringLiteral("MarrowquillBackup0.usf"))));
    EXPECT_EQ(scratch.GetMetaData().Title, QStringLiteral("MarrowquillBackup0.usf"));
    EXPECT_EQ(scratch.GetMetaData().SubtitleCount, doc->Count());
    EXPECT_EQ(scratch.Count(), 1); // metadata only: one empty subtitle
    // A header read reports progress once, with 0.
    EXPECT_EQ(progress, std::vector<int>{0});
    // The same scratch document now gets the full file. loadUsfInto clears it first, so the count
    // is doc's count and not doc's count plus the one empty subtitle.
    ASSERT_TRUE(reader.LoadUSFFile(dir.filePath(QStringLiteral("film.usf"))));
    EXPECT_EQ(scratch.Count(), doc->Count());
    EXPECT_EQ(scratch.Get(3), doc->Get(3));
}

TEST(TextFileRoutines, FailedUsfLoadLeavesOneEmptySubtitleAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.usf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The closing metadata tag is cut short, so the XML does not parse.
    f.write("<USFSubtitles><metadata><title>x</title></meta");
    f.close();
    Core::TMemManager doc;
    TestSupport::ScriptedPrompter prompter;
    TFileRoutines routines(&doc, {}, &prompter);
    // Even after the failure, loadUsfInto leaves one empty subtitle in the document and makes
    // subtitle 0 current.
    EXPECT_FALSE(routines.LoadUSFFile(path));
    EXPECT_EQ(doc.Count(), 1);
    EXPECT_EQ(doc.GetCurrent(), 0);
    // The reason comes back with the failure; the caller shows it.
    ASSERT_EQ(routines.Warnings().size(), 1);
    EXPECT_TRUE(routines.Warnings()[0].startsWith(u"There was an error parsing xml file"));
    // The header read of the same file fails as well. It replaces the previous warning instead of
    // adding one, so the count stays at one, and the prompter is never used to report it.
    EXPECT_FALSE(routines.ReadAutoSaveHeader(path));
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(routines.Warnings().size(), 1);
}

TEST(TextFileRoutines, SpruceCancelIsNotAFailureAndWarningsStartEmpty)
{
    QTemporaryDir dir;
    Core::TMemManager doc;
    doc.Clear();
    Core::MQText t = Core::InitMQText();
    // The Greek text is expected to be outside the system ANSI code page, so the first save asks
    // whether to lose characters. The note gives the second warning.
    t.Lines[11] = QStringLiteral("Ωμέγα");
    t.Notes = QStringLiteral("note");
    doc.Add(t);
    TestSupport::ScriptedPrompter prompter;
    // The first question is answered yes (a.stl is saved) and the second no (b.stl is cancelled).
    prompter.answers = {true, false};
    TFileRoutines routines(&doc, {}, &prompter);
    EXPECT_TRUE(routines.SaveSpruceSTLFile(dir.filePath(QStringLiteral("a.stl"))));
    EXPECT_FALSE(routines.LastSaveCancelled());
    EXPECT_EQ(routines.Warnings().size(), 2); // the note and the lost characters
    // Answering No makes the save return false like a failure. LastSaveCancelled tells the two
    // apart, and no file is written.
    EXPECT_FALSE(routines.SaveSpruceSTLFile(dir.filePath(QStringLiteral("b.stl"))));
    EXPECT_TRUE(routines.LastSaveCancelled());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("b.stl"))));
    // begin() clears the cancelled flag and the earlier warnings, so this save reports only its
    // own two.
    EXPECT_TRUE(routines.SaveTextFile(dir.filePath(QStringLiteral("c.txt")), true));
    EXPECT_FALSE(routines.LastSaveCancelled());
    EXPECT_EQ(routines.Warnings().size(), 2); // its own two, not the earlier ones again
}

// A cancelled load through the registry: each text reader stops at the report of progress that
// saw the cancel (only end reports of 0 follow it), and the load fails saying so.
TEST(TextFileRoutines, CancelledLoadsStopAtTheReportThatSawTheCancel)
{
    // The registry gets the text routines with default settings, as the program registers them.
    Registry::BuiltInRoutines builtIn;
    AddTextFormatRoutines(builtIn, [] { return TextFormatSettings{}; });
    Registry::TFileFactory factory;
    factory.RegisterBuiltInFormats(builtIn, nullptr);
    QTemporaryDir dir;
    auto doc = TestSupport::MakeRandomDocument({.count = 60});
    QByteArray text;
    // Each subtitle line is followed by a line holding only two tabs.
    for (int i = 0; i < 60; ++i)
        text += "subtitle " + QByteArray::number(i) + "\r\n\t\t\r\n";
    {
        QFile f(dir.filePath(QStringLiteral("film.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The txt file was written directly above; the stl and usf files are exported from the same
    // 60-subtitle document through the factory.
    for (const char *type : {"txt", "stl", "usf"}) {
        SCOPED_TRACE(type);
        const QString path = dir.filePath(QStringLiteral("film.") + QLatin1String(type));
        if (QLatin1String(type) != QLatin1String("txt")) {
            const auto *exporter = factory.FindByExtension(path, Registry::ptExportFile);
            ASSERT_NE(exporter, nullptr);
            ASSERT_TRUE(factory.SaveFile(path, exporter, *doc));
        }
        QList<int> reports;
        factory.SetFileStatusCallBackProc([&](int p) { reports.append(p); });
        // The query turns true once three reports have arrived, so the third report is the one
        // that sees the cancel.
        factory.SetCancelQuery([&] { return reports.size() >= 3; });
        Core::TMemManager read;
        QStringList warnings;
        EXPECT_FALSE(factory.LoadFile(path, read, &warnings));
        ASSERT_GE(reports.size(), 4);
        // The third report carries real progress, and every report after it is an end report of 0.
        EXPECT_NE(reports[2], 0);
        EXPECT_EQ(reports.mid(3), QList<int>(reports.size() - 3, 0));
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].endsWith(QStringLiteral(": Reading was cancelled.")))
            << warnings[0].toStdString();
        // With the query and callback cleared, the same file loads, which shows that the failure
        // came from the cancel and not from the file.
        factory.SetCancelQuery({});
        factory.SetFileStatusCallBackProc({});
        EXPECT_TRUE(factory.LoadFile(path, read));
        EXPECT_GT(read.Count(), 3);
    }
}
