// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's dialogs behind the window's commands: the preferences, the recording windows, the
// backup recovery, the open and save choices, import, export, batch, print and file compare
// windows; each answers what the subtitler chose and the command's area carries it out. The window
// is given this object when it is built, so every command finds its dialog. Each dialog is made
// when it is first used, as a Qt child of the window, and kept for the session, so it opens again
// as it was left; only the export and import windows are made by Create once the window exists,
// because the formats register into them while the plug-ins load. Destroy frees the preferences and
// recording windows while the settings store still exists; the rest go with the window.
//
// The services belong to the application and outlive this object; the plug-in host and the
// reader board are the application's, made in later start-up steps. Main thread only.
#pragma once

#include <app/mainwindow/commands/dialogs.h>

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}
namespace Mq::Editing::CompareWidgets {
class TCompareForm;
}
namespace Mq::Formats::Dialogs {
class TBatchFileConvertForm;
class TExportForm;
class TImportForm;
struct FolderPreferences;
} // namespace Mq::Formats::Dialogs
namespace Mq::Formats::Plugins {
class PluginHost;
}
namespace Mq::App::Hotkeys {
class HotkeyConfig;
}
namespace Mq::App::Widgets {
class TPreferencesForm;
}
namespace Mq::App::Video {
class TPostCaptureConfig;
class TRecordingStatus;
class TVideoFileManagerForm;
} // namespace Mq::App::Video

namespace Mq::App {

class BoardServices;
class BuiltInFormats;
class DocumentHolder;
class Preferences;
class Printing;
class TForm1;
class VideoHandlerHolder;

struct DialogServices
{
    DocumentHolder &document;
    Preferences &preferences;
    Core::TRegistryManager &store;
    Platform::Prompts::Prompts &prompts;
    VideoHandlerHolder &video;
    BuiltInFormats &formats;
    // Null until the plug-ins are loaded, the reader board until the dialogs are made and the
    // hot keys until the menu is read.
    const std::unique_ptr<Formats::Plugins::PluginHost> &plugins;
    const std::unique_ptr<BoardServices> &boards;
    const std::unique_ptr<Hotkeys::HotkeyConfig> &hotkeys;
};

class ApplicationDialogs final : public FileDialogs, public VideoDialogs, public ToolDialogs
{
public:
    explicit ApplicationDialogs(const DialogServices &services);
    ~ApplicationDialogs() override;

    // The help pages of the program's data folder (the source tree's when run from a build).
    static QString HelpFolder();

    // Makes the export and import windows as children of window; the export window adds its DVD
    // format at once. The other dialogs are made on first use.
    void Create(TForm1 &window);
    // Frees the preferences and recording windows (they write to the settings store); the
    // preferences' backup number is stored whether or not their window was ever opened.
    void Destroy();

    Formats::Dialogs::TExportForm &ExportForm() const { return *m_exportForm; }
    Formats::Dialogs::TImportForm &ImportForm() const { return *m_importForm; }
    // The batch converter's window, made on first use.
    Formats::Dialogs::TBatchFileConvertForm &BatchForm();
    // The file compare window, made on first use; CloseCompareForm frees it.
    Editing::CompareWidgets::TCompareForm &CompareForm();
    void CloseCompareForm();

    // Test seams: the file chosen in place of the open and save dialogs (unset: the dialogs).
    std::function<QString()> OpenFileAnswer;
    std::function<QString(const QString &suggestion)> SaveFileAnswer;

    QString ChooseBackup() override;
    QString ChooseOpenFile(int &filterIndex) override;
    QString ChooseSaveFile(const QString &suggestion, int &filterIndex) override;
    bool CanImport() override;
    ImportedDocument Import() override;
    std::optional<QStringList> Export(Core::TMemManager &document,
                                      const QFont &editorFont) override;
    void Print(const PrintJob &job) override;
    void PrintPreview(const PrintJob &job) override;
    bool ShowVideoConfiguration() override;
    void ShowPostCaptureDialog() override;
    void ShowClipManager() override;
    void ShowDriverDialog(const QString &title) override;
    bool ShowRecordingStatus() override;
    void CloseRecordingStatus() override;
    FitRangeAnswer ChooseFitRange() override;
    QString ChooseFolder(const QString &start) override;
    void ShowPreferences(const QString &startPage,
                         Editing::Spell::SpellEngine &spellEngine) override;
    void PreferencesApplied() override;
    void ShowKeyboardConfiguration() override;
    void BatchConvert(const QFont &editorFont) override;
    void FileCompare(const QFont &editorFont, const QString &fileName) override;

private:
    Formats::Dialogs::FolderPreferences folders() const;
    // Made on first use, connected as it is made.
    Widgets::TPreferencesForm &preferencesForm();
    Printing &printing();

    DialogServices m_services;
    TForm1 *m_window = nullptr;
    QPointer<Widgets::TPreferencesForm> m_preferencesForm;
    QPointer<Video::TVideoFileManagerForm> m_clipManager;
    QPointer<Video::TRecordingStatus> m_recordingStatus;
    QPointer<Video::TPostCaptureConfig> m_postCapture;
    Formats::Dialogs::TExportForm *m_exportForm = nullptr;
    Formats::Dialogs::TImportForm *m_importForm = nullptr;
    QPointer<Formats::Dialogs::TBatchFileConvertForm> m_batchForm;
    std::unique_ptr<Printing> m_printing;
    QString m_dvdFontFamily; // the editor's, as the last export or batch run was given it
    std::unique_ptr<Editing::CompareWidgets::TCompareForm> m_compareForm; // its own window
};

} // namespace Mq::App
