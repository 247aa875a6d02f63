// SPDX-License-Identifier: GPL-3.0-or-later
// Seek and step costs on a 1080p H.264 clip with a 250-frame group of pictures, beside the same
// seeks done by the ffmpeg command-line tool, in one run. Each case reports the median and worst
// operation in milliseconds and how many landed exactly. Frames are scaled to 960x540 as the
// software renderer does. The clip is made on the first run in the temporary folder.
// Steps come as a held key sends them: a look at the frame after the seek, then one step per
// key repeat (40 ms); the "Burst" case steps back with no pause at all, the worst a caller can do.
// The "OpenGop" cases use a clip whose groups are open, stepping back across a key frame.
#include <media/engine/framesink.h>
#include <media/engine/scaler.h>
#include <media/engine/videoengine.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace Mq::Media;

// The clip: closed groups, or open ones, whose leading B frames refer back into the group before
// (as broadcasters' encoders make them), so a step back across the key needs that group too.
const QString &clip(bool openGop = false)
{
    static const auto make = [](bool open) {
        const QString p =
            QDir::temp().filePath(open ? QStringLiteral("mq_engine_bench_1080p_open.mp4")
                                       : QStringLiteral("mq_engine_bench_1080p.mp4"));
        if (!QFile::exists(p)) {
            QStringList args = {"-v",
                                "error",
                                "-y",
                                "-f",
                                "lavfi",
                                "-i",
                                "testsrc2=s=1920x1080:r=25:d=20",
                                "-c:v",
                                "libx264",
                                "-preset",
                                "veryfast",
                                "-g",
                                "250",
                                "-keyint_min",
                                "250",
                                "-bf",
                                "2",
                                "-pix_fmt",
                                "yuv420p"};
            if (open)
                args << "-sc_threshold"
                     << "0"
                     << "-x264-params"
                     << "open-gop=1";
            args << p;
            QProcess::execute(QStringLiteral("ffmpeg"), args);
        }
        return p;
    };
    static const QString closed = make(false);
    if (!openGop)
        return closed;
    static const QString open = make(true);
    return open;
}

class ScalingSink final : public FrameSink
{
public:
    void present(const VideoFrame &frame) override
    {
        m_scaler.convert(*frame.frame, PixelLayout::Rgb32, 960, 540, ScaleQuality::Bilinear,
                         m_pixels.data(), 960 * 4);
    }
    bool setRenderMode(RenderMode) override { return true; }
    void setBufferDrawing(bool) override {}
    void clear() override {}

private:
    Scaler m_scaler;
    std::vector<uint8_t> m_pixels = std::vector<uint8_t>(960 * 540 * 4);
};

struct Rig
{
    ScalingSink sink;
    VideoEngine engine;
    explicit Rig(bool openGop = false)
    {
        engine.SetPreferences(&sink, nullptr);
        engine.SetClipFile(clip(openGop));
        if (!engine.InitializeFilePlayer())
            std::abort();
    }
};

std::vector<int> randomFrames(int count, int n)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, count - 1);
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(pick(random));
    return out;
}

// Random frames, then the hardest: the last frame of each group and the ones around the key.
std::vector<int> seekTargets()
{
    std::vector<int> frames = randomFrames(500, 24);
    for (int n : {248, 249, 250, 251, 497, 498, 499})
        frames.push_back(n);
    return frames;
}

// Median and worst of the timed operations, in milliseconds, as the run's counters.
void report(benchmark::State &state, std::vector<double> ms, int exact = -1)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
    if (exact >= 0)
        state.counters["exact_pct"] = 100.0 * exact / double(ms.size());
}

template <typename F> double timed(F &&f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return timer.nsecsElapsed() / 1e6;
}

