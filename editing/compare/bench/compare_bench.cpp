// SPDX-License-Identifier: GPL-3.0-or-later
// Two documents of 10,000 subtitles with 1% of them changed (modified, deleted and added), compared
// as the compare window does, beside GNU diff on the same texts written one subtitle per line.
// Run with --benchmark_repetitions=9 --benchmark_report_aggregates_only=true for medians.
#include <editing/compare/comparelines.h>
#include <editing/compare/diff.h>

#include <core/memmanager.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>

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

void runDiffTool(const QByteArray &a, const QByteArray &b, benchmark::State &state)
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
        return;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        state.SkipWithError("diff failed");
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
