// SPDX-License-Identifier: GPL-3.0-or-later
#include <formats/batch/batchconversion.h>

#include <core/memmanager.h>
#include <formats/registry/filefactory.h>
#include <formats/testsupport/documentfixtures.h>
#include <formats/textroutines/textfileroutines.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Mq;
using namespace Mq::Formats;
using namespace Mq::Formats::Batch;
using Registry::TExportFile;
using Registry::TFileFactory;

namespace {

// The registry with the text, Spruce STL and USF readers and writers.
struct Registered
{
    // Every test builds its own registry the same way: the text routines get a settings callback
    // that returns default TextFormatSettings each time, so text is read and written with the same
    // settings in every test, and then the built-in formats are registered beside them.
    Registered()
    {
        Registry::BuiltInRoutines routines;
        TextRoutines::AddTextFormatRoutines(routines,
                                            [] { return TextRoutines::TextFormatSettings{}; });
        factory.RegisterBuiltInFormats(routines, nullptr);
    }
    // Finds the export entry by extension through a made-up file name: exporter("stl") looks up
    // "x.stl". The result is null when no export entry has that extension.
    const TExportFile *exporter(const char *type) const
    {
        return factory.FindByExtension(QStringLiteral("x.") + QLatin1String(type),
                                       Registry::ptExportFile);
    }
    // Writes a small document of count subtitles as path (its kind by extension).
    void write(const QString &path, int count)
    {
        // The writer is chosen by the path's own suffix, so "one.usf" is written as USF and
        // "two.stl" as STL. An ASSERT failure here returns from write only; the calling test goes
        // on and fails later on the missing file.
        auto doc = TestSupport::MakeRandomDocument({.count = count});
        ASSERT_TRUE(factory.SaveFile(path, exporter(qPrintable(QFileInfo(path).suffix())), *doc))
            << qPrintable(path);
    }
    TFileFactory factory;
};

// Writes raw bytes with no format check, for damaged inputs, unrelated files and "earlier"
// placeholder outputs whose survival a test checks.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(BatchOutputName, JoinsTheFolderAndReplacesTheExtension)
{
    // The cases cover a trailing slash and a doubled slash (both removed by cleanPath), a second
    // dot where only the last extension is replaced ("film.v2.PAC" becomes "film.v2.stl"), a dot
    // in the folder name that is not taken for an extension, and an empty folder, which keeps the
    // input's folder.
    const struct
    {
        const char *folder, *input, *type, *expected;
    } cases[] = {
        {"/out", "/in/film.pac", "stl", "/out/film.stl"},
        {"/out/", "/in/film.pac", "stl", "/out/film.stl"},
        {"/out//deep/", "/in/film.pac", "usf", "/out/deep/film.usf"},
        {"/out", "/in/film.v2.PAC", "stl", "/out/film.v2.stl"},
        {"/out", "/in.d/film", "stl", "/out/film.stl"},
        {"", "/in/film.pac", "usf", "/in/film.usf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BatchOutputName(QString::fromLatin1(c.folder), QString::fromLatin1(c.input),
                                  QString::fromLatin1(c.type)),
                  QLatin1String(c.expected))
            << c.folder << " " << c.input;
}

TEST(BatchOpenFilter, ListsEveryImportFormatOnceUnderAllFiles)
{
    Registered f;
    auto plugin = TExportFile::Create(Registry::ptImportFile, QStringLiteral("Other"),
                                      QStringLiteral("Other text"), QStringLiteral("TXT"));
    f.factory.Add(std::move(plugin));
    // "Other text" uses "TXT", which matches "*.txt" without regard to case, so the All list names
    // it once. It still gets its own "(*.TXT)" filter, placed after the built-in entries.
    EXPECT_EQ(BatchOpenFilter(f.factory),
              QStringLiteral("All subtitle files (*.txt *.stl *.usf);;"
                             "Marrowquill text format file (*.txt);;"
                             "Spruce DVD subtitle format file (*.stl);;"
                             "Universal subtitle format file (*.usf);;Other text (*.TXT)"));
}

TEST(CollectImportFiles, WalksSubfoldersWithoutFollowingALinkLoop)
{
    Registered f;
    QTemporaryDir dir;
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("sub/deeper")));
    // notes.doc and noext match no import entry and are left out. sub/b.STL is collected, so the
    // extension match ignores case. The expected list is in sorted path order.
    for (const char *name : {"a.usf", "notes.doc", "sub/b.STL", "sub/deeper/c.txt", "noext"})
        writeBytes(root.filePath(QLatin1String(name)), "x");
    // Each level links back to the top: followed links would never end.
    ASSERT_TRUE(QFile::link(root.path(), root.filePath(QStringLiteral("sub/loop"))));
    ASSERT_TRUE(QFile::link(root.path(), root.filePath(QStringLiteral("sub/deeper/loop"))));
    EXPECT_EQ(CollectImportFiles(root.path(), f.factory),
              (QStringList{root.filePath("a.usf"), root.filePath("sub/b.STL"),
                           root.filePath("sub/deeper/c.txt")}));
}

