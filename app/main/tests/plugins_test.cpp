// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped plug-ins in the running editor: loaded at start without a word, their formats ahead
// of the built-in ones, and their scripts working on the editor's document.
#include "../application.h"

#include <core/memmanager.h>
#include <formats/plugins/pluginhost.h>
#include <platform/prompts/prompts.h>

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
