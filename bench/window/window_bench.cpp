// SPDX-License-Identifier: GPL-3.0-or-later
// The editor started as a program with a 10,000-subtitle PAC file ("Marrowquill -nologo
// film.pac"), beside an empty Qt main window started the same way, one after the other in each
// iteration: the time from starting the program until its event loop runs with the window shown
// (a preloaded probe reports then and ends the program), the CPU time it used until then (steadier
// than the time on a loaded machine) and the resident memory then. Goals: the editor within 1.5x
// of the empty window's time, and within 30 MB of its memory. Each run has fresh settings and home
// folders; with the second argument 1 the editor's timed start is its second, on the settings its
// untimed first start stored. Offscreen unless QT_QPA_PLATFORM names another platform (xcb with
// DISPLAY set measures them on an X server).
#include <app/main/bench/benchfiles.h>
#include <core/settings/registrymanager.h>
#include <platform/registry/hive.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

struct Response
{
    double seconds = 0;
    double cpuSeconds = 0;
    double rssMb = 0, privateMb = 0;
    QString title;
    QString error;
};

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
    double bare = 0, editor = 0, bareCpu = 0, editorCpu = 0, bareRss = 0, editorRss = 0,
           barePrivate = 0, editorPrivate = 0;
    for (auto _ : state) {
        const Response peer = run(QStringLiteral(MQ_BARE_WINDOW), {});
        const Response ours =
            run(QStringLiteral(MQ_EDITOR), {QStringLiteral("-nologo"), file}, state.range(1) != 0);
        for (const Response *r : {&peer, &ours}) {
            if (!r->error.isEmpty()) {
                const std::string message = r->error.toStdString();
                state.SkipWithError(message.c_str());
                return;
            }
        }
        if (!ours.title.contains(QStringLiteral("film.pac"))) {
            const std::string message = ("the editor shows " + ours.title).toStdString();
            state.SkipWithError(message.c_str());
            return;
        }
        state.SetIterationTime(ours.seconds);
        bare += peer.seconds;
        editor += ours.seconds;
        bareCpu += peer.cpuSeconds;
        editorCpu += ours.cpuSeconds;
        bareRss += peer.rssMb;
        editorRss += ours.rssMb;
        barePrivate += peer.privateMb;
        editorPrivate += ours.privateMb;
    }
    const double n = double(state.iterations());
    state.counters["bare_s"] = bare / n;
    state.counters["ratio"] = editor / bare;
    state.counters["bare_cpu_s"] = bareCpu / n;
    state.counters["editor_cpu_s"] = editorCpu / n;
    state.counters["cpu_ratio"] = editorCpu / bareCpu;
    state.counters["bare_MB"] = bareRss / n;
    state.counters["editor_MB"] = editorRss / n;
    state.counters["extra_MB"] = (editorRss - bareRss) / n;
    state.counters["bare_private_MB"] = barePrivate / n;
    state.counters["editor_private_MB"] = editorPrivate / n;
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