TEST(BatchConverter, ConvertsTheGoodFilesAndReportsTheDamagedOneWithoutWritingIt)
{
    Registered f;
    QTemporaryDir in, out;
    const QDir input(in.path()), output(out.path());
    f.write(input.filePath("one.usf"), 3);
    f.write(input.filePath("two.stl"), 5);
    // A USF file cut off inside its first subtitle, so the read fails and this file gets a failed
    // result.
    writeBytes(input.filePath("broken.usf"), "<?xml version=\"1.0\"?><USFSubtitles><subt");
    // An earlier conversion of the damaged file: a failed read must not replace it.
    writeBytes(output.filePath("broken.stl"), "earlier");
    const QStringList files{input.filePath("one.usf"), input.filePath("broken.usf"),
                            input.filePath("two.stl")};
    BatchConverter converter(f.factory);
    QList<int> steps;
    // No trailing separator on the folder: the files still land inside it.
    const QList<BatchFileResult> results =
        converter.Run(files, out.path(), f.exporter("stl"), [&](int done) {
            // Records each number reported, to check that the failed file counts as done too: 1,
            // 2, 3 for three files.
            steps << done;
            return true;
        });

    EXPECT_EQ(steps, (QList<int>{1, 2, 3}));
    ASSERT_EQ(results.size(), 3);
    EXPECT_TRUE(results[0].converted);
    EXPECT_FALSE(results[1].converted);
    EXPECT_FALSE(results[1].messages.isEmpty());
    EXPECT_TRUE(results[2].converted);
    EXPECT_EQ(results[0].output, output.filePath("one.stl"));
    // The failed read left the earlier output untouched: a file that cannot be read is never
    // saved.
    EXPECT_EQ(TestSupport::ReadFileBytes(output.filePath("broken.stl")), "earlier");
    for (const auto &[name, count] : {std::pair{"one.stl", 3}, std::pair{"two.stl", 5}}) {
        Core::TMemManager back;
        ASSERT_TRUE(f.factory.LoadFile(output.filePath(QLatin1String(name)), back)) << name;
        EXPECT_EQ(back.Count(), count) << name;
    }
    // The folder is given without a trailing slash; this checks the file name was not glued onto
    // the folder's name.
    EXPECT_FALSE(QFile::exists(out.path() + QStringLiteral("one.stl")));
    const QStringList lines = DescribeResults(results);
    EXPECT_EQ(lines[0], QStringLiteral("Converted: %1 -> %2")
                            .arg(input.filePath("one.usf"), output.filePath("one.stl")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Not converted: ") +
                                    input.filePath("broken.usf") + QStringLiteral(": ")));
}

