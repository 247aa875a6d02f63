// SPDX-License-Identifier: GPL-3.0-or-later
// Recording 60 s of 720x576 at 25 fps from the lavfi test device with mjpeg and 16-bit stereo
// sound, as the engine records: the pictures written, the pictures dropped, whether the file got
// every frame of the minute, and how much processor time it took (run it pinned to two cores).
#include <media/engine/capturedevices.h>
#include <media/engine/videoengine.h>

#include <core/framerate.h>
#include <core/timecode.h>

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace {

using namespace Mq::Media;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_Record720x576Mjpeg60s(benchmark::State &state)
{
    static const bool registered = [] {
        // A PAL card's one size: the recording falls back to it.
        RegisterVideoCaptureSource({QStringLiteral("ATI PAL bench (lavfi)"),
                                    QStringLiteral("lavfi"),
                                    QStringLiteral("testsrc2=size=%1x%2:rate=%3,realtime"),
                                    {QSize(720, 576)},
                                    {}});
        return true;
    }();
    (void)registered;
    Mq::Core::FrameRate::Instance().Set(25, Mq::Core::FrameRate::Source::Preferences);
    for (auto _ : state) {
        QTemporaryDir dir;
        VideoEngine engine;
        engine.setGraphLog(false);
        engine.setAudioSinkFactory(
            [](int rate, bool *) { return std::make_unique<NullAudioSink>(AudioFormat{rate}); });
        engine.SetPreferences(nullptr, nullptr);
        engine.SetClipFile(dir.filePath(QStringLiteral("bench.avi")));
        engine.SetCaptureDeviceName(QStringLiteral("ATI PAL bench"));
        engine.SetAudioDeviceName(TestAudioDeviceName);
        engine.SetVideoCodecName(QStringLiteral("MJPEG"));
        engine.SetRecordingDuration(70);
        const double cpu0 = cpuSeconds();
        if (!engine.CaptureVideo()) {
            state.SkipWithError("the recording did not start");
            return;
        }
        QElapsedTimer clock;
        clock.start();
        int32_t dropped = 0;
        while (clock.elapsed() < 60000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            dropped = std::max(dropped, engine.GetDroppedFrameCount());
        }
        const int32_t recorded = engine.GetRecordedFrameCount();
        const double wall = double(clock.elapsed()) / 1000.0;
        engine.Stop();
        const double cpu = cpuSeconds() - cpu0;
        state.counters["frames"] = recorded;
        state.counters["dropped"] = dropped;
        // 1.0: a frame for every 40 ms of the minute.
        state.counters["realtime"] = recorded / (wall * 25.0);
        state.counters["cpu_cores"] = cpu / wall;
        state.counters["size_ok"] = engine.clipInfo().width == 720 ? 1 : 0;
    }
}
BENCHMARK(BM_Record720x576Mjpeg60s)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
