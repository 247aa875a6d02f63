// SPDX-License-Identifier: GPL-3.0-or-later
// The Video menu and the video tool bar's commands: play, stop and live input through the shared
// transport, fast wind, frame steps, jumps, shuttle speeds, scene changes, the last stop, jumps
// to the cues, scans, fitting cues to scene changes, recording, the clip manager and the video
// configuration. Every command asks the video handler through its holder and does nothing
// without one. The tool bar itself (VideoToolBar) and the keypad (VideoKeys) are classes of
// their own.
//
// Guard V (most transport commands): video cache mode is on and no recording runs.
// Everything in VideoContext is the window's and must outlive the controller; its dialogs come
// through the VideoDialogs interface, which the application implements.
// GUI thread only.
#pragma once

#include "../commandarea.h"
#include "dialogs.h"
#include "videoids.h"

#include <app/startup/videohandler.h>

#include <QObject>

#include <functional>

class QAction;
class QLabel;

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

class DocumentHolder;
class EditorBridge;
class FileCommands;
class IWindowShell;
class ModeCommands;
class Preferences;
class Stage;
class TimingCommands;
class VideoToolBar;
class VideoTransport;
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
    IWindowShell &shell; // the window lays itself out after a scan
};

class VideoCommands final : public QObject, public CommandArea
{
    Q_OBJECT

public:
    // toolBar shows the clip's length again after the clip manager.
    VideoCommands(const VideoContext &context, VideoToolBar &toolBar);
    ~VideoCommands() override;

    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();
    VideoToolBar &ToolBar() const { return m_toolBar; }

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

signals:
    // The handler exists but has not built its engine: the window hands it its surfaces again
    // before the video configuration opens.
    void surfacesWanted();

private:
    IVideoHandler *handler() const { return m_c.video.get(); }
    // Guard V: video cache mode, no recording and a handler; the handler or null.
    IVideoHandler *guardV() const;
    IVideoHandler *recreateHandler();
    void focusEditor();
    // Display mode off through the timing controller.
    void leaveDisplayMode();
    void frameStep(QAction *item, const std::function<void(IVideoHandler &)> &step);
    void changeSpeed(bool faster);
    void scan(bool relayout, const std::function<void(IVideoHandler &)> &run);
    void say(const QString &text);
    // Clears Recording, closes the status window and restarts the main timer.
    void endRecording();

    VideoContext m_c;
    VideoToolBar &m_toolBar;
};

} // namespace Mq::App
