// SPDX-License-Identifier: GPL-3.0-or-later
// The program block: the editor's lock held by another process, the switches and the main window.
#include <setup/widgets/choosetimecodeboard.h>
#include <setup/widgets/rigwardenprogram.h>
#include <setup/widgets/setupadriennereader.h>
#include <setup/widgets/setupalpermannreader.h>

#include <platform/prompts/prompts.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Mq::Setup;
using Mq::Platform::Prompts::TestPrompts;
using Mq::Platform::Registry::Hive;
using Mq::Platform::Registry::Root;
using Mq::Platform::Registry::Value;

namespace {

// Each run gets its own temporary folder, registry and prompt recorder. They are declared before
// program, so they are built before it and destroyed after it. Without a lockPath, the lock file
// lies in that folder, and no process holds it.
class ProgramRun
{
public:
    // lockPath: the editors' lock file; empty for one of its own that no editor holds.
    explicit ProgramRun(QStringList parameters = {}, const QString &lockPath = {})
        : program(QStringList{QStringLiteral("/usr/bin/Rigwarden")} + parameters, hive, prompts,
                  lockPath.isEmpty() ? dir.filePath(QStringLiteral("Marrowquill.exe.lock"))
                                     : lockPath)
    {}
    // Collects the text of every prompt shown, in order, so a test can compare the whole message
    // list in one check.
    QStringList texts() const
    {
        QStringList t;
        for (const auto &p : prompts.asked())
            t << p.text;
        return t;
    }

    // Declared first, so its path already exists when the hive file and the default lock path are
    // built from it.
    QTemporaryDir dir;
    Hive hive{dir.filePath(QStringLiteral("registry"))};
    TestPrompts prompts;
    // Declared last, so it is built from the members above and destroyed before them, as it needs
    // them to outlive it.
    RigwardenProgram program;
};

// Counts visible top-level windows that are pages. dynamic_cast yields null for any other widget,
// so each window adds 0 or 1. After a plain Start with the chooser as main window, this gives 1.
int pagesOnScreen()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += dynamic_cast<THardwareTemplateForm *>(w) && w->isVisible();
    return n;
}

} // namespace

TEST(RigwardenProgram, ARunningEditorGetsOnlyTheCloseMessage)
{
    // A separate folder holds the lock, so all three runs below share one lock path.
    QTemporaryDir runtime;
    const QString lock = runtime.filePath(QStringLiteral("Marrowquill.exe.lock"));
    ProgramRun run({}, lock);
    QProcess editor;
    // The helper named by MQ_LOCK_HOLDER gets the lock path. The test waits until it prints
    // "held", so the lock is taken before Start checks it.
    editor.start(QStringLiteral(MQ_LOCK_HOLDER), {lock});
    ASSERT_TRUE(editor.waitForReadyRead(10000)) << editor.errorString().toStdString();
    ASSERT_EQ(editor.readAllStandardOutput().trimmed(), QByteArray("held"));

    // The lock check comes first: status 1, a single message, and no page is created at all.
    EXPECT_EQ(run.program.Start(), 1);
    EXPECT_EQ(run.texts(), QStringList{QStringLiteral("Close Marrowquill before running setup.")});
    EXPECT_EQ(run.program.MainWindow(), nullptr);
    EXPECT_EQ(run.program.Chooser(), nullptr) << "no page is made";
    EXPECT_EQ(pagesOnScreen(), 0);
    // The switch that moves the settings is refused too.
    ProgramRun move({QStringLiteral("/MoveRegistry")}, lock);
    // The settings to move exist, yet the destination key stays absent, because the lock check
    // refuses the move before it starts.
    ASSERT_TRUE(move.hive.setValue(Root::ClassesRoot, VirtualStoreKey, QStringLiteral("Font"),
                                   Value::string(QStringLiteral("Verdana"))));
    EXPECT_EQ(move.program.Start(), 1);
    EXPECT_FALSE(move.hive.keyExists(Root::LocalMachine, MoveDestinationKey));

    // Once the editor has ended, setup runs.
    editor.closeWriteChannel();
    // The helper's input is closed and the test waits up to 10 s for it to exit, so the lock is
    // free before the next run.
    ASSERT_TRUE(editor.waitForFinished(10000));
    ProgramRun after({}, lock);
    // No switch: Start returns no status and the chooser becomes the main window, with no prompt
    // shown.
    EXPECT_EQ(after.program.Start(), std::nullopt);
    EXPECT_EQ(after.program.MainWindow(), after.program.Chooser());
    EXPECT_TRUE(after.prompts.asked().isEmpty());
}

