// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/startup/startupsequence.h>

#include <QStringList>

#include <gtest/gtest.h>

using namespace Mq::App;

namespace {

// Records what each subsystem does, as the real ones would: the menu exists once the main
// window is made, the store is gone after its destruction, and so on.
class RecordingSubsystems final : public IStartupSubsystems
{
public:
    // Events in the order the steps were called; the tests read positions from it.
    QStringList events;

    void InitApplication() override { events << "app"; }
    void CreateInstanceLock() override { events << "lock"; }
    // Sets both flags in one step, as the real window creation makes the settings store and the
    // commands together.
    void CreateMainWindow() override
    {
        events << "store created"
               << "menu created";
        m_store = true;
        m_menu = true;
    }
    // Records a different event when the store is missing. A wrong order then also fails
    // contains("migrated"), not only the ordering check.
    void MigrateVirtualStore() override { events << (m_store ? "migrated" : "migrated no store"); }
    void CreateDialogs() override { events << "dialogs"; }
    // Likewise, "hotkeys" appears only when the menu already exists.
    void PutHotkeys() override { events << (m_menu ? "hotkeys" : "hotkeys without menu"); }
    void LoadPreferences() override { events << "preferences loaded"; }
    void LoadLayout() override { events << "layout"; }
    void OpenReader() override { events << "reader"; }
    void InitializeSecondStage() override { events << "second stage"; }
    void LoadPlugins() override { events << "plugins"; }
    void RegisterBuiltInFormats() override { events << "formats"; }
    void FinishSecondStage() override { events << "second stage done"; }
    void ReadCommandLine() override { events << "command line"; }
    void ShowSplash() override { events << "splash"; }
    void ShowMainWindow() override { events << "shown"; }
    void SetupVideoHandler() override { events << "video"; }
    void OpenFirstDocument() override { events << "first document"; }
    void FinishStartup() override { events << "initialized"; }
    void DestroyVideoHandler() override { events << "video freed"; }
    void DestroyDialogs() override
    {
        // "LastBackupNr lost" records a write attempted after DestroySettingsStore cleared
        // m_store.
        events << (m_store ? "LastBackupNr written" : "LastBackupNr lost");
    }
    void SaveWindowSettings() override { events << (m_store ? "window saved" : "window lost"); }
    void DestroySettingsStore() override
    {
        events << "store destroyed";
        m_store = false;
    }
    void DestroyDocument() override { events << "document freed"; }

private:
    bool m_store = false;
    bool m_menu = false;
};

// Compares the first occurrence of each event. A missing event stops this helper with an ASSERT,
// which returns only from the helper, so the test goes on to its later checks.
void expectBefore(const QStringList &events, const char *first, const char *second)
{
    const qsizetype a = events.indexOf(QString::fromLatin1(first));
    const qsizetype b = events.indexOf(QString::fromLatin1(second));
    ASSERT_GE(a, 0) << first;
    ASSERT_GE(b, 0) << second;
    EXPECT_LT(a, b) << first << " before " << second;
}

} // namespace

// Runs the real start-up list against the recorder and checks each dependency that the list's
// order must keep, plus FinishStartup being last.
TEST(StartupSequence, StepsRunInTheOrderTheSubsystemsNeed)
{
    RecordingSubsystems s;
    RunSteps(StartupSteps(s));
    const QStringList &e = s.events;
    EXPECT_TRUE(e.contains("migrated"));
    expectBefore(e, "migrated", "preferences loaded");
    EXPECT_TRUE(e.contains("hotkeys"));
    expectBefore(e, "menu created", "hotkeys");
    expectBefore(e, "plugins", "formats");
    expectBefore(e, "preferences loaded", "reader");
    expectBefore(e, "shown", "video");
    expectBefore(e, "shown", "first document");
    expectBefore(e, "video", "first document");
    EXPECT_EQ(e.last(), QStringLiteral("initialized"));
}

// Start-up runs first so the store and menu flags are set. The events are then cleared so only
// shut-down is compared. The exact expected list checks both the order and that every settings
// write happened while m_store was still true.
TEST(StartupSequence, ShutdownWritesSettingsWhileTheStoreExists)
{
    RecordingSubsystems s;
    RunSteps(StartupSteps(s));
    s.events.clear();
    RunSteps(ShutdownSteps(s));
    const QStringList expected{"video freed", "LastBackupNr written", "window saved",
                               "store destroyed", "document freed"};
    EXPECT_EQ(s.events, expected);
}
