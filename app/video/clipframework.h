// SPDX-License-Identifier: GPL-3.0-or-later
// The video handler's whole-clip frame work: scans, scene-change searches, the dropped-frame pass
// and thumbnails. Each runs on the runner's worker thread against a reader of its own; the result
// is applied to the engine's list on the main thread, and only when the engine that asked still
// has the same clip (a runner that lets events in may let the handler replace its engine).
//
// The handler owns it; the engine slot, settings, surfaces and busy flag are the handler's and
// are read as they are at each call. Main thread only; Running() and Progress() are atomic.
#pragma once

#include "operationrunner.h"

#include <QImage>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Media {
class VideoEngine;
struct GrabRequest;
struct ScanResult;
struct SceneSearch;
} // namespace Mq::Media

namespace Mq::App {
struct VideoSurfaces;
}
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App::Video {

struct VideoSettings;

class ClipFrameWork
{
public:
    // runner: null for a worker thread waited for (no dialog). prompts tell the subtitler.
    ClipFrameWork(const std::unique_ptr<Media::VideoEngine> &engine, const VideoSettings &settings,
                  const VideoSurfaces &surfaces, Core::TRegistryManager &store,
                  std::atomic<bool> &busy, OperationRunner *runner,
                  Platform::Prompts::Prompts &prompts);
    ~ClipFrameWork();
    ClipFrameWork(const ClipFrameWork &) = delete;
    ClipFrameWork &operator=(const ClipFrameWork &) = delete;

    // A pass is decoding: the handler reports the scanning state and the frame it has reached.
    bool Running() const { return m_running.load(); }
    int32_t Progress() const { return m_progress.load(); }
    // Passes under way (the holder waits for them before it frees the handler).
    int Operations() const { return m_operations; }

    // The 50-frame probe of a Windows Media clip for embedded time codes.
    bool ProbeEmbeddedTimeCodes();
    // The whole clip's scene changes and time codes; an engine is needed and no pass running.
    void Scan();
    bool GotoNextSceneChange(bool stopAtFirst);
    void GotoPreviousSceneChange();
    void CheckForDroppedFrames();
    bool GrabThumbnails(QList<QImage> &images, int64_t startTime);
    void ClearSceneChangeInfo();

private:
    using SceneSearchWork =
        std::function<Media::ScanResult(const Media::GrabRequest &, const Media::SceneSearch &)>;
    Media::GrabRequest grabRequest() const;
    // Runs work on the runner with the pass's progress; the caller counts the operation.
    void run(const QString &caption, int maximum, bool showAtOnce,
             const std::function<void()> &work);
    // Runs one scene search on the worker and seeks to what it found; false without an engine or
    // while busy.
    bool runSceneSearch(const SceneSearchWork &work);

    const std::unique_ptr<Media::VideoEngine> &m_engine;
    const VideoSettings &m_settings;
    const VideoSurfaces &m_surfaces;
    Core::TRegistryManager &m_store;
    std::atomic<bool> &m_busy;
    std::unique_ptr<OperationRunner> m_ownRunner;
    OperationRunner *m_runner;
    Platform::Prompts::Prompts &m_prompts;
    std::atomic<bool> m_running{false};
    std::atomic<int32_t> m_progress{0};
    int m_operations = 0;
    int32_t m_lastSceneJump = -1;
};

} // namespace Mq::App::Video
