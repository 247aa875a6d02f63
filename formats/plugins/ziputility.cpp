// SPDX-License-Identifier: GPL-3.0-or-later
// TZipPlugin on libzip, and its declarations.
#include "ziputility.h"
#include "registration.h"

#include "objectmodel.h"
#include "zipforwards.h"

#include <core/atomicfile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <zip.h>

namespace Mq::Formats::Plugins {

using namespace Platform::Script;

namespace {

using namespace Registration;

// libzip's message for an error record, read as UTF-8.
QString zipError(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// Owns an open archive. The destructor discards it, which drops every change not written by
// zip_close. A caller whose zip_close succeeded sets zip to null, so the destructor does nothing.
struct Archive
{
    zip_t *zip = nullptr;
    ~Archive()
    {
        if (zip)
            zip_discard(zip);
    }
};

// Every use of libzip starts here: the library is loaded with the first archive.
zip_t *openArchive(const QString &path, int flags)
{
    // A library that fails to load is reported like an open failure, naming the archive, and no
    // libzip function is called.
    if (const Core::Result<void> loaded = ZipLibrary().load(); !loaded)
        throw ScriptException(
            QStringLiteral("Cannot open the archive \"%1\": %2").arg(path, loaded.error()));
    int code = 0;
    // zip_open reports failure only as a code. It is put into a temporary error record to get
    // libzip's text, and the record is freed before the throw.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (!z) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = zipError(&error);
        zip_error_fini(&error);
        throw ScriptException(
            QStringLiteral("Cannot open the archive \"%1\": %2").arg(path, reason));
    }
    return z;
}

// True only for an entry made on Unix whose upper 16 bits of external attributes hold the link
// file type. Example: 0xA1FF0000 >> 16 is 0xA1FF, and masked with S_IFMT it gives 0xA000, S_IFLNK.
// A failed lookup counts as no link.
bool isLink(zip_t *z, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

} // namespace

// Gives a relative path under the target folder, or throws. Backslashes count as separators, empty
// and "." parts are dropped, and a trailing slash marks a folder. Examples: "docs\.\a.txt" becomes
// "docs/a.txt" and "a//b/" becomes "a/b/"; "/x", "C:x" and "../x" are refused, and "./" has no
// name.
QString SafeEntryPath(const QString &entryName, bool link)
{
    auto refuse = [&](const char *why) {
        throw ScriptException(
            QStringLiteral("The zip entry \"%1\" %2").arg(entryName, QLatin1String(why)));
    };
    // Links are refused before any name check, whatever their name.
    if (link)
        refuse("is a link and is not extracted");
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (name.startsWith(QLatin1Char('/')) || drive.match(name).hasMatch())
        refuse("has an absolute path and would be written outside the target folder");
    QStringList parts;
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Any ".." part is refused, even one like "a/../b" that would stay inside the folder.
        if (part == QLatin1String(".."))
            refuse("would be written outside the target folder");
        if (part != QLatin1String("."))
            parts << part;
    }
    if (parts.isEmpty())
        refuse("has no name");
    return parts.join(QLatin1Char('/')) +
           (name.endsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString());
}

// Returns the number of files written. Folder entries, and existing files skipped because
// overwrite is false, are not counted. The first failure throws, and files already written stay.
int ExtractArchive(const QString &archive, const QString &folder, bool overwrite,
                   const ExtractLimits &limits)
{
    Archive a;
    a.zip = openArchive(archive, ZIP_RDONLY);
    // A negative count leaves both loops empty, so the result is 0.
    const zip_int64_t count = zip_get_num_entries(a.zip, 0);
    // Every name is checked before the first file is written.
    QStringList targets;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(a.zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            throw ScriptException(QStringLiteral("Cannot read the archive \"%1\": %2")
                                      .arg(archive, zipError(zip_get_error(a.zip))));
        targets << SafeEntryPath(QString::fromUtf8(raw), isLink(a.zip, zip_uint64_t(i)));
    }
    const QDir base(folder);
    if (!base.mkpath(QStringLiteral(".")))
        throw ScriptException(QStringLiteral("Cannot make the folder \"%1\"").arg(folder));
    // The trailing slash stops a sibling folder from passing the prefix test: with root "/out/", a
    // file in "/out2" fails.
    const QString root = QFileInfo(base.absolutePath()).canonicalFilePath() + QLatin1Char('/');
    int written = 0;
    qint64 bytes = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        // One target was appended per entry, in order, so index i matches entry i.
        const QString &relative = targets.at(i);
        const QString target = base.absoluteFilePath(relative);
        if (relative.endsWith(QLatin1Char('/'))) {
            base.mkpath(relative);
            continue;
        }
        const QFileInfo info(target);
        // The parent folders are made before the link check, because canonicalFilePath gives an
        // empty string for a path that does not exist, and that would fail the prefix test.
        if (!base.mkpath(QFileInfo(relative).path()))
            throw ScriptException(QStringLiteral("Cannot make the folder for \"%1\"").arg(target));
        // A link already in the target folder must not carry the file elsewhere.
        if (!(QFileInfo(info.absolutePath()).canonicalFilePath() + QLatin1Char('/'))
                 .startsWith(root))
            throw ScriptException(
                QStringLiteral("The zip entry \"%1\" would be written outside the target folder")
                    .arg(relative));
        if (info.exists() && !overwrite)
            continue;
        // From here on, every path out of this iteration must close in, which is why the writer's
        // failure below closes it first.
        zip_file_t *in = zip_fopen_index(a.zip, zip_uint64_t(i), 0);
        if (!in)
            throw ScriptException(QStringLiteral("Cannot read \"%1\" from \"%2\": %3")
                                      .arg(relative, archive, zipError(zip_get_error(a.zip))));
        Core::AtomicFileWriter out(target);
        char buffer[65536];
        if (!out.write(buffer, 0)) { // the temporary file could not be made
            zip_fclose(in);
            throw ScriptException(
                QStringLiteral("Cannot write \"%1\": %2").arg(target, out.commit().error()));
        }
        zip_int64_t n = 0;
        QString failure;
        while ((n = zip_fread(in, buffer, sizeof buffer)) > 0) {
            bytes += n;
            // bytes is summed over every file of the archive, not per file, and a negative
            // maxBytes means no limit. Example: with maxBytes 100 and two 60-byte files, the
            // second file's chunk takes the sum to 120 and stops it; the first file is already
            // written. The chunk that crosses the limit is not written.
            if (limits.maxBytes >= 0 && bytes > limits.maxBytes) {
                failure =
                    QStringLiteral("the archive holds more than %1 bytes").arg(limits.maxBytes);
                break;
            }
            // A failed write leaves failure empty, so the check below takes the reason from
            // commit.
            if (!out.write(buffer, n))
                break; // the commit says why
            if (limits.progress)
                limits.progress();
        }
        // The loop also ends when zip_fread returns 0 or less; a negative n is a read error. The
        // limit and write breaks leave n positive.
        if (n < 0)
            failure = zipError(zip_file_get_error(in));
        zip_fclose(in);
        // Only a file read without error is committed; any other target is never committed.
        if (failure.isEmpty())
            if (auto committed = out.commit(); !committed)
                failure = committed.error();
        if (!failure.isEmpty())
            throw ScriptException(QStringLiteral("Cannot extract \"%1\" to \"%2\": %3")
                                      .arg(relative, target, failure));
        ++written;
    }
    return written;
}

