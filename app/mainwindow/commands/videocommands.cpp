// SPDX-License-Identifier: GPL-3.0-or-later
#include "videocommands.h"

#include "../editorbridge.h"
#include "../session.h"
#include "../stage.h"
#include "modecommands.h"
#include "timingcommands.h"
#include "videocues.h"
#include "warningballoon.h"

#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <core/logging.h>
#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <core/timecode.h>
#include <core/undostep.h>
#include <core/widgets/progressform.h>
#include <media/engine/trackbar.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace Mq::App {

using Platform::Prompts::Button;
using Platform::Prompts::Kind;

namespace {

constexpr int WindFrames = 25;

// The key a menu item's video action is held with; items without one are held by the keypad.
int heldKey(QAction *item)
{
    if (!item || item->shortcut().isEmpty())
        return -1;
    return int(item->shortcut()[0].key());
}

} // namespace

VideoCommands::VideoCommands(const VideoContext &context) : m_c(context) {}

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
        {Cmd::VideoVideoPlay, &VideoCommands::VideoVideoPlayClick},
        {Cmd::VideoPlayButton, &VideoCommands::VideoVideoPlayClick},
        {Cmd::VideoLiveVideoInput, &VideoCommands::VideoLiveVideoInputClick},
        {Cmd::VideoLiveButton, &VideoCommands::VideoLiveVideoInputClick},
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
    for (const auto &[name, method] : plain)
        commands.bind(name, context, [this, method = method] { (this->*method)(); });
    commands.bind(Cmd::VideoStop, context, [this] { VideoStopClick(Sender::StopItem); });
    commands.bind(Cmd::VideoStopButton, context, [this] { VideoStopClick(Sender::StopItem); });
    commands.bind(Cmd::VideoRecord, context, [this] { VideoRecordClick(false); });
    commands.bind(Cmd::VideoRecordButton, context, [this] { VideoRecordClick(true); });
    m_clipMenu = new QMenu(m_c.window);
    m_clipMenu->setObjectName(QStringLiteral("VideoClipMenu"));
    connect(m_clipMenu, &QMenu::aboutToShow, this, [this] { VideoPlayButtonPopup(); });
    if (QAction *play = commands.action(Cmd::VideoPlayButton))
        play->setMenu(m_clipMenu);
}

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

bool VideoCommands::VideoPlayed() const
{
    return m_played && m_c.modes.VideoCacheMode;
}

void VideoCommands::focusEditor()
{
    QWidget *editor = m_c.stage.editor()->widget();
    if (editor->isVisible())
        editor->setFocus(Qt::OtherFocusReason);
}

bool VideoCommands::upperOff() const
{
    QAction *a = m_c.commands.action(Cmd::SetupUpperWindow);
    return a && a->isChecked();
}

bool VideoCommands::lowerOff() const
{
    QAction *a = m_c.commands.action(Cmd::SetupLowerWindow);
    return a && a->isChecked();
}

void VideoCommands::say(const QString &text)
{
    m_c.prompts.message(Kind::Information, text, Button::Ok);
}

void VideoCommands::CacheModeSwitched()
{
    if (!m_c.modes.VideoCacheMode)
        m_played = false;
}

void VideoCommands::noCaptureDevice()
{
    say(QStringLiteral("No capture device is in use, so there is nothing to record or show live. "
                       "Choose one in Setup > Video configuration."));
}

void VideoCommands::VideoVideoPlayClick()
{
    IVideoHandler *v = guardV();
    if (!v)
        return;
    const Media::EngineState state = v->PlayState();
    if (state == Media::StateReady) {
        VideoStopClick(Sender::PlayItem);
        return;
    }
    UpdateVideoAndPreviewControls();
    focusEditor();
    v->Play();
    m_played = true;
    if (state == Media::StatePreview || state == Media::StateNoGraph)
        ToolBarVideoControlVisibleChanged();
}

