// SPDX-License-Identifier: GPL-3.0-or-later
// app_main_shots FILE OUTDIR: starts the editor as "Marrowquill -nologo FILE", shows a test
// picture in the video area (as a clip's frame would be), moves to the second subtitle and saves
// the window as OUTDIR/layout-<variant>.png for the four layout variants. Run under Xvfb to see
// the window as on a screen.
#include "../application.h"

#include <app/mainwindow/mainwindow.h>
#include <app/mainwindow/stage.h>
#include <formats/broadcast/fileroutines.h>
#include <media/widgets/videoarea.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>

namespace {

// A sky over a field with a pale sun: the editor's rows must cover it only where they stand.
void presentTestPicture(QWidget *video)
{
    auto *area = qobject_cast<Mq::Media::VideoArea *>(video);
    if (!area)
        return;
    QImage picture(720, 576, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *px = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const bool sky = y < 330;
            const int sun = (x - 520) * (x - 520) + (y - 140) * (y - 140);
            int blue = sky ? 200 - y / 3 : 40;
            int green = sky ? 120 + y / 6 : 110 + y / 8;
            int red = sky ? 60 : 50;
            if (sun < 60 * 60) {
                blue = 150;
                green = red = 240;
            }
            px[x] = qRgb(red, green, blue);
        }
    }
    area->presentPicture(picture);
}

} // namespace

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
    presentTestPicture(window->StageArea().video());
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
