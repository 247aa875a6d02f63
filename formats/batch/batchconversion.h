// SPDX-License-Identifier: GPL-3.0-or-later
// Batch conversion: every listed file is read through the registry's importers into a fresh
// document and written with one export entry into an output folder. A file that fails to read is
// never written (no output from an empty or half-read document), no output ever replaces a file of
// the run (the file itself or another input), a second file with an output name already written
// in this run is skipped, and an existing file is replaced only with consent and never when it is
// read-only; each file gets its own result with the reason, and the run goes on.
// The checks and the questions come first, in file order; then the files are converted side by
// side, on worker threads (one per core) where the registry's formats allow it and on the calling
// thread otherwise, each output written and synced by its own converter. Results keep the files'
// order. Run is called on the main thread; the registry is not owned and must outlive the
// converter.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace Mq::Formats::Registry {
class TFileFactory;
struct TExportFile;
} // namespace Mq::Formats::Registry

namespace Mq::Formats::Batch {

// The output file: folder joined with the file's name whose extension is replaced by fileType
// (a name without an extension gets one). An empty folder means the input file's own folder.
QString BatchOutputName(const QString &outputFolder, const QString &inputFile,
                        const QString &fileType);

// Every file in folder and its subfolders that an import entry reads, in a stable order (full
// paths). Symbolic links to folders are not followed, so a link loop cannot make it run forever.
QStringList CollectImportFiles(const QString &folder, const Registry::TFileFactory &registry);

// The open dialog's filter: "All subtitle files (*.a *.b ...)" then one "Caption (*.ext)" per
// import entry, joined by ";;"; an extension is listed once.
QString BatchOpenFilter(const Registry::TFileFactory &registry);

struct BatchFileResult
{
    QString input;
    QString output; // the name written, or that would have been written
    bool converted = false;
    // Why the file was not converted, or the warnings of its conversion.
    QStringList messages;
};

class BatchConverter final
{
public:
    explicit BatchConverter(Registry::TFileFactory &registry) : m_registry(registry) {}

    // Called on the calling thread after each file with the number done; false stops the run:
    // the files in hand are finished, the files not reached get no result.
    using Step = std::function<bool(int done)>;

    // Asked before an existing output file is replaced, once for each output, before any file is
    // converted; true replaces it. Unset: existing files are kept.
    using AskReplace = std::function<bool(const QString &output)>;

    // Converts files with entry into outputFolder. Refuses to start while a run is in
    // progress (a window's event loop can call back in): the result is then one failed entry.
    QList<BatchFileResult> Run(const QStringList &files, const QString &outputFolder,
                               const Registry::TExportFile *entry, const Step &step = {},
                               const AskReplace &askReplace = {});
    bool Running() const { return m_running; }

private:
    BatchFileResult convert(const QString &input, const QString &output,
                            const Registry::TExportFile &entry);

    Registry::TFileFactory &m_registry;
    bool m_running = false;
};

// One line per file for the subtitler: "Converted: in -> out", "Converted with warnings: in -> out:
// warnings" or "Not converted: in: reason".
QStringList DescribeResults(const QList<BatchFileResult> &results);

} // namespace Mq::Formats::Batch