void VideoCommands::VideoStopClick(Sender sender)
{
    IVideoHandler *v = handler();
    if (!m_c.modes.VideoCacheMode || !v)
        return;
    const Media::EngineState state = v->PlayState();
    if (!v->StopVideo()) {
        // A recording the engine no longer runs must not leave the editor without its timer
        // and its commands.
        if (m_c.modes.Recording && v->PlayState() != Media::StateRecording)
            endRecording();
        return;
    }
    int64_t p = v->GetCurrentPosition();
    const int64_t d = v->GetFrameDuration();
    if (state == Media::StateReady && d > 0) {
        // The subtitler's reaction time: the picture they meant came a little earlier.
        const int32_t recut = m_c.preferences.AutoRecutFramesMs();
        if (recut > 0)
            p = std::max<int64_t>(0, p - int64_t(Core::MsToFrames(recut)) * d);
    }
    focusEditor();
    // A recording the engine had to end itself (a failed write, a device gone) is over too.
    if (state == Media::StateRecording || m_c.modes.Recording) {
        endRecording();
        // The recording now plays, and cues are taken from its time codes.
        m_c.modes.ClipPlayback = true;
        v->Play();
        v->SeekToFrame(0);
        if (m_durationLabel)
            m_durationLabel->setText(DurationText());
        m_c.dialogs.ShowPostCaptureDialog();
        QCoreApplication::processEvents();
    } else {
        // The recording had ended in the engine already (a device or the disk gave out).
        if (m_c.modes.Recording)
            endRecording();
        if (v->EnableStillImages() && d > 0)
            showThumbnails(*v, p);
    }
    // The handler may have gone while the dialogs ran.
    v = handler();
    if (v && (sender == Sender::StopItem || sender == Sender::PlayItem))
        v->SetLastStopFrame(v->GetCurrentFrame());
}

void VideoCommands::endRecording()
{
    m_c.modes.Recording = false;
    m_c.dialogs.CloseRecordingStatus();
    m_c.timing.resume();
}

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

bool VideoCommands::refuseWhileRecording(const QString &what)
{
    if (!m_c.modes.Recording)
        return false;
    say(QStringLiteral("A recording is running. Stop it before opening ") + what +
        QLatin1Char('.'));
    return true;
}

void VideoCommands::showThumbnails(IVideoHandler &v, int64_t p)
{
    const QList<QLabel *> &thumbs = m_c.modeCommands.Thumbnails();
    v.SetBusy(true);
    m_c.stage.setUpperBoxesVisible(false);
    m_c.stage.setLowerBoxesVisible(false);
    const int64_t d = v.GetFrameDuration();
    const int n = int(thumbs.size());
    const int h = (n - 1) / 2;
    const int64_t start = std::max(p - h * d, d);
    if (Relayout)
        Relayout();
    if (m_c.modes.FullScreen || n == 0) {
        for (QLabel *t : thumbs)
            t->hide();
    } else {
        // Frame numbers of the thumbnails: those before the stop frame, then those after it.
        QList<int32_t> tags;
        for (int i = 0; i <= h; ++i)
            tags << int32_t(start / d - 1 + i);
        for (int j = 1; h + j < n; ++j)
            tags << int32_t((p + j * d) / d);
        // One run of consecutive frames covers them all; each picture goes to the thumbnail
        // that carries its frame number (the stop frame itself stays on the video area).
        const int32_t first = tags.front();
        // Pictures at the size they are shown, so a large clip's frames are not kept whole.
        QSize size;
        for (const QLabel *t : thumbs)
            size = size.expandedTo(t->size());
        // Black to start with: the grab leaves the picture of a frame the clip lacks (a gap of a
        // variable-frame-rate clip) as it was lent, and a new image holds whatever memory held.
        QImage blank;
        if (!size.isEmpty()) {
            blank = QImage(size, QImage::Format_RGB32);
            blank.fill(Qt::black);
        }
        QList<QImage> images(tags.back() - first + 1, blank);
        const bool grabbed = v.GrabThumbnails(images, int64_t(first) * d);
        for (int i = 0; i < n; ++i) {
            QLabel *t = thumbs[i];
            const bool upper = i <= h;
            if ((upper && upperOff()) || (!upper && lowerOff())) {
                t->hide();
                continue;
            }
            t->setProperty("tag", tags[i]);
            const QImage &image = images[tags[i] - first];
            t->setScaledContents(true);
            t->setPixmap(grabbed && !image.isNull() ? QPixmap::fromImage(image) : QPixmap());
            t->show();
            t->raise();
        }
    }
    v.SeekToPosition(p);
    v.SetBusy(false);
}

