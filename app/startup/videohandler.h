// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window needs of the video handler window, which a later part of the editor
// provides. "No video handler" is a normal state (video cache mode frees it), so every caller
// asks the holder and copes with null. Thread: main thread.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <media/engine/enginestate.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QImage;
class QWidget;

namespace Mq::Media {
class FrameSink;
class TrackBar;
} // namespace Mq::Media

namespace Mq::App {

// Where the handler shows video: the main window's parts it is handed in SetPreferences. Not
// owned; each must outlive the handler or be handed again. A clip opened or closed is announced
// by the holder (VideoHandlerHolder::clipChanged).
struct VideoSurfaces
{
    Media::FrameSink *videoArea = nullptr; // media/widgets VideoArea
    Media::TrackBar *trackBar = nullptr;   // the position bar (may be null)
    QWidget *dialogParent = nullptr;       // parent of the progress dialog
};

class IVideoHandler
{
public:
    virtual ~IVideoHandler() = default;
    // The engine's state; StateNoGraph without a clip or device.
    virtual Media::EngineState PlayState() const = 0;
    virtual void Stop() = 0;
    virtual void StartPreview() = 0;
    virtual void GenerateTimeCodes() = 0;
    virtual bool HasFrameOfTimeCode(int32_t ms) const = 0;
    virtual void SeekToTimeCode(int32_t ms) = 0;
    virtual void SeekToFirstFrame() = 0;
    // The main window moved or changed size.
    virtual void ResizeVideoWindow() = 0;

    // What the main timer and the live grabs read. Each answers "no clip" until the handler
    // overrides it, so a handler without a clip needs none of them.
    // A clip is open and its engine built.
    virtual bool IsVideoInitialized() const { return false; }
    // The graph lock, tried and never waited on; UnLock only after a TryLock that returned true.
    virtual bool TryLock() { return true; }
    virtual void UnLock() {}
    // A long engine operation runs (scan, step, thumbnails).
    virtual bool Busy() const { return false; }
    // Media time of the picture on screen, 100-ns units; 0 without a clip.
    virtual int64_t GetCurrentPosition() const { return 0; }
    // Average frame duration, 100-ns units; -1 without a clip.
    virtual int64_t GetFrameDuration() const { return -1; }
    // Entry of the clip's time-code list at a media time (searched around the last hit); -1 none.
    virtual int32_t FindFrameByTimeCached(int64_t) { return -1; }
    // Time code (ms) of a list entry; -1 out of range.
    virtual int32_t GetTimeCodeOfFrame(int32_t) const { return -1; }
    // Entry carrying a time code; -1 none.
    virtual int32_t FindFrameOfTimeCode(int32_t) const { return -1; }
    // The scene change near a frame within the handler's window (the frame itself when none);
    // -1 while scene detection is off.
    virtual int32_t FindSceneChangeNearDefault(int32_t) const { return -1; }
    // Time code of the frame at the current position; -1 at the clip's last position.
    virtual int32_t GetCurrentTimeCode() const { return -1; }
    // The position bar follows the video.
    virtual void UpdateTrackBar() {}
    // The subtitler moved the position bar to a frame: the clip shows it, stopped.
    virtual void TrackBarChange(int) {}
    // Video settings other windows read: "Enable thumbnails", "Disable display mode activation".
    virtual bool EnableStillImages() const { return false; }
    virtual bool DisableDisplayModeActivation() const { return false; }

