// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window needs of the video handler window, which a later part of the editor
// provides. "No video handler" is a normal state (video cache mode frees it), so every caller
// asks the holder and copes with null. Thread: main thread.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

namespace Mq::App {

class IVideoHandler
{
public:
    virtual ~IVideoHandler() = default;
    // -1 no graph, 0 playing or ready, 1 recording, ... (the engine's state codes).
    virtual int PlayState() const = 0;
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
    // Video settings other windows read: "Enable thumbnails", "Disable display mode activation".
    virtual bool EnableStillImages() const { return false; }
    virtual bool DisableDisplayModeActivation() const { return false; }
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
    // Stops and frees the handler; nothing happens without one.
    void destroy();

signals:
    void changed();

private:
    Factory m_factory;
    std::unique_ptr<IVideoHandler> m_handler;
};

} // namespace Mq::App
