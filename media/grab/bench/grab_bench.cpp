// SPDX-License-Identifier: GPL-3.0-or-later
// Full scan of a two-minute 1080p H.264 clip in frames per second, side by side with ffmpeg's own
// scene filter decoding the same clip, and the scene searches on it. The clip is made once with
// the ffmpeg tool into MQ_GRAB_BENCH_DIR (or a folder under the working directory) and kept.
// Run with --benchmark_repetitions=N to get medians (the default below is 3), pinned to two
// cores (taskset -c A,B): ffmpeg runs on the same ones, and both decoders size their threads
// from them.
#include <media/grab/framegrabber.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace Mq::Media;

constexpr int Frames = 3000; // 120 s at 25 fps
constexpr int64_t L = 400000;

QString clipPath()
{
    static const QString path = [] {
        QString dir = qEnvironmentVariable("MQ_GRAB_BENCH_DIR");
        if (dir.isEmpty())
            dir = QDir::current().filePath(QStringLiteral("grab-bench-clips"));
        QDir().mkpath(dir);
        const QString p = QDir(dir).filePath(QStringLiteral("scan1080.mp4"));
        if (QFile::exists(p))
            return p;
        std::fprintf(stderr, "making %s (once)...\n", qPrintable(p));
        // A moving test picture whose colours turn every seven seconds: cuts to find.
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc2=s=1920x1080:r=25:d=120,"
                                     "hue=H=2*PI*floor(t/7)/5"),
                      QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                      QStringLiteral("veryfast"), QStringLiteral("-g"), QStringLiteral("250"),
                      QStringLiteral("-bf"), QStringLiteral("2"), QStringLiteral("-pix_fmt"),
                      QStringLiteral("yuv420p"), p});
        if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0) {
            std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
            QFile::remove(p);
            std::exit(1);
        }
        return p;
    }();
    return path;
}

GrabRequest request()
{
    GrabRequest r;
    r.fileName = clipPath();
    r.frameDuration = L;
    r.frameCount = Frames;
    return r;
}

// Our full scan of the clip: the frames examined, or -1 after an error.
int64_t scanOnce(benchmark::State &state)
{
    std::atomic<bool> stop{false};
    std::atomic<int32_t> progress{-1};
    const ScanResult r = ScanVideoAndAudioStreams(request(), false, stop, progress);
    if (!r.ok) {
        state.SkipWithError(qPrintable(r.error));
        return -1;
    }
    return r.lastFrame + 1;
}

// ffmpeg's scene filter over the clip, with the thread count ffmpeg picks itself (from the cores
// it may run on, as our decoder does); false when it failed.
bool ffmpegOnce(benchmark::State &state)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostats"),
                  QStringLiteral("-i"), clipPath(), QStringLiteral("-vf"),
                  QStringLiteral("select='gt(scene,0.3)'"), QStringLiteral("-f"),
                  QStringLiteral("null"), QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0) {
        state.SkipWithError("ffmpeg failed");
        return false;
    }
    return true;
}

void fullScan(benchmark::State &state)
{
    int64_t frames = 0;
    for (auto _ : state)
        frames += scanOnce(state);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void ffmpegSceneFilter(benchmark::State &state)
{
    int64_t frames = 0;
    for (auto _ : state)
        frames += ffmpegOnce(state) ? Frames : 0;
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// One round each repetition: ffmpeg's scene filter and our scan back to back, the order turning
// from round to round, so both see the same load. "speed" is ffmpeg's time over ours (above 1:
// the scan is faster); its median and min (the worst round) are what to read.
void scanAgainstFfmpeg(benchmark::State &state)
{
    static int round = 0;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        const bool scanFirst = round++ % 2 == 0;
        for (int i = 0; i < 2; ++i) {
            clock.start();
            if (scanFirst == (i == 0)) {
                if (scanOnce(state) != Frames)
                    state.SkipWithError("the scan did not examine every frame");
                ours += static_cast<double>(clock.nsecsElapsed()) * 1e-9;
            } else {
                ffmpegOnce(state);
                theirs += static_cast<double>(clock.nsecsElapsed()) * 1e-9;
            }
        }
    }
    if (ours > 0 && theirs > 0) {
        state.counters["speed"] = theirs / ours;
        state.counters["scan_fps"] = Frames / ours;
        state.counters["ffmpeg_fps"] = Frames / theirs;
    }
}

// From the middle of an unexamined list to the next (previous) change: the first cut after
// frame 1500 is at 1575, the one before it at 1400.
template <typename Search> void searchFromTheMiddle(benchmark::State &state, Search search)
{
    const GrabRequest req = request();
    SceneSearch from;
    from.flags.assign(Frames, 0);
    from.current = 1500;
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::atomic<int32_t> progress{-1};
        const ScanResult r = search(req, from, stop, progress);
        if (!r.ok || r.found < 0)
            state.SkipWithError("no scene change found");
        state.counters["found"] = r.found;
    }
}

void nextSceneChange(benchmark::State &state)
{
    searchFromTheMiddle(state, [](const GrabRequest &req, const SceneSearch &from,
                                  std::atomic<bool> &stop, std::atomic<int32_t> &progress) {
        return GotoNextSceneChange(req, from, true, stop, progress);
    });
}

void previousSceneChange(benchmark::State &state)
{
    searchFromTheMiddle(state, GotoPreviousSceneChange);
}

double lowest(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// On a shared machine pass --benchmark_enable_random_interleaving=true so the repetitions of the
// two full-clip cases alternate and both see the same load.
BENCHMARK(scanAgainstFfmpeg)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime()
    ->ComputeStatistics("min", lowest);
BENCHMARK(fullScan)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(ffmpegSceneFilter)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();
BENCHMARK(nextSceneChange)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK(previousSceneChange)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();

} // namespace