void VideoCommands::VideoRecordClick(bool fromButton)
{
    IVideoHandler *v = guardV();
    if (!v || v->PlayState() == Media::StateRecording || v->Busy())
        return;
    if (!v->HasCaptureDevice())
        return noCaptureDevice();
    Core::LogLine(QStringLiteral("VideoRecordClick() - started"));
    if (fromButton && m_c.preferences.ProgramPrompts &&
        !m_c.prompts.confirm(QStringLiteral("Do you want to overwrite: ") +
                             v->GetCaptureFileName()))
        return;
    UpdateVideoAndPreviewControls();
    const int64_t duration = v->GetRecordingDuration();
    v->StopVideo();
    v = recreateHandler();
    if (!v)
        return;
    v->SetRecordingDuration(duration);
    m_c.modes.Recording = true;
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

void VideoCommands::VideoLiveVideoInputClick()
{
    IVideoHandler *v = guardV();
    if (!v)
        return;
    if (v->Busy()) {
        v->AbortCurrentOperation();
        return;
    }
    // Without a capture device a new handler would only drop the clip that is open.
    if (!v->HasCaptureDevice())
        return noCaptureDevice();
    if (IVideoHandler *fresh = recreateHandler()) {
        // Live input has no clip to take cues from; the reader board gives them.
        m_c.modes.ClipPlayback = false;
        fresh->SetPreviewMode();
    }
}

void VideoCommands::VideoFastRewindButtonClick()
{
    IVideoHandler *v = guardV();
    if (!v)
        return;
    UpdateVideoAndPreviewControls();
    focusEditor();
    v->StepBackward(false, WindFrames);
}

void VideoCommands::VideoFastForwardButtonClick()
{
    IVideoHandler *v = guardV();
    if (!v)
        return;
    UpdateVideoAndPreviewControls();
    focusEditor();
    v->StepForward(false, WindFrames);
    QCoreApplication::processEvents();
}

void VideoCommands::frameStep(QAction *item, const std::function<void(IVideoHandler &)> &step)
{
    IVideoHandler *v = guardV();
    if (!v)
        return;
    if (!v->EnableStillImages())
        UpdateVideoAndPreviewControls();
    focusEditor();
    // The main timer stops the video (and grabs thumbnails) once this key is let go.
    m_c.timing.HeldVideoKey = heldKey(item);
    step(*v);
}

void VideoCommands::VideoFramestepforward1Click()
{
    frameStep(m_c.commands.action(Cmd::VideoFramestepforward1),
              [](IVideoHandler &v) { v.StepForward(true, 1); });
}

void VideoCommands::VideoFramestepback1Click()
{
    frameStep(m_c.commands.action(Cmd::VideoFramestepback1),
              [](IVideoHandler &v) { v.StepBackward(true, 1); });
}

void VideoCommands::VideoGotoNextSceneChangeClick()
{
    frameStep(m_c.commands.action(Cmd::VideoGotoNextSceneChange),
              [](IVideoHandler &v) { v.GotoNextSceneChange(true); });
}

void VideoCommands::VideoGotopreviousscenechangeClick()
{
    frameStep(m_c.commands.action(Cmd::VideoGotopreviousscenechange),
              [](IVideoHandler &v) { v.GotoPreviousSceneChange(); });
}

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
    if (!m_c.modes.DisplayMode && current >= 0 && current < doc.Count())
        m_c.bridge.GemTekst(current);
    doc.SetCurrent(index);
    m_c.bridge.HentTekst(index, false);
    m_c.bridge.HentPreviewTekst(index);
    v = handler();
    if (!v)
        return;
    v->SeekToTimeCode(doc.GetTime(index, 2));
    if (v->EnableStillImages())
        VideoStopClick();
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
    v->SeekToFrame(int32_t(v->LastStopFrame()));
    VideoStopClick();
}

void VideoCommands::VideoJumpToInCueClick()
{
    IVideoHandler *v = handler();
    const Core::TMemManager &doc = m_c.document.current();
    const int current = doc.GetCurrent();
    if (!v || !VideoPlayed() || current < 0 || current >= doc.Count())
        return;
    v->SeekToTimeCode(doc.GetTime(current, 1));
    if (v->EnableStillImages())
        VideoStopClick();
}

void VideoCommands::VideoJumpToOutCueClick()
{
    IVideoHandler *v = handler();
    const Core::TMemManager &doc = m_c.document.current();
    const int current = doc.GetCurrent();
    if (!v || !VideoPlayed() || current < 0 || current >= doc.Count())
        return;
    v->SeekToTimeCode(doc.GetTime(current, 2));
    if (v->EnableStillImages())
        VideoStopClick();
}

void VideoCommands::scan(bool relayout, const std::function<void(IVideoHandler &)> &run)
{
    if (!handler() || m_c.modes.Recording)
        return;
    if (m_c.modes.DisplayMode && LeaveDisplayMode)
        LeaveDisplayMode();
    UpdateVideoAndPreviewControls();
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
            if (relayout && self->Relayout)
                self->Relayout();
        }
    } restore{this, editor, relayout};
    if (IVideoHandler *v = handler())
        run(*v);
}

