// SPDX-License-Identifier: GPL-3.0-or-later
// Rigwarden and the editor on one settings folder: the address Rigwarden stores is where the
// editor, started afterwards, opens its reader board.
#include <app/main/application.h>
#include <app/main/boardservices.h>
#include <media/boards/timecodecardform.h>
#include <platform/instance/instancelock.h>
#include <platform/prompts/prompts.h>
#include <setup/widgets/rigwardenprogram.h>
#include <setup/widgets/setupalpermannreader.h>

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Mq::Media::TTimeCodeCardForm;
using Mq::Platform::Prompts::TestPrompts;

namespace {

// The editor with its board driver: a simulated Alpermann/Velte board jumpered to $1001.
int editorReaderKind()
{
    qputenv("MARROWQUILL_TCBOARD", "sim-pcl@0x1001");
    TestPrompts prompts;
    Mq::App::Application app({QStringLiteral("Marrowquill"), QStringLiteral("-nologo")}, prompts);
    app.start();
    const int kind = app.boards().form().ReaderKind();
    // While this editor runs, Rigwarden on the real lock refuses to start.
    TestPrompts setupPrompts;
    Mq::Platform::Registry::Hive hive(Mq::Platform::Registry::Hive::defaultFolder());
    Mq::Setup::RigwardenProgram setup({QStringLiteral("Rigwarden")}, hive, setupPrompts,
                                      Mq::Platform::Instance::defaultLockPath());
    EXPECT_EQ(setup.Start(), 1);
    app.stop();
    qunsetenv("MARROWQUILL_TCBOARD");
    return kind;
}

} // namespace

TEST(RigwardenAndEditor, TheEditorOpensTheBoardAtTheAddressRigwardenStored)
{
    QTemporaryDir settings;
    QTemporaryDir runtime;
    const QByteArray outerSettings = qgetenv("MARROWQUILL_REGISTRY_DIR");
    qputenv("MARROWQUILL_REGISTRY_DIR", settings.path().toUtf8());

    // First run: the default "$240" finds no board at $1001.
    EXPECT_EQ(editorReaderKind(), TTimeCodeCardForm::NoBoard);

    {
        Mq::Platform::Registry::Hive hive(Mq::Platform::Registry::Hive::defaultFolder());
        TestPrompts prompts;
        Mq::Setup::RigwardenProgram setup(
            {QStringLiteral("Rigwarden"), QStringLiteral("/AlpermannVelte")}, hive, prompts,
            runtime.filePath(QStringLiteral("Marrowquill.exe.lock")));
        ASSERT_EQ(setup.Start(), std::nullopt);
        setup.AlpermannPage()->CardAddress->setEditText(QStringLiteral("$1001"));
        setup.AlpermannPage()->Next->click();
        ASSERT_TRUE(setup.Session().Ended());
        EXPECT_EQ(setup.Session().ExitStatus(), 0);
    }

    EXPECT_EQ(editorReaderKind(), TTimeCodeCardForm::Alpermann);
    qputenv("MARROWQUILL_REGISTRY_DIR", outerSettings);
}
