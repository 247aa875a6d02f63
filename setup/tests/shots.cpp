// SPDX-License-Identifier: GPL-3.0-or-later
// Saves every Rigwarden page as a PNG picture into the folder given, over an in-memory registry:
// the chooser, the Alpermann/Velte page with a PCI port from its driver key, and the Adrienne page.
#include <setup/widgets/choosetimecodeboard.h>
#include <setup/widgets/rigwardensession.h>
#include <setup/widgets/setupadriennereader.h>
#include <setup/widgets/setupalpermannreader.h>

#include <platform/prompts/prompts.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

using namespace Mq::Setup;
using Mq::Platform::Registry::Hive;
using Mq::Platform::Registry::Root;
using Mq::Platform::Registry::Value;

// Expects exactly one folder argument. It returns 2 on wrong usage, 1 when the port cannot be
// stored or a picture cannot be written, and 0 after all three pictures.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: setup_shots FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The result is not checked here. A folder that cannot be made shows up as a failed save,
    // returning 1.
    QDir().mkpath(folder.path());
    std::unique_ptr<Hive> hive = Hive::inMemory();
    // The port is stored before the pages are built, because the Alpermann page reads its driver
    // key in its constructor.
    if (!hive->setValue(Root::LocalMachine, PclDriverKey, PclPortValue, Value::dword(0x1001))) {
        std::fprintf(stderr, "setup_shots: the port setting could not be stored\n");
        return 1;
    }
    Mq::Platform::Prompts::TestPrompts prompts;
    RigwardenSession session(*hive, prompts);

    // The command line holds only a program name, with no switch.
    TChooseTimeCodeBoard chooser(session, {QStringLiteral("Rigwarden")});
    TSetupAlpermannReader alpermann(session);
    TSetupAdrienneReader adrienne(session);
    const struct
    {
        QWidget *page;
        const char *file;
    } pages[] = {
        {&chooser, "chooser.png"}, {&alpermann, "alpermann.png"}, {&adrienne, "adrienne.png"}};
    for (const auto &p : pages) {
        // Showing the page and processing events lets it lay out and paint before grab renders it.
        p.page->show();
        QApplication::processEvents();
        const QString path = folder.filePath(QString::fromLatin1(p.file));
        if (!p.page->grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        // Each written path is printed on its own line to standard output.
        std::printf("%s\n", qPrintable(path));
        p.page->hide();
    }
    return 0;
}
