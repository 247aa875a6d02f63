// SPDX-License-Identifier: GPL-3.0-or-later
// Seek and step costs on a 1080p H.264 clip with a 250-frame group of pictures, beside the same
// seeks done by the ffmpeg command-line tool, in one run. Each case reports the median, the 95th
// percentile and the worst operation in milliseconds and how many landed exactly: the picture on
// screen carries the stamp ffmpeg's own sequential decode gives the frame asked for (not the
// engine's own count). Frames are scaled to 960x540 as the software renderer does. The clips are
// made on the first run in the temporary folder.
// Steps come as a held key sends them: a look at the frame after the seek, then one step per
// key repeat; the "Burst" case steps back with no pause at all, the worst a caller can do.
// The "OpenGop" cases use a clip whose groups are open, stepping back across a key frame: from
// just after it, and walking back through the group from well after it.
#include <media/engine/avptr.h>
#include <media/engine/framesink.h>
#include <media/engine/scaler.h>
#include <media/engine/videoengine.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <chrono>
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

// The stamps ffmpeg's sequential decode gives the clip's frames, in order.
const std::vector<int64_t> &stamps(bool openGop)
{
    static const auto read = [](bool open) {
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"),
                    {"-v", "error", "-select_streams", "v", "-show_entries",
                     "frame=best_effort_timestamp", "-of", "csv=p=0", clip(open)});
        probe.waitForFinished(-1);
        std::vector<int64_t> out;
        for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
            if (!line.trimmed().isEmpty())
                out.push_back(line.trimmed().toLongLong());
        }
        return out;
    };
    static const std::vector<int64_t> closed = read(false);
    if (!openGop)
        return closed;
    static const std::vector<int64_t> open = read(true);
    return open;
}

class ScalingSink final : public FrameSink
{
public:
    void present(const VideoFrame &frame) override
    {
        m_scaler.convert(*frame.frame, PixelLayout::Rgb32, 960, 540, ScaleQuality::Bilinear,
                         m_pixels.data(), 960 * 4);
        const AVFrame &f = *frame.frame;
        m_stamp = f.best_effort_timestamp != AV_NOPTS_VALUE ? f.best_effort_timestamp : f.pts;
    }
    bool setRenderMode(RenderMode) override { return true; }
    void setBufferDrawing(bool) override {}
    void clear() override {}
    int64_t stamp() const { return m_stamp; }

private:
    Scaler m_scaler;
    std::vector<uint8_t> m_pixels = std::vector<uint8_t>(960 * 540 * 4);
    int64_t m_stamp = AV_NOPTS_VALUE;
};

struct Rig
{
    ScalingSink sink;
    VideoEngine engine;
    const std::vector<int64_t> &reference;
    explicit Rig(bool openGop = false) : reference(stamps(openGop))
    {
        engine.SetPreferences(&sink, nullptr);
        engine.SetClipFile(clip(openGop));
        if (!engine.InitializeFilePlayer())
            std::abort();
    }
    // Frame n is reported and its own picture is on screen.
    bool shows(int n) const
    {
        return engine.GetCurrentFrame() == n && n < int(reference.size()) &&
               sink.stamp() == reference[size_t(n)];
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

// Median, 95th percentile and worst of the timed operations, in milliseconds, as the run's
// counters.
void report(benchmark::State &state, std::vector<double> ms, int exact = -1)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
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
            exact += rig.shows(n);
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

// A held key: the first repeat comes after a look at the frame, then one every 40 ms (30 ms
// where a case says so).
constexpr auto LookAfterSeek = std::chrono::milliseconds(500);
constexpr int KeyRepeatMs = 40;

struct Pace
{
    int everyMs = KeyRepeatMs; // between steps; 0: full speed
    int burst = 0;             // steps in a burst without pause, a look of four repeats between
    bool look = true;          // a look at the frame after the seek
};
constexpr Pace HeldKey{};
constexpr Pace HeldKey30{30};
// A burst straight after the seek, with no pause at all: the worst a caller can do.
constexpr Pace NoPause{0, 0, false};

// Steps one frame at a time from `from` to `to`, each step timed.
void steps(benchmark::State &state, int from, int to, Pace pace = HeldKey, bool openGop = false)
{
    Rig rig(openGop);
    std::vector<double> ms;
    int exact = 0;
    for (auto _ : state) {
        rig.engine.SeekToFrame(from);
        if (pace.look)
            std::this_thread::sleep_for(LookAfterSeek);
        const int dir = to > from ? 1 : -1;
        int taken = 0;
        for (int n = from + dir; n != to + dir; n += dir, ++taken) {
            if (taken > 0 && pace.burst > 0) {
                if (taken % pace.burst == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(4 * KeyRepeatMs));
            } else if (taken > 0 && pace.everyMs > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(pace.everyMs));
            }
            ms.push_back(timed([&] {
                if (dir > 0)
                    rig.engine.StepForward(true, 1);
                else
                    rig.engine.StepBackward(true, 1);
            }));
            exact += rig.shows(n);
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
    steps(state, 262, 200, {0, 8}, true);
}
BENCHMARK(BM_EngineOpenGopStepBackBursts)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EngineOpenGopStepBackAcrossKeyFrame(benchmark::State &state)
{
    steps(state, 262, 200, HeldKey, true);
}
BENCHMARK(BM_EngineOpenGopStepBackAcrossKeyFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EngineOpenGopStepBackAcrossKeyFrame30(benchmark::State &state)
{
    steps(state, 262, 200, HeldKey30, true);
}
BENCHMARK(BM_EngineOpenGopStepBackAcrossKeyFrame30)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EngineOpenGopStepBackAcrossKeyFrameFullSpeed(benchmark::State &state)
{
    steps(state, 262, 200, {0}, true);
}
BENCHMARK(BM_EngineOpenGopStepBackAcrossKeyFrameFullSpeed)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Back through the group from well inside it, then across its key frame and on.
void BM_EngineOpenGopWalkBackHeldKey30(benchmark::State &state)
{
    steps(state, 330, 170, HeldKey30, true);
}
BENCHMARK(BM_EngineOpenGopWalkBackHeldKey30)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EngineOpenGopWalkBackFullSpeed(benchmark::State &state)
{
    steps(state, 330, 170, {0}, true);
}
BENCHMARK(BM_EngineOpenGopWalkBackFullSpeed)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
