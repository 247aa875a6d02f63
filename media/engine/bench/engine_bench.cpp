// SPDX-License-Identifier: GPL-3.0-or-later
// Seek and step costs on a 1080p H.264 clip with a 250-frame group of pictures, beside the same
// work done by the ffmpeg command-line tool. Frames are scaled to 960x540 as the software renderer
// does. The clip is made on the first run in the temporary folder.
#include <media/engine/framesink.h>
#include <media/engine/scaler.h>
#include <media/engine/videoengine.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <random>
#include <vector>

namespace {

using namespace Mq::Media;

const QString &clip()
{
    static const QString path = [] {
        const QString p = QDir::temp().filePath(QStringLiteral("mq_engine_bench_1080p.mp4"));
        if (!QFile::exists(p)) {
            QProcess::execute(QStringLiteral("ffmpeg"),
                              {"-v", "error", "-y", "-f", "lavfi", "-i",
                               "testsrc2=s=1920x1080:r=25:d=20", "-c:v", "libx264", "-preset",
                               "veryfast", "-g", "250", "-keyint_min", "250", "-bf", "2",
                               "-pix_fmt", "yuv420p", p});
        }
        return p;
    }();
    return path;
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
    Rig()
    {
        engine.SetPreferences(&sink, nullptr);
        engine.SetClipFile(clip());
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

void BM_EngineExactSeekRandomFrame(benchmark::State &state)
{
    Rig rig;
    const std::vector<int> frames = randomFrames(rig.engine.GetFrameCount(), 64);
    size_t i = 0;
    for (auto _ : state) {
        rig.engine.SeekToFrame(frames[i++ % frames.size()]);
        if (rig.engine.GetCurrentFrame() != frames[(i - 1) % frames.size()])
            state.SkipWithError("landed on the wrong frame");
    }
}
BENCHMARK(BM_EngineExactSeekRandomFrame)->Unit(benchmark::kMillisecond)->Iterations(32)
    ->Repetitions(3)->ReportAggregatesOnly(true);

void BM_FfmpegCliAccurateSeekRandomFrame(benchmark::State &state)
{
    const std::vector<int> frames = randomFrames(500, 64);
    size_t i = 0;
    for (auto _ : state) {
        const double seconds = frames[i++ % frames.size()] / 25.0;
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {"-v", "error", "-ss", QString::number(seconds, 'f', 3), "-i", clip(),
                           "-frames:v", "1", "-s", "960x540", "-f", "null", "-"});
    }
}
BENCHMARK(BM_FfmpegCliAccurateSeekRandomFrame)->Unit(benchmark::kMillisecond)->Iterations(16)
    ->Repetitions(3)->ReportAggregatesOnly(true);

void BM_EngineStepForward(benchmark::State &state)
{
    Rig rig;
    rig.engine.SeekToFrame(10);
    for (auto _ : state) {
        if (!rig.engine.StepForward(true, 1)) {
            state.PauseTiming();
            rig.engine.SeekToFrame(10);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_EngineStepForward)->Unit(benchmark::kMillisecond)->Iterations(200)
    ->Repetitions(3)->ReportAggregatesOnly(true);

void BM_EngineStepBackCached(benchmark::State &state)
{
    // Seek to late in the first group; stepping back is then served from the decoded frames.
    Rig rig;
    rig.engine.SeekToFrame(240);
    int steps = 0;
    for (auto _ : state) {
        rig.engine.StepBackward(true, 1);
        if (++steps == 60) {
            state.PauseTiming();
            rig.engine.SeekToFrame(240);
            steps = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_EngineStepBackCached)->Unit(benchmark::kMillisecond)->Iterations(120)
    ->Repetitions(3)->ReportAggregatesOnly(true);

void BM_EngineStepBackUncached(benchmark::State &state)
{
    // Every step back lands in the previous group, decoded afresh from its key frame.
    Rig rig;
    for (auto _ : state) {
        state.PauseTiming();
        rig.engine.SeekToFrame(499); // leaves nothing of the first group cached
        rig.engine.SeekToFrame(250);
        state.ResumeTiming();
        rig.engine.StepBackward(true, 1);
        if (rig.engine.GetCurrentFrame() != 249)
            state.SkipWithError("landed on the wrong frame");
    }
}
BENCHMARK(BM_EngineStepBackUncached)->Unit(benchmark::kMillisecond)->Iterations(8)
    ->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
