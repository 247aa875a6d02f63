// SPDX-License-Identifier: GPL-3.0-or-later
// The first picture after opening a clip: a fresh handler is given the sample clip
// (data/videoclip1.mp4, 640x360 H.264 with sound), plays it, and the time runs until the video
// area receives its first frame. The clip's side file is kept between rounds, as on a second
// opening. Goal: under 300 ms.
#include <app/video/videohandler.h>
#include <core/settings/registrymanager.h>
#include <core/utils.h>
#include <media/engine/audiosink.h>
#include <media/engine/framesink.h>
#include <media/engine/videoengine.h>
#include <platform/prompts/prompts.h>
#include <platform/registry/hive.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

namespace {

using namespace Mq;

class CountingSink final : public Media::FrameSink
{
public:
    void present(const Media::VideoFrame &) override { ++presented; }
    bool setRenderMode(Media::RenderMode) override { return true; }
    void setBufferDrawing(bool) override {}
    void clear() override {}
    std::atomic<int> presented{0};
};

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

void FirstPictureAfterOpening(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "openclip_bench";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    QTemporaryDir folder;
    const QString clip = folder.filePath(QStringLiteral("videoclip1.mp4"));
    if (!QFile::copy(Core::GetDataFolder() + QStringLiteral("/videoclip1.mp4"), clip)) {
        state.SkipWithError("the sample clip is missing");
        return;
    }
    auto hive = Platform::Registry::Hive::inMemory();
    Core::TRegistryManager store(*hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), false);
    Platform::Prompts::TestPrompts prompts;
    CountingSink sink;
    App::VideoHandlerHolder clipNews;
    for (auto _ : state) {
        App::Video::TVideoHandler::Options options;
        options.documentsFolder = folder.filePath(QStringLiteral("Documents"));
        options.engineSetUp = quietEngine;
        App::Video::TVideoHandler handler(store, prompts, clipNews, options);
        App::VideoSurfaces surfaces;
        surfaces.videoArea = &sink;
        handler.SetPreferences(surfaces);
        sink.presented = 0;
        handler.SetClipFile(clip);
        if (!handler.Play()) {
            state.SkipWithError("the clip did not play");
            return;
        }
        while (sink.presented.load() == 0)
            QThread::usleep(200);
        state.PauseTiming();
        handler.StopVideo();
        state.ResumeTiming();
    }
}
BENCHMARK(FirstPictureAfterOpening)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
