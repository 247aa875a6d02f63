// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shut-down as ordered lists of named steps over the subsystems. The order is the
// contract the rest of the editor relies on: the settings migration before the preferences read
// their values, hot keys after every menu command exists, plug-ins before the built-in formats
// (plug-in formats stand first in the registry), the video handler after the window is shown,
// the first document after both; at exit the dialogs that write settings ("LastBackupNr") go
// before the settings store.
//
// The lists hold references to the subsystems object, which must outlive them. Thread: main.
#pragma once

#include <QString>

#include <vector>

namespace Mq::App {

class IStartupSubsystems
{
public:
    virtual ~IStartupSubsystems() = default;
    // Start-up
    virtual void InitApplication() = 0;     // title, help folder
    virtual void CreateInstanceLock() = 0;  // the single-instance marker (a failure is logged)
    virtual void CreateMainWindow() = 0;    // FormCreate: document, settings store, commands
    virtual void MigrateVirtualStore() = 0; // once, when "VirtualStoreMigrated" is not set
    virtual void CreateDialogs() = 0;       // preferences, layout, reader board, splash, ...
    virtual void PutHotkeys() = 0;          // the hot-key file onto the menu commands
    virtual void LoadPreferences() = 0;
    virtual void LoadLayout() = 0;
    virtual void OpenReader() = 0;            // time-code reader at "TimeCardAddress"
    virtual void InitializeSecondStage() = 0; // fonts, hidden items, main timer, frame rate
    virtual void LoadPlugins() = 0;
    virtual void RegisterBuiltInFormats() = 0;
    virtual void FinishSecondStage() = 0; // update check, formatting tags
    virtual void ReadCommandLine() = 0;
    virtual void ShowSplash() = 0;
    virtual void ShowMainWindow() = 0;    // shown and laid out
    virtual void SetupVideoHandler() = 0; // on the shown video area; preview when asked
    virtual void OpenFirstDocument() = 0;
    virtual void FinishStartup() = 0; // Initialized, layout again, focus, caret
    // Shut-down, after the close query allowed it
    virtual void DestroyVideoHandler() = 0;
    virtual void DestroyDialogs() = 0;     // the preferences write "LastBackupNr"
    virtual void SaveWindowSettings() = 0; // placement, tool bars, recent list, ...
    virtual void DestroySettingsStore() = 0;
    virtual void DestroyDocument() = 0;
};

// One step: a subsystem's operation under the name the log shows.
struct StartupStep
{
    QString name;
    IStartupSubsystems *subsystems;
    void (IStartupSubsystems::*operation)();

    void run() const { (subsystems->*operation)(); }
};

std::vector<StartupStep> StartupSteps(IStartupSubsystems &subsystems);
std::vector<StartupStep> ShutdownSteps(IStartupSubsystems &subsystems);
// Runs the steps in order; each start and end is logged.
void RunSteps(const std::vector<StartupStep> &steps);

} // namespace Mq::App