// A name that does not exist yet, or names a folder, is accepted unopened. An existing file must
// open for reading. The name is kept as given and goes through ScriptPath at each use.
bool ZipPluginObject::OpenZipFile(const QString &fileName)
{
    const QString path = ScriptPath(fileName);
    const QFileInfo info(path);
    if (info.exists() && !info.isDir()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
    }
    m_fileName = fileName;
    return true;
}

// Each call writes every file named so far, not only the new one. Entries are stored under the
// file name alone, without folders, and ZIP_FL_OVERWRITE lets a later file replace an entry of the
// same name: after "a/x.txt" and "b/x.txt" the entry x.txt holds b/x.txt.
void ZipPluginObject::AddFile(const QString &fileName, const std::function<void()> &progress)
{
    if (m_fileName.isEmpty())
        throw ScriptException(
            QStringLiteral("TZipPlugin.AddFile: no archive, call OpenZipFile first"));
    m_specs << fileName;
    // FilesAdded stays 0 until zip_close has written the archive, so any throw below leaves it at
    // 0.
    m_filesAdded = 0;
    Archive a;
    a.zip = openArchive(ScriptPath(m_fileName), ZIP_CREATE);
    for (const QString &spec : std::as_const(m_specs)) {
        const QString path = ScriptPath(spec);
        const QFileInfo info(path);
        if (!info.isFile())
            throw ScriptException(
                QStringLiteral("Cannot add \"%1\" to \"%2\": no such file").arg(path, m_fileName));
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *source =
            zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, &error);
        const QByteArray entry = info.fileName().toUtf8();
        // When zip_file_add succeeds, the archive takes the source. Only on failure is it freed
        // here.
        if (!source || zip_file_add(a.zip, entry.constData(), source,
                                    ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            const QString reason = source ? zipError(zip_get_error(a.zip)) : zipError(&error);
            if (source)
                zip_source_free(source);
            zip_error_fini(&error);
            throw ScriptException(
                QStringLiteral("Cannot add \"%1\" to \"%2\": %3").arg(path, m_fileName, reason));
        }
        zip_error_fini(&error);
        if (progress)
            progress();
    }
    // The throw leaves a.zip set, so Archive's destructor discards the unwritten archive.
    if (zip_close(a.zip) != 0)
        throw ScriptException(QStringLiteral("Cannot write the archive \"%1\": %2")
                                  .arg(m_fileName, zipError(zip_get_error(a.zip))));
    a.zip = nullptr;
    m_filesAdded = int(m_specs.size());
}

