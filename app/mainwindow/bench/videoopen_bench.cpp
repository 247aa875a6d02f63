// SPDX-License-Identifier: GPL-3.0-or-later
// The first picture after opening a clip from the main window (goal: under 300 ms): the window
// is in video cache mode with the real video handler; each round picks a 1080p H.264 clip from
// the Play button's clip menu (a fresh handler opens and plays it) and ends when the video area
// shows a picture of the clip. Sound goes to the null sink. Run with --benchmark_repetitions=9
// --benchmark_report_aggregates_only=true for the median.
#include "../tests/mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/modeids.h>
#include <app/mainwindow/commands/videocommands.h>
#include <app/mainwindow/commands/videotoolbar.h>
#include <app/video/videohandler.h>
#include <media/engine/audiosink.h>
#include <media/engine/videoengine.h>
#include <media/widgets/videoarea.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

using namespace Mq;

namespace {

// testsrc2 is never black: the first picture of the clip is a bright one.
bool showsClip(const Media::VideoArea &area)
{
    const QImage picture = area.picture();
    if (picture.isNull())
        return false;
    const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    return c.red() + c.green() + c.blue() > 60;
}

// Every engine of the bench plays its sound into nothing and keeps no graph log.
void quietEngine(Media::VideoEngine &engine)
{
    engine.setAudioSinkFactory([](int rate, bool *fellBack) {
        if (fellBack)
            *fellBack = false;
        return std::make_unique<Media::NullAudioSink>(Media::AudioFormat{rate});
    });
    engine.setGraphLog(false);
}

void BM_FirstPictureAfterOpeningAClip(benchmark::State &state)
{
    QTemporaryDir dir;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner",
                                            "-loglevel",
                                            "error",
                                            "-y",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "testsrc2=s=1920x1080:r=25:d=20",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=f=440:d=20",
                                            "-c:v",
                                            "libx264",
                                            "-preset",
                                            "ultrafast",
                                            "-g",
                                            "50",
                                            "-bf",
                                            "2",
                                            "-pix_fmt",
                                            "yuv420p",
                                            "-c:a",
                                            "aac",
                                            dir.filePath("clip1080.mp4")});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    auto *area = new Media::VideoArea;
    App::Testing::WindowFixture f(nullptr, nullptr, area);
    f.store->Write(QStringLiteral("Videocapture directory"), dir.path() + "/");
    f.store->Write(QStringLiteral("Videocapture file"), QStringLiteral("clip1080.mp4"));
    f.preferences.VideoCacheDirectory = dir.path() + "/";
    f.video.setFactory([&] {
        App::Video::TVideoHandler::Options options;
        options.documentsFolder = dir.filePath("Documents");
        options.dataFolder = dir.filePath("data");
        options.engineSetUp = quietEngine;
        return std::make_unique<App::Video::TVideoHandler>(*f.store, f.prompts, f.video, options);
    });
    f.loadDocument(3);
    f.window->resize(1280, 800);
    f.window->show();
    f.window->Commands().action(App::Cmd::ModesRecordmode).trigger();
    App::VideoToolBar &video = f.window->Video().ToolBar();
    for (auto _ : state) {
        if (App::IVideoHandler *v = f.video.get())
            v->StopVideo();
        area->clear();
        QApplication::processEvents();
        video.VideoPlayButtonPopup();
        QAction *clip = nullptr;
        for (QAction *a : video.ClipMenu()->actions())
            if (a->text() == QLatin1String("clip1080.mp4"))
                clip = a;
        if (!clip) {
            state.SkipWithError("the clip menu does not list the clip");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        clip->trigger();
        while (!showsClip(*area) && clock.elapsed() < 5000) {
            QApplication::processEvents();
            QThread::usleep(200);
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (!showsClip(*area)) {
            state.SkipWithError("no picture within 5 s");
            break;
        }
        state.SetIterationTime(seconds);
    }
    // The handler draws on the window's video area: it goes first.
    f.video.destroy();
}
BENCHMARK(BM_FirstPictureAfterOpeningAClip)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
