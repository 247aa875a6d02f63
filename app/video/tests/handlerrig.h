// SPDX-License-Identifier: GPL-3.0-or-later
// A video handler over a temporary settings store, queued prompts, a frame-reading video area,
// null sound and a private copy of an ffmpeg-made clip (side files are written beside it).
#pragma once

#include <app/video/videohandler.h>
#include <core/settings/registrymanager.h>
#include <media/engine/tests/readingsink.h>
#include <platform/prompts/prompts.h>
#include <platform/registry/hive.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace Mq::App::Video::Testing {

// The program's frame rate for one test.
struct FrameRateScope
{
    explicit FrameRateScope(double rate);
    ~FrameRateScope();
};

class HandlerRig
{
public:
    HandlerRig();
    ~HandlerRig();

    // Copies a fixture clip (media/engine/tests/clipfixtures.h) into this rig's folder; path.
    QString copyClip(const char *fixture, const QString &name = {});
    // Makes a clip with ffmpeg in this rig's folder from a filter graph; path, empty on failure.
    QString makeClip(const QString &name, const QStringList &arguments);
    // A new handler on the rig's store and video area with its engine built; adjust changes its
    // options first.
    std::unique_ptr<TVideoHandler>
    make(OperationRunner *runner = nullptr,
         const std::function<void(TVideoHandler::Options &)> &adjust = {});
    // A handler (made when there is none) playing path; the prompts' queue answers questions.
    TVideoHandler &open(const QString &path);
    QStringList messages() const;

    QTemporaryDir folder;
    std::unique_ptr<Platform::Registry::Hive> hive;
    std::unique_ptr<Core::TRegistryManager> store;
    Platform::Prompts::TestPrompts prompts;
    Media::Fixture::ReadingSink sink;
    VideoHandlerHolder clipNews; // announces the rig's handlers' clips
    std::unique_ptr<TVideoHandler> handler;
};

} // namespace Mq::App::Video::Testing
