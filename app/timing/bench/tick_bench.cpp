// SPDX-License-Identifier: GPL-3.0-or-later
// One main-timer tick in display mode over a 10,000-subtitle document: the running time read from
// the board, the search around the last hit (or over everything after a jump) and the decision
// whether the editor must be reloaded. The tick has 40 ms; it should cost well under 0.5 ms.
#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <app/startup/videohandler.h>
#include <app/timing/displaymode.h>
#include <app/timing/runningtime.h>
#include <core/memmanager.h>
#include <core/timecode.h>

#include <benchmark/benchmark.h>

using namespace Mq::App;

namespace {

struct Board final : IReaderBoard
{
    int ReaderKind() const override { return 1; }
    QString TimeCodeText() const override { return text; }
    void ReadTimeCode() override { text = Mq::Core::MilisecToString(ms); }
    void Resync() override {}
    int32_t ms = 0;
    QString text;
};

struct NullView final : IDisplayModeView
{
    void ShowSubtitle(int) override { ++reloads; }
    void LoadSubtitle(int) override { ++reloads; }
    void ShowGap(int, int) override { ++reloads; }
    void UpdateCounters() override {}
    int FormatMode() const override { return 1; }
    bool TeletextEditor() const override { return false; }
    int64_t reloads = 0;
};

struct Session
{
    Session()
    {
        auto doc = DocumentHolder::fresh();
        doc->SetCount(0);
        for (int i = 0; i < 10000; ++i) {
            Mq::Core::MQText t = Mq::Core::InitMQText();
            t.Lines[11] = QStringLiteral("Subtitle %1").arg(i);
            t.InCue = 2000 * i;
            t.OutCue = 2000 * i + 1600;
            doc->Add(t);
        }
        document.replace(std::move(doc));
        clock.SetReaderBoard(&board);
    }
    void tick()
    {
        clock.Tick(false);
        engine.Run();
    }
    DocumentHolder document;
    VideoHandlerHolder video;
    Preferences preferences{QStringLiteral("/tmp")};
    Board board;
    const bool clipPlayback = false;
    RunningClock clock{video, clipPlayback};
    NullView view;
    DisplayModeEngine engine{document, clock, video, preferences, view, clipPlayback};
};

// The picture runs on: 40 ms per tick through the whole document.
void BM_TickFollowingTheTime(benchmark::State &state)
{
    Session s;
    for (auto _ : state) {
        s.board.ms = (s.board.ms + 40) % 20000000;
        s.tick();
    }
    benchmark::DoNotOptimize(s.view.reloads);
}
BENCHMARK(BM_TickFollowingTheTime)->Repetitions(5)->ReportAggregatesOnly(true);

// The tape jumps: every tick lands far from the last hit, so the window search fails and the
// whole document is searched.
void BM_TickAfterAJump(benchmark::State &state)
{
    Session s;
    int step = 0;
    for (auto _ : state) {
        step = (step + 7919) % 10000;
        s.board.ms = 2000 * step + 800;
        s.tick();
    }
    benchmark::DoNotOptimize(s.view.reloads);
}
BENCHMARK(BM_TickAfterAJump)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
