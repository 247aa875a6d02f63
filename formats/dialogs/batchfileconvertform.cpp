// SPDX-License-Identifier: GPL-3.0-or-later
#include "batchfileconvertform.h"

#include <core/widgets/progressform.h>
#include <formats/registry/filefactory.h>
#include <platform/help/helptopics.h>
#include <platform/prompts/prompts.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <optional>

namespace Mq::Formats::Dialogs {

using Platform::Prompts::Button;
using Platform::Prompts::Kind;
using Registry::TExportFile;

namespace {

// Auto-default is off so Enter never presses these buttons; only Ok is made the default button.
QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Found before the run: a folder that takes no file would otherwise fail every file at its end.
bool folderWritable(const QString &folder)
{
    // The X pattern makes QTemporaryFile create a uniquely named file inside the folder. open()
    // fails when no file can be created there, and the probe removes its file when it goes out of
    // scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".mqbatch.XXXXXX")));
    return probe.open();
}

} // namespace

// The converter is built on the same registry the format list is read from.
TBatchFileConvertForm::TBatchFileConvertForm(Registry::TFileFactory &registry,
                                             Platform::Prompts::Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_registry(registry), m_prompts(prompts), m_converter(registry)
{
    setObjectName(QStringLiteral("BatchFileConvertForm"));
    setWindowTitle(QStringLiteral("Batch file converter"));
    Mq::Platform::Help::setTopic(this, Mq::Platform::Help::TopicBatchConvert);
    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("FilesListBox"));
    m_addFiles = button("AddFilesButton", QStringLiteral("Add files"), this);
    m_addDirectory = button("AddDirectoryButton", QStringLiteral("Add directory"), this);
    m_clear = button("ClearButton", QStringLiteral("Clear"), this);
    m_output = new QLineEdit(this);
    m_output->setObjectName(QStringLiteral("OutputDirectory"));
    m_browse = button("BrowseButton", QStringLiteral("Browse"), this);
    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("SubtitleOutputFormatCombo"));
    m_resultsList = new QListWidget(this);
    m_resultsList->setObjectName(QStringLiteral("ResultsListBox"));
    m_resultsList->setVisible(false);
    m_ok = button("OkButton", QStringLiteral("Ok"), this);
    m_ok->setDefault(true);
    m_cancel = button("CancelButton", QStringLiteral("Cancel"), this);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Files to convert:"), this), 0, 0, 1, 2);
    grid->addWidget(m_files, 1, 0, 4, 1);
    grid->addWidget(m_addFiles, 1, 1);
    grid->addWidget(m_addDirectory, 2, 1);
    grid->addWidget(m_clear, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Output directory:"), this), 5, 0, 1, 2);
    grid->addWidget(m_output, 6, 0);
    grid->addWidget(m_browse, 6, 1);
    grid->addWidget(new QLabel(QStringLiteral("Subtitle file output format:"), this), 7, 0, 1, 2);
    grid->addWidget(m_format, 8, 0);
    grid->addWidget(m_resultsList, 9, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    resize(560, 420);

    connect(m_addFiles, &QPushButton::clicked, this, [this] { addFiles(); });
    connect(m_addDirectory, &QPushButton::clicked, this, [this] { addDirectory(); });
    // Clear empties only the files to convert; the result list keeps the last run's lines.
    connect(m_clear, &QPushButton::clicked, m_files, &QListWidget::clear);
    connect(m_browse, &QPushButton::clicked, this, [this] { browse(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TBatchFileConvertForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_shown limits the combo fill and the output folder default to the first program-made
    // showing. Later showings keep what the user changed.
    if (!event->spontaneous() && !m_shown) {
        m_shown = true;
        firstShow();
    }
}

void TBatchFileConvertForm::firstShow()
{
    // Only export entries are offered. Each item stores a raw pointer to its registry entry, so
    // the registry must keep these entries while this window lives.
    for (int i = 0; i < m_registry.Count(); ++i) {
        const TExportFile *entry = m_registry.Items(i);
        if (entry->PluginType == Registry::ptExportFile)
            m_format->addItem(
                QStringLiteral("%1 (.%2)").arg(entry->Caption, entry->FileType),
                QVariant::fromValue(static_cast<void *>(const_cast<TExportFile *>(entry))));
    }
    // Example: with UseLastSelectedFolder off and a subtitle directory set, both the output folder
    // and the choosers start there. Otherwise they start in the process's current directory.
    m_startFolder = m_folders.UseLastSelectedFolder || m_folders.SubtitleDirectory.isEmpty()
                        ? QDir::currentPath()
                        : m_folders.SubtitleDirectory;
    m_output->setText(m_startFolder);
}

void TBatchFileConvertForm::addFiles()
{
    // Built on the first Add files and cached for later ones.
    if (m_filter.isEmpty())
        m_filter = Batch::BatchOpenFilter(m_registry);
    // When ChooseFiles is set, it replaces the file dialog; an empty list means nothing was
    // chosen.
    const QStringList chosen =
        ChooseFiles ? ChooseFiles(m_startFolder, m_filter)
                    : QFileDialog::getOpenFileNames(this, QStringLiteral("Add files"),
                                                    m_startFolder, m_filter);
    // The next chooser starts in the folder of the first chosen file.
    if (!chosen.isEmpty())
        m_startFolder = QFileInfo(chosen.first()).absolutePath();
    m_files->addItems(chosen);
}

void TBatchFileConvertForm::addDirectory()
{
    const QString folder =
        ChooseDirectory ? ChooseDirectory(m_startFolder)
                        : QFileDialog::getExistingDirectory(this, QStringLiteral("Add directory"),
                                                            m_startFolder);
    if (folder.isEmpty())
        return;
    // An empty result leaves the list as it is and only informs the user.
    const QStringList found = Batch::CollectImportFiles(folder, m_registry);
    if (found.isEmpty()) {
        m_prompts.message(Kind::Information,
                          QStringLiteral("No subtitle files were found in ") + folder, Button::Ok);
        return;
    }
    m_files->addItems(found);
}

void TBatchFileConvertForm::browse()
{
    // Starts in the folder the output field names now.
    const QString folder = ChooseDirectory
                               ? ChooseDirectory(m_output->text())
                               : QFileDialog::getExistingDirectory(
                                     this, QStringLiteral("Output directory"), m_output->text());
    if (!folder.isEmpty())
        m_output->setText(QDir(folder).absolutePath() + QLatin1Char('/'));
}

void TBatchFileConvertForm::setControlsEnabled(bool enabled)
{
    // Cancel is left out of this list so it stays usable during a run to ask for a stop.
    for (QWidget *w : {static_cast<QWidget *>(m_files), static_cast<QWidget *>(m_output),
                       static_cast<QWidget *>(m_format), static_cast<QWidget *>(m_addFiles),
                       static_cast<QWidget *>(m_addDirectory), static_cast<QWidget *>(m_clear),
                       static_cast<QWidget *>(m_browse), static_cast<QWidget *>(m_ok)})
        w->setEnabled(enabled);
}

void TBatchFileConvertForm::accept()
{
    // Ok pressed again through the progress window's event processing: one run at a time.
    if (Running())
        return;
    run();
}

void TBatchFileConvertForm::reject()
{
    // The window's close button also reaches here through QDialog's close handling. Because the
    // window stays visible, that close is ignored while a run is in progress.
    if (Running()) {
        m_stopRequested = true;
        return;
    }
    QDialog::reject();
}

void TBatchFileConvertForm::run()
{
    QStringList files;
    for (int i = 0; i < m_files->count(); ++i)
        files << m_files->item(i)->text();
    // Null when the combo holds no export format, because the empty variant yields a null pointer.
    const auto *entry = static_cast<const TExportFile *>(m_format->currentData().value<void *>());
    const QString folder = m_output->text().trimmed();
    QString problem;
    // The checks run in this order, and only the first one that fails is reported; nothing is
    // converted.
    if (files.isEmpty())
        problem = QStringLiteral("There are no files to convert.");
    else if (!entry)
        problem = QStringLiteral("Choose the output format.");
    else if (folder.isEmpty())
        problem = QStringLiteral("Specify the output directory.");
    else if (!QFileInfo(folder).isDir())
        problem = QStringLiteral("The output directory does not exist: ") + folder;
    else if (!folderWritable(folder))
        problem = QStringLiteral("The output directory cannot be written to: ") + folder;
    if (!problem.isEmpty()) {
        m_prompts.message(Kind::Information, problem, Button::Ok);
        return;
    }

    // Set before anything can process events: a second Ok must find the run in progress.
    m_running = true;
    Core::Widgets::TProgressForm progress(this);
    progress.SetMin(0);
    // The position counts converted files, so with 10 files it ends at 10.
    progress.SetMax(int(files.size()));
    progress.SetPosition(0);
    progress.SetCaption(QStringLiteral("Please wait while batch processing files."));
    progress.SetRunning(true);
    setControlsEnabled(false);
    progress.show();
    // Reset here so a stop asked for during an earlier run does not end this one at once.
    m_stopRequested = false;
    // "Yes to all" / "No to all" answer the files after, too.
    std::optional<bool> replaceAll;
    // Called only for an output that exists. The default answer is No, so an unattended Enter
    // keeps the old file.
    auto askReplace = [&](const QString &output) {
        if (replaceAll)
            return *replaceAll;
        const Button answer = m_prompts.message(
            Kind::Confirmation,
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(output),
            Button::Yes | Button::No | Button::YesToAll | Button::NoToAll, Button::No);
        // Example: Yes to all stores true, and every later existing output is replaced without a
        // prompt; No to all stores false and keeps them all.
        if (answer == Button::YesToAll || answer == Button::NoToAll)
            replaceAll = answer == Button::YesToAll;
        return answer == Button::Yes || answer == Button::YesToAll;
    };
    // The progress callback returns false to end the run after the current file. The results hold
    // one entry per file handled.
    m_results = m_converter.Run(
        files, folder, entry,
        [&](int done) {
            progress.SetPosition(done);
            QCoreApplication::processEvents();
            // False when the progress window's own stop ends its Running state or when Cancel set
            // m_stopRequested.
            return progress.Running() && !m_stopRequested;
        },
        askReplace);
    // Example: 10 files stopped after the fourth give 4 results, so the run counts as stopped.
    const bool stopped = m_results.size() < files.size();
    progress.close();
    setControlsEnabled(true);
    // Cleared only after the controls are back, so a queued Ok or Cancel still sees the run in
    // progress.
    m_running = false;

    m_resultsList->clear();
    m_resultsList->addItems(Batch::DescribeResults(m_results));
    m_resultsList->setVisible(true);
    if (stopped)
        return; // the list stays as it was, for another run
    QStringList failed;
    int warned = 0;
    // A failed file is not also counted as warned, even if it has messages.
    for (const Batch::BatchFileResult &r : std::as_const(m_results)) {
        if (!r.converted)
            failed << r.input;
        else if (!r.messages.isEmpty())
            ++warned;
    }
    // After a finished run the list keeps only the failed files, ready for another try.
    m_files->clear();
    // Every file converted with no messages: the list is already empty and the dialog closes as
    // accepted.
    if (failed.isEmpty() && warned == 0) {
        QDialog::accept();
        return;
    }
    m_files->addItems(failed);
    // The reasons and warnings stay in the window's result list, which scrolls: a message box
    // of hundreds of lines would be taller than the screen.
    QString text = QStringLiteral("%1 of %2 files were converted.")
                       .arg(files.size() - failed.size())
                       .arg(files.size());
    if (warned > 0)
        text += QStringLiteral(" %1 of them with warnings.").arg(warned);
    text += QStringLiteral("\nThe list in the batch window says why for each file.");
    m_prompts.message(Kind::Warning, text, Button::Ok);
}

} // namespace Mq::Formats::Dialogs
