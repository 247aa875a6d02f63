// SPDX-License-Identifier: GPL-3.0-or-later
// TBatchFileConvertForm, "Batch file converter": a list of files of any import format, an output
// folder and one export format. Ok converts them all under the progress window (Stop ends the run
// after the file in hand); the window then shows one result per file with its reason or warnings.
// When every file converted without a warning, the list is emptied and the window closes;
// otherwise the files not converted stay listed and a short message points to the result list.
// An existing output is replaced only when the subtitler says so (with answers for all files);
// an output folder that cannot be written is found before the run. While a run is in progress the
// window's buttons are off and Ok, Cancel and closing do not start or leave it (Cancel asks the
// run to stop).
// GUI thread only. The registry and prompts are not owned and must outlive the window.
#pragma once

#include "formatpagesform.h"

#include <formats/batch/batchconversion.h>

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace Mq::Formats::Dialogs {

class TBatchFileConvertForm final : public QDialog
{
public:
    TBatchFileConvertForm(Registry::TFileFactory &registry, Platform::Prompts::Prompts &prompts,
                          QWidget *parent = nullptr);

    // Read on the first showing only: where the output folder and the file choosers start.
    void SetPreferences(const FolderPreferences &folders) { m_folders = folders; }

    // The choosers (tests answer them). Unset: the file dialogs.
    std::function<QStringList(const QString &folder, const QString &filter)> ChooseFiles;
    std::function<QString(const QString &folder)> ChooseDirectory;

    bool Running() const { return m_running; }
    const QList<Batch::BatchFileResult> &LastResults() const { return m_results; }

    QListWidget *FilesListBox() const { return m_files; }
    QLineEdit *OutputDirectory() const { return m_output; }
    QComboBox *SubtitleOutputFormatCombo() const { return m_format; }
    QListWidget *ResultsListBox() const { return m_resultsList; }
    QPushButton *AddFilesButton() const { return m_addFiles; }
    QPushButton *AddDirectoryButton() const { return m_addDirectory; }
    QPushButton *ClearButton() const { return m_clear; }
    QPushButton *BrowseButton() const { return m_browse; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void firstShow();
    void addFiles();
    void addDirectory();
    void browse();
    void run();
    void setControlsEnabled(bool enabled);

    Registry::TFileFactory &m_registry;
    Platform::Prompts::Prompts &m_prompts;
    Batch::BatchConverter m_converter;
    FolderPreferences m_folders;
    bool m_shown = false;
    bool m_running = false;
    bool m_stopRequested = false;
    QString m_startFolder;
    QString m_filter;
    QList<Batch::BatchFileResult> m_results;
    QListWidget *m_files;
    QLineEdit *m_output;
    QComboBox *m_format;
    QListWidget *m_resultsList;
    QPushButton *m_addFiles, *m_addDirectory, *m_clear, *m_browse, *m_ok, *m_cancel;
};

} // namespace Mq::Formats::Dialogs
