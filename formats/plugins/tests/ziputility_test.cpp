// SPDX-License-Identifier: GPL-3.0-or-later
// TZipPlugin through the script engine: adding, extracting with per-call overwrite, Unicode
// names, and archives whose entries would leave the target folder refused before anything is
// written.
#include "pluginfixture.h"

#include <formats/plugins/zipforwards.h>
#include <formats/plugins/ziputility.h>

#include <zip.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

using namespace Mq::Formats::Plugins;
using namespace Mq::Formats::Plugins::Testing;

namespace {

// An unreadable file yields "(missing)" rather than an empty array, so a failed comparison shows
// why.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// ASSERT_TRUE in a void helper returns only from this helper; the calling test carries on after a
// failure is recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An archive with the given entry names (each holding "x"); a link entry when link is set.
void makeArchive(const QString &path, const QList<QByteArray> &names, bool link = false)
{
    // ZIP_TRUNCATE replaces any archive left at the path. Each entry's name goes in as raw bytes
    // flagged as UTF-8, so names such as "../evil.txt" or "a\..\..\evil.txt" are stored unchanged.
    // With link set, the upper 16 bits of the external attributes carry a Unix symbolic-link mode,
    // and the one-byte content "x" is the link's target.
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const QByteArray &name : names) {
        // A freep of 0 leaves the buffer with the caller, which is a string literal that lives as
        // long as the program.
        zip_source_t *s = zip_source_buffer(z, "x", 1, 0);
        const zip_int64_t i = zip_file_add(z, name.constData(), s, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(i, 0) << name.constData();
        if (link)
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX,
                                             (S_IFLNK | 0777) << 16);
    }
    // libzip writes the archive to disk only on zip_close, so a non-zero result means nothing
    // usable was made.
    ASSERT_EQ(zip_close(z), 0);
}

struct ZipFixture : PluginFixture
{
    QString sub;
    ZipFixture()
    {
        // A folder name with a space and non-ASCII letters tests path handling. The two files give
        // one ASCII name and one Greek name to add.
        sub = folder() + QStringLiteral("/Zïp ω");
        QDir().mkpath(sub);
        writeFile(sub + QStringLiteral("/a.txt"), "alpha");
        writeFile(sub + QStringLiteral("/β.txt"), "beta");
    }
    // Wraps a script body that must define Main, runs it with a fresh TZipPlugin, and returns what
    // it printed. Check prints only on a mismatch, so an empty result means every check passed.
    QString script(const QString &body)
    {
        QString folderText = sub;
        // Scripts get the folder in the "\" form, as the bodies write paths such as D + '\a.txt'.
        folderText.replace(QLatin1Char('/'), QLatin1Char('\\'));
        return run(QStringLiteral(R"(
var z: TZipPlugin; D: WideString;
procedure Check(const what, got, want: WideString);
begin if got <> want then Print(what + ': got ' + got + ', want ' + want); end;
function B(v: Boolean): WideString; begin if v then Result := 'T' else Result := 'F'; end;
%1
begin D := '%2'; z := TZipPlugin.Create; Main; z.Free; end.)")
                       .arg(body, folderText));
    }
};

