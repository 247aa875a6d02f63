// SPDX-License-Identifier: GPL-3.0-or-later
#include "videocommands.h"

#include "../commandregistry.h"
#include "../editorbridge.h"
#include "../session.h"
#include "../stage.h"
#include "../windowshell.h"
#include "filecommands.h"
#include "modecommands.h"
#include "timingcommands.h"
#include "videocues.h"
#include "videotoolbar.h"
#include "videotransport.h"

#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <core/logging.h>
#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <core/timecode.h>
#include <core/undostep.h>
#include <core/widgets/progressform.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>

#include <cmath>

namespace Mq::App {

using Platform::Prompts::Button;
using Platform::Prompts::Kind;

namespace {

// The number of frames each fast rewind or fast forward click passes to StepBackward or
// StepForward.
constexpr int WindFrames = 25;

// The key a menu item's video action is held with; items without one are held by the keypad.
int heldKey(QAction *item)
{
    // A null item or an item with no shortcut gives -1. Otherwise the result is the key of the
    // shortcut's first combination, without its modifiers.
    if (!item || item->shortcut().isEmpty())
        return -1;
    return int(item->shortcut()[0].key());
}

} // namespace

VideoCommands::VideoCommands(const VideoContext &context, VideoToolBar &toolBar)
    : m_c(context), m_toolBar(toolBar)
{
    // A recording ends through the transport's signal, so endRecording runs however it was
    // stopped. It clears the flag, closes the status dialog and resumes the timer that
    // VideoRecordClick suspended.
    connect(&m_c.transport, &VideoTransport::recordingEnded, this, [this] { endRecording(); });
}

VideoCommands::~VideoCommands() = default;

std::span<const CommandDef> VideoCommands::Definitions()
{
    static constexpr CommandDef commands[] = {
        {Cmd::VideoVideoPlay, "&Play"},
        {Cmd::VideoStop, "&Stop"},
        {Cmd::VideoRecord, "&Record"},
        {Cmd::VideoLiveVideoInput, "Live video input"},
        {Cmd::VideoFastRewind, "Fast re&wind"},
        {Cmd::VideoFastForward, "&Fast forward"},
        {Cmd::VideoFramestepforward1, "Frame step forward"},
        {Cmd::VideoFramestepback1, "Frame step back"},
        {Cmd::VideoGotoNextSceneChange, "Go to next scene change"},
        {Cmd::VideoGotopreviousscenechange, "Go to previous scene change"},
        {Cmd::VideoGotoNextUnchainedOutCue, "Goto next unchained out cue"},
        {Cmd::VideoJumpForward, "Jump forward x frames"},
        {Cmd::VideoJumpBackward, "Jump backward x frames"},
        {Cmd::VideoChangeSpeedForward, "Increase speed"},
        {Cmd::VideoChangeSpeedBackward, "Decrease speed"},
        {Cmd::VideoGotoLastStop, "Go to last stop position"},
        {Cmd::VideoJumpToInCue, "Jump to in cue"},
        {Cmd::VideoJumpToOutCue, "Jump to out cue"},
        {Cmd::VideoScanVideoContent, "Scan video content", nullptr,
         "Scans for timecode and scene change detections"},
        {Cmd::VideoCorrectCuesToScenechanges, "Fit cues to scene changes"},
        {Cmd::VideoAdjustvideotimecode1, "Adjust video time code"},
        {Cmd::VideoVideofilemanager, "Video clip manager"},
        {Cmd::VideoCheckForDroppedFrames, "Check for added frames"},
        {Cmd::VideoCorrectEverything, "Correct everything"},
        {Cmd::VideoScanVideoAndAudioStreams, "Scan video and audio streams"},
        {Cmd::SetupVideoConfiguration, "Video configuration"},
        {Cmd::VideoPlayButton,
         "Play",
         nullptr,
         "Play",
         0,
         {"media-playback-start", "\xe2\x96\xb6", 0x202020}},
        {Cmd::VideoStopButton,
         "Stop",
         nullptr,
         "Stop",
         0,
         {"media-playback-stop", "\xe2\x96\xa0", 0x202020}},
        {Cmd::VideoFastRewindButton,
         "Fast rewind",
         nullptr,
         "Fast rewind",
         0,
         {"media-seek-backward", "\xe2\x97\x80\xe2\x97\x80", 0x202020}},
        {Cmd::VideoFastForwardButton,
         "Fast forward",
         nullptr,
         "Fast forward",
         0,
         {"media-seek-forward", "\xe2\x96\xb6\xe2\x96\xb6", 0x202020}},
        {Cmd::VideoRecordButton,
         "Record",
         nullptr,
         "Record",
         0,
         {"media-record", "\xe2\x97\x8f", 0xb43b3b}},
        {Cmd::VideoLiveButton,
         "Live video",
         nullptr,
         "Live video",
         0,
         {"camera-video", "L", 0x202020}},
        {Cmd::VideoVideoManagerButton,
         "Video clip manager",
         nullptr,
         "Video clip manager",
         0,
         {"folder-videos", "\xe2\x96\xa4", 0x202020}},
    };
    return commands;
}

void VideoCommands::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    const std::pair<CommandId, void (VideoCommands::*)()> plain[] = {
        {Cmd::VideoFastRewind, &VideoCommands::VideoFastRewindButtonClick},
        {Cmd::VideoFastRewindButton, &VideoCommands::VideoFastRewindButtonClick},
        {Cmd::VideoFastForward, &VideoCommands::VideoFastForwardButtonClick},
        {Cmd::VideoFastForwardButton, &VideoCommands::VideoFastForwardButtonClick},
        {Cmd::VideoFramestepforward1, &VideoCommands::VideoFramestepforward1Click},
        {Cmd::VideoFramestepback1, &VideoCommands::VideoFramestepback1Click},
        {Cmd::VideoGotoNextSceneChange, &VideoCommands::VideoGotoNextSceneChangeClick},
        {Cmd::VideoGotopreviousscenechange, &VideoCommands::VideoGotopreviousscenechangeClick},
        {Cmd::VideoGotoNextUnchainedOutCue, &VideoCommands::VideoGotoNextUnchainedOutCueClick},
        {Cmd::VideoJumpForward, &VideoCommands::VideoJumpForwardClick},
        {Cmd::VideoJumpBackward, &VideoCommands::VideoJumpBackwardClick},
        {Cmd::VideoChangeSpeedForward, &VideoCommands::VideoChangeSpeedForwardClick},
        {Cmd::VideoChangeSpeedBackward, &VideoCommands::VideoChangeSpeedBackwardClick},
        {Cmd::VideoGotoLastStop, &VideoCommands::VideoGotoLastStopClick},
        {Cmd::VideoJumpToInCue, &VideoCommands::VideoJumpToInCueClick},
        {Cmd::VideoJumpToOutCue, &VideoCommands::VideoJumpToOutCueClick},
        {Cmd::VideoScanVideoContent, &VideoCommands::VideoScanVideoContentClick},
        {Cmd::VideoScanVideoAndAudioStreams, &VideoCommands::VideoScanVideoAndAudioStreamsClick},
        {Cmd::VideoCorrectCuesToScenechanges, &VideoCommands::VideoCorrectCuesToScenechangesClick},
        {Cmd::VideoCheckForDroppedFrames, &VideoCommands::VideoCheckForDroppedFramesClick},
        {Cmd::VideoCorrectEverything, &VideoCommands::VideoCorrectEverythingClick},
        {Cmd::VideoAdjustvideotimecode1, &VideoCommands::VideoAdjustvideotimecode1Click},
        {Cmd::VideoVideofilemanager, &VideoCommands::VideoVideofilemanagerClick},
        {Cmd::VideoVideoManagerButton, &VideoCommands::VideoVideofilemanagerClick},
        {Cmd::SetupVideoConfiguration, &VideoCommands::SetupVideoConfigurationClick},
    };
    // The init-capture copies each member pointer into its own lambda, so the bindings do not
    // depend on the local array after this function returns.
    for (const auto &[name, method] : plain)
        commands.bind(name, context, [this, method = method] { (this->*method)(); });
    VideoTransport &transport = m_c.transport;
    // Play, Live and Stop go straight to the transport for both the menu item and the button. Stop
    // tells the transport it came from the stop item.
    for (CommandId id : {Cmd::VideoVideoPlay, Cmd::VideoPlayButton})
        commands.bind(id, context, [&transport] { transport.PlayClick(); });
    for (CommandId id : {Cmd::VideoLiveVideoInput, Cmd::VideoLiveButton})
        commands.bind(id, context, [&transport] { transport.LiveInput(); });
    for (CommandId id : {Cmd::VideoStop, Cmd::VideoStopButton})
        commands.bind(id, context,
                      [&transport] { transport.Stop(VideoTransport::Sender::StopItem); });
    commands.bind(Cmd::VideoRecord, context, [this] { VideoRecordClick(false); });
    commands.bind(Cmd::VideoRecordButton, context, [this] { VideoRecordClick(true); });
}

