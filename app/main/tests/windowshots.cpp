// SPDX-License-Identifier: GPL-3.0-or-later
// app_main_shots FILE OUTDIR: starts the editor as "Marrowquill -nologo FILE", moves to the
// second subtitle and saves the window as OUTDIR/layout-<variant>.png for the four layout
// variants. Run under Xvfb to see the window as on a screen.
#include "../application.h"

#include <app/mainwindow/mainwindow.h>
#include <formats/broadcast/fileroutines.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: app_main_shots FILE OUTDIR\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    if (!QFileInfo::exists(file)) {
        // A small sample: three subtitles with two rows each, the middle one centred.
        Mq::Core::TMemManager doc;
        doc.SetCount(4);
        const char *rows[3][2] = {{"Welcome to the editor.", "The video area is behind me."},
                                  {"Subtitles are written here,", "over the picture."},
                                  {"Page Down goes to the next one,", "Page Up goes back."}};
        for (int i = 1; i <= 3; ++i) {
            Mq::Core::MQText t = Mq::Core::InitMQText();
            t.Lines[10] = QString::fromLatin1(rows[i - 1][0]);
            t.Lines[11] = QString::fromLatin1(rows[i - 1][1]);
            t.Alignment[10] = t.Alignment[11] = i == 2 ? 2 : 1;
            t.InCue = 36000000 + i * 4000;
            t.OutCue = t.InCue + 3000;
            doc.Put(i, t);
        }
        Mq::Formats::Broadcast::TFileRoutines routines(&doc, {});
        routines.SavePacFile(file);
    }
    Mq::App::Application app({QStringLiteral("Marrowquill"), QStringLiteral("-nologo"),
                              QString::fromLocal8Bit(argv[1])});
    app.start();
    Mq::App::TForm1 *window = app.window();
    window->showNormal();
    window->resize(1280, 800);
    window->move(0, 0);
    window->GoToSubtitle(2);
    QDir().mkpath(QString::fromLocal8Bit(argv[2]));
    for (int variant = 0; variant < 4; ++variant) {
        app.layout().ViewPortLayout = variant;
        window->SetupForm();
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        const QPixmap shot = window->grab();
        shot.save(QDir(QString::fromLocal8Bit(argv[2]))
                      .filePath(QStringLiteral("layout-%1.png").arg(variant)));
    }
    app.stop();
    return 0;
}
