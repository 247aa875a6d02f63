// SPDX-License-Identifier: GPL-3.0-or-later
#include "videoassembly.h"

#include "commandregistry.h"
#include "commands/filecommands.h"
#include "commands/keycommands.h"
#include "commands/modecommands.h"
#include "commands/videocommands.h"
#include "commands/videotransport.h"
#include "mainwindow.h"
#include "stage.h"

#include <app/startup/documentholder.h>
#include <app/startup/videohandler.h>
#include <editing/range/dialogs/rangemodifierform.h>
#include <media/engine/framesink.h>

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QSpinBox>

namespace Mq::App {

namespace {

// The mode panel sets cues from the frame on show, as a thumbnail does from its own.
class ModePanelClick final : public QObject
{
public:
    ModePanelClick(QObject *parent, VideoTransport &transport)
        : QObject(parent), m_transport(transport)
    {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            m_transport.ThumbnailClick(-1);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    VideoTransport &m_transport;
};

} // namespace

VideoAssembly::VideoAssembly(const VideoAssemblyParts &parts) : m_p(parts)
{
    QMainWindow *window = m_p.window;
    const MainWindowServices &services = m_p.services;
    const VideoContext context{services.document, m_p.bridge,
                               m_p.stage,         m_p.commands,
                               m_p.modes,         services.preferences,
                               services.store,    services.prompts,
                               services.video,    m_p.timing,
                               m_p.modeCommands,  m_p.transport,
                               m_p.files,         window,
                               m_p.speedPanel,    services.videoDialogs,
                               m_p.relayout,      [this] { applySurfaces(); }};
    m_commands = std::make_unique<VideoCommands>(context);
    VideoCommands &video = *m_commands;
    video.RegisterCommands(m_p.commands, window);
    m_p.commands.bind(Cmd::ModesRecordmode, window, [this] {
        m_p.modeCommands.ModesRecordmodeClick();
        m_p.transport.CacheModeSwitched();
    });
    video.BuildToolBar(m_p.controlBar);
    connect(&m_p.transport, &VideoTransport::relayoutWanted, this, [this] { m_p.relayout(); });
    video.ShowFitRangeDialog = [this, window] {
        Editing::Range::Dialogs::TRangeModifierForm dialog(window);
        dialog.SetupForm(QStringLiteral("Fit cues to scene changes"),
                         QStringLiteral("Outcue will only be moved if interval is within limit"),
                         m_p.services.document.current());
        dialog.EnableSpinEdit(QStringLiteral("Interval Makeover upper limit:"), 17);
        // The zero subtitle's cues are the format's, never a scene's.
        if (auto *from = dialog.findChild<QSpinBox *>(QStringLiteral("FromSubtitle"));
            from && from->value() == 0)
            from->setValue(std::min(1, from->maximum()));
        dialog.exec();
        FitRangeAnswer answer;
        answer.confirmed = dialog.OK();
        answer.from = dialog.From();
        answer.to = dialog.To();
        answer.window = dialog.SpinValue();
        return answer;
    };
    video.ChooseFolder = [window](const QString &start) {
        return QFileDialog::getExistingDirectory(window, QString(), start);
    };
    m_p.keys.Video = &video;
    m_p.keys.RunCommand = [this](const QString &name) {
        if (QAction *a = m_p.commands.find(name))
            a->trigger();
    };
    m_p.stage.modePanel()->installEventFilter(new ModePanelClick(this, m_p.transport));
    video.PreviewWindowKeys(window);
    // Every new handler draws on this window's video area and moves its track bar.
    connect(&m_p.services.video, &VideoHandlerHolder::changed, this, [this] {
        applySurfaces();
        m_p.relayoutForClip(); // no handler, no clip
    });
    applySurfaces();
}

VideoAssembly::~VideoAssembly() = default;

void VideoAssembly::applySurfaces()
{
    IVideoHandler *v = m_p.services.video.get();
    if (!v || m_p.closing())
        return;
    VideoSurfaces surfaces;
    surfaces.videoArea = dynamic_cast<Media::FrameSink *>(m_p.stage.video());
    surfaces.trackBar = m_commands->EngineTrackBar();
    surfaces.dialogParent = m_p.window;
    QLabel *status = m_p.handlerStatus;
    surfaces.status = [status](const QString &text) { status->setText(text); };
    // Laid out from the event loop: the handler is inside its own call when it says so.
    surfaces.clipChanged = [this] {
        QMetaObject::invokeMethod(
            this, [this] { m_p.relayoutForClip(); }, Qt::QueuedConnection);
    };
    v->SetPreferences(surfaces);
}

} // namespace Mq::App
