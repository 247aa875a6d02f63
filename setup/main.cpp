// SPDX-License-Identifier: GPL-3.0-or-later
// Rigwarden: stores a time-code reader board's address where the editor and the board drivers
// read it.
#include <platform/instance/instancelock.h>
#include <platform/prompts/widgets/messageboxprompts.h>
#include <platform/registry/hive.h>
#include <setup/widgets/rigwardenprogram.h>

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rigwarden"));
    Mq::Platform::Registry::Hive hive(Mq::Platform::Registry::Hive::defaultFolder());
    Mq::Platform::Prompts::MessageBoxPrompts prompts;
    Mq::Setup::RigwardenProgram program(QApplication::arguments(), hive, prompts,
                                        Mq::Platform::Instance::defaultLockPath());
    if (const std::optional<int> status = program.Start())
        return *status;
    return program.Exec();
}