int ZipPluginObject::ExtractFiles(const QString &folder, bool overwrite,
                                  const ExtractLimits &limits)
{
    if (m_fileName.isEmpty())
        throw ScriptException(
            QStringLiteral("TZipPlugin.ExtractFiles: no archive, call OpenZipFile first"));
    // Reset first, so a throw from ExtractArchive leaves FilesAdded at 0 rather than an earlier
    // count.
    m_filesAdded = 0;
    m_filesAdded = ExtractArchive(ScriptPath(m_fileName), ScriptPath(folder), overwrite, limits);
    return m_filesAdded;
}

void registerZipPlugin(ScriptEngine &e)
{
    const QString cls = S("TZipPlugin");
    // A declaration the engine refuses ends the program, naming what was refused.
    auto must = [](bool ok, const char *what) {
        if (!ok)
            qFatal("plug-in interface: declaration refused: %s", what);
    };
    auto zip = [](CallContext &c) -> ZipPluginObject & {
        auto *o = c.selfAs<ZipPluginObject>();
        if (!o)
            throw ScriptException(QStringLiteral("Invalid object"));
        return *o;
    };
    must(e.addClassFor<ZipPluginObject>(cls), "TZipPlugin");
    must(e.addMethod(cls, S("Constructor Create( )"),
                     [](CallContext &c) {
                         // A new object has no archive; AddFile and ExtractFiles throw until
                         // OpenZipFile succeeds.
                         c.setResultObject(std::make_shared<ZipPluginObject>(), Ownership::Script);
                     }),
         "TZipPlugin.Create");
    must(e.addMethod(cls, S("Procedure AddFile( sFileName : WideString)"),
                     [zip](CallContext &c) {
                         // Checked after each file is added, so a script interrupt can end a long
                         // AddFile before the archive is written.
                         zip(c).AddFile(c.toString(0), [&c] { c.checkInterrupt(); });
                     }),
         "AddFile");
    must(e.addMethod(
             cls,
             S("Function ExtractFiles( sExtractBaseDir : WideString; bOverWrite : boolean) : "
               "integer"),
             [zip](CallContext &c) {
                 ExtractLimits limits;
                 // Called after each chunk is written, so a script interrupt can end a long
                 // extraction between chunks.
                 limits.progress = [&c] { c.checkInterrupt(); };
                 c.setResult(zip(c).ExtractFiles(c.toString(0), c.toBool(1), limits));
             }),
         "ExtractFiles");
    must(e.addMethod(cls, S("Function OpenZipFile( sFileName : WideString) : boolean"),
                     [zip](CallContext &c) { c.setResult(zip(c).OpenZipFile(c.toString(0))); }),
         "OpenZipFile");
    must(e.addProperty(cls, S("ZipFileName"), S("WideString"), PropertyAccess::ReadOnly,
                       [zip](CallContext &c) { c.setResult(zip(c).ZipFileName()); }, {}),
         "ZipFileName");
    must(e.addProperty(cls, S("FilesAdded"), S("integer"), PropertyAccess::ReadOnly,
                       [zip](CallContext &c) { c.setResult(zip(c).FilesAdded()); }, {}),
         "FilesAdded");
}

} // namespace Mq::Formats::Plugins