TEST(BatchConverter, NeverWritesOverItsInputNorTwiceToOneName)
{
    Registered f;
    QTemporaryDir in;
    const QDir input(in.path());
    f.write(input.filePath("film.usf"), 3);
    f.write(input.filePath("film.stl"), 4);
    f.write(input.filePath("other.stl"), 2);
    const QByteArray source = TestSupport::ReadFileBytes(input.filePath("film.usf"));
    // The same folder reached through a link: the names differ, the file is the same.
    QTemporaryDir linkHolder;
    const QString linked = QDir(linkHolder.path()).filePath(QStringLiteral("same"));
    ASSERT_TRUE(QFile::link(in.path(), linked));
    // Two passes: the folder as it is, and the same folder through a symbolic link. film.usf's
    // output is film.usf itself, and sameFile sees that even when the names differ. other.stl
    // becomes other.usf, which exists in the second pass and is replaced because the answer is
    // yes.
    for (const QString &folder : {in.path(), linked}) {
        BatchConverter converter(f.factory);
        // Consent to replace: other.usf of the first pass is there for the second.
        const auto results =
            converter.Run({input.filePath("film.usf"), input.filePath("other.stl")}, folder,
                          f.exporter("usf"), {}, [](const QString &) { return true; });
        ASSERT_EQ(results.size(), 2);
        EXPECT_FALSE(results[0].converted) << qPrintable(folder);
        EXPECT_TRUE(results[1].converted) << qPrintable(folder);
        EXPECT_EQ(TestSupport::ReadFileBytes(input.filePath("film.usf")), source);
    }
    // film.usf and film.stl both map to film.usf of the output folder: the first one wins.
    QTemporaryDir out;
    BatchConverter converter(f.factory);
    // film.usf and film.stl form one chain for out/film.usf. The first converts, and the second is
    // skipped.
    const auto results = converter.Run({input.filePath("film.usf"), input.filePath("film.stl")},
                                       out.path(), f.exporter("usf"));
    ASSERT_EQ(results.size(), 2);
    EXPECT_TRUE(results[0].converted);
    EXPECT_FALSE(results[1].converted);
    Core::TMemManager back;
    ASSERT_TRUE(f.factory.LoadFile(QDir(out.path()).filePath("film.usf"), back));
    // Three subtitles come from film.usf, which shows the first file of the chain was the one
    // written.
    EXPECT_EQ(back.Count(), 3);
}

TEST(BatchConverter, StopsWhenCancelledAndRefusesToRunInsideItself)
{
    Registered f;
    QTemporaryDir in, out;
    const QDir input(in.path());
    for (const char *name : {"a.usf", "b.usf", "c.usf"})
        f.write(input.filePath(QLatin1String(name)), 2);
    BatchConverter converter(f.factory);
    QList<BatchFileResult> inner;
    // The step callback calls Run again while the outer run is still going. m_running is true, so
    // the inner call returns one failed entry and writes nothing. The callback returns true for 1
    // and false for 2, which stops the run, so c.usf never gets a result.
    const auto results = converter.Run(
        {input.filePath("a.usf"), input.filePath("b.usf"), input.filePath("c.usf")}, out.path(),
        f.exporter("stl"), [&](int done) {
            // What a click arriving through the progress window's event processing would do.
            inner = converter.Run({input.filePath("c.usf")}, out.path(), f.exporter("stl"));
            return done < 2;
        });
    ASSERT_EQ(results.size(), 2);
    EXPECT_TRUE(results[1].converted);
    ASSERT_EQ(inner.size(), 1);
    EXPECT_FALSE(inner[0].converted);
    EXPECT_FALSE(QFile::exists(QDir(out.path()).filePath("c.stl")));
    // QScopedValueRollback set the flag back to false when the outer Run returned.
    EXPECT_FALSE(converter.Running());
}

TEST(BatchConverter, NoOutputReplacesAnotherInputAndExistingFilesNeedConsent)
{
    Registered f;
    QTemporaryDir in;
    const QDir input(in.path());
    // same.stl's output is same.usf, itself an input of the run, in either order.
    f.write(input.filePath("same.usf"), 3);
    f.write(input.filePath("same.stl"), 4);
    const QByteArray source = TestSupport::ReadFileBytes(input.filePath("same.usf"));
    // The outputs go to the input folder. same.usf would replace itself, and same.stl's output
    // same.usf is another input. Both are refused before any question, whatever the order and even
    // though the answer would be yes.
    for (const QStringList &order :
         {QStringList{input.filePath("same.usf"), input.filePath("same.stl")},
          QStringList{input.filePath("same.stl"), input.filePath("same.usf")}}) {
        BatchConverter converter(f.factory);
        const auto results = converter.Run(order, in.path(), f.exporter("usf"), {},
                                           [](const QString &) { return true; });
        ASSERT_EQ(results.size(), 2);
        EXPECT_FALSE(results[0].converted || results[1].converted);
        EXPECT_EQ(TestSupport::ReadFileBytes(input.filePath("same.usf")), source);
    }

    // Outputs that exist but are no input: kept unless the answer is yes, never when read-only.
    QTemporaryDir out;
    const QDir output(out.path());
    f.write(input.filePath("kept.stl"), 2);
    f.write(input.filePath("replaced.stl"), 2);
    f.write(input.filePath("locked.stl"), 2);
    for (const char *name : {"kept.usf", "replaced.usf", "locked.usf"})
        writeBytes(output.filePath(QLatin1String(name)), "earlier");
    // Leaving only the owner read bit makes isReadOnly true. Its reason is set before the
    // question, so locked.usf is never asked about, and asked holds only the other two.
    ASSERT_TRUE(QFile::setPermissions(output.filePath("locked.usf"), QFile::ReadOwner));
    QStringList asked;
    BatchConverter converter(f.factory);
    const auto results = converter.Run(
        {input.filePath("kept.stl"), input.filePath("replaced.stl"), input.filePath("locked.stl")},
        out.path(), f.exporter("usf"), {}, [&](const QString &file) {
            asked << QFileInfo(file).fileName();
            return file.endsWith(QStringLiteral("replaced.usf"));
        });
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(asked, (QStringList{"kept.usf", "replaced.usf"}));
    EXPECT_FALSE(results[0].converted);
    EXPECT_TRUE(results[1].converted);
    EXPECT_FALSE(results[2].converted);
    EXPECT_TRUE(results[2].messages.join(' ').contains(QStringLiteral("read-only")));
    EXPECT_EQ(TestSupport::ReadFileBytes(output.filePath("kept.usf")), "earlier");
    EXPECT_EQ(TestSupport::ReadFileBytes(output.filePath("locked.usf")), "earlier");
    EXPECT_NE(TestSupport::ReadFileBytes(output.filePath("replaced.usf")), "earlier");

    // With nobody to ask, an existing file is kept.
    BatchConverter quiet(f.factory);
    // No AskReplace is given, so the stored answer is false and the replaced.usf written above is
    // kept.
    const auto unasked = quiet.Run({input.filePath("replaced.stl")}, out.path(), f.exporter("usf"));
    ASSERT_EQ(unasked.size(), 1);
    EXPECT_FALSE(unasked[0].converted);
}

