// SPDX-License-Identifier: GPL-3.0-or-later
// The Video menu, the video tool bar and the keypad transport: play and stop (with the thumbnails
// around the stop position), fast wind, frame steps, jumps, shuttle speeds, scene changes, the
// last stop, jumps to the cues, scans, fitting cues to scene changes, recording and live input,
// the clip menu of the Play button and the video cache folder, and cue setting from a thumbnail.
// Every command asks the video handler through its holder and does nothing without one.
//
// Guard V (most transport commands): video cache mode is on and no recording runs.
// Everything in VideoContext is the window's and must outlive the controller; its dialogs come
// through the VideoDialogs interface, which the application implements.
// GUI thread only.
#pragma once

#include "../commandregistry.h"
#include "dialogs.h"

#include <app/startup/videohandler.h>
#include <app/timing/keyrouter.h>

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QLabel;
class QMenu;
class QSlider;
class QToolBar;

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

class DocumentHolder;
class EditorBridge;
class ModeCommands;
class Preferences;
class Stage;
class TimingCommands;
class WarningBalloon;
struct ModeFlags;

struct VideoContext
{
    DocumentHolder &document;
    EditorBridge &bridge;
    Stage &stage;
    CommandRegistry &commands;
    ModeFlags &modes;
    Preferences &preferences;
    Core::TRegistryManager &store;
    Platform::Prompts::Prompts &prompts;
    VideoHandlerHolder &video;
    TimingCommands &timing;
    ModeCommands &modeCommands; // the thumbnails and video cache mode
    QWidget *window;
    QLabel *statusPanel3; // the speed text
    VideoDialogs &dialogs;
};

// What the fit command's range dialog answered.
struct FitRangeAnswer
{
    bool confirmed = false;
    int from = 0;
    int to = -1;
    int window = 17; // "Interval Makeover upper limit:", frames
};

class VideoCommands final : public QObject, public CommandArea
{
public:
    // Who ran the stop command: the Stop and Play items remember the stop frame.
    enum class Sender { Other, StopItem, PlayItem };

    explicit VideoCommands(const VideoContext &context);
    ~VideoCommands() override;

    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();
    // Puts the buttons, the position track bar and the duration label on the video tool bar.
    void BuildToolBar(QToolBar *bar);

    void VideoVideoPlayClick();
    // Modes > Video cache mode, after the mode commands switched it: the played flag starts
    // afresh with every switch.
    void CacheModeSwitched();
    void VideoStopClick(Sender sender = Sender::Other);
    // Ends a running recording without opening it (the window is closing): the engine stops and
    // writes the clip and its side file, the status window closes, the timer runs again. False
    // when the engine could not be stopped (the recording goes on).
    bool StopRecording();
    void VideoRecordClick(bool fromButton = false);
    void VideoLiveVideoInputClick();
    void VideoFastRewindButtonClick();
    void VideoFastForwardButtonClick();
    void VideoFramestepforward1Click();
    void VideoFramestepback1Click();
    void VideoGotoNextSceneChangeClick();
    void VideoGotopreviousscenechangeClick();
    void VideoGotoNextUnchainedOutCueClick();
    void VideoJumpForwardClick();
    void VideoJumpBackwardClick();
    void VideoChangeSpeedForwardClick();
    void VideoChangeSpeedBackwardClick();
    void VideoGotoLastStopClick();
    void VideoJumpToInCueClick();
    void VideoJumpToOutCueClick();
    void VideoScanVideoContentClick();
    void VideoScanVideoAndAudioStreamsClick();
    void VideoCorrectCuesToScenechangesClick();
    void VideoCheckForDroppedFramesClick();
    void VideoCorrectEverythingClick();
    void VideoAdjustvideotimecode1Click();
    void VideoVideofilemanagerClick();
    void SetupVideoConfigurationClick();
    // Rebuilds the Play button's drop-down: the folder item, then the folder's clips.
    void VideoPlayButtonPopup();
    void PlayFileItem1Click(const QString &fileName);
    void SelectVideoDirectoryClick();
    void ToolBarVideoControlDockChanged();
    void ToolBarVideoControlVisibleChanged();
    // Hides the thumbnails and shows the preview boxes again (before the video moves).
    void UpdateVideoAndPreviewControls();
    // A thumbnail (0..11) or the mode panel (-1) was clicked.
    void VideoImageClick(int thumbnail);

