// SPDX-License-Identifier: GPL-3.0-or-later
// TVideoHandler: the one front through which the editor uses video. It builds the engine on the
// main window's video area, reads the video settings, and offers transport, exact seeks and
// steps, the shuttle, time-code queries and edits, scene-change navigation and the whole-clip
// frame work (scans, searches, dropped frames, thumbnails), guarded by a busy flag, the engine's
// stop flag and a graph guard that is tried, never waited on.
//
// Long frame work runs on a worker thread (OperationRunner) while the subtitler sees a progress
// dialog; results are applied to the engine's time-code list on the main thread afterwards. A
// runner that lets events in may let a command free this handler: OperationsRunning() tells the
// holder to wait until the operation has returned.
//
// Threads: every member is called on the main thread; Busy() and TryLock() are atomic.
#pragma once

#include "clipframework.h"
#include "livevideosettings.h"
#include "operationrunner.h"
#include "videosettings.h"

#include <app/startup/videohandler.h>
#include <media/engine/iv4l2io.h>

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}
namespace Mq::Media {
class VideoEngine;
struct GrabRequest;
struct ScanResult;
struct SceneSearch;
} // namespace Mq::Media

namespace Mq::App::Video {

class TVideoHandler final : public QObject, public IVideoHandler
{
    Q_OBJECT

public:
    struct Options
    {
        QString documentsFolder;           // empty: the user's documents folder
        QString dataFolder;                // empty: the program's data folder (the sample clip)
        OperationRunner *runner = nullptr; // null: a worker thread waited for (no dialog)
        // Called on every engine the handler builds, before its clip is opened (tests: null
        // sound).
        std::function<void(Media::VideoEngine &)> engineSetUp;
        // The analog card of the configured capture device (null: it has none); asked in
        // SetPreferences with the device's stored name.
        std::function<std::unique_ptr<Media::IV4l2Io>(const QString &device)> captureControls;
    };

    // holder announces each clip this handler opens or closes (VideoHandlerHolder::clipChanged).
    TVideoHandler(Core::TRegistryManager &store, Platform::Prompts::Prompts &prompts,
                  VideoHandlerHolder &holder, Options options);
    ~TVideoHandler() override;

