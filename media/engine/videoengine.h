// SPDX-License-Identifier: GPL-3.0-or-later
// The video engine behind the video handler: opens a clip, plays it with sound, seeks and steps
// exactly, and shows frames through a FrameSink. It keeps the transport's operation names and
// state codes so the handler can be written against them unchanged.
//
// Threads: every operation is called on the main thread. Decoding runs on the pipeline thread;
// seeks and steps wait for it (bounded, no event loop is spun, so nothing re-enters). Engine
// events reach the owner as queued engineEvent signals. The stop flag is process-wide and
// atomic; the graph lock is a recursive lock with a try form.
#pragma once

#include "audiosink.h"
#include "clipinfo.h"
#include "enginestate.h"
#include "framesink.h"
#include "iv4l2io.h"

#include <QSize>

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace Mq::Media {

class CaptureSession;
class FrameObserver;
class Pipeline;
struct CaptureSource;
class TimeCodeList;
class TimeCodeSource;
class TrackBar;
class TTimeCodeSyncList;

// Engine event codes for engineEvent.
enum EngineEventCode : int {
    EventComplete = 1,
    EventUserAbort = 2,
    EventFullScreenLost = 18,
    EventDeviceLost = 31,
};

// The process-wide stop flag that long loops poll.
std::atomic<bool> &EngineStopFlag();

class VideoEngine final : public QObject
{
    Q_OBJECT

public:
    using AudioSinkFactory =
        std::function<std::unique_ptr<AudioSink>(int preferredRate, bool *fellBackToNull)>;
    using MessageFunction = std::function<void(const QString &text)>;

    explicit VideoEngine(QObject *parent = nullptr);
    ~VideoEngine() override;

    // --- Set-up -------------------------------------------------------------------------------
    // The video area and track bar are not owned and must outlive the engine (or be replaced).
    void SetPreferences(FrameSink *videoArea, TrackBar *trackBar);
    // Messages for the subtitler (the handler shows them); unset, they are only logged. The
    // function must stay callable until the engine is gone: destruction saves the time-code list.
    void setMessageFunction(MessageFunction f) { m_message = std::move(f); }
    // Where sound goes; the default uses the system's output, else the null output.
    void setAudioSinkFactory(AudioSinkFactory f) { m_audioFactory = std::move(f); }
    void setFrameObserver(FrameObserver *observer);
    // What seeking to a time code and the current time code read; the engine's own list unless
    // replaced (tests). Not owned.
    void setTimeCodeSource(TimeCodeSource *source) { m_timeCodes = source; }
    // The graph log switch (on at creation): SetPreferences then starts "GraphBuilderLog.txt" in
    // the log folder. A folder given here moves it there at once; empty switches it off.
    void setGraphLog(bool on) { m_graphLog = on; }
    void setGraphLogFolder(const QString &folder);
    // "Video resizing": 0 fast, 1 software. Takes effect at the next InitializeFilePlayer.
    void setVideoResizing(int mode) { m_videoResizing = mode == 0 ? 0 : 1; }
    int videoResizing() const { return m_videoResizing; }
    // "PreferFFDShowCodecs" is kept for the settings' sake; there is only one decoder here.
    void setPreferFFDShow(bool prefer) { m_preferFFDShow = prefer; }
    // L used when the clip's streams give no rate; SetPreferences sets it from the frame rate.
    void setDefaultFrameDuration(int64_t duration) { m_defaultDuration = duration; }

    void SetClipFile(const QString &name)
    {
        if (name != m_clipFile)
            m_toldForClip.clear();
        m_clipFile = name;
    }
    QString clipFile() const { return m_clipFile; }
    // Reads the clip's format (frame duration, size, code) without building the pipeline.
    bool GetFileInfo(const QString &fileName);
    bool InitializeFilePlayer();
    bool SetVideoRenderer(bool software);
    bool SetAudioRenderer(bool null);
    void InstallFFDShowDecoders();
    void TearDownGraph();
    void SetVolume(int volume);
    void SetBalance(int balance);
    void SetVideoQuality(int percent);

    int32_t GetFrameCount() const;
    int64_t frameDuration() const { return m_frameDuration; }
    double framesPerSecond() const;
    double videoQuality() const { return m_videoQuality; }
    ClipInfo clipInfo() const { return m_info; }
    bool isGraphReady() const { return m_graphReady; }
    // What the clip's opening and playing noticed, each once; warningRaised tells of those
    // raised later.
    QStringList warnings() const;

    // --- Transport ----------------------------------------------------------------------------
    int32_t GetState() const { return m_state.load(); }
    // 0 stopped (no pipeline), 1 paused, 2 running. Answers at once.
    bool GetGraphState(int32_t &state) const;
    bool RunGraph();
    bool PauseGraph();
    bool StopGraph();
    void Play();
    void Stop();
    void SeekTo(int64_t position);
    void SeekToFrame(int32_t index);
    void SeekToTimeCode(int32_t ms);
    int64_t GetCurrentPosition() const;
    // Media time of the playback clock, which the frame on screen follows (0 without a clip).
    int64_t GetClockTime() const;
    int32_t GetCurrentFrame() const;
    int32_t GetCurrentTimeCode() const;
    bool StepForward(bool pauseAfter, int64_t frames);
    void StepBackward(bool pauseAfter, int64_t frames);
    void ShuttleJump(double speed);
    void UpdateTrackBar();
    // The user moved the track bar (never called for the program's own moves).
    void TrackBarChange(int position);
    void ResizeVideoWindow();

    void Lock() { m_lock.lock(); }
    bool TryLock() { return m_lock.try_lock(); }
    void Unlock() { m_lock.unlock(); }

    // --- Time-code list (the clip's ".txt" side file and ".edlv" edit list) ---------------------
    int32_t GetTimeCodeOfFrame(int32_t index) const;
    int32_t GetTimeCodeCount() const;
    int32_t FindFrameOfTimeCode(int32_t ms) const;
    int32_t FindFrameByTime(int64_t mediaTime);
    void ShiftTimeCodes(int32_t offsetFrames, int32_t fromMs, int32_t toMs);
    void GenerateTimeCodes(int32_t startMs, uint8_t kind);
    bool LoadInfoFile();
    bool LoadTimeCodes(double &fps);
    bool SaveTimeCodes();
    // The engine's own list, for as long as the engine lives.
    TTimeCodeSyncList &GetTimeCodeSyncList();

    // --- Capture: preview (state 4) and recording (state 1) from the configured device -------
    // Opens the analog card of a V4L2 device (tests: a fake card). Null answers "no card".
    using CardFactory = std::function<std::unique_ptr<IV4l2Io>(const QString &devicePath)>;
    void setCardFactory(CardFactory f) { m_cardFactory = std::move(f); }
    // Tests: runs on the encoder thread before each recorded picture is compressed.
    void setCaptureEncodeHook(std::function<void()> hook) { m_encodeHook = std::move(hook); }
    void SetCaptureDeviceName(const QString &name) { m_captureDevice = name; }
    QString captureDeviceName() const { return m_captureDevice; }
    void SetAudioDeviceName(const QString &name) { m_audioDevice = name; }
    void SetVideoCodecName(const QString &name) { m_videoCodec = name; }
    void SetAudioCodecName(const QString &name) { m_audioCodec = name; }
    // The "AudioFormat" index of the recording's sound (0..11).
    void SetAudioFormat(int index) { m_audioFormat = index; }
    // A v4l2_std_id; applied now when a card is open, else when one is opened.
    void SetVideoStandard(uint64_t standard);
    // A length of 0 or less counts as none given: the default.
    void SetRecordingDuration(int64_t seconds)
    {
        m_recordingDuration = seconds > 0 ? seconds : DefaultRecordingDuration;
    }
    int64_t GetRecordingDuration() const { return m_recordingDuration; }
    // The configured device (a source whose name contains the configured name), else the first
    // device, whose name then becomes the configured one. False when there is none.
    bool FindCaptureDevice(CaptureSource &device);
    // Live pictures of the device in the video area: state 4. False (the subtitler told why)
    // when the device cannot be opened.
    bool SetPreviewMode();
    // Ends the preview: state -1.
    void StopPreview();
    // Chooses the recording's picture size: 320x240, else the device's nearest size.
    void SetRecordingFormat();
    QSize recordingSize() const { return m_recordingSize; }
    // Starts recording into the clip file from the next picture: state 1. False (the subtitler
    // told why, nothing left running) when it cannot start. Stop ends it, saves the time codes
    // beside the clip and opens the clip, stopped on its first frame (state 5).
    bool CaptureVideo();
    // Pictures the running recording had to drop; 0 outside state 1.
    int32_t GetDroppedFrameCount() const;
    // Pictures the running recording has written so far; 0 outside state 1.
    int32_t GetRecordedFrameCount() const;
    // Reads the card's hue, brightness and contrast ranges; false without a card.
    bool GetVideoProcAmp();
    // Applies the values set (-1 leaves the card's own value).
    void SetVideoProcAmp();
    void setProcAmpValue(PictureControl control, int32_t value);
    std::optional<ControlRange> procAmpRange(PictureControl control) const;
    // The open analog card (preview or recording), null when none.
    IV4l2Io *captureCard() const { return m_card.get(); }

    // How long a seek or step waits for the pipeline thread.
    static constexpr int SeekTimeoutMs = 10000;

signals:
    void engineEvent(int code, qint64 param1, qint64 param2);
    // A warning of the clip, once per warning and clip, after it opened: one its opening found
    // (no sound output), or one raised while it plays (a sound output that does not start, a
    // key-frame index that finds broken time stamps).
    void warningRaised(const QString &text);
    // A recording the engine had to end itself (a device stopped, the disk is full): the take is
    // closed, its time codes written and the clip open when this comes. text says why, then what
    // else the ending found. Without a receiver the text goes to the message function.
    void recordingStopped(const QString &text);

private:
    void message(const QString &text);
    // A warning the pipeline of clip number `clip` raised, taken in on the main thread.
    void noteWarning(uint64_t clip, const QString &text);
    // A frame the clip lacks gives the one shown at that time (the one before it), or with `next`
    // the one after it (steps forward).
    void seekFrame(int64_t index, bool next = false);
    // After a step: paused on the frame (state 5), or playing on from it (state 0).
    void finishStep(bool pauseAfter);
    int64_t lastFrameStart() const;
    // The open clip's frame count and duration, for the time-code list.
    void rememberClipForTimeCodes();
    // Capture steps: the card opened, routed and set up; the session showing pictures.
    bool openCaptureDevice(CaptureSource &device);
    bool startCaptureSession(const CaptureSource &device);
    bool BuildCaptureGraph();
    // Ends the recording: the file completed, the list cut to the recorded frames.
    void finishRecording();
    // finishRecording, then the side file saved and the clip opened, stopped.
    void endRecording();
    void closeCapture();
    // A recording that could not go on (a failed write, a device gone): ended as Stop ends it,
    // then the subtitler told why.
    void recordingFailed(const QString &why);

    std::atomic<int32_t> m_state{StateNoGraph};
    std::recursive_mutex m_lock;
    std::unique_ptr<Pipeline> m_pipeline;
    FrameSink *m_videoArea = nullptr;
    TrackBar *m_trackBar = nullptr;
    FrameObserver *m_observer = nullptr;
    std::unique_ptr<TimeCodeList> m_timeCodeList;
    TimeCodeSource *m_timeCodes = nullptr;
    AudioSinkFactory m_audioFactory;
    MessageFunction m_message;
    // While set, messages are kept here instead of being shown (a failed recording tells its
    // reason first).
    QStringList *m_heldMessages = nullptr;
    ClipInfo m_info;
    QString m_clipFile;
    mutable QStringList m_warnings; // pipeline warnings are folded in when read
    QStringList m_toldForClip;      // sound warnings announced for the clip file
    uint64_t m_clipSerial = 0;      // counts the clips opened, so late warnings find their clip
    int64_t m_defaultDuration = 400000;
    int64_t m_frameDuration = 400000;
    int m_videoResizing = 1;
    int m_volume = 100;
    int m_balance = 0;
    double m_videoQuality = 0.8;
    bool m_graphReady = false;
    bool m_preferFFDShow = false;
    bool m_graphLog = true;

    std::unique_ptr<CaptureSession> m_capture;
    std::unique_ptr<IV4l2Io> m_card;
    CardFactory m_cardFactory;
    std::function<void()> m_encodeHook;
    QString m_captureDevice;
    QString m_audioDevice;
    QString m_videoCodec = QStringLiteral("MJPEG");
    QString m_audioCodec = QStringLiteral("PCM");
    int m_audioFormat = 0;
    uint64_t m_standard = 0;
    static constexpr int64_t DefaultRecordingDuration = 7200;
    int64_t m_recordingDuration = DefaultRecordingDuration;
    QSize m_recordingSize{320, 240};
    std::optional<ControlRange> m_procAmpRange[3];
    int32_t m_procAmpValue[3] = {-1, -1, -1};
};

} // namespace Mq::Media
