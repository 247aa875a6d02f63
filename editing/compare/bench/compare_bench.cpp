// SPDX-License-Identifier: GPL-3.0-or-later
// Two documents of 10,000 subtitles with 1% of them changed (modified, deleted and added), compared
// as the compare window does, beside GNU diff on the same texts written one subtitle per line.
// Run with --benchmark_repetitions=9 --benchmark_report_aggregates_only=true for medians and the
// worst round; BM_CompareAgainstGnuDiff runs both in turn in each iteration and reports their
// ratio.
#include <editing/compare/comparelines.h>
#include <editing/compare/diff.h>

#include <core/memmanager.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

using namespace Mq::Editing::Compare;

extern char **environ;

namespace {

constexpr int Count = 10000;

Mq::Core::MQText makeSubtitle(int n, std::mt19937 &rng)
{
    static const char *const words[] = {"the",  "night", "river", "we",  "never", "said", "light",
                                        "home", "again", "after", "all", "you",   "know", "it"};
    Mq::Core::MQText t = Mq::Core::InitMQText();
    t.InCue = 10000 + n * 3000;
    t.OutCue = t.InCue + 2000;
    for (int row = 10; row < 12; ++row) {
        QString line;
        for (int w = 0; w < 6; ++w)
            line += QString::fromLatin1(words[rng() % 14]) + QLatin1Char(' ');
        t.Lines[size_t(row)] = line + QString::number(n);
    }
    return t;
}

struct Fixture
{
    Mq::Core::TMemManager one, two;
    std::vector<int32_t> hashes1, hashes2;
    QTemporaryDir dir;
    QByteArray file1, file2;

    Fixture()
    {
        std::mt19937 rng(42);
        one.SetCount(0);
        two.SetCount(0);
        for (int n = 0; n < Count; ++n)
            one.Add(makeSubtitle(n, rng));
        // Every 100th subtitle changes: modified, deleted or preceded by a new one in turn.
        for (int n = 0; n < Count; ++n) {
            const Mq::Core::MQText &t = one.At(n);
            if (n % 100 != 50) {
                two.Add(t);
                continue;
            }
            switch ((n / 100) % 3) {
            case 0: {
                Mq::Core::MQText changed = t;
                changed.Lines[11] += QStringLiteral(" (changed)");
                two.Add(changed);
                break;
            }
            case 1:
                break;
            default:
                two.Add(makeSubtitle(Count + n, rng));
                two.Add(t);
            }
        }
        hashes1 = HashDocument(one, {});
        hashes2 = HashDocument(two, {});
        file1 = writeLines(one, QStringLiteral("one.txt"));
        file2 = writeLines(two, QStringLiteral("two.txt"));
    }

    QByteArray writeLines(const Mq::Core::TMemManager &doc, const QString &name)
    {
        QByteArray bytes;
        for (int i = 0; i < doc.Count(); ++i) {
            QString line = SubtitleToCompareLine(doc.At(i), false);
            line.chop(2);
            line.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
            bytes += line.toUtf8() + '\n';
        }
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path.toLocal8Bit();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Runs GNU diff and gives the processor time it took (user and system, start-up included).
double runDiffTool(const QByteArray &a, const QByteArray &b, benchmark::State &state)
{
    char diffName[] = "diff";
    std::vector<char *> argv{diffName, const_cast<char *>(a.constData()),
                             const_cast<char *>(b.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "diff", &actions, nullptr, argv.data(), environ) != 0) {
        state.SkipWithError("diff cannot be started");
        return 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        state.SkipWithError("diff failed");
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// What the window does once both files are loaded: hash every comparison line, then align.
void BM_CompareHashAndDiff(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        TDiff diff;
        const bool ok = diff.Execute(HashDocument(f.one, {}), HashDocument(f.two, {}));
        benchmark::DoNotOptimize(ok);
        if (diff.DiffStats().Matches < Count * 98 / 100)
            state.SkipWithError("unexpected result");
    }
}
BENCHMARK(BM_CompareHashAndDiff)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DiffOnly(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        TDiff diff;
        benchmark::DoNotOptimize(diff.Execute(f.hashes1, f.hashes2));
    }
    TDiff diff;
    diff.Execute(f.hashes1, f.hashes2);
    const TDiffStats s = diff.DiffStats();
    state.counters["matches"] = s.Matches;
    state.counters["modifies"] = s.Modifies;
    state.counters["adds"] = s.Adds;
    state.counters["deletes"] = s.Deletes;
}
BENCHMARK(BM_DiffOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

double worst(const std::vector<double> &v)
{
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

// The compare as the window runs it and GNU diff on the same texts, one after the other in every
// iteration, so that both see the same state of the machine. The time is the compare's; the
// counters give GNU diff's time and the ratio of the two (2 means twice GNU diff's time), in
// elapsed time and in processor time (the fairer one on a busy machine, where a started process
// waits for a core).
void BM_CompareAgainstGnuDiff(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    Fixture &f = fixture();
    std::chrono::duration<double> ours{}, theirs{};
    double oursCpu = 0, theirsCpu = 0;
    for (auto _ : state) {
        const double cpuStart = threadCpuSeconds();
        const auto start = Clock::now();
        TDiff diff;
        const bool ok = diff.Execute(HashDocument(f.one, {}), HashDocument(f.two, {}));
        benchmark::DoNotOptimize(ok);
        const auto middle = Clock::now();
        oursCpu += threadCpuSeconds() - cpuStart;
        theirsCpu += runDiffTool(f.file1, f.file2, state);
        const auto end = Clock::now();
        ours += middle - start;
        theirs += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
        if (diff.DiffStats().Matches < Count * 98 / 100)
            state.SkipWithError("unexpected result");
    }
    const double n = double(state.iterations());
    state.counters["gnu_diff_ms"] = n > 0 ? theirs.count() * 1e3 / n : 0.0;
    state.counters["ratio"] = theirs.count() > 0 ? ours.count() / theirs.count() : 0.0;
    state.counters["gnu_diff_cpu_ms"] = n > 0 ? theirsCpu * 1e3 / n : 0.0;
    state.counters["cpu_ratio"] = theirsCpu > 0 ? oursCpu / theirsCpu : 0.0;
}
BENCHMARK(BM_CompareAgainstGnuDiff)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ComputeStatistics("max", worst);

// GNU diff on the same texts, one subtitle per line (process start included).
void BM_GnuDiff(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        runDiffTool(f.file1, f.file2, state);
}
BENCHMARK(BM_GnuDiff)->Unit(benchmark::kMillisecond)->UseRealTime();

// GNU diff on one file against itself: about the cost of starting it and reading the texts.
void BM_GnuDiffSameFile(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        runDiffTool(f.file1, f.file1, state);
}
BENCHMARK(BM_GnuDiffSameFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
