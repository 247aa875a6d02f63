// SPDX-License-Identifier: GPL-3.0-or-later
// The full check of a 10,000-subtitle document with every rule on, as the summary list runs it.
#include <editing/check/checkrules.h>
#include <editing/check/marrowquillcheck.h>

#include <core/memmanager.h>
#include <core/timecode.h>

#include <benchmark/benchmark.h>

namespace {

using namespace Mq;

// Sets the count to zero before adding, so each call leaves exactly count generated subtitles
// rather than appending to earlier ones.
void fill(Core::TMemManager &doc, int count)
{
    doc.SetCount(0);
    for (int i = 0; i < count; ++i) {
        Core::MQText t = Core::InitMQText();
        // Subtitle i starts at frame i * 100 and lasts 10 frames when i % 5 == 0, else 60; for
        // example, i = 5 runs from frame 500 to 510.
        t.InCue = Core::FramesToMs(i * 100);
        // Every fifth subtitle breaks a few rules, so messages are built as well.
        t.OutCue = Core::FramesToMs(i * 100 + (i % 5 == 0 ? 10 : 60));
        t.Lines[10] = QStringLiteral("- Where were you, Mrs Lindqvist?");
        // Every seventh subtitle gets an unclosed '<', a double blank and a '*', which matches the
        // default user-defined marker of CheckSettings.
        t.Lines[11] =
            i % 7 == 0 ? QStringLiteral("<At home,  reading *") : QStringLiteral("- At home.");
        doc.Add(t);
    }
}

void BM_FullCheck(benchmark::State &state)
{
    Core::TMemManager doc;
    fill(doc, 10000);
    Editing::Check::CheckSettings s;
    // Every switch is on, so all fourteen rules run, including the interval upper limit, which
    // only the summary set runs.
    s.InconsistentCues = s.LineTooLong = s.CuesNotSet = s.LinesWithTooManyCharacters = true;
    s.ExposureTooShort = s.ExposureTooLong = s.DurationTooShort = s.DurationTooLong = true;
    s.IntervalTooShort = s.IntervalUpperLimitViolation = s.EmptyTexts = true;
    s.TextsMoreThan2Lines = s.TwinSpaces = s.UserDefinedMarker = s.CheckItalics = true;
    s.MinimumDuration = QStringLiteral("00:00:01:00");
    s.MaximumDuration = QStringLiteral("00:00:07:00");
    s.MinimumInterval = QStringLiteral("00:00:00:04");
    s.IntervalUpperLimit = QStringLiteral("00:00:01:00");
    // The check reads the document and settings through lambdas that capture these locals by
    // reference, so doc and s must outlive check, as they do within this function.
    Editing::Check::TMarrowquillCheck check([&]() -> const Core::TMemManager & { return doc; },
                                            [&] { return s; });
    qsizetype errors = 0;
    for (auto _ : state) {
        // Each iteration runs the whole summary, message texts included, and converts the
        // time-code limits once.
        const auto list = Editing::Check::SummarizeErrors(check, s);
        errors = list.size();
        benchmark::DoNotOptimize(errors);
    }
    // Reports the error count of the last iteration.
    state.counters["errors"] = double(errors);
}
BENCHMARK(BM_FullCheck)->Unit(benchmark::kMillisecond);

} // namespace
