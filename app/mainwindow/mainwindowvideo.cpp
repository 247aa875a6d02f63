// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's video side: the video commands, the mode hooks the video handler serves, and
// the surfaces (video area, track bar) every new handler is given.
#include "commandregistry.h"
#include "commands/cuecommands.h"
#include "commands/filecommands.h"
#include "commands/keycommands.h"
#include "commands/modecommands.h"
#include "commands/timingcommands.h"
#include "commands/videocommands.h"
#include "mainwindow.h"
#include "stage.h"
#include "subtitleeditor.h"

#include <app/startup/documentholder.h>
#include <app/startup/videohandler.h>
#include <core/widgets/tcedit.h>
#include <editing/range/dialogs/rangemodifierform.h>
#include <media/engine/framesink.h>

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QSpinBox>

namespace Mq::App {

void TForm1::wireVideo()
{
    // Everything the video commands need is handed over once here; the references must outlive
    // m_video.
    const VideoContext context{m_services.document,
                               m_c->bridge,
                               *m_stage,
                               *m_commands,
                               m_modes,
                               m_services.preferences,
                               m_services.store,
                               m_services.prompts,
                               m_services.video,
                               m_c->timing,
                               m_c->modeCommands,
                               this,
                               m_panels[3],
                               m_services.videoDialogs};
    // The window owns the video commands; the lambdas below reach them through m_video.
    m_video = std::make_unique<VideoCommands>(context);
    VideoCommands &video = *m_video;
    video.RegisterCommands(*m_commands, this);
    // The mode command runs first; the video cache is told of the switch after it.
    m_commands->bind(Cmd::ModesRecordmode, this, [this] {
        m_c->modeCommands.ModesRecordmodeClick();
        m_video->CacheModeSwitched();
    });
    video.BuildToolBar(m_videoControlBar);
    video.StoreEditor = [this] { m_c->files.StoreEditor(); };
    video.Relayout = [this] { SetupForm(); };
    // DisplayMode_Activate serves both leaving and entering, so each hook checks the flag and
    // calls it only when the mode must change.
    video.LeaveDisplayMode = [this] {
        if (m_modes.DisplayMode)
            m_c->timing.DisplayMode_Activate();
    };
    video.EnterDisplayMode = [this] {
        if (!m_modes.DisplayMode)
            m_c->timing.DisplayMode_Activate();
    };
    video.ShowFitRangeDialog = [this] {
        Editing::Range::Dialogs::TRangeModifierForm dialog(this);
        dialog.SetupForm(QStringLiteral("Fit cues to scene changes"),
                         QStringLiteral("Outcue will only be moved if interval is within limit"),
                         m_services.document.current());
        // The spin box's caption and starting limit for the interval.
        dialog.EnableSpinEdit(QStringLiteral("Interval Makeover upper limit:"), 17);
        // The zero subtitle's cues are the format's, never a scene's.
        if (auto *from = dialog.findChild<QSpinBox *>(QStringLiteral("FromSubtitle"));
            from && from->value() == 0)
            from->setValue(std::min(1, from->maximum()));
        dialog.exec();
        // The answer is filled whatever the outcome; confirmed tells the caller whether to use it.
        FitRangeAnswer answer;
        answer.confirmed = dialog.OK();
        answer.from = dialog.From();
        answer.to = dialog.To();
        answer.window = dialog.SpinValue();
        return answer;
    };
    video.ChooseFolder = [this](const QString &start) {
        return QFileDialog::getExistingDirectory(this, QString(), start);
    };
    video.ReapplySurfaces = [this] { applyVideoSurfaces(); };
    // Other command areas reach the video through these links, so they need m_video alive.
    m_c->timing.StopVideo = [this] { m_video->VideoStopClick(); };
    m_c->cues.VideoPlayed = [this] { return m_video->VideoPlayed(); };
    m_c->keys.Video = m_video.get();
    m_c->keys.RunCommand = [this](const QString &name) {
        // An unknown command name does nothing.
        if (QAction *a = m_commands->find(name))
            a->trigger();
    };
    // Key and mouse events of the mode panel go through this window's eventFilter.
    m_stage->modePanel()->installEventFilter(this);
    video.PreviewWindowKeys(this);
    // In video cache mode the keypad drives the video: the editor and the cue boxes type none of
    // its digits.
    m_c->modeCommands.SetAllowNumpad = [this](bool on) {
        // The stage's editor is cast unchecked, so it must be a SubtitleEditor here.
        static_cast<SubtitleEditor *>(m_stage->editor())->Model().SetAllowNumpad(on);
        for (Core::Widgets::TTCEdit *box : m_stage->cueBoxes())
            box->SetAllowNumpad(on);
    };

    VideoModeHooks &hooks = m_c->modeCommands.Video;
    // The handler is fetched on each call, so the hooks follow a replaced handler; with none, Play
    // does nothing.
    auto handler = [this] { return m_services.video.get(); };
    hooks.Play = [this, handler] {
        if (IVideoHandler *v = handler()) {
            v->Play();
            // Marked as played only after a handler actually played.
            m_video->SetVideoPlayed();
        }
    };
    hooks.VideoStopClick = [this] { m_video->VideoStopClick(); };
    hooks.VideoVideoPlayClick = [this] { m_video->VideoVideoPlayClick(); };
    hooks.VideoLiveVideoInputClick = [this] { m_video->VideoLiveVideoInputClick(); };
    hooks.ToolBarVideoControlVisibleChanged = [this] {
        m_video->ToolBarVideoControlVisibleChanged();
    };
    hooks.VideoImageClick = [this](int thumbnail) { m_video->VideoImageClick(thumbnail); };
    // Every new handler draws on this window's video area and moves its track bar.
    connect(&m_services.video, &VideoHandlerHolder::changed, this, [this] {
        applyVideoSurfaces();
        relayoutForClip(); // no handler, no clip
    });
    // Serves the handler already present at wiring time, since the signal covers only later
    // changes.
    applyVideoSurfaces();
}

double TForm1::clipAspect() const
{
    const IVideoHandler *v = m_services.video.get();
    // 0 when there is no handler, so losing the handler counts as a change from any clip aspect.
    return v ? v->ClipDisplayAspect() : 0;
}

void TForm1::relayoutForClip()
{
    // Lays out only once initialized and not closing, and only when the aspect differs from
    // m_layoutClipAspect.
    if (!m_closing && m_initialized && clipAspect() != m_layoutClipAspect)
        SetupForm();
}

void TForm1::applyVideoSurfaces()
{
    IVideoHandler *v = m_services.video.get();
    // Nothing is handed over without a handler or while closing.
    if (!v || m_closing)
        return;
    VideoSurfaces surfaces;
    // Null when the stage's video widget is not a FrameSink.
    surfaces.videoArea = dynamic_cast<Media::FrameSink *>(m_stage->video());
    surfaces.trackBar = m_video->EngineTrackBar();
    surfaces.dialogParent = this;
    // Status text lands in the first diagnostics label.
    surfaces.status = [this](const QString &text) { m_diagnostics[0]->setText(text); };
    // Laid out from the event loop: the handler is inside its own call when it says so.
    surfaces.clipChanged = [this] {
        // Queued, so the relayout runs after the handler's own call has returned.
        QMetaObject::invokeMethod(
            this, [this] { relayoutForClip(); }, Qt::QueuedConnection);
    };
    v->SetPreferences(surfaces);
}

} // namespace Mq::App
