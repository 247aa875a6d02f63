// SPDX-License-Identifier: GPL-3.0-or-later
#include "batchconversion.h"

#include <core/mainthread.h>
#include <core/memmanager.h>
#include <formats/registry/filefactory.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopedValueRollback>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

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
    m_registry.ForgetWorkerAnswers();

    // Every input of the run, by the file it is: an output meeting any of them (same.pac ->
    // same.usf beside same.usf) would destroy a file the run still has to read or has read.
    std::set<FileId> inputs;
    for (const QString &input : files)
        if (const auto id = fileId(input))
            inputs.insert(*id);

    // The plan, in file order on this thread, before anything is written: what each file's
    // output is and why it is not converted, with the questions asked once for each output. The
    // files sharing an output name form one chain: its files are tried in order until one
    // converts, and the ones after it are skipped.
    const qsizetype count = files.size();
    QList<BatchFileResult> planned(count);
    QList<QList<qsizetype>> chains;
    QHash<QString, qsizetype> chainOf;
    QHash<QString, bool> replaceAnswer;
    for (qsizetype i = 0; i < count; ++i) {
        const QString &input = files[i];
        const QString output = BatchOutputName(outputFolder, input, entry->FileType);
        BatchFileResult &r = planned[i];
        r.input = input;
        r.output = output;
        const std::optional<FileId> existing = fileId(output);
        QString reason;
        if (sameFile(input, output))
            reason = QStringLiteral("The converted file would replace the file itself.");
        else if (existing && inputs.count(*existing))
            reason = QStringLiteral("The converted file would replace %1, a file of this batch.")
                         .arg(output);
        else if (existing && isReadOnly(output))
            reason = QStringLiteral("%1 exists and is read-only: it was not replaced.").arg(output);
        const QString key = QFileInfo(output).absoluteFilePath();
        if (reason.isEmpty() && existing) {
            if (!replaceAnswer.contains(key))
                replaceAnswer.insert(key, askReplace && askReplace(output));
            if (!replaceAnswer.value(key))
                reason = QStringLiteral("%1 already exists: it was not replaced.").arg(output);
        }
        r.messages = reason.isEmpty() ? QStringList() : QStringList{reason};
        const auto chain = chainOf.constFind(key);
        if (chain == chainOf.cend()) {
            chainOf.insert(key, chains.size());
            chains.append(QList<qsizetype>{i});
        } else {
            chains[*chain].append(i);
        }
    }

    // The chains are converted side by side: on worker threads where the formats allow it, the
    // others on this thread. Each output is written whole and synced by its own converter, so no
    // file waits for another's disk. The results keep the files' order.
    // Each worker fills only its own files' slots; nothing is resized while they run.
    BatchFileResult *const slot = planned.data();
    const QList<QList<qsizetype>> &chainList = chains;
    QList<bool> done(count, false);
    std::mutex lock;
    std::condition_variable finished;
    int doneCount = 0;
    std::atomic<bool> stop{false};
    auto runChain = [&](const QList<qsizetype> &chain) {
        bool written = false;
        for (const qsizetype i : chain) {
            BatchFileResult &r = slot[i];
            if (written)
                r.messages = {QStringLiteral(
                    "Another file of this batch was already converted to this name.")};
            else if (r.messages.isEmpty())
                r = convert(r.input, r.output, *entry);
            written = written || r.converted;
            const std::lock_guard guard(lock);
            done[i] = true;
            ++doneCount;
            finished.notify_all();
        }
    };
    // Workers only under an application, whose main thread answers their questions meanwhile.
    const bool threads = QCoreApplication::instance() && Core::IsMainThread();
    QList<qsizetype> here, anywhere;
    for (qsizetype c = 0; c < chains.size(); ++c) {
        const bool any =
            threads && std::all_of(chains[c].cbegin(), chains[c].cend(), [&](qsizetype i) {
                return m_registry.ConvertsOnAnyThread(files[i], *entry);
            });
        (any ? anywhere : here).append(c);
    }
    const QList<qsizetype> &onWorkers = anywhere;
    std::atomic<qsizetype> next{0};
    const int cores = std::max(1, QThread::idealThreadCount());
    const int workerCount = int(std::min<qsizetype>(cores, anywhere.size()));
    std::atomic<int> working{workerCount};
    std::vector<std::thread> workers;
    for (int w = 0; w < workerCount; ++w)
        workers.emplace_back([&] {
            // After a stop, the chain in hand is finished and no other is started.
            for (qsizetype k = next++; k < onWorkers.size() && !stop; k = next++)
                runChain(chainList[onWorkers[k]]);
            const std::lock_guard guard(lock);
            --working;
            finished.notify_all();
        });
    // This thread converts its own chains in order, and reports and listens between files.
    int reported = 0;
    qsizetype ownNext = 0;
    auto report = [&] {
        int now = 0;
        {
            const std::lock_guard guard(lock);
            now = doneCount;
        }
        for (; reported < now; ++reported)
            if (step && !step(reported + 1))
                stop = true;
    };
    for (;;) {
        report();
        if (!stop && ownNext < here.size()) {
            runChain(chainList[here[ownNext++]]);
            continue;
        }
        {
            std::unique_lock wait(lock);
            if (working == 0)
                break;
            finished.wait_for(wait, std::chrono::milliseconds(5));
        }
        // The questions and settings the workers wait for are answered here.
        QCoreApplication::processEvents();
    }
    for (std::thread &w : workers)
        w.join();
    report();

    QList<BatchFileResult> results;
    for (qsizetype i = 0; i < count; ++i)
        if (done[i])
            results.append(planned[i]);
    return results;
}

BatchFileResult BatchConverter::convert(const QString &input, const QString &output,
                                        const TExportFile &entry)
{
    BatchFileResult result{input, output, false, {}};
    // Some readers take an empty file for an empty document; it would become an empty output.
    if (const QFileInfo file(input); file.isFile() && file.size() == 0) {
        result.messages.append(
            QStringLiteral("%1 is empty (0 bytes): it holds no subtitles to convert.").arg(input));
        return result;
    }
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