    // --- The video commands' side. Every default is the answer without a clip. ---------------
    // Builds the engine on the window's video area and track bar and reads the video settings
    // (a second call frees the old engine first). False when the handler cannot show video.
    virtual bool SetPreferences(const VideoSurfaces &) { return false; }
    // Opens the configured clip (asking about frame rates the first time); false when it cannot
    // play, the subtitler declined, or the handler is busy (the running operation is stopped).
    virtual bool Play() { return false; }
    // Stop with its result: false without a clip or when busy (the running operation is asked to
    // stop instead).
    virtual bool StopVideo() { return false; }
    // Stop without showing the stopped frame again (before full screen).
    virtual bool StopGraph() { return false; }
    // Steps by frames; pause: stop playback first and stay paused. False when refused (busy, no
    // clip, or at the clip's end).
    virtual bool StepForward(bool /*pause*/, int64_t /*frames*/) { return false; }
    virtual bool StepBackward(bool /*pause*/, int64_t /*frames*/) { return false; }
    // Steps by "VideoJumpXFrames".
    virtual bool JumpForward() { return false; }
    virtual bool JumpBackward() { return false; }
    // Shuttle: one speed faster or slower; the shuttle runs until AbortCurrentOperation.
    virtual void ChangeSpeed(bool /*faster*/) {}
    // The shuttle speed offset steps from the current one (negative: backward).
    virtual double GetSpeedStep(int32_t /*offset*/) const { return 0.0; }
    virtual bool GotoNextSceneChange(bool /*stopAtFirst*/) { return false; }
    virtual void GotoPreviousSceneChange() {}
    virtual void SeekToFrame(int32_t) {}
    // Media time, 100-ns units.
    virtual void SeekToPosition(int64_t) {}
    // Index of the frame on screen; 0 without a clip.
    virtual int32_t GetCurrentFrame() const { return 0; }
    virtual int32_t GetFrameCount() const { return 0; }
    // Width over height of the open clip as it is shown (its sample aspect applied); 0 when no
    // clip is open.
    virtual double ClipDisplayAspect() const { return 0; }
    // -1 without a clip.
    virtual double GetClipFrameRate() const { return -1.0; }
    virtual int32_t GetTimeCodeCount() const { return 0; }
    // Adds offsetFrames to every time code within [fromMs, toMs].
    virtual void ShiftTimeCodes(int32_t /*offsetFrames*/, int32_t /*fromMs*/, int32_t /*toMs*/) {}
    // Rebuilds every frame's time code from startMs; kind 0 plain, 1 drop frame, 2 fractional.
    virtual void GenerateTimeCodesFrom(int32_t /*startMs*/, uint8_t /*kind*/) {}
    // Writes the clip's time-code side file; false when the list is empty.
    virtual bool SaveTimeCodes() { return false; }
    // The marked scene change nearest to frame within window frames, plus "CueShift"; the frame
    // itself (plus the shift) when none; -1 while scene detection is off or without a clip.
    virtual int32_t FindSceneChangeNear(int32_t /*frame*/, int32_t /*window*/) const { return -1; }
    virtual void ClearSceneChangeInfo() {}
    // Fills images (their count is the number wanted) with consecutive frames from startTime
    // (100-ns units); false when nothing was grabbed.
    virtual bool GrabThumbnails(QList<QImage> & /*images*/, int64_t /*startTime*/) { return false; }
    // Scene changes and time codes of the whole clip, with the progress dialog.
    virtual void ScanVideo() {}
    virtual void CheckForDroppedFrames() {}
    // Recording through the capture device.
    virtual bool HasCaptureDevice() const { return false; }
    // The configured capture device when it is not there (capture is then off); empty otherwise.
    virtual QString MissingCaptureDevice() const { return {}; }
    virtual bool StartRecording() { return false; }
    virtual void SetRecordingDuration(int64_t /*seconds*/) {}
    virtual int64_t GetRecordingDuration() const { return 0; }
    virtual int32_t GetDroppedFrameCount() const { return 0; }
    virtual void SetPreviewMode() {}
    // The clip: "Videocapture directory" (ends with "/") and "Videocapture file" inside it.
    // SetCaptureFileName stores nothing without a clip engine (before SetPreferences).
    virtual void SetCaptureFileName(const QString &) {}
    virtual QString GetCaptureFileName() const { return {}; }
    virtual QString GetCaptureDirectory() const { return {}; }
    // Opens a clip by its full path (no setting changes); Play then starts it.
    virtual void SetClipFile(const QString &) {}
    // Raises the stop flag: a running scan, search or shuttle ends.
    virtual void AbortCurrentOperation() {}
    // What opening and playing the clip noticed ("Videoplayer warnings"); the holder announces
    // each one noticed later.
    virtual QStringList GetWarnings() const { return {}; }
    // StartPreview ran since SetPreferences.
    virtual bool Started() const { return false; }
    // The frame where the window last stopped playback ("LastStopPos").
    virtual int64_t LastStopFrame() const { return 0; }
    virtual void SetLastStopFrame(int64_t) {}
    // "Enable scene change detection".
    virtual bool EnableSceneDetection() const { return false; }
    // The video commands mark the handler busy around their own multi-step work.
    virtual void SetBusy(bool) {}
    // Stops and closes the clip (the picture is cleared).
    virtual void TearDownGraph() {}
    // Handler operations now on the stack (a modal progress dialog may let commands in); the
    // holder frees a handler only when this is 0.
    virtual int OperationsRunning() const { return 0; }
};

// Holds the video handler in place of a global that is freed and made again.
class VideoHandlerHolder final : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<IVideoHandler>()>;

    VideoHandlerHolder() = default;
    ~VideoHandlerHolder() override;

    // Null while there is none. Valid until the next create() or destroy().
    IVideoHandler *get() const { return m_handler.get(); }
    // How create() makes one; without a factory create() leaves none.
    void setFactory(Factory factory) { m_factory = std::move(factory); }
    // Frees any handler, then makes a new one; true when one exists afterwards.
    bool create();
    // Stops and frees the handler; nothing happens without one. get() answers null at once; a
    // handler with an operation on the stack is freed from the event loop once it has returned.
    void destroy();
    // Handlers stopped but not yet freed.
    int retiredCount() const { return int(m_retired.size()); }
    // A handler of this holder opened or closed a clip (main thread).
    void AnnounceClipChanged() { emit clipChanged(); }
    // A handler's open clip raised a warning after it opened (main thread).
    void AnnounceWarning(const QString &text) { emit warningRaised(text); }
    // A handler's engine ended its recording itself; text says why (main thread).
    void AnnounceRecordingStopped(const QString &text) { emit recordingStopped(text); }

signals:
    void changed();
    // A clip was opened or closed, so its shape may have changed. The handler may be inside its
    // own call: a receiver that lays the window out does so from the event loop.
    void clipChanged();
    // Once per distinct warning and clip; GetWarnings() lists it too from then on.
    void warningRaised(const QString &text);
    // The recording ended without Stop (a device stopped, the disk is full): the take is closed,
    // its time codes written and the clip open; text is the reason for the subtitler.
    void recordingStopped(const QString &text);

private:
    void freeRetired();

    Factory m_factory;
    std::unique_ptr<IVideoHandler> m_handler;
    std::vector<std::unique_ptr<IVideoHandler>> m_retired;
    bool m_retryQueued = false;
};

} // namespace Mq::App