void BM_EngineExactSeek(benchmark::State &state)
{
    Rig rig;
    std::vector<double> ms;
    int exact = 0;
    for (auto _ : state) {
        for (int n : seekTargets()) {
            rig.engine.SeekToFrame(0); // from elsewhere, so nothing is cached near n
            rig.engine.SeekToFrame(n > 250 ? 10 : 400);
            ms.push_back(timed([&] { rig.engine.SeekToFrame(n); }));
            exact += rig.engine.GetCurrentFrame() == n;
        }
    }
    report(state, ms, exact);
}
BENCHMARK(BM_EngineExactSeek)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FfmpegCliSeek(benchmark::State &state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        for (int n : seekTargets()) {
            const double seconds = n / 25.0;
            ms.push_back(timed([&] {
                QProcess::execute(QStringLiteral("ffmpeg"),
                                  {"-v", "error", "-ss", QString::number(seconds, 'f', 3), "-i",
                                   clip(), "-frames:v", "1", "-s", "960x540", "-f", "null", "-"});
            }));
        }
    }
    report(state, ms);
}
BENCHMARK(BM_FfmpegCliSeek)->Unit(benchmark::kMillisecond)->Iterations(1);

// A held key: the first repeat comes after a look at the frame, then one every 40 ms.
constexpr auto LookAfterSeek = std::chrono::milliseconds(500);
constexpr auto KeyRepeat = std::chrono::milliseconds(40);

constexpr int NoPause = std::numeric_limits<int>::max();

// Steps one frame at a time from `from` to `to`, each step timed; paced like a held key, or in
// bursts of `burst` steps with no pause within (a look at the frame between bursts).
void steps(benchmark::State &state, int from, int to, int burst = 0, bool openGop = false)
{
    Rig rig(openGop);
    std::vector<double> ms;
    int exact = 0;
    for (auto _ : state) {
        rig.engine.SeekToFrame(from);
        if (burst != NoPause)
            std::this_thread::sleep_for(LookAfterSeek);
        const int dir = to > from ? 1 : -1;
        int taken = 0;
        for (int n = from + dir; n != to + dir; n += dir, ++taken) {
            if (burst <= 0 && taken > 0)
                std::this_thread::sleep_for(KeyRepeat);
            else if (burst > 0 && taken > 0 && taken % burst == 0)
                std::this_thread::sleep_for(KeyRepeat * 4);
            ms.push_back(timed([&] {
                if (dir > 0)
                    rig.engine.StepForward(true, 1);
                else
                    rig.engine.StepBackward(true, 1);
            }));
            exact += rig.engine.GetCurrentFrame() == n;
        }
    }
    report(state, ms, exact);
}

void BM_EngineStepForwardMiddle(benchmark::State &state)
{
    steps(state, 100, 160);
}
BENCHMARK(BM_EngineStepForwardMiddle)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EngineStepForwardAtTheEnd(benchmark::State &state)
{
    steps(state, 440, 499);
}
BENCHMARK(BM_EngineStepForwardAtTheEnd)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EngineStepForwardAcrossKeyFrame(benchmark::State &state)
{
    steps(state, 230, 270);
}
BENCHMARK(BM_EngineStepForwardAcrossKeyFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EngineStepBackWithinGroup(benchmark::State &state)
{
    steps(state, 240, 150);
}
BENCHMARK(BM_EngineStepBackWithinGroup)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EngineStepBackAcrossKeyFrame(benchmark::State &state)
{
    steps(state, 262, 200);
}
BENCHMARK(BM_EngineStepBackAcrossKeyFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EngineStepBackAcrossKeyFrameBurst(benchmark::State &state)
{
    steps(state, 262, 200, NoPause);
}
BENCHMARK(BM_EngineStepBackAcrossKeyFrameBurst)->Unit(benchmark::kMillisecond)->Iterations(1);

// The open-group clip: back across the key at 250 in bursts of 8 steps, as a subtitler taps
// back a few frames, looks, and taps again.
void BM_EngineOpenGopStepBackBursts(benchmark::State &state)
{
    steps(state, 262, 200, 8, true);
}
BENCHMARK(BM_EngineOpenGopStepBackBursts)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EngineOpenGopStepBackAcrossKeyFrame(benchmark::State &state)
{
    steps(state, 262, 200, 0, true);
}
BENCHMARK(BM_EngineOpenGopStepBackAcrossKeyFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
