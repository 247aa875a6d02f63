// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's dialogs behind the window's commands: the preferences, the recording windows, the
// backup recovery, import, export, batch, print and file compare windows. The window is given
// this object when it is built, so every command finds its dialog; the dialogs themselves are
// made by Create once the window exists (they are its Qt children) and freed with it, the
// preferences and recording windows earlier by Destroy while the settings store still exists.
//
// The services belong to the application and outlive this object; the plug-in host and the
// reader board are the application's, made in later start-up steps. Main thread only.
#pragma once

#include <app/mainwindow/commands/dialogs.h>

#include <QPointer>
#include <QString>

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

    // Makes the dialogs as children of window; the export window adds its DVD format at once.
    void Create(TForm1 &window);
    // Frees the preferences and recording windows (they write to the settings store).
    void Destroy();

    Widgets::TPreferencesForm &PreferencesForm() const;
    Formats::Dialogs::TExportForm &ExportForm() const { return *m_exportForm; }
    Formats::Dialogs::TImportForm &ImportForm() const { return *m_importForm; }
    // The file compare window, made on first use; CloseCompareForm frees it.
    Editing::CompareWidgets::TCompareForm &CompareForm();
    void CloseCompareForm();

    QString ChooseBackup() override;
    void Import() override;
    void Export() override;
    void Print() override;
    void PrintPreview() override;
    bool ShowVideoConfiguration() override;
    void ShowPostCaptureDialog() override;
    void ShowClipManager() override;
    void ShowDriverDialog(const QString &title) override;
    bool ShowRecordingStatus() override;
    void CloseRecordingStatus() override;
    FitRangeAnswer ChooseFitRange() override;
    QString ChooseFolder(const QString &start) override;
    void ShowPreferences(const QString &startPage) override;
    void PreferencesApplied() override;
    void ShowKeyboardConfiguration() override;
    void BatchConvert() override;
    void FileCompare() override;

private:
    Formats::Dialogs::FolderPreferences folders() const;

    DialogServices m_services;
    TForm1 *m_window = nullptr;
    QPointer<Widgets::TPreferencesForm> m_preferencesForm;
    QPointer<Video::TVideoFileManagerForm> m_clipManager;
    QPointer<Video::TRecordingStatus> m_recordingStatus;
    QPointer<Video::TPostCaptureConfig> m_postCapture;
    Formats::Dialogs::TExportForm *m_exportForm = nullptr;
    Formats::Dialogs::TImportForm *m_importForm = nullptr;
    Formats::Dialogs::TBatchFileConvertForm *m_batchForm = nullptr;
    std::unique_ptr<Printing> m_printing;
    std::unique_ptr<Editing::CompareWidgets::TCompareForm> m_compareForm; // its own window
};

} // namespace Mq::App
