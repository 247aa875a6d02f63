// SPDX-License-Identifier: GPL-3.0-or-later
// The child of the crash test: the editor as the application builds it (its settings in
// MARROWQUILL_REGISTRY_DIR), with a subtitler's session in it: the text of argument 2 typed and
// saved as the file of argument 1, then the text of argument 3 typed after it and left unsaved
// but backed up by the auto-save timer. Prints "ready" and runs until it is killed.
#include "../application.h"
#include "../applicationdialogs.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/mainwindow.h>
#include <app/mainwindow/stage.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 4)
        return 2;
    // No message box may wait for a click that never comes.
    Mq::Platform::Prompts::TestPrompts prompts;
    Mq::App::Application app({QStringLiteral("Marrowquill"), QStringLiteral("-nologo")}, prompts);
    app.start();
    Mq::App::TForm1 &window = *app.window();
    Mq::App::FileCommands &files = window.Files();
    files.AutoSaveTimerTimer(); // takes the interval of the settings on
    QWidget *editor = window.StageArea().editor()->widget();
    editor->setFocus();
    QTest::keyClicks(editor, args[2]);
    app.dialogs().SaveFileAnswer = [&args](const QString &) { return args[1]; };
    window.Commands().action(Mq::App::Cmd::FileSaveAs).trigger();
    QTest::keyClicks(editor, args[3]);
    files.AutoSaveTimerTimer();
    if (window.Session().FileName != args[1] || prompts.asked().size() != 0)
        return 3;
    std::puts("ready");
    std::fflush(stdout);
    return QApplication::exec();
}
