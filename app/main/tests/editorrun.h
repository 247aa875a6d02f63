// SPDX-License-Identifier: GPL-3.0-or-later
// The editor as the application builds it, for one test: its own settings and work folders, a
// simulated reader board, test prompts, and the command and key helpers a subtitler's actions
// need. Construction starts the application, destruction stops it. Test code, GUI thread only.
#pragma once

#include "../application.h"
#include "../applicationdialogs.h"
#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/editorcontrol.h>
#include <app/mainwindow/mainwindow.h>
#include <app/mainwindow/stage.h>
#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <platform/prompts/prompts.h>
#include <platform/registry/hive.h>

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace Mq::App::Testing {

class EditorRun
{
public:
    // settings: written to the store before the editor starts (the settings it starts with).
    explicit EditorRun(const std::function<void(Core::TRegistryManager &)> &settings = {})
    {
        qputenv("MARROWQUILL_REGISTRY_DIR", m_settings.path().toUtf8());
        qputenv("MARROWQUILL_TCBOARD", "sim-pcl");
        {
            // The weekly update check of a test run asks this machine, where nobody answers.
            Platform::Registry::Hive hive(m_settings.path());
            Core::TRegistryManager store(hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), false);
            store.Write(QStringLiteral("UpdateInformationPage"),
                        QStringLiteral("http://127.0.0.1:1/"));
            if (settings)
                settings(store);
        }
        app = std::make_unique<Application>(
            QStringList{QStringLiteral("Marrowquill"), QStringLiteral("-nologo")}, prompts);
        app->start();
        app->preferences().SubtitleDirectory = work.path();
    }
    virtual ~EditorRun()
    {
        app->stop();
        app.reset();
        qunsetenv("MARROWQUILL_TCBOARD");
    }
    TForm1 &window() { return *app->window(); }
    FileCommands &files() { return window().Files(); }
    ApplicationDialogs &dialogs() { return app->dialogs(); }
    Core::TMemManager &document() { return app->document().current(); }
    void trigger(const char *name)
    {
        window().Commands().find(QString::fromLatin1(name))->trigger();
    }
    bool enabled(const char *name)
    {
        return window().Commands().find(QString::fromLatin1(name))->isEnabled();
    }
    // File > Open, with the file chosen in the open dialog.
    void open(const QString &file)
    {
        dialogs().OpenFileAnswer = [file] { return file; };
        trigger("FileOpen");
        dialogs().OpenFileAnswer = nullptr;
    }
    // What the subtitler types into the editor, as keys.
    void type(const QString &text)
    {
        QWidget *editor = window().StageArea().editor()->widget();
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }

    QTemporaryDir m_settings, work;
    Platform::Prompts::TestPrompts prompts;
    std::unique_ptr<Application> app;
};

} // namespace Mq::App::Testing