    // The window-wide keys in video cache mode (keypad transport, display-mode switching, the
    // display-mode Page Up and Down); true when the key is swallowed.
    bool VideoKeyDown(QKeyEvent *event, PhysicalKey physical);
    bool VideoKeyUp(QKeyEvent *event, PhysicalKey physical);
    // Lets the keypad reach VideoKeyDown and VideoKeyUp wherever the focus is in window (the
    // editor's keys come through the window's key commands).
    void PreviewWindowKeys(QWidget *window);
    // Ctrl+Home or Ctrl+End moved to another subtitle: in display mode the clip follows.
    void MovedToEnd();

    // Video has been played since video cache mode was switched on.
    bool VideoPlayed() const;
    void SetVideoPlayed() { m_played = true; }
    // The clip's length text ("Duration: m Min. s Sec.    file").
    QString DurationText() const;
    QLabel *DurationLabel() const { return m_durationLabel; }
    QSlider *TrackBar() const { return m_trackBar; }
    QMenu *ClipMenu() const { return m_clipMenu; }
    // The track bar as the engine sees it (handed to SetPreferences).
    Media::TrackBar *EngineTrackBar() const { return m_engineTrackBar.get(); }

    // Set by the window.
    std::function<void()> StoreEditor;
    std::function<void()> Relayout; // SetupForm
    std::function<void()> LeaveDisplayMode;
    std::function<void()> EnterDisplayMode;
    std::function<FitRangeAnswer()> ShowFitRangeDialog;
    // The folder dialog from a start folder; empty: cancelled.
    std::function<QString(const QString &start)> ChooseFolder;
    // Loads or builds the clip's audio peaks from its ".wav" (no audio graph: unset).
    std::function<void(const QString &wavFile)> LoadAudioPeaks;
    // Hands the window's surfaces to the handler again (SetPreferences).
    std::function<void()> ReapplySurfaces;
    // The keys held at a thumbnail click (unset: the application's).
    std::function<Qt::KeyboardModifiers()> KeyModifiers;

    // True while a thumbnail click reloads the subtitle: the clip must not follow it.
    bool FollowSuppressed() const { return m_followSuppressed; }

private:
    IVideoHandler *handler() const { return m_c.video.get(); }
    // Guard V: video cache mode, no recording and a handler; the handler or null.
    IVideoHandler *guardV() const;
    IVideoHandler *recreateHandler();
    void focusEditor();
    void frameStep(QAction *item, const std::function<void(IVideoHandler &)> &step);
    void changeSpeed(bool faster);
    void showThumbnails(IVideoHandler &v, int64_t p);
    void scan(bool relayout, const std::function<void(IVideoHandler &)> &run);
    void setCuesFromFrame(int32_t frame);
    bool upperOff() const;
    bool lowerOff() const;
    void say(const QString &text);
    // Record and live input without a capture device: says so and changes nothing.
    void noCaptureDevice();
    // Clears Recording, closes the status window and restarts the main timer.
    void endRecording();
    // True (and says so) while a recording runs: the clip manager and the video settings would
    // replace the clip or the engine the recording writes through.
    bool refuseWhileRecording(const QString &what);
    void videoKeypadCommand(int digit);
    // The video cache folder, ending with "/".
    QString cacheFolder() const;

    VideoContext m_c;
    bool m_played = false;
    bool m_followSuppressed = false;
    QLabel *m_durationLabel = nullptr;
    QSlider *m_trackBar = nullptr;
    QMenu *m_clipMenu = nullptr;
    QToolBar *m_bar = nullptr;
    std::unique_ptr<Media::TrackBar> m_engineTrackBar;
    QPointer<WarningBalloon> m_balloon;
};

} // namespace Mq::App
