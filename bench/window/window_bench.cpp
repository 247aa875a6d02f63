// SPDX-License-Identifier: GPL-3.0-or-later
// The editor started as a program with a 10,000-subtitle PAC file ("Marrowquill -nologo
// film.pac"), beside an empty Qt main window started the same way, one after the other in each
// iteration: the time from starting the program until its event loop runs with the window shown
// and its first frame painted (a preloaded probe reports then and ends the program), the CPU time
// it used until then (steadier than the time on a loaded machine) and the resident memory then.
// Goals: the editor within 1.5x of the empty window's time, and within 30 MB of its memory. Each
// run has fresh settings and home folders; with the second argument 1 the editor's timed start is
// its second, on the settings its untimed first start stored. Offscreen unless QT_QPA_PLATFORM
// names another platform (xcb with DISPLAY set measures them on an X server). Beside them, the
// floor under any editor: the empty window with a text box (mq_floor_window), once showing a fixed
// line, once after reading the file with the editor's own reader and showing its first subtitle.
#include <app/main/bench/benchfiles.h>
#include <core/settings/registrymanager.h>
#include <platform/registry/hive.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <ctime>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

struct Response
{
    double seconds = 0;
    double cpuSeconds = 0;
    double rssMb = 0, privateMb = 0;
    // Seconds from the start to each stage the probe marks: libraries mapped, QApplication made,
    // window shown, first frame painting, event loop running.
    std::array<double, 6> stages{};
    QString title;
    QString error;
};

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

Response run(const QString &program, const QStringList &arguments, bool secondStart = false)
{
    Response r;
    QTemporaryDir home;
    const QString registry = home.filePath(QStringLiteral("registry"));
    {
        // The weekly update check asks this machine, where nobody answers.
        Mq::Platform::Registry::Hive hive(registry);
        Mq::Core::TRegistryManager store(hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), false);
        store.Write(QStringLiteral("UpdateInformationPage"), QStringLiteral("http://127.0.0.1:1/"));
    }
    const QString report = home.filePath(QStringLiteral("response"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("MARROWQUILL_REGISTRY_DIR"), registry);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MQ_RESPONSE_PROBE));
    env.insert(QStringLiteral("MQ_RESPONSE_FILE"), report);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    if (secondStart) {
        process.start(program, arguments);
        process.waitForFinished(60000);
        QFile::remove(report);
    }
    QElapsedTimer clock;
    clock.start();
    const qint64 started = monotonicNs();
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        r.error = QStringLiteral("no answer within a minute: ") + program;
        return r;
    }
    r.seconds = double(clock.nsecsElapsed()) / 1e9;
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("ended without showing its window: ") + program;
        return r;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    const QList<QByteArray> kb = lines.value(0).split(' ');
    r.rssMb = kb.value(0).toDouble() / 1024.0;
    r.privateMb = kb.value(1).toDouble() / 1024.0;
    r.cpuSeconds = kb.value(2).toDouble() / 1000.0;
    r.title = QString::fromUtf8(lines.value(1));
    const QList<QByteArray> times = lines.value(2).split(' ');
    for (size_t i = 0; i < r.stages.size(); ++i) {
        const qint64 t = times.value(qsizetype(i)).toLongLong();
        r.stages[i] = t > 0 ? double(t - started) / 1e9 : 0;
    }
    return r;
}

void BM_OpenToResponsiveWindow(benchmark::State &state)
{
    QTemporaryDir dir;
    const int count = int(state.range(0));
    const QString file = Mq::App::Bench::makePac(dir.path(), count);
    if (file.isEmpty()) {
        state.SkipWithError("the PAC file could not be written");
        return;
    }
    // Sums over the iterations of the four programs' time, CPU time and resident memory.
    struct Sums
    {
        double seconds = 0, cpu = 0, rss = 0, privateMb = 0;
        std::array<double, 6> stages{};
        void add(const Response &r)
        {
            for (size_t i = 0; i < stages.size(); ++i)
                stages[i] += r.stages[i];
            seconds += r.seconds;
            cpu += r.cpuSeconds;
            rss += r.rssMb;
            privateMb += r.privateMb;
        }
    } bare, text, floor, editor;
    for (auto _ : state) {
        const Response peer = run(QStringLiteral(MQ_BARE_WINDOW), {});
        const Response textFloor = run(QStringLiteral(MQ_FLOOR_WINDOW), {});
        const Response fileFloor = run(QStringLiteral(MQ_FLOOR_WINDOW), {file});
        const Response ours =
            run(QStringLiteral(MQ_EDITOR), {QStringLiteral("-nologo"), file}, state.range(1) != 0);
        for (const Response *r : {&peer, &textFloor, &fileFloor, &ours}) {
            if (!r->error.isEmpty()) {
                const std::string message = r->error.toStdString();
                state.SkipWithError(message.c_str());
                return;
            }
        }
        for (const Response *r : {&fileFloor, &ours}) {
            if (!r->title.contains(QStringLiteral("film.pac"))) {
                const std::string message = ("the window shows " + r->title).toStdString();
                state.SkipWithError(message.c_str());
                return;
            }
        }
        state.SetIterationTime(ours.seconds);
        bare.add(peer);
        text.add(textFloor);
        floor.add(fileFloor);
        editor.add(ours);
    }
    const double n = double(state.iterations());
    state.counters["bare_s"] = bare.seconds / n;
    state.counters["ratio"] = editor.seconds / bare.seconds;
    state.counters["bare_cpu_s"] = bare.cpu / n;
    state.counters["editor_cpu_s"] = editor.cpu / n;
    state.counters["cpu_ratio"] = editor.cpu / bare.cpu;
    state.counters["bare_MB"] = bare.rss / n;
    state.counters["editor_MB"] = editor.rss / n;
    state.counters["extra_MB"] = (editor.rss - bare.rss) / n;
    state.counters["bare_private_MB"] = bare.privateMb / n;
    state.counters["editor_private_MB"] = editor.privateMb / n;
    // The floors, as ratios to the bare window: no editor showing this file can go below them.
    state.counters["text_floor_ratio"] = text.seconds / bare.seconds;
    state.counters["floor_ratio"] = floor.seconds / bare.seconds;
    state.counters["floor_cpu_ratio"] = floor.cpu / bare.cpu;
    state.counters["floor_MB"] = floor.rss / n;
    state.counters["editor_over_floor"] = editor.seconds / floor.seconds;
    // The same to the first frame done, without the ending of the process (which the probe
    // cuts short and nobody waits for).
    if (floor.stages[5] > 0)
        state.counters["editor_over_floor_done"] = editor.stages[5] / floor.stages[5];
    // Where the start-up goes, in seconds from the start: libraries mapped (the probe's
    // constructor), QApplication made, window shown, first frame painting, event loop running,
    // first frame done (the probe reports and ends the program there).
    static const char *const stageNames[] = {"loaded", "app", "shown", "painted", "loop", "done"};
    for (size_t i = 0; i < editor.stages.size(); ++i) {
        state.counters[std::string("editor_") + stageNames[i] + "_s"] = editor.stages[i] / n;
        state.counters[std::string("floor_") + stageNames[i] + "_s"] = floor.stages[i] / n;
    }
}
BENCHMARK(BM_OpenToResponsiveWindow)
    ->ArgNames({"subtitles", "second_start"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ComputeStatistics("max", [](const std::vector<double> &v) {
        return *std::max_element(v.begin(), v.end());
    });

} // namespace