TEST(ZipPlugin, AddsAndExtractsWithPerCallOverwrite)
{
    ZipFixture f;
    // FilesAdded counts one per AddFile and still reads 2 after ExtractFiles returns the two
    // entries it wrote.
    const QString got = f.script(QStringLiteral(R"(
procedure Main;
begin
  Check('open new', B(z.OpenZipFile(D + '\out ω.zip')), 'T');
  Check('name', z.ZipFileName, D + '\out ω.zip');
  z.AddFile(D + '\a.txt');
  Check('added', IntToStr(z.FilesAdded), '1');
  z.AddFile(D + '\β.txt');
  Check('added again', IntToStr(z.FilesAdded), '2');
  Check('extract', IntToStr(z.ExtractFiles(D + '\x', False)), '2');
  Check('processed', IntToStr(z.FilesAdded), '2');
end;)"));
    EXPECT_EQ(got, QString());
    EXPECT_EQ(readAll(f.sub + QStringLiteral("/x/β.txt")), QByteArray("beta"));
    // Overwrite applies to its own call only: a True earlier does not make a later False replace.
    writeFile(f.sub + QStringLiteral("/x/a.txt"), "changed");
    // Each row gives the overwrite argument, the count ExtractFiles should print, and what a.txt
    // should then hold. With False, both files already exist, so nothing is written (0). With
    // True, both are replaced (2) and a.txt is "alpha" again. The third row repeats False to show
    // the earlier True has no lasting effect.
    const char *const steps[][3] = {
        {"False", "0", "changed"}, {"True", "2", "alpha"}, {"False", "0", "changed"}};
    for (const auto &step : steps) {
        EXPECT_EQ(f.script(QStringLiteral("procedure Main; begin z.OpenZipFile(D + '\\out ω.zip');"
                                          "Print(IntToStr(z.ExtractFiles(D + '\\x', %1))); end;")
                               .arg(QLatin1String(step[0]))),
                  QLatin1String(step[1]))
            << step[0];
        EXPECT_EQ(readAll(f.sub + QStringLiteral("/x/a.txt")), QByteArray(step[2])) << step[0];
        // Resetting a.txt after every step makes each row start from the same state.
        writeFile(f.sub + QStringLiteral("/x/a.txt"), "changed");
    }
}

// libzip is loaded when a plug-in first opens an archive. Where it cannot be, the plug-in gets a
// run-time error that names it and the program goes on; once it can be, the next archive works.
// In a process of its own, started afresh, so no earlier test has loaded the library.
TEST(ZipPlugin, AMissingLibraryIsARunTimeErrorAndTheNextArchiveLoadsIt)
{
    // The threadsafe style re-executes the test binary for the child, so the child begins with no
    // libzip loaded. Results leave through the exit code; stderr shows both outputs when it fails.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ZipFixture f;
            const QString add = QStringLiteral(R"(
procedure Main;
begin
  z.OpenZipFile(D + '\out.zip');
  z.AddFile(D + '\a.txt');
  Print(IntToStr(z.FilesAdded));
end;)");
            const QString installed =
                ZipLibrary().setFileName(QStringLiteral("libzip-not-installed.so.0"));
            const QString missing = f.script(add);
            ZipLibrary().setFileName(installed);
            const QString found = f.script(add);
            std::fprintf(stderr, "missing: %s\nfound: %s\n", qPrintable(missing),
                         qPrintable(found));
            const bool named = missing.startsWith(QStringLiteral("run: Cannot open the archive")) &&
                               missing.contains(QStringLiteral("libzip cannot be loaded")) &&
                               missing.contains(QStringLiteral("libzip-not-installed"));
            std::_Exit(named && found == QStringLiteral("1") &&
                               QFile::exists(f.sub + QStringLiteral("/out.zip"))
                           ? 0
                           : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Each step runs inside try. A step prints only when it raises no error, or when its message lacks
// the text from Want. An empty output therefore means all eleven steps failed for the expected
// reason. Steps 1 and 2 run before any OpenZipFile on the fresh object. Step 5 shows "\" is taken
// as a separator inside entry names. Step 10 adds a file that does not exist.
TEST(ZipPlugin, UnsafeArchivesAndMistakesAreRunTimeErrors)
{
    ZipFixture f;
    makeArchive(f.sub + QStringLiteral("/slip.zip"), {"ok.txt", "../evil.txt"});
    makeArchive(f.sub + QStringLiteral("/deep.zip"), {"a/../../evil.txt"});
    makeArchive(f.sub + QStringLiteral("/back.zip"), {"a\\..\\..\\evil.txt"});
    makeArchive(f.sub + QStringLiteral("/abs.zip"), {"/tmp/evil.txt"});
    makeArchive(f.sub + QStringLiteral("/drive.zip"), {"C:/evil.txt"});
    makeArchive(f.sub + QStringLiteral("/link.zip"), {"link"}, true);
    writeFile(f.sub + QStringLiteral("/junk.zip"), "not a zip");
    const QString got = f.script(QStringLiteral(R"(
procedure Step(n: Integer);
begin
  case n of
    1: z.ExtractFiles(D + '\t', True);
    2: z.AddFile(D + '\a.txt');
    3: begin z.OpenZipFile(D + '\slip.zip'); z.ExtractFiles(D + '\t', True); end;
    4: begin z.OpenZipFile(D + '\deep.zip'); z.ExtractFiles(D + '\t', True); end;
    5: begin z.OpenZipFile(D + '\back.zip'); z.ExtractFiles(D + '\t', True); end;
    6: begin z.OpenZipFile(D + '\abs.zip'); z.ExtractFiles(D + '\t', True); end;
    7: begin z.OpenZipFile(D + '\drive.zip'); z.ExtractFiles(D + '\t', True); end;
    8: begin z.OpenZipFile(D + '\link.zip'); z.ExtractFiles(D + '\t', True); end;
    9: begin z.OpenZipFile(D + '\junk.zip'); z.ExtractFiles(D + '\t', True); end;
    10: begin z.OpenZipFile(D + '\new.zip'); z.AddFile(D + '\none.txt'); end;
    11: begin z.OpenZipFile(D + '\missing.zip'); z.ExtractFiles(D + '\t', True); end;
  end;
end;
function Want(n: Integer): WideString;
begin
  case n of
    1: Result := 'no archive, call OpenZipFile first';
    2: Result := 'no archive, call OpenZipFile first';
    3: Result := '"../evil.txt" would be written outside';
    4: Result := '"a/../../evil.txt" would be written outside';
    5: Result := 'would be written outside';
    6: Result := '"/tmp/evil.txt" has an absolute path';
    7: Result := '"C:/evil.txt" has an absolute path';
    8: Result := '"link" is a link';
    9: Result := 'Not a zip archive';
    10: Result := 'none.txt" to "';
    11: Result := 'No such file';
  else Result := '';
  end;
end;
procedure Main;
var i: Integer;
begin
  for i := 1 to 11 do
    try
      Step(i);
      Print(IntToStr(i) + ': no error');
    except
      if Pos(Want(i), ExceptionParam) = 0 then
        Print(IntToStr(i) + ': ' + ExceptionParam);
    end;
end;)"));
    EXPECT_EQ(got, QString());
    // Refused as a whole: not even the harmless entry before the bad one was written.
    EXPECT_FALSE(QFile::exists(f.sub + QStringLiteral("/t/ok.txt")));
    // Neither the folder holding "t" nor its parent may gain evil.txt; these are the places the
    // relative entries point to.
    EXPECT_FALSE(QFile::exists(f.sub + QStringLiteral("/evil.txt")));
    EXPECT_FALSE(QFile::exists(f.folder() + QStringLiteral("/evil.txt")));
}

TEST(ZipPlugin, ExtractionKeepsFoldersAndStaysInsideALinkedFolder)
{
    ZipFixture f;
    // "dir/" is a folder entry and is not counted, and "./top.txt" lands at the top of the target,
    // so 2 files are written.
    makeArchive(f.sub + QStringLiteral("/tree.zip"), {"dir/", "dir/ü.txt", "./top.txt"});
    EXPECT_EQ(
        ExtractArchive(f.sub + QStringLiteral("/tree.zip"), f.sub + QStringLiteral("/t"), false),
        2);
    EXPECT_EQ(readAll(f.sub + QStringLiteral("/t/dir/ü.txt")), QByteArray("x"));
    EXPECT_EQ(readAll(f.sub + QStringLiteral("/t/top.txt")), QByteArray("x"));
    // A link that already stands in the target folder must not carry an entry elsewhere.
    QDir().mkpath(f.sub + QStringLiteral("/elsewhere"));
    QDir().mkpath(f.sub + QStringLiteral("/u"));
    // QFile::link makes u/dir a link to "elsewhere". Extracting "dir/ü.txt" into u would therefore
    // write through it, and the call must throw instead.
    ASSERT_TRUE(
        QFile::link(f.sub + QStringLiteral("/elsewhere"), f.sub + QStringLiteral("/u/dir")));
    EXPECT_THROW(
        ExtractArchive(f.sub + QStringLiteral("/tree.zip"), f.sub + QStringLiteral("/u"), true),
        Mq::Platform::Script::ScriptException);
    EXPECT_FALSE(QFile::exists(f.sub + QStringLiteral("/elsewhere/ü.txt")));
}

} // namespace