// Commands that go through here do nothing outside video cache mode or while recording. The jumps
// and the cue jumps call handler() directly, so they are not limited this way.
IVideoHandler *VideoCommands::guardV() const
{
    if (!m_c.modes.VideoCacheMode || m_c.modes.Recording)
        return nullptr;
    return handler();
}

IVideoHandler *VideoCommands::recreateHandler()
{
    // The holder hands every new handler to the window, which gives it its surfaces. The old one
    // is never marked busy first: its tear-down would wait for the mark to clear.
    m_c.video.create();
    return handler();
}

// When the editor is hidden, the focus is left where it is.
void VideoCommands::focusEditor()
{
    QWidget *editor = m_c.stage.editor()->widget();
    if (editor->isVisible())
        editor->setFocus(Qt::OtherFocusReason);
}

// DisplayMode_Activate is called only while display mode is on, so here it always leaves the mode.
void VideoCommands::leaveDisplayMode()
{
    if (m_c.modes.DisplayMode)
        m_c.timing.DisplayMode_Activate();
}

void VideoCommands::say(const QString &text)
{
    m_c.prompts.message(Kind::Information, text, Button::Ok);
}

void VideoCommands::endRecording()
{
    // The transport clears Recording before it says so.
    m_c.modes.Recording = false;
    m_c.dialogs.CloseRecordingStatus();
    m_c.timing.resume();
}

