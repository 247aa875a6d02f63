// SPDX-License-Identifier: GPL-3.0-or-later
#include "batchconversion.h"

#include <core/memmanager.h>
#include <formats/registry/filefactory.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Mq::Formats::Batch {

using Registry::TExportFile;

namespace {

// Also true for a hard link or a symbolic link to the input, which a name comparison misses.
bool sameFile(const QString &a, const QString &b)
{
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).toStdString()),
                                       std::filesystem::path(QFile::encodeName(b).toStdString()),
                                       error) &&
           !error;
}

using FileId = std::pair<dev_t, ino_t>;

// The file a name leads to (links followed), or nothing when it does not exist.
std::optional<FileId> fileId(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

bool isReadOnly(const QString &path)
{
    struct stat st
    {
    };
    const QByteArray name = QFile::encodeName(path);
    return ::stat(name.constData(), &st) == 0 &&
           ((st.st_mode & 0222) == 0 || ::access(name.constData(), W_OK) != 0);
}

} // namespace

QString BatchOutputName(const QString &outputFolder, const QString &inputFile,
                        const QString &fileType)
{
    const QFileInfo input(inputFile);
    QString name = input.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    name += QLatin1Char('.') + fileType;
    const QString folder = outputFolder.isEmpty() ? input.path() : outputFolder;
    return QDir::cleanPath(QDir(folder).filePath(name));
}

QStringList CollectImportFiles(const QString &folder, const Registry::TFileFactory &registry)
{
    QStringList files;
    // Without FollowSymlinks the walk does not enter linked folders, so a loop ends.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (registry.FindByExtension(path, Registry::ptImportFile))
            files.append(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

QString BatchOpenFilter(const Registry::TFileFactory &registry)
{
    QStringList patterns, filters;
    for (int i = 0; i < registry.Count(); ++i) {
        const TExportFile *entry = registry.Items(i);
        if (entry->PluginType != Registry::ptImportFile || entry->FileType.isEmpty())
            continue;
        const QString pattern = QStringLiteral("*.") + entry->FileType;
        if (!patterns.contains(pattern, Qt::CaseInsensitive))
            patterns.append(pattern);
        filters.append(QStringLiteral("%1 (%2)").arg(entry->Caption, pattern));
    }
    filters.prepend(QStringLiteral("All subtitle files (%1)").arg(patterns.join(QLatin1Char(' '))));
    return filters.join(QStringLiteral(";;"));
}

QList<BatchFileResult> BatchConverter::Run(const QStringList &files, const QString &outputFolder,
                                           const TExportFile *entry, const Step &step,
                                           const AskReplace &askReplace)
{
    if (m_running)
        return {{QString(),
                 QString(),
                 false,
                 {QStringLiteral("A batch conversion is already running.")}}};
    if (!entry || entry->PluginType != Registry::ptExportFile)
        return {{QString(), QString(), false, {QStringLiteral("No output format is chosen.")}}};
    const QScopedValueRollback running(m_running, true);
    QList<BatchFileResult> results;
    QSet<QString> written;
    // Every input of the run, by the file it is: an output meeting any of them (same.pac ->
    // same.usf beside same.usf) would destroy a file the run still has to read or has read.
    std::set<FileId> inputs;
    for (const QString &input : files)
        if (const auto id = fileId(input))
            inputs.insert(*id);
    auto skip = [&](const QString &input, const QString &output, const QString &reason) {
        results.append({input, output, false, {reason}});
    };
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &input = files[i];
        const QString output = BatchOutputName(outputFolder, input, entry->FileType);
        const QString key = QFileInfo(output).absoluteFilePath();
        const std::optional<FileId> existing = fileId(output);
        if (written.contains(key))
            skip(input, output,
                 QStringLiteral("Another file of this batch was already converted to this name."));
        else if (sameFile(input, output))
            skip(input, output,
                 QStringLiteral("The converted file would replace the file itself."));
        else if (existing && inputs.count(*existing))
            skip(input, output,
                 QStringLiteral("The converted file would replace %1, a file of this batch.")
                     .arg(output));
        else if (existing && isReadOnly(output))
            skip(input, output,
                 QStringLiteral("%1 exists and is read-only: it was not replaced.").arg(output));
        else if (existing && !(askReplace && askReplace(output)))
            skip(input, output,
                 QStringLiteral("%1 already exists: it was not replaced.").arg(output));
        else {
            results.append(convert(input, output, *entry));
            if (results.last().converted)
                written.insert(key);
        }
        if (step && !step(int(i + 1)))
            break;
    }
    return results;
}

BatchFileResult BatchConverter::convert(const QString &input, const QString &output,
                                        const TExportFile &entry)
{
    BatchFileResult result{input, output, false, {}};
    // A fresh document for each file: nothing of the file before can reach this one's output.
    Core::TMemManager document;
    if (!m_registry.LoadFile(input, document, &result.messages))
        return result;
    result.converted = m_registry.SaveFile(output, &entry, document, &result.messages);
    return result;
}

QStringList DescribeResults(const QList<BatchFileResult> &results)
{
    QStringList lines;
    for (const BatchFileResult &r : results) {
        if (r.converted && r.messages.isEmpty())
            lines.append(QStringLiteral("Converted: %1 -> %2").arg(r.input, r.output));
        else if (r.converted)
            lines.append(QStringLiteral("Converted with warnings: %1 -> %2: %3")
                             .arg(r.input, r.output, r.messages.join(QLatin1Char(' '))));
        else
            lines.append(QStringLiteral("Not converted: %1: %2")
                             .arg(r.input.isEmpty() ? QStringLiteral("-") : r.input,
                                  r.messages.join(QLatin1Char(' '))));
    }
    return lines;
}

} // namespace Mq::Formats::Batch
