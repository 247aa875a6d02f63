// SPDX-License-Identifier: GPL-3.0-or-later
#include "videoassembly.h"

#include "commandregistry.h"
#include "commands/fileids.h"
#include "commands/modeids.h"
#include "commands/videocommands.h"
#include "commands/videokeys.h"
#include "commands/videotoolbar.h"
#include "commands/videotransport.h"
#include "editmodes.h"
#include "mainwindow.h"
#include "stage.h"
#include "windowshell.h"

#include <app/startup/videohandler.h>
#include <media/engine/framesink.h>

#include <QEvent>
#include <QMainWindow>

namespace Mq::App {

namespace {

// The mode panel sets cues from the frame on show, as a thumbnail does from its own.
class ModePanelClick final : public QObject
{
public:
    // The filter is made a QObject child of parent, so Qt deletes it along with the parent; the
    // transport reference must outlive it.
    ModePanelClick(QObject *parent, VideoTransport &transport)
        : QObject(parent), m_transport(transport)
    {}
    // A mouse button release on the watched object is consumed here, so the object never sees it;
    // every other event goes on to QObject's default filter, which returns false and lets it
    // through.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            m_transport.ThumbnailClick(-1);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Held by reference: the transport belongs to the window and must outlive this filter.
    VideoTransport &m_transport;
};

} // namespace

VideoAssembly::VideoAssembly(const VideoAssemblyParts &parts) : m_p(parts)
{
    QMainWindow *window = m_p.window;
    const MainWindowServices &services = m_p.services;
    // The tool bar is made first: VideoCommands is given a reference to it, and applySurfaces
    // reads its engine track bar.
    m_toolBar = std::make_unique<VideoToolBar>(
        m_p.commands, m_p.modes, services.preferences, services.store, services.video,
        m_p.transport, services.videoDialogs, m_p.shell, window, m_p.controlBar);
    const VideoContext context{
        services.document,     m_p.bridge,     m_p.stage,        m_p.commands,   m_p.modes.Flags(),
        services.preferences,  services.store, services.prompts, services.video, m_p.timing,
        m_p.modeCommands,      m_p.transport,  m_p.files,        window,         m_p.speedPanel,
        services.videoDialogs, m_p.shell};
    // m_commands is declared after m_toolBar, so the members are destroyed in reverse order: the
    // commands go first and the tool bar they were given is still alive while they are destroyed.
    m_commands = std::make_unique<VideoCommands>(context, *m_toolBar);
    VideoCommands &video = *m_commands;
    // The commands are bound with the main window as their context, so the bindings end with the
    // window.
    video.RegisterCommands(m_p.commands, window);
    // The transport is told of the switch only after the mode command has run, so it reacts to the
    // new mode and not the old one.
    m_p.commands.bind(Cmd::ModesRecordmode, window, [this] {
        m_p.modeCommands.ModesRecordmodeClick();
        m_p.transport.CacheModeSwitched();
    });
    connect(&m_p.transport, &VideoTransport::relayoutWanted, this,
            [this] { m_p.shell.Relayout(); });
    // The video commands can ask for the surfaces again; this handler reapplies them to whichever
    // handler is current.
    connect(&video, &VideoCommands::surfacesWanted, this, [this] { applySurfaces(); });
    // The filter's parent is this assembly, so it is deleted with the assembly and not with the
    // mode panel.
    m_p.stage.modePanel()->installEventFilter(new ModePanelClick(this, m_p.transport));
    m_p.keys.PreviewWindowKeys(window);
    // Every new handler draws on this window's video area and moves its track bar.
    VideoHandlerHolder &holder = services.video;
    connect(&holder, &VideoHandlerHolder::changed, this, [this] {
        applySurfaces();
        m_p.shell.RelayoutForClip(); // no handler, no clip
    });
    connect(&holder, &VideoHandlerHolder::recordingStopped, this,
            [this](const QString &text) { m_p.transport.RecordingStopped(text); });
    // Laid out from the event loop: the handler is inside its own call when it says so.
    connect(
        &holder, &VideoHandlerHolder::clipChanged, this, [this] { m_p.shell.RelayoutForClip(); },
        Qt::QueuedConnection);
    // A handler that existed before the changed signal was connected still gets its surfaces here;
    // applySurfaces returns early when there is none.
    applySurfaces();
}

// Defaulted here, where VideoToolBar and VideoCommands are complete types, because the header only
// declares them and unique_ptr needs the full type to delete.
VideoAssembly::~VideoAssembly() = default;

void VideoAssembly::applySurfaces()
{
    IVideoHandler *v = m_p.services.video.get();
    // Without a handler there is nothing to hand the surfaces to; while the shell is closing, none
    // are handed out.
    if (!v || m_p.shell.Closing())
        return;
    VideoSurfaces surfaces;
    // If the stage's video widget is not a Media::FrameSink, the cast yields null and the handler
    // is given a null video area.
    surfaces.videoArea = dynamic_cast<Media::FrameSink *>(m_p.stage.video());
    surfaces.trackBar = m_toolBar->EngineTrackBar();
    surfaces.dialogParent = m_p.window;
    v->SetPreferences(surfaces);
}

} // namespace Mq::App