// Returns false only when the handler is recording and StopVideo fails; Recording then stays set.
// With no handler, or a handler in another state, the recording state is still cleared.
bool VideoCommands::StopRecording()
{
    if (!m_c.modes.Recording)
        return true;
    IVideoHandler *v = handler();
    if (v && v->PlayState() == Media::StateRecording && !v->StopVideo())
        return false;
    endRecording();
    return true;
}

// VideoRecordClick does nothing without a handler, while already recording, or while the handler
// is busy. Without a capture device, the transport reports that and nothing else happens.
void VideoCommands::VideoRecordClick(bool fromButton)
{
    IVideoHandler *v = guardV();
    if (!v || v->PlayState() == Media::StateRecording || v->Busy())
        return;
    if (!v->HasCaptureDevice())
        return m_c.transport.SayNoCaptureDevice();
    Core::LogLine(QStringLiteral("VideoRecordClick() - started"));
    // Only the button asks before overwriting the capture file, and only when program prompts are
    // on. The menu item records without asking.
    if (fromButton && m_c.preferences.ProgramPrompts &&
        !m_c.prompts.confirm(QStringLiteral("Do you want to overwrite: ") +
                             v->GetCaptureFileName()))
        return;
    m_c.transport.UpdateVideoAndPreviewControls();
    // The duration is read before the old handler is stopped and replaced, then handed to the new
    // handler, which is the one that records.
    const int64_t duration = v->GetRecordingDuration();
    v->StopVideo();
    v = recreateHandler();
    if (!v)
        return;
    v->SetRecordingDuration(duration);
    m_c.modes.Recording = true;
    // The timer is suspended before StartRecording. On success it stays off until the transport's
    // recordingEnded signal reaches endRecording.
    m_c.timing.suspend();
    if (v->StartRecording()) {
        m_c.dialogs.ShowRecordingStatus();
        Core::LogLine(QStringLiteral("VideoRecordClick() - finished"));
        return;
    }
    // A recording that never started must not leave the editor without its timer and commands.
    m_c.modes.Recording = false;
    m_c.timing.resume();
    say(QStringLiteral("The recording could not be started."));
}

void VideoCommands::VideoFastRewindButtonClick()
{
    IVideoHandler *v = guardV();
    if (!v)
        return;
    m_c.transport.UpdateVideoAndPreviewControls();
    focusEditor();
    v->StepBackward(false, WindFrames);
}

void VideoCommands::VideoFastForwardButtonClick()
{
    IVideoHandler *v = guardV();
    if (!v)
        return;
    m_c.transport.UpdateVideoAndPreviewControls();
    focusEditor();
    v->StepForward(false, WindFrames);
    QCoreApplication::processEvents();
}