// Files of one run whose outputs share a name form a chain: the question about the existing
// output is asked once for the chain, the first file that converts is written, and every later
// file of the chain is skipped, however many follow it.
TEST(BatchConverter, AChainOfFilesForOneOutputAsksOnceAndKeepsTheFirstConversion)
{
    Registered f;
    QTemporaryDir in, out;
    const QDir input(in.path()), output(out.path());
    QStringList files;
    // Three inputs named film.stl in different folders (f2, f3, f4, holding 2, 3 and 4 subtitles)
    // all map to out/film.usf.
    for (const int count : {2, 3, 4}) {
        const QString folder = input.filePath(QStringLiteral("f%1").arg(count));
        ASSERT_TRUE(QDir().mkpath(folder));
        files << QDir(folder).filePath(QStringLiteral("film.stl"));
        f.write(files.last(), count);
    }
    writeBytes(output.filePath("film.usf"), "earlier");
    QStringList asked;
    BatchConverter converter(f.factory);
    const auto results =
        converter.Run(files, out.path(), f.exporter("usf"), {}, [&](const QString &file) {
            asked << QFileInfo(file).fileName();
            return true;
        });
    // The answer is stored by the output's absolute path, so the question about the existing
    // film.usf is asked once for the whole chain.
    EXPECT_EQ(asked, QStringList{"film.usf"});
    ASSERT_EQ(results.size(), 3);
    EXPECT_TRUE(results[0].converted);
    for (int k : {1, 2}) {
        EXPECT_FALSE(results[k].converted) << k;
        EXPECT_EQ(results[k].messages,
                  QStringList{"Another file of this batch was already converted to this name."})
            << k;
    }
    Mq::Core::TMemManager back;
    ASSERT_TRUE(f.factory.LoadFile(output.filePath("film.usf"), back));
    // Two subtitles means the f2 file, the chain's first, was written. The later files were
    // skipped, not written over it.
    EXPECT_EQ(back.Count(), 2) << "the first file of the chain";
}

TEST(DescribeResults, AConvertedFilesWarningsAreListed)
{
    // A converted result with messages gets "with warnings", and its messages are joined by single
    // spaces. A result that did not convert lists only its reasons, not its output.
    const QStringList lines = DescribeResults(
        {{"/in/a.pac", "/out/a.usf", true, {}},
         {"/in/b.pac", "/out/b.usf", true, {"Subtitle 3 was cut short.", "2 characters lost."}},
         {"/in/c.pac", "/out/c.usf", false, {"Unreadable."}}});
    EXPECT_EQ(lines, (QStringList{"Converted: /in/a.pac -> /out/a.usf",
                                  "Converted with warnings: /in/b.pac -> /out/b.usf: Subtitle 3 "
                                  "was cut short. 2 characters lost.",
                                  "Not converted: /in/c.pac: Unreadable."}));
}