void VideoCommands::VideoScanVideoContentClick()
{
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
    if (v->Busy() || m_c.modes.Recording) {
        v->AbortCurrentOperation();
        return;
    }
    if (!VideoPlayed()) {
        say(QStringLiteral("Please start video cache, before attempting to correct cues"));
        return;
    }
    const FitRangeAnswer answer = ShowFitRangeDialog ? ShowFitRangeDialog() : FitRangeAnswer{};
    if (!answer.confirmed)
        return;
    if (StoreEditor)
        StoreEditor();
    Core::TMemManager &doc = m_c.document.current();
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
    auto snap = [this, w](int32_t t) -> int32_t {
        IVideoHandler *h = handler();
        if (!h || !VideoPlayed())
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
    const int changes = FitCuesToSceneChanges(doc, from, to, w, m_c.preferences.MinimumIntervalMs(),
                                              snap, [&progress](int i) {
                                                  progress.SetPosition(i);
                                                  if (i % 100 == 0)
                                                      QCoreApplication::processEvents();
                                              });
    progress.hide();
    const int current = std::clamp(doc.GetCurrent(), 0, std::max(doc.Count() - 1, 0));
    if (doc.Count() > 0) {
        m_c.bridge.HentTekst(current, false);
        m_c.bridge.HentPreviewTekst(current);
    }
    say(QString::number(changes) + QStringLiteral(" Corrections were made."));
}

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
    int32_t prev = Core::MsToFrames(v->GetCurrentTimeCode());
    // Every step moves one frame on, so the clip's length bounds the walk even if a step
    // keeps answering true.
    const int32_t limit = std::max(v->GetFrameCount(), v->GetTimeCodeCount()) + 1;
    for (int32_t steps = 0; steps < limit && v->StepForward(true, 1); ++steps) {
        const int32_t code = v->GetCurrentTimeCode();
        if (code == -1)
            break;
        int32_t cur = Core::MsToFrames(code);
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
    m_c.dialogs.ShowPostCaptureDialog();
}

void VideoCommands::VideoVideofilemanagerClick()
{
    if (refuseWhileRecording(QStringLiteral("the video clip manager")))
        return;
    m_c.dialogs.ShowClipManager();
    ToolBarVideoControlVisibleChanged();
}

void VideoCommands::SetupVideoConfigurationClick()
{
    if (refuseWhileRecording(QStringLiteral("the video configuration")))
        return;
    if (!handler())
        m_c.video.create();
    else if (!handler()->IsVideoInitialized() && ReapplySurfaces)
        ReapplySurfaces();
    if (!m_c.dialogs.ShowVideoConfiguration())
        return;
    ModeCommands &modes = m_c.modeCommands;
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

void VideoCommands::UpdateVideoAndPreviewControls()
{
    if (m_c.modes.FullScreen || !m_c.stage.previewBoxes()[0]->widget()->isHidden())
        return;
    for (QLabel *t : m_c.modeCommands.Thumbnails()) {
        t->hide();
        t->update();
    }
    m_c.stage.setUpperBoxesVisible(!upperOff());
    m_c.stage.setLowerBoxesVisible(!lowerOff());
}

void VideoCommands::VideoImageClick(int thumbnail)
{
    IVideoHandler *v = handler();
    if (!v)
        return;
    const QList<QLabel *> &thumbs = m_c.modeCommands.Thumbnails();
    int32_t frame = 0;
    if (thumbnail < 0) {
        frame = v->GetCurrentFrame();
    } else if (thumbnail < thumbs.size()) {
        bool ok = false;
        frame = thumbs[thumbnail]->property("tag").toInt(&ok);
        if (!ok)
            return;
    } else {
        return;
    }
    if (!m_c.modes.DisplayMode) {
        if (StoreEditor)
            StoreEditor();
        setCuesFromFrame(frame);
        Core::TMemManager &doc = m_c.document.current();
        const int current = doc.GetCurrent();
        if (current >= 0 && current < doc.Count()) {
            // The clip stays on the clicked frame: the reload must not seek to the in cue.
            m_followSuppressed = true;
            m_c.bridge.HentTekst(current, false);
            m_followSuppressed = false;
            m_c.bridge.HentPreviewTekst(current);
        }
    }
    v = handler();
    if (!v)
        return;
    v->SeekToFrame(frame);
    VideoStopClick();
}

void VideoCommands::setCuesFromFrame(int32_t frame)
{
    IVideoHandler *v = handler();
    const int32_t code = v ? v->GetTimeCodeOfFrame(frame) : -1;
    if (code == -1)
        return;
    const Qt::KeyboardModifiers mods =
        KeyModifiers ? KeyModifiers() : QGuiApplication::keyboardModifiers();
    SetCuesFromFrame(m_c.document.current(), Core::MsToFrames(code),
                     mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::ShiftModifier),
                     m_c.preferences.MinimumIntervalMs());
}

} // namespace Mq::App