// When still images are not enabled, the controls are updated before the step. heldKey gives -1
// for an item without a shortcut.
void VideoCommands::frameStep(QAction *item, const std::function<void(IVideoHandler &)> &step)
{
    IVideoHandler *v = guardV();
    if (!v)
        return;
    if (!v->EnableStillImages())
        m_c.transport.UpdateVideoAndPreviewControls();
    focusEditor();
    // The main timer stops the video (and grabs thumbnails) once this key is let go.
    m_c.timing.HeldVideoKey = heldKey(item);
    step(*v);
}

void VideoCommands::VideoFramestepforward1Click()
{
    frameStep(&m_c.commands.action(Cmd::VideoFramestepforward1),
              [](IVideoHandler &v) { v.StepForward(true, 1); });
}

void VideoCommands::VideoFramestepback1Click()
{
    frameStep(&m_c.commands.action(Cmd::VideoFramestepback1),
              [](IVideoHandler &v) { v.StepBackward(true, 1); });
}

void VideoCommands::VideoGotoNextSceneChangeClick()
{
    frameStep(&m_c.commands.action(Cmd::VideoGotoNextSceneChange),
              [](IVideoHandler &v) { v.GotoNextSceneChange(true); });
}

void VideoCommands::VideoGotopreviousscenechangeClick()
{
    frameStep(&m_c.commands.action(Cmd::VideoGotopreviousscenechange),
              [](IVideoHandler &v) { v.GotoPreviousSceneChange(); });
}

// NextUnchainedOutCue gives a negative index when there is none, and then nothing changes.
void VideoCommands::VideoGotoNextUnchainedOutCueClick()
{
    IVideoHandler *v = guardV();
    if (!v)
        return;
    Core::TMemManager &doc = m_c.document.current();
    const int current = doc.GetCurrent();
    const int index = NextUnchainedOutCue(doc, current, m_c.preferences.MinimumIntervalMs());
    if (index < 0)
        return;
    // Outside display mode, the editor's text is stored into the current subtitle before another
    // becomes current, but only when the current index is valid.
    if (!m_c.modes.DisplayMode && current >= 0 && current < doc.Count())
        m_c.bridge.GemTekst(current);
    doc.SetCurrent(index);
    m_c.bridge.HentTekst(index, false);
    m_c.bridge.HentPreviewTekst(index);
    v = handler();
    if (!v)
        return;
    // The handler is fetched again before seeking. The code uses time 2 for out cues and time 1
    // for in cues, as the two cue jumps below show.
    v->SeekToTimeCode(doc.GetTime(index, 2));
    if (v->EnableStillImages())
        m_c.transport.Stop();
}

void VideoCommands::VideoJumpForwardClick()
{
    if (IVideoHandler *v = handler())
        v->JumpForward();
}

void VideoCommands::VideoJumpBackwardClick()
{
    if (IVideoHandler *v = handler())
        v->JumpBackward();
}

// Speed changes only when the engine is ready or stopped; in any other state, such as playing,
// nothing happens. The new rate is shown before ChangeSpeed runs.
void VideoCommands::changeSpeed(bool faster)
{
    IVideoHandler *v = guardV();
    if (!v)
        return;
    const Media::EngineState state = v->PlayState();
    if (state != Media::StateReady && state != Media::StateStopped)
        return;
    if (m_c.statusPanel3)
        m_c.statusPanel3->setText(QStringLiteral("Playback rate x") +
                                  QString::number(v->GetSpeedStep(faster ? 1 : -1)));
    v->ChangeSpeed(faster);
    // The panel is cleared when no handler remains or the current one is not busy, so the rate
    // stays on show while a handler is busy.
    IVideoHandler *after = handler();
    if ((!after || !after->Busy()) && m_c.statusPanel3)
        m_c.statusPanel3->clear();
}

void VideoCommands::VideoChangeSpeedForwardClick()
{
    changeSpeed(true);
}

void VideoCommands::VideoChangeSpeedBackwardClick()
{
    changeSpeed(false);
}

void VideoCommands::VideoGotoLastStopClick()
{
    IVideoHandler *v = guardV();
    if (!v)
        return;
    // The last stop frame is narrowed to int32 for the seek, and the transport is then stopped.
    v->SeekToFrame(int32_t(v->LastStopFrame()));
    m_c.transport.Stop();
}

void VideoCommands::VideoJumpToInCueClick()
{
    IVideoHandler *v = handler();
    const Core::TMemManager &doc = m_c.document.current();
    const int current = doc.GetCurrent();
    // These jumps need a handler, video that has been played, and a valid current subtitle. Video
    // cache mode is not required.
    if (!v || !m_c.transport.VideoPlayed() || current < 0 || current >= doc.Count())
        return;
    v->SeekToTimeCode(doc.GetTime(current, 1));
    if (v->EnableStillImages())
        m_c.transport.Stop();
}

