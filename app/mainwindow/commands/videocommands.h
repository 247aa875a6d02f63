// SPDX-License-Identifier: GPL-3.0-or-later
// The Video menu, the video tool bar and the keypad: play, stop and live input through the shared
// transport, fast wind, frame steps, jumps, shuttle speeds, scene changes, the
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

// The commands this area defines; each id's string is its QAction's object name.
namespace Cmd {
inline constexpr CommandId SetupVideoConfiguration{"SetupVideoConfiguration"};
inline constexpr CommandId VideoVideoPlay{"VideoVideoPlay"};
inline constexpr CommandId VideoStop{"VideoStop"};
inline constexpr CommandId VideoRecord{"VideoRecord"};
inline constexpr CommandId VideoLiveVideoInput{"VideoLiveVideoInput"};
inline constexpr CommandId VideoFastRewind{"VideoFastRewind"};
inline constexpr CommandId VideoFastForward{"VideoFastForward"};
inline constexpr CommandId VideoFramestepforward1{"VideoFramestepforward1"};
inline constexpr CommandId VideoFramestepback1{"VideoFramestepback1"};
inline constexpr CommandId VideoGotoNextSceneChange{"VideoGotoNextSceneChange"};
inline constexpr CommandId VideoGotopreviousscenechange{"VideoGotopreviousscenechange"};
inline constexpr CommandId VideoGotoNextUnchainedOutCue{"VideoGotoNextUnchainedOutCue"};
inline constexpr CommandId VideoJumpForward{"VideoJumpForward"};
inline constexpr CommandId VideoJumpBackward{"VideoJumpBackward"};
inline constexpr CommandId VideoChangeSpeedForward{"VideoChangeSpeedForward"};
inline constexpr CommandId VideoChangeSpeedBackward{"VideoChangeSpeedBackward"};
inline constexpr CommandId VideoGotoLastStop{"VideoGotoLastStop"};
inline constexpr CommandId VideoJumpToInCue{"VideoJumpToInCue"};
inline constexpr CommandId VideoJumpToOutCue{"VideoJumpToOutCue"};
inline constexpr CommandId VideoScanVideoContent{"VideoScanVideoContent"};
inline constexpr CommandId VideoCorrectCuesToScenechanges{"VideoCorrectCuesToScenechanges"};
inline constexpr CommandId VideoAdjustvideotimecode1{"VideoAdjustvideotimecode1"};
inline constexpr CommandId VideoVideofilemanager{"VideoVideofilemanager"};
inline constexpr CommandId VideoCheckForDroppedFrames{"VideoCheckForDroppedFrames"};
inline constexpr CommandId VideoCorrectEverything{"VideoCorrectEverything"};
inline constexpr CommandId VideoScanVideoAndAudioStreams{"VideoScanVideoAndAudioStreams"};
inline constexpr CommandId VideoPlayButton{"VideoPlayButton"};
inline constexpr CommandId VideoStopButton{"VideoStopButton"};
inline constexpr CommandId VideoFastRewindButton{"VideoFastRewindButton"};
inline constexpr CommandId VideoFastForwardButton{"VideoFastForwardButton"};
inline constexpr CommandId VideoRecordButton{"VideoRecordButton"};
inline constexpr CommandId VideoLiveButton{"VideoLiveButton"};
inline constexpr CommandId VideoVideoManagerButton{"VideoVideoManagerButton"};
} // namespace Cmd

class DocumentHolder;
class EditorBridge;
class FileCommands;
class ModeCommands;
class Preferences;
class Stage;
class TimingCommands;
class VideoTransport;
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
    ModeCommands &modeCommands; // video cache mode
    VideoTransport &transport;
    FileCommands &files; // the editor's text is stored before cues are fitted
    QWidget *window;
    QLabel *statusPanel3; // the speed text
    VideoDialogs &dialogs;
    std::function<void()> relayout; // the window lays itself out (SetupForm)
    // Hands the window's surfaces to the handler again (SetPreferences).
    std::function<void()> reapplySurfaces;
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
    explicit VideoCommands(const VideoContext &context);
    ~VideoCommands() override;

    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();
    // Puts the buttons, the position track bar and the duration label on the video tool bar.
    void BuildToolBar(QToolBar *bar);

    // Ends a running recording without opening it (the window is closing): the engine stops and
    // writes the clip and its side file, the status window closes, the timer runs again. False
    // when the engine could not be stopped (the recording goes on).
    bool StopRecording();
    void VideoRecordClick(bool fromButton = false);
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

    // The window-wide keys in video cache mode (keypad transport, display-mode switching, the
    // display-mode Page Up and Down); true when the key is swallowed.
    bool VideoKeyDown(QKeyEvent *event, PhysicalKey physical);
    bool VideoKeyUp(QKeyEvent *event, PhysicalKey physical);
    // Lets the keypad reach VideoKeyDown and VideoKeyUp wherever the focus is in window (the
    // editor's keys come through the window's key commands).
    void PreviewWindowKeys(QWidget *window);
    // Ctrl+Home or Ctrl+End moved to another subtitle: in display mode the clip follows.
    void MovedToEnd();

    // The clip's length text ("Duration: m Min. s Sec.    file").
    QString DurationText() const;
    QLabel *DurationLabel() const { return m_durationLabel; }
    QSlider *TrackBar() const { return m_trackBar; }
    QMenu *ClipMenu() const { return m_clipMenu; }
    // The track bar as the engine sees it (handed to SetPreferences).
    Media::TrackBar *EngineTrackBar() const { return m_engineTrackBar.get(); }

    // Set by the window.
    std::function<FitRangeAnswer()> ShowFitRangeDialog;
    // The folder dialog from a start folder; empty: cancelled.
    std::function<QString(const QString &start)> ChooseFolder;
    // Loads or builds the clip's audio peaks from its ".wav" (no audio graph: unset).
    std::function<void(const QString &wavFile)> LoadAudioPeaks;

private:
    IVideoHandler *handler() const { return m_c.video.get(); }
    // Guard V: video cache mode, no recording and a handler; the handler or null.
    IVideoHandler *guardV() const;
    IVideoHandler *recreateHandler();
    void focusEditor();
    // Display mode on or off through the timing controller.
    void setDisplayMode(bool on);
    void frameStep(QAction *item, const std::function<void(IVideoHandler &)> &step);
    void changeSpeed(bool faster);
    void scan(bool relayout, const std::function<void(IVideoHandler &)> &run);
    void say(const QString &text);
    // Clears Recording, closes the status window and restarts the main timer.
    void endRecording();
    // True (and says so) while a recording runs: the clip manager and the video settings would
    // replace the clip or the engine the recording writes through.
    bool refuseWhileRecording(const QString &what);
    void videoKeypadCommand(int digit);
    // The video cache folder, ending with "/".
    QString cacheFolder() const;

    VideoContext m_c;
    QLabel *m_durationLabel = nullptr;
    QSlider *m_trackBar = nullptr;
    QMenu *m_clipMenu = nullptr;
    QToolBar *m_bar = nullptr;
    std::unique_ptr<Media::TrackBar> m_engineTrackBar;
    QPointer<WarningBalloon> m_balloon;
};

} // namespace Mq::App