TEST(RigwardenProgram, TheSwitchPicksTheMainWindowAndEveryPageIsMade)
{
    struct Case
    {
        QStringList parameters;
        // An index into expected below. This order differs from the page order Start uses
        // internally.
        int main; // 0 chooser, 1 Alpermann/Velte, 2 Adrienne
    } cases[] = {
        {{}, 0},
        {{QStringLiteral("/adrienne")}, 2},
        {{QStringLiteral("-ALPERMANNVELTE")}, 1},
        {{QStringLiteral("Adrienne")}, 0},
    };
    // Each case builds a fresh program. SCOPED_TRACE labels any failure with that case's
    // parameters.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parameters.join(' ').toStdString());
        ProgramRun run(c.parameters);
        ASSERT_EQ(run.program.Start(), std::nullopt);
        ASSERT_NE(run.program.Chooser(), nullptr);
        ASSERT_NE(run.program.AlpermannPage(), nullptr);
        ASSERT_NE(run.program.AdriennePage(), nullptr);
        THardwareTemplateForm *expected[] = {run.program.Chooser(), run.program.AlpermannPage(),
                                             run.program.AdriennePage()};
        // "/adrienne" and "-ALPERMANNVELTE" pick a page regardless of case or prefix. "Adrienne"
        // without a prefix falls back to the chooser.
        EXPECT_EQ(run.program.MainWindow(), expected[c.main]);
        EXPECT_TRUE(run.program.MainWindow()->isVisible());
        // All three pages exist, but only the main window is shown.
        EXPECT_EQ(pagesOnScreen(), 1);
    }
}

TEST(RigwardenProgram, ClosingTheMainWindowEndsTheProgram)
{
    ProgramRun run;
    ASSERT_EQ(run.program.Start(), std::nullopt);
    // A zero timer clicks inside the loop Exec runs. Back rejects the chooser, its finished signal
    // ends the session with 0, and the loop exits.
    QTimer::singleShot(0, [&] { run.program.Chooser()->Back->click(); });
    EXPECT_EQ(run.program.Exec(), 0);
    EXPECT_EQ(pagesOnScreen(), 0);

    // Back on a page shown as the main window also ends it.
    ProgramRun page({QStringLiteral("-Adrienne")});
    ASSERT_EQ(page.program.Start(), std::nullopt);
    // "-Adrienne" makes the Adrienne page the main window, so its Back ends the program the same
    // way.
    QTimer::singleShot(0, [&] { page.program.AdriennePage()->Back->click(); });
    EXPECT_EQ(page.program.Exec(), 0);
}

TEST(RigwardenProgram, APageThatFinishesEndsTheLoopFromTheChooser)
{
    ProgramRun run;
    ASSERT_EQ(run.program.Start(), std::nullopt);
    // The outer timer fires in the program loop and queues the inner one, then clicks the
    // chooser's Next. That click runs the page's modal loop, where the inner timer fires. There it
    // types and stores "$1001" and ends the session. End closes the modal page, the chooser stays
    // hidden because the session ended, and the program loop exits with 0.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            run.program.AlpermannPage()->CardAddress->setEditText(QStringLiteral("$1001"));
            run.program.AlpermannPage()->Next->click();
        });
        run.program.Chooser()->Next->click(); // shows the page modally
    });
    EXPECT_EQ(run.program.Exec(), 0);
    // The Alpermann page stores the typed text under the editor key as TimeCardAddress.
    EXPECT_EQ(run.hive.value(Root::LocalMachine, EditorKey, TimeCardAddressValue),
              Value::string(QStringLiteral("$1001")));
    EXPECT_EQ(pagesOnScreen(), 0);
}

TEST(RigwardenProgram, SettingsMoveEndsWithItsStatus)
{
    ProgramRun run({QStringLiteral("-MoveRegistry")});
    // A value in the virtual store gives the move something to copy.
    ASSERT_TRUE(run.hive.setValue(Root::ClassesRoot, VirtualStoreKey, QStringLiteral("Font"),
                                  Value::string(QStringLiteral("Verdana"))));
    // A successful move returns 0 at once, with no prompt and no window.
    EXPECT_EQ(run.program.Start(), 0);
    EXPECT_EQ(run.program.MainWindow(), nullptr) << "no page follows the move";
    EXPECT_TRUE(run.prompts.asked().isEmpty());
    EXPECT_EQ(run.hive.value(Root::LocalMachine, QStringLiteral("\\SOFTWARE\\Marrowquill"),
                             QStringLiteral("Font")),
              Value::string(QStringLiteral("Verdana")));

    // The machine root cannot be written: the reason, and a failing status.
    ProgramRun failing({QStringLiteral("-MoveRegistry")});
    ASSERT_TRUE(failing.hive.setValue(Root::ClassesRoot, VirtualStoreKey, QStringLiteral("Font"),
                                      Value::string(QStringLiteral("Verdana"))));
    // A folder made where the machine root's file belongs keeps the hive from writing that root.
    ASSERT_TRUE(QDir().mkpath(failing.hive.fileFor(Root::LocalMachine)));
    EXPECT_EQ(failing.program.Start(), 1);
    // Exactly one error box, whose text names the key it could not create, in lower case.
    ASSERT_EQ(failing.prompts.asked().size(), 1);
    EXPECT_TRUE(failing.prompts.asked().first().text.startsWith(
        QStringLiteral("UnableToCreateKey: \\software\\marrowquill")));
    EXPECT_EQ(failing.program.MainWindow(), nullptr);
}