void VideoCommands::VideoJumpToOutCueClick()
{
    IVideoHandler *v = handler();
    const Core::TMemManager &doc = m_c.document.current();
    const int current = doc.GetCurrent();
    if (!v || !m_c.transport.VideoPlayed() || current < 0 || current >= doc.Count())
        return;
    v->SeekToTimeCode(doc.GetTime(current, 2));
    if (v->EnableStillImages())
        m_c.transport.Stop();
}

// A scan needs a handler and no recording. Display mode is left and the controls are updated
// before the editor is hidden.
void VideoCommands::scan(bool relayout, const std::function<void(IVideoHandler &)> &run)
{
    if (!handler() || m_c.modes.Recording)
        return;
    leaveDisplayMode();
    m_c.transport.UpdateVideoAndPreviewControls();
    QWidget *editor = m_c.stage.editor()->widget();
    editor->setFocus(Qt::OtherFocusReason);
    // The window itself holds the focus while the editor is hidden: Qt would hand it on to a cue
    // box, whose entering fills it in and whose leaving writes the cue into the document.
    m_c.window->setFocus(Qt::OtherFocusReason);
    editor->hide();
    // The editor comes back whatever the scan does, also when it throws.
    struct Restore
    {
        VideoCommands *self;
        QWidget *editor;
        bool relayout;
        ~Restore()
        {
            editor->show();
            editor->setFocus(Qt::OtherFocusReason);
            if (relayout)
                self->m_c.shell.Relayout();
        }
    } restore{this, editor, relayout};
    // The handler is read again after the preparation and run only if there is one. Restore brings
    // the editor back either way.
    if (IVideoHandler *v = handler())
        run(*v);
}

void VideoCommands::VideoScanVideoContentClick()
{
    // Only the content scan relays the window afterwards; the stream scan leaves the layout alone.
    scan(true, [](IVideoHandler &v) { v.ScanVideo(); });
}

void VideoCommands::VideoScanVideoAndAudioStreamsClick()
{
    scan(false, [](IVideoHandler &v) { v.ScanVideo(); });
}

void VideoCommands::VideoCorrectCuesToScenechangesClick()
{
    IVideoHandler *v = handler();
    if (!v)
        return;
    // A click while the handler is busy or recording aborts the running operation instead of
    // starting a fit.
    if (v->Busy() || m_c.modes.Recording) {
        v->AbortCurrentOperation();
        return;
    }
    if (!m_c.transport.VideoPlayed()) {
        say(QStringLiteral("Please start video cache, before attempting to correct cues"));
        return;
    }
    const FitRangeAnswer answer = m_c.dialogs.ChooseFitRange();
    if (!answer.confirmed)
        return;
    // The editor is stored before the undo step is pushed, so the step and the fit see its pending
    // text.
    m_c.files.StoreEditor();
    Core::TMemManager &doc = m_c.document.current();
    // Example: from -3 and to 50 with 20 subtitles becomes 0..19. With 0 subtitles, to becomes -1
    // and the fit returns. With from 5, the undo range starts at 4.
    const int from = std::max(answer.from, 0);
    const int to = std::min(answer.to, doc.Count() - 1);
    if (from > to)
        return;
    // The out cue before the range moves with the range's first in cue, so the undo step holds
    // that subtitle too.
    doc.PushRangeUndo(std::max(from - 1, 0), to, Core::urModified);
    Core::Widgets::TProgressForm progress(m_c.window);
    progress.setObjectName(QStringLiteral("FitCuesProgress"));
    progress.SetMin(0);
    progress.SetMax(doc.Count());
    progress.SetSmooth(true);
    progress.SetCaption(QStringLiteral("Please wait while correcting cues."));
    progress.show();
    const int32_t w = answer.window;
    // snap keeps t unless every lookup succeeds and the scene change found is within w frames of
    // t. Example: w 3, t at frame 100, change at frame 102 gives the change's time; a change at
    // frame 105 keeps t. It also keeps t when no handler remains or the video has not been played.
    auto snap = [this, w](int32_t t) -> int32_t {
        IVideoHandler *h = handler();
        if (!h || !m_c.transport.VideoPlayed())
            return t;
        const int32_t frame = h->FindFrameOfTimeCode(t);
        if (frame < 0)
            return t;
        const int32_t near = h->FindSceneChangeNear(frame, w);
        if (near < 0)
            return t;
        const int32_t u = h->GetTimeCodeOfFrame(near);
        if (u == -1 || std::abs(Core::MsToFrames(u - t)) > w)
            return t;
        return u;
    };
    // Events are processed every 100 subtitles, so pending window events run during a long fit
    // without paying that cost on every subtitle.
    const int changes = FitCuesToSceneChanges(doc, from, to, w, m_c.preferences.MinimumIntervalMs(),
                                              snap, [&progress](int i) {
                                                  progress.SetPosition(i);
                                                  if (i % 100 == 0)
                                                      QCoreApplication::processEvents();
                                              });
    progress.hide();
    // The current index is clamped as in a reload, and the editor is filled only when the document
    // has subtitles.
    const int current = std::clamp(doc.GetCurrent(), 0, std::max(doc.Count() - 1, 0));
    if (doc.Count() > 0) {
        m_c.bridge.HentTekst(current, false);
        m_c.bridge.HentPreviewTekst(current);
    }
    say(QString::number(changes) + QStringLiteral(" Corrections were made."));
}

