// SPDX-License-Identifier: GPL-3.0-or-later
// Playback through the real sound path: the sound module's QAudioSink on a PulseAudio null sink.
// The test starts its own sound server in a private runtime folder (and stops it again), so it
// needs no desktop.
#include <core/logging.h>
#include <media/engine/videoengine.h>
#include <tests/support/freshprocess.h>

#include "clipfixtures.h"
#include "playbackrate.h"
#include "readingsink.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>
#include <thread>

namespace Mq::Media {
namespace {

using namespace std::chrono_literals;

class PulseServer
{
public:
    // A server named by PULSE_SERVER (a CI job's) is used as it is.
    bool start()
    {
        if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            return true;
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() ||
            !m_dir.isValid())
            return false;
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
        qputenv("PULSE_RUNTIME_PATH", (m_dir.path() + QStringLiteral("/pulse")).toUtf8());
        qunsetenv("PULSE_SERVER");
        // No shared memory: the server is stopped while the test's client is still connected,
        // and the client library aborts when it releases blocks imported from a gone server
        // ("n_imported > 0" in memblock.c). Sound then travels through the socket.
        const int rc = QProcess::execute(
            QStringLiteral("pulseaudio"),
            {QStringLiteral("-D"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
             QStringLiteral("--disable-shm=yes"),
             QStringLiteral("--load=module-null-sink sink_name=nullsink"),
             QStringLiteral("--load=module-native-protocol-unix")});
        QFile pidFile(m_dir.path() + QStringLiteral("/pulse/pid"));
        for (int i = 0; i < 100 && !pidFile.exists(); ++i)
            std::this_thread::sleep_for(20ms);
        if (rc != 0 || !pidFile.open(QIODevice::ReadOnly))
            return false;
        m_pid = pidFile.readAll().trimmed().toLongLong();
        return m_pid > 0;
    }
    ~PulseServer()
    {
        if (m_pid > 0)
            ::kill(pid_t(m_pid), SIGTERM);
    }

private:
    QTemporaryDir m_dir;
    qint64 m_pid = 0;
};

TEST(SoundOutput, PlaysOnAPulseNullSinkAtTheClipRate)
{
    static PulseServer server;
    if (!server.start())
        GTEST_SKIP() << "no PulseAudio server could be started";
    Fixture::ensureApplication();

    Fixture::ReadingSink sink;
    VideoEngine engine;
    engine.SetPreferences(&sink, nullptr);
    engine.SetClipFile(Fixture::clipPath("h264.mkv"));
    ASSERT_TRUE(engine.InitializeFilePlayer());
    // No "no sound output device" warning: the module found the server's sink.
    ASSERT_TRUE(engine.warnings().isEmpty()) << engine.warnings().join(' ').toStdString();
    engine.SetVolume(50);
    engine.SetBalance(-20);
    engine.SeekToFrame(5);
    engine.Play();
    // The picture keeps to the clock while the sound device plays.
    EXPECT_NEAR(Fixture::playbackRate(engine, 5, 2.5), 1.0, 0.05);
    EXPECT_TRUE(engine.warnings().isEmpty()) << engine.warnings().join(' ').toStdString();

    engine.Stop();
    EXPECT_EQ(engine.GetState(), StateStopped);
    const int stopped = engine.GetCurrentFrame();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(engine.GetCurrentFrame(), stopped);
    EXPECT_EQ(sink.shown(), stopped);

    // The null renderer swaps in while playing and the clock keeps running.
    engine.Play();
    EXPECT_TRUE(engine.SetAudioRenderer(true));
    QElapsedTimer played;
    played.start();
    while (engine.GetCurrentFrame() <= stopped + 3 && played.elapsed() < 10000)
        std::this_thread::sleep_for(10ms);
    EXPECT_GT(engine.GetCurrentFrame(), stopped + 3);
    EXPECT_TRUE(engine.SetAudioRenderer(false));
    engine.TearDownGraph();
    EXPECT_EQ(engine.GetState(), StateNoGraph);
}

// Without its sound module (or Qt Multimedia, which loading it brings in) a clip plays on at its
// pace without sound, and the subtitler is told so with the reason when the clip opens (what the
// window shows at Play); the log says it too. In a process of its own: a module loaded by an
// earlier case stays loaded.
TEST(SoundOutput, WithoutItsModuleAClipPlaysWithoutSoundAndTheSubtitlerIsToldWhy)
{
    static const QString clip = Fixture::clipPath("h264.mkv");
    Testing::ExpectNothingWrongInAFreshProcess([]() -> QString {
        qputenv("MQ_SOUND_UNLOADABLE", "1");
        // A log of its own: other programs' runs start the shared one afresh.
        QTemporaryDir data;
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        Fixture::ensureApplication();
        Fixture::ReadingSink sink;
        VideoEngine engine;
        engine.SetPreferences(&sink, nullptr);
        engine.SetClipFile(clip);
        if (!engine.InitializeFilePlayer())
            return QStringLiteral("the clip did not open");
        QString problem;
        const QStringList told = engine.warnings();
        const QString expected = QStringLiteral(
            "The sound output could not be loaded, so video clips play without sound: ");
        if (told.size() != 1 || !told[0].startsWith(expected) ||
            !told[0].contains(QStringLiteral("mq-unloadable-")))
            problem += QStringLiteral("warnings: ") + told.join(QLatin1Char('|')) + "; ";
        engine.SeekToFrame(5);
        engine.Play();
        // Longer than the four seconds of sound an output buffers.
        const double rate = Fixture::playbackRate(engine, 5, 5.0);
        engine.Stop();
        if (std::abs(rate - 1.0) > 0.05)
            problem += QStringLiteral("played at %1 of its pace; ").arg(rate);
        QFile log(Core::LogFilePath());
        const QString logged =
            log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        if (told.isEmpty() || !logged.contains(told[0]))
            problem += QStringLiteral("the log does not say why: ") + logged;
        // The next clip tries again and finds the module (the warning, if any, is then only
        // that there is no device).
        qunsetenv("MQ_SOUND_UNLOADABLE");
        engine.TearDownGraph();
        if (!engine.InitializeFilePlayer())
            return problem + QStringLiteral("the clip did not open again");
        if (engine.warnings().join(QLatin1Char('|')).contains(expected))
            problem += QStringLiteral("the next clip did not try again; ");
        return problem;
    });
}

} // namespace
} // namespace Mq::Media