    // --- IVideoHandler ------------------------------------------------------------------------
    bool SetPreferences(const VideoSurfaces &surfaces) override;
    Media::EngineState PlayState() const override;
    void Stop() override { StopVideo(); }
    void StartPreview() override;
    void GenerateTimeCodes() override;
    bool HasFrameOfTimeCode(int32_t ms) const override;
    void SeekToTimeCode(int32_t ms) override;
    void SeekToFirstFrame() override { SeekToFrame(0); }
    void ResizeVideoWindow() override;
    bool IsVideoInitialized() const override { return m_engine != nullptr; }
    bool TryLock() override;
    void UnLock() override;
    bool Busy() const override { return m_busy.load(); }
    int64_t GetCurrentPosition() const override;
    int64_t GetFrameDuration() const override;
    int32_t FindFrameByTimeCached(int64_t mediaTime) override;
    int32_t GetTimeCodeOfFrame(int32_t frame) const override;
    int32_t FindFrameOfTimeCode(int32_t ms) const override;
    int32_t FindSceneChangeNearDefault(int32_t frame) const override;
    int32_t GetCurrentTimeCode() const override;
    void UpdateTrackBar() override;
    void TrackBarChange(int position) override;
    bool EnableStillImages() const override { return m_settings.stillImages; }
    bool DisableDisplayModeActivation() const override
    {
        return m_settings.disableDisplayModeActivation;
    }
    bool Play() override;
    bool StopVideo() override;
    bool StopGraph() override;
    bool StepForward(bool pause, int64_t frames) override;
    bool StepBackward(bool pause, int64_t frames) override;
    bool JumpForward() override;
    bool JumpBackward() override;
    void ChangeSpeed(bool faster) override;
    double GetSpeedStep(int32_t offset) const override;
    bool GotoNextSceneChange(bool stopAtFirst) override
    {
        return m_frames.GotoNextSceneChange(stopAtFirst);
    }
    void GotoPreviousSceneChange() override { m_frames.GotoPreviousSceneChange(); }
    void SeekToFrame(int32_t frame) override;
    void SeekToPosition(int64_t position) override;
    int32_t GetCurrentFrame() const override;
    double ClipDisplayAspect() const override;
    int32_t GetFrameCount() const override;
    double GetClipFrameRate() const override;
    int32_t GetTimeCodeCount() const override;
    void ShiftTimeCodes(int32_t offsetFrames, int32_t fromMs, int32_t toMs) override;
    void GenerateTimeCodesFrom(int32_t startMs, uint8_t kind) override;
    bool SaveTimeCodes() override;
    int32_t FindSceneChangeNear(int32_t frame, int32_t window) const override;
    void ClearSceneChangeInfo() override { m_frames.ClearSceneChangeInfo(); }
    bool GrabThumbnails(QList<QImage> &images, int64_t startTime) override
    {
        return m_frames.GrabThumbnails(images, startTime);
    }
    void ScanVideo() override;
    void CheckForDroppedFrames() override { m_frames.CheckForDroppedFrames(); }
    bool HasCaptureDevice() const override { return m_captureDevicePresent; }
    QString MissingCaptureDevice() const override { return m_missingCaptureDevice; }
    bool StartRecording() override;
    void SetRecordingDuration(int64_t seconds) override;
    int64_t GetRecordingDuration() const override;
    int32_t GetDroppedFrameCount() const override;
    void SetPreviewMode() override;
    void SetCaptureFileName(const QString &name) override;
    QString GetCaptureFileName() const override;
    QString GetCaptureDirectory() const override;
    void SetClipFile(const QString &path) override;
    void AbortCurrentOperation() override;
    QStringList GetWarnings() const override;
    bool Started() const override { return m_started; }
    int64_t LastStopFrame() const override { return m_lastStopPos; }
    void SetLastStopFrame(int64_t frame) override { m_lastStopPos = frame; }
    bool EnableSceneDetection() const override { return m_settings.sceneDetection; }
    void SetBusy(bool busy) override { m_busy = busy; }
    void TearDownGraph() override;
    int OperationsRunning() const override { return m_frames.Operations(); }

    // --- For the settings dialog and tests ----------------------------------------------------
    Media::VideoEngine *engine() const { return m_engine.get(); }
    const VideoSettings &settings() const { return m_settings; }
    const std::vector<double> &speedTable() const { return m_speedTable; }
    int32_t speedIndex() const { return m_speedIndex; }
    bool shuttling() const { return m_shuttling; }
    // The clip folder of this machine: documents + "/Marrowquill/Videos/".
    QString videosFolder() const;

    // The settings dialog's live side.
    LiveVideoSettings &Live() { return m_live; }
    // The capture device's analog card; null without one.
    Media::IV4l2Io *captureControls() const { return m_controls.get(); }

public slots:
    // Engine events, delivered on the main thread.
    void WMGraphNotify(int code, qint64 param1, qint64 param2);

private:
    bool stopEngine(bool showStoppedFrame);
    bool stepEngine(bool forward, bool pause, int64_t frames);
    void shuttleTick();
    void endShuttle();
    void settleCaptureDirectory();
    void message(const QString &text);
    bool askYesNo(const QString &text);

    Core::TRegistryManager &m_store;
    Platform::Prompts::Prompts &m_prompts;
    VideoHandlerHolder &m_holder;
    Options m_options;
    VideoSurfaces m_surfaces;
    std::unique_ptr<Media::VideoEngine> m_engine;
    VideoSettings m_settings;
    std::unique_ptr<Media::IV4l2Io> m_controls;

    bool m_captureDevicePresent = false;
    QString m_missingCaptureDevice;
    bool m_started = false;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_guard{false};
    std::vector<double> m_speedTable{1, 2, 5, 12, 25, 50, 100, 200, 500, 1000, 5000, 10000};
    int32_t m_speedIndex = -1;
    bool m_shuttling = false;
    QTimer m_shuttleTimer;
    int64_t m_lastStopPos = 0;
    // Scans, searches, the dropped-frame pass and thumbnails; while one decodes, the handler
    // reports the scanning state and the position of the frame the work has reached.
    ClipFrameWork m_frames;
    LiveVideoSettings m_live;
};

} // namespace Mq::App::Video