// guardV is used only as a gate. The check runs on a freshly made handler, and nothing happens if
// none is made.
void VideoCommands::VideoCheckForDroppedFramesClick()
{
    IVideoHandler *v = guardV();
    if (!v)
        return;
    if (IVideoHandler *fresh = recreateHandler())
        fresh->CheckForDroppedFrames();
}

void VideoCommands::VideoCorrectEverythingClick()
{
    IVideoHandler *v = handler();
    if (!v)
        return;
    v->SeekToFrame(0);
    // The walk starts at frame 0, with prev set to the frame number of that frame's time code.
    int32_t prev = Core::MsToFrames(v->GetCurrentTimeCode());
    // Every step moves one frame on, so the clip's length bounds the walk even if a step
    // keeps answering true.
    const int32_t limit = std::max(v->GetFrameCount(), v->GetTimeCodeCount()) + 1;
    for (int32_t steps = 0; steps < limit && v->StepForward(true, 1); ++steps) {
        const int32_t code = v->GetCurrentTimeCode();
        if (code == -1)
            break;
        int32_t cur = Core::MsToFrames(code);
        // A jump in the time codes is closed by shifting the later codes. Example: prev 100 and
        // cur 102 call ShiftTimeCodes(1, FramesToMs(103), last), and cur becomes 103 for the next
        // comparison.
        if (cur != prev + 1) {
            const int32_t last = v->GetTimeCodeOfFrame(v->GetTimeCodeCount() - 1);
            v->ShiftTimeCodes(1, Core::FramesToMs(cur + 1), last);
            ++cur;
        }
        QCoreApplication::processEvents();
        // A command run meanwhile may have replaced the handler.
        if (handler() != v)
            return;
        prev = cur;
    }
}

void VideoCommands::VideoAdjustvideotimecode1Click()
{
    if (!guardV())
        return;
    // The post-capture dialog needs video cache mode and no recording.
    m_c.dialogs.ShowPostCaptureDialog();
}

void VideoCommands::VideoVideofilemanagerClick()
{
    // The clip manager is shown without any check, and the toolbar then updates its video
    // controls.
    m_c.dialogs.ShowClipManager();
    m_toolBar.ToolBarVideoControlVisibleChanged();
}

void VideoCommands::SetupVideoConfigurationClick()
{
    // Before the dialog, a handler is made if there is none. An existing handler that is not
    // initialised gets its surfaces asked for through surfacesWanted.
    if (!handler())
        m_c.video.create();
    else if (!handler()->IsVideoInitialized())
        emit surfacesWanted();
    // A cancelled dialog changes no modes.
    if (!m_c.dialogs.ShowVideoConfiguration())
        return;
    ModeCommands &modes = m_c.modeCommands;
    // With cache mode on, the first ModesRecordmodeClick is followed by a second only once
    // StoppingVideo is false and the mode reads off. With the mode off, the handler is destroyed
    // and the same test decides whether ModesRecordmodeClick runs.
    if (m_c.modes.VideoCacheMode)
        modes.ModesRecordmodeClick();
    else
        // The handler made for the dialog read the old settings (the capture device among
        // them); video cache mode starts on a new one that reads the new ones.
        m_c.video.destroy();
    // Switching off waits for a busy handler; the subtitler switches on again afterwards.
    if (!modes.StoppingVideo() && !m_c.modes.VideoCacheMode)
        modes.ModesRecordmodeClick();
}

} // namespace Mq::App
