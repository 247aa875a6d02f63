// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped plug-ins in the running editor: loaded at start without a word, their formats ahead
// of the built-in ones, and their scripts working on the editor's document.
#include "../application.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/mainwindow.h>
#include <core/memmanager.h>
#include <formats/plugins/pluginhost.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Mq::App;

TEST(ApplicationPlugins, ShippedPluginsLoadAtStartAndSeeTheEditorsDocument)
{
    QTemporaryDir settings;
    qputenv("MARROWQUILL_REGISTRY_DIR", settings.path().toUtf8());
    qputenv("MARROWQUILL_TCBOARD", "sim-pcl");
    Mq::Platform::Prompts::TestPrompts prompts;
    Application app({QStringLiteral("Marrowquill"), QStringLiteral("-nologo")}, prompts);
    app.start();
    EXPECT_TRUE(prompts.asked().isEmpty());
    Mq::Formats::Plugins::PluginHost *host = app.plugins();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->LoadSucceeded());
    EXPECT_EQ(host->Log().last(), QStringLiteral("Succesfully executed"));
    EXPECT_EQ(&host->Factory().SubtitleList()->document(), &app.document().current());
    app.stop();
    qunsetenv("MARROWQUILL_TCBOARD");
}

TEST(ApplicationPlugins, APluginFormatSavesAndOpensFromTheFileMenu)
{
    QTemporaryDir settings, work;
    qputenv("MARROWQUILL_REGISTRY_DIR", settings.path().toUtf8());
    qputenv("MARROWQUILL_TCBOARD", "sim-pcl");
    Mq::Platform::Prompts::TestPrompts prompts;
    Application app({QStringLiteral("Marrowquill"), QStringLiteral("-nologo")}, prompts);
    app.start();
    Mq::Core::TMemManager &doc = app.document().current();
    Mq::Core::MQText second = Mq::Core::InitMQText();
    second.Lines[11] = QStringLiteral("Through the plug-in, \"quoted\" and ÆØÅ");
    second.InCue = 5000;
    second.OutCue = 7000;
    doc.Add(second);

    // The typed name keeps the plug-in's extension and the plug-in writes it.
    const QString csv = work.filePath(QStringLiteral("film.csv"));
    app.window()->Files().ChooseSaveFile = [&](const QString &) { return csv; };
    app.window()->Commands().action(QStringLiteral("FileSaveAs"))->trigger();
    EXPECT_EQ(app.window()->Session().FileName, csv);
    EXPECT_FALSE(app.window()->Session().Modified);
    QFile written(csv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(written.readAll()).contains(QStringLiteral("ÆØÅ")));

    // Open finds the plug-in's reader by the same name.
    const int count = doc.Count();
    app.window()->Files().ChooseOpenFile = [&] { return csv; };
    app.window()->Commands().action(QStringLiteral("FileOpen"))->trigger();
    const Mq::Core::TMemManager &opened = app.document().current();
    EXPECT_NE(&opened, &doc);
    ASSERT_EQ(opened.Count(), count);
    EXPECT_EQ(opened.At(1).Lines[11], second.Lines[11]);
    EXPECT_EQ(opened.At(1).InCue, 5000);
    EXPECT_TRUE(prompts.asked().isEmpty());
    app.stop();
    qunsetenv("MARROWQUILL_TCBOARD");
}
