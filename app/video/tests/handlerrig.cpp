// SPDX-License-Identifier: GPL-3.0-or-later
#include "handlerrig.h"

#include <core/framerate.h>
#include <core/timecode.h>
#include <media/engine/audiosink.h>
#include <media/engine/tests/clipfixtures.h>
#include <media/engine/videoengine.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace Mq::App::Video::Testing {

// Sets the process-wide frame rate from the preferences source; the destructor restores 25.0, not
// whatever rate was set before.
FrameRateScope::FrameRateScope(double rate)
{
    Core::FrameRate::Instance().Set(rate, Core::FrameRate::Source::Preferences);
}

FrameRateScope::~FrameRateScope()
{
    Core::FrameRate::Instance().Set(25.0, Core::FrameRate::Source::Preferences);
}

// The settings store sits on an in-memory hive, so nothing a test writes outlives the rig.
HandlerRig::HandlerRig()
    : hive(Platform::Registry::Hive::inMemory()),
      store(std::make_unique<Core::TRegistryManager>(
          *hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), false))
{}

HandlerRig::~HandlerRig()
{
    // The handler holds references to the store, prompts, clip news and sink, so it is destroyed
    // first, before those members go.
    handler.reset();
}

// An empty name keeps the fixture's own file name. A missing fixture or failed copy records a
// non-fatal failure and returns an empty path.
QString HandlerRig::copyClip(const char *fixture, const QString &name)
{
    const QString source = Media::Fixture::clipPath(fixture);
    const QString target = folder.filePath(name.isEmpty() ? QString::fromUtf8(fixture) : name);
    if (source.isEmpty() || !QFile::copy(source, target)) {
        ADD_FAILURE() << "could not copy " << fixture;
        return {};
    }
    return target;
}

// Runs ffmpeg quietly with -y so an existing file is overwritten, the output path going last; a
// run over 60 seconds or a non-zero exit records a failure and returns an empty path.
QString HandlerRig::makeClip(const QString &name, const QStringList &arguments)
{
    const QString target = folder.filePath(name);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} +
                                               arguments + QStringList{target});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg failed: " << ffmpeg.readAllStandardError().toStdString();
        return {};
    }
    return target;
}

std::unique_ptr<TVideoHandler>
HandlerRig::make(OperationRunner *runner,
                 const std::function<void(TVideoHandler::Options &)> &adjust)
{
    TVideoHandler::Options options;
    options.documentsFolder = folder.filePath(QStringLiteral("Documents"));
    options.dataFolder = folder.filePath(QStringLiteral("data"));
    options.runner = runner;
    // Audio goes to a null sink at the requested rate, reported as no fallback, so no sound device
    // is needed.
    options.engineSetUp = [](Media::VideoEngine &engine) {
        engine.setAudioSinkFactory([](int rate, bool *fellBack) {
            if (fellBack)
                *fellBack = false;
            return std::make_unique<Media::NullAudioSink>(Media::AudioFormat{rate});
        });
        engine.setGraphLog(false);
    };
    // The adjustment runs after the defaults, so it can replace any of them.
    if (adjust)
        adjust(options);
    auto made = std::make_unique<TVideoHandler>(*store, prompts, clipNews, options);
    VideoSurfaces surfaces;
    surfaces.videoArea = &sink;
    made->SetPreferences(surfaces);
    return made;
}

// The first call makes a handler with no runner and keeps it; later calls reuse it. A failed Play
// reports the prompts joined by '|'.
TVideoHandler &HandlerRig::open(const QString &path)
{
    if (!handler)
        handler = make();
    handler->SetClipFile(path);
    EXPECT_TRUE(handler->Play()) << messages().join(QLatin1Char('|')).toStdString();
    return *handler;
}

QStringList HandlerRig::messages() const
{
    QStringList texts;
    for (const Platform::Prompts::Prompt &p : prompts.asked())
        texts << p.text;
    return texts;
}

} // namespace Mq::App::Video::Testing
