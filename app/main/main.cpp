// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's entry: the application object runs start-up, the event loop runs until the main
// window closes, then shut-down writes the settings.
#include "application.h"

#include <platform/memory/startheap.h>

#include <QApplication>

#include <cstdlib>

int main(int argc, char **argv)
{
    // Before the start-up's allocations, which it speeds up.
    Mq::Platform::Memory::PrepareStartHeap();
    QApplication qapp(argc, argv);
    Mq::App::Application application(QApplication::arguments());
    application.start();
    if (application.refused()) {
        application.stop();
        return EXIT_FAILURE;
    }
    const int result = QApplication::exec();
    application.stop();
    return result;
}
