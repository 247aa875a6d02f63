// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's application object: owns every subsystem for the whole run (settings hive and
// store, document holder, preferences, layout settings, prompts, formats, reader board, mail,
// the main window and its dialogs) and runs the start-up and shut-down step lists over them.
// Created once in main() after the QApplication; main thread only.
#pragma once

#include <app/layout/layoutsettings.h>
#include <app/preferences/preferences.h>
#include <app/startup/commandline.h>
#include <app/startup/documentholder.h>
#include <app/startup/startupsequence.h>
#include <app/startup/videohandler.h>

#include <QStringList>

#include <memory>

namespace Mq::Core {
class TRegistryManager;
class TSettingsBatch;
} // namespace Mq::Core
namespace Mq::Platform::Instance {
class EditorInstanceLock;
}
namespace Mq::Platform::Registry {
class Hive;
}
namespace Mq::Platform::Prompts {
class MessageBoxPrompts;
class Prompts;
} // namespace Mq::Platform::Prompts
namespace Mq::Platform::Mail {
class Mailer;
class ProcessLauncher;
} // namespace Mq::Platform::Mail
namespace Mq::Editing::CompareWidgets {
class TCompareForm;
}
namespace Mq::Formats::Dialogs {
class TBatchFileConvertForm;
}
namespace Mq::Formats::Plugins {
class PluginHost;
}
namespace Mq::App::Hotkeys {
class HotkeyConfig;
}

namespace Mq::App {

class ApplicationDialogs;
class BoardServices;
class CardFormBoard;
class PluginFormats;
class PluginRunDialog;
class PluginTools;
class RunMarker;
class BuiltInFormats;
class PromptingFormatPrompter;
class TForm1;
class TLogoForm;

class Application final : public IStartupSubsystems
{
public:
    explicit Application(const QStringList &arguments);
    // Every message and question goes to prompts (tests); not owned, must outlive the object.
    Application(const QStringList &arguments, Platform::Prompts::Prompts &prompts);
    // The same with plug-ins loaded from pluginFolder instead of the program's own.
    Application(const QStringList &arguments, Platform::Prompts::Prompts &prompts,
                const QString &pluginFolder);
    ~Application() override;

    // The start-up list; then the window is shown with the first document.
    void start();
    // The shut-down list (after the event loop ended).
    void stop();
    TForm1 *window() const { return m_window.get(); }
    // The window's command set is broken (logged): the editor must not run.
    bool refused() const;
    LayoutSettings &layout() { return m_layout; }
    DocumentHolder &document() const { return *m_document; }
    Preferences &preferences() const { return *m_preferences; }
    Core::TRegistryManager &store() const { return *m_store; }
    VideoHandlerHolder &video() { return m_video; }
    BoardServices &boards() const { return *m_boards; }
    // The plug-in host (after the start-up's plug-in step).
    Formats::Plugins::PluginHost *plugins() const { return m_plugins.get(); }
    // The splash window (from the dialogs step until the main window shows).
    TLogoForm *logo() const { return m_logo.get(); }
    // The menu's hot keys (after the start-up's hot-key step).
    Hotkeys::HotkeyConfig *hotkeys() const { return m_hotkeys.get(); }
    // The dialogs the window's commands open (after the window was made).
    ApplicationDialogs &dialogs() const { return *m_dialogs; }
    // The file compare window, made on first use.
    Editing::CompareWidgets::TCompareForm &compareForm();
    // The batch converter's window, made on first use.
    Formats::Dialogs::TBatchFileConvertForm &batchForm();

    void InitApplication() override;
    void CreateInstanceLock() override;
    void CreateMainWindow() override;
    void MigrateVirtualStore() override;
    void CreateDialogs() override;
    void PutHotkeys() override;
    void LoadPreferences() override;
    void LoadLayout() override;
    void OpenReader() override;
    void InitializeSecondStage() override;
    void LoadPlugins() override;
    void RegisterBuiltInFormats() override;
    void FinishSecondStage() override;
    void ReadCommandLine() override;
    void ShowSplash() override;
    void ShowMainWindow() override;
    void SetupVideoHandler() override;
    void OpenFirstDocument() override;
    void FinishStartup() override;
    void DestroyVideoHandler() override;
    void DestroyDialogs() override;
    void SaveWindowSettings() override;
    void DestroySettingsStore() override;
    void DestroyDocument() override;

private:
    QStringList m_arguments;
    QString m_pluginFolder;
    CommandLineOptions m_commandLine;
    std::unique_ptr<Platform::Instance::EditorInstanceLock> m_lock;
    // Tells at start whether the run before ended without its shut-down; gone at a clean end.
    std::unique_ptr<RunMarker> m_runMarker;
    std::unique_ptr<Platform::Registry::Hive> m_hive;
    // The defaults a first run writes as it reads them, held from the hive's creation to the end
    // of start-up and stored in one rewrite.
    std::unique_ptr<Core::TSettingsBatch> m_startSettings;
    bool m_stopped = false;
    std::unique_ptr<Core::TRegistryManager> m_store;
    std::unique_ptr<DocumentHolder> m_document;
    std::unique_ptr<Preferences> m_preferences;
    LayoutSettings m_layout;
    std::unique_ptr<Platform::Prompts::MessageBoxPrompts> m_boxPrompts;
    Platform::Prompts::Prompts *m_prompts = nullptr;
    std::unique_ptr<PromptingFormatPrompter> m_formatPrompter;
    VideoHandlerHolder m_video;
    // Declared before the host that tells it about runs, so that it goes after it.
    std::unique_ptr<PluginRunDialog> m_pluginDialog;
    // Where the plug-ins' entries go; declared before the host that calls it.
    std::unique_ptr<PluginFormats> m_pluginFormats;
    // Declared before the registry, whose plug-in entries call it, so that it goes after it.
    std::unique_ptr<Formats::Plugins::PluginHost> m_plugins;
    std::unique_ptr<PluginTools> m_pluginTools;
    std::unique_ptr<BuiltInFormats> m_formats;
    std::unique_ptr<Platform::Mail::ProcessLauncher> m_launcher;
    std::unique_ptr<Platform::Mail::Mailer> m_mailer;
    std::unique_ptr<BoardServices> m_boards;
    std::unique_ptr<CardFormBoard> m_boardReader; // the main timer's view of the board
    // The window's dialogs; declared before the window, which holds on to them.
    std::unique_ptr<ApplicationDialogs> m_dialogs;
    std::unique_ptr<TForm1> m_window;
    std::unique_ptr<Hotkeys::HotkeyConfig> m_hotkeys;
    // Made with the dialogs: its splash time runs from then.
    std::unique_ptr<TLogoForm> m_logo;
};

} // namespace Mq::App
