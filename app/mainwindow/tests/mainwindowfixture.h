// SPDX-License-Identifier: GPL-3.0-or-later
// A main window over in-memory services: settings in a given hive, queued prompts, fake formats
// and a recording mail launcher. Offscreen.
#pragma once

#include <app/layout/layoutsettings.h>
#include <app/mainwindow/mainwindow.h>
#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <app/startup/fileformats.h>
#include <app/startup/videohandler.h>
#include <core/settings/registrymanager.h>
#include <platform/mail/mailer.h>
#include <platform/prompts/prompts.h>
#include <platform/registry/hive.h>

#include <memory>

namespace Mq::App::Testing {

// Opens files whose name contains "ok" with three subtitles and "empty" with none; any other
// fails with the reason "The file is too short."; saves when saveWorks.
class FakeFormats final : public IFileFormats
{
public:
    bool Open(const QString &fileName, Core::TMemManager &document, QStringList &) override;
    bool Save(const QString &fileName, Core::TMemManager &, QStringList &) override;
    bool CanSave(const QString &fileName) const override { return fileName.endsWith(".pac"); }
    // Records "<name> with cues" or "<name> without cues".
    bool SaveText(const QString &fileName, Core::TMemManager &, bool withCues,
                  QStringList &) override;
    // Names containing "texts" open as three subtitles "<name> i" with cues i s..i s + 1 s;
    // names containing "fail" never save; openWarnings come with every successful open.
    QStringList openWarnings;
    bool saveWorks = true;
    QStringList saved;
};

struct FakeLauncher final : Platform::Mail::Launcher
{
    bool start(const QString &program, const QStringList &arguments) override
    {
        calls.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char('|')));
        return true;
    }
    QStringList calls;
};

struct FakeVideo final : IVideoHandler
{
    int PlayState() const override { return playState; }
    void Stop() override { ++stops; }
    void StartPreview() override { ++previews; }
    void GenerateTimeCodes() override { ++regenerated; }
    bool HasFrameOfTimeCode(int32_t) const override { return true; }
    void SeekToTimeCode(int32_t) override {}
    void SeekToFirstFrame() override {}
    void ResizeVideoWindow() override {}
    bool Busy() const override { return busy; }
    bool EnableStillImages() const override { return stillImages; }
    bool DisableDisplayModeActivation() const override { return noDisplayModeKeys; }
    int playState = -1, stops = 0, previews = 0, regenerated = 0;
    bool busy = false, stillImages = false, noDisplayModeKeys = false;
};

class WindowFixture
{
public:
    // hive: null for a fresh in-memory one. windowPrompts: what the window asks through (null:
    // the queued prompts below); not owned.
    explicit WindowFixture(Platform::Registry::Hive *hive = nullptr,
                           Platform::Prompts::Prompts *windowPrompts = nullptr);
    ~WindowFixture();

    Platform::Registry::Hive &hive() { return *m_hive; }
    // A document of count subtitles "Text i" (bottom row), cues 1 s apart, loaded as on start-up.
    void loadDocument(int count);

    std::unique_ptr<Platform::Registry::Hive> ownHive;
    Platform::Registry::Hive *m_hive;
    std::unique_ptr<Core::TRegistryManager> store;
    DocumentHolder document;
    Preferences preferences{QStringLiteral("/tmp")};
    LayoutSettings layout;
    Platform::Prompts::TestPrompts prompts;
    VideoHandlerHolder video;
    FakeFormats formats;
    FakeLauncher launcher;
    Platform::Mail::Mailer mailer{launcher};
    std::unique_ptr<TForm1> window;
};

} // namespace Mq::App::Testing
