// SPDX-License-Identifier: GPL-3.0-or-later
// What the export and import windows share: a list of formats ("Caption (*.ext)"), one property
// page per format (tabs hidden, the list chooses), the file name with Browse, Ok and Cancel.
// Formats come in through AddFormat (the window's own, then those the plug-ins register); each
// format is added once by its name, and adding it puts it into the format registry too. A plug-in
// page's show function runs when its page is shown.
//
// GUI thread only. The registry and prompts are not owned and must outlive the window; the entries
// it adopted point at its pages until it is destroyed, which clears them.
#pragma once

#include <formats/registry/exportfile.h>

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace Mq::Core {
class TMemManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}
namespace Mq::Formats::Plugins {
class PluginHost;
}
namespace Mq::Formats::Registry {
class TFileFactory;
}

namespace Mq::Formats::Dialogs {

// Where the Browse dialog starts: in SubtitleDirectory unless the last selected folder is used.
struct FolderPreferences
{
    bool UseLastSelectedFolder = false;
    QString SubtitleDirectory;
};

class TFormatPagesForm : public QDialog
{
public:
    ~TFormatPagesForm() override;

    // Where the plug-ins' AddExportFile or AddImportFile entries go. An entry of the window's kind
    // is listed once by name (a repeated name is left out and logged) and gets a page of the window
    // when it has none; every entry it keeps goes into the registry. Entries of another kind (the
    // tools a plug-in registers through the same call) go into the registry only, never into the
    // list.
    void AddFormat(std::unique_ptr<Registry::TExportFile> entry);

    // Kept for the next showing; the document and host are not owned.
    void SetDocument(Core::TMemManager *document) { m_document = document; }
    void SetPluginHost(Plugins::PluginHost *host) { m_host = host; }
    void SetFolders(const FolderPreferences &folders) { m_folders = folders; }

    int FormatCount() const;
    // The entry of the selected format; null when there is none.
    Registry::TExportFile *CurrentEntry() const;
    QWidget *PageOf(const QString &name) const;

    // The Browse dialog (tests answer it): the chosen file, empty when cancelled. Unset: the file
    // dialog of the window's kind.
    std::function<QString(const QString &folder, const QString &filter)> ChooseFile;

    // The reasons of the last Ok that failed, or the warnings of the one that worked.
    const QStringList &Warnings() const { return m_warnings; }

    QListWidget *FileFormatCombo() const { return m_list; }
    QStackedWidget *PageControl1() const { return m_pages; }
    QLineEdit *FilePath() const { return m_filePath; }
    // Says that the last Ok was stopped or cancelled by the subtitler; hidden otherwise.
    QLabel *StatusLine() const { return m_status; }
    QPushButton *BrowseButton() const { return m_browse; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

    void accept() override;

protected:
    TFormatPagesForm(Registry::TPluginType kind, Registry::TFileFactory &registry,
                     Platform::Prompts::Prompts &prompts, QWidget *parent);
    void showEvent(QShowEvent *event) override;

    // Reads or writes path through entry on the document; false with its reasons in warnings.
    virtual bool Process(const QString &path, const Registry::TExportFile &entry,
                         Core::TMemManager &document, QStringList &warnings) = 0;
    // "Error saving: " or "Error loading: ".
    virtual QString ErrorPrefix() const = 0;
    // The status line after a run the subtitler stopped or cancelled, for path.
    virtual QString StoppedText(const QString &path) const = 0;
    virtual QString RunFileDialog(const QString &folder, const QString &filter) = 0;
    // Whether Ok may go on to path (an export asks before replacing a file); true by default.
    virtual bool MayUse(const QString &path);
    // path is the one Browse returned last (the save dialog asked about replacing it there).
    bool ChosenByBrowse(const QString &path) const;

    Registry::TFileFactory &m_registry;
    Platform::Prompts::Prompts &m_prompts;
    Core::TMemManager *m_document = nullptr;
    Plugins::PluginHost *m_host = nullptr;

private:
    void showPage(int row);
    void runShowFunction(const Registry::TExportFile &entry);
    void browse();

    Registry::TPluginType m_kind;
    QHash<QString, Registry::TExportFile *> m_entries; // by Name; owned by the registry
    QListWidget *m_list;
    QStackedWidget *m_pages;
    QLineEdit *m_filePath;
    QLabel *m_status;
    QPushButton *m_browse;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    FolderPreferences m_folders;
    QString m_lastFolder;
    QString m_browsed;
    QStringList m_warnings;
};

} // namespace Mq::Formats::Dialogs
