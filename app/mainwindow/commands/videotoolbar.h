// SPDX-License-Identifier: GPL-3.0-or-later
// The video tool bar: the transport buttons, the position track bar and the clip's length, the
// Play button's clip menu (the video cache folder and its clips) and the choice of that folder.
// The video assembly builds it on the window's ToolBarVideoControl before the video commands,
// which receive it.
//
// References must outlive the object. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QLabel;
class QMenu;
class QSlider;
class QToolBar;
class QWidget;

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Media {
class TrackBar;
}

namespace Mq::App {

class CommandRegistry;
class IVideoHandler;
class IWindowShell;
class Preferences;
class VideoDialogs;
class VideoHandlerHolder;
class VideoTransport;
class WarningBalloon;
struct ModeFlags;
class EditModes;

class VideoToolBar final : public QObject
{
public:
    // Puts the buttons, the track bar and the length label on bar and the clip menu on the Play
    // button; window is the warnings' and the clip menu's parent.
    VideoToolBar(CommandRegistry &commands, const EditModes &modes, Preferences &preferences,
                 Core::TRegistryManager &store, VideoHandlerHolder &video,
                 VideoTransport &transport, VideoDialogs &dialogs, IWindowShell &shell,
                 QWidget *window, QToolBar *bar);
    ~VideoToolBar() override;

    // Rebuilds the Play button's drop-down: the folder item, then the folder's clips.
    void VideoPlayButtonPopup();
    void PlayFileItem1Click(const QString &fileName);
    void SelectVideoDirectoryClick();
    void ToolBarVideoControlDockChanged();
    // The clip's length follows the handler (when the bar can be seen in video cache mode).
    void ToolBarVideoControlVisibleChanged();

    // The clip's length text ("Duration: m Min. s Sec.    file").
    QString DurationText() const;
    QLabel *DurationLabel() const { return m_durationLabel; }
    QSlider *TrackBar() const { return m_trackBar; }
    QMenu *ClipMenu() const { return m_clipMenu; }
    // The track bar as the engine sees it (handed to SetPreferences).
    Media::TrackBar *EngineTrackBar() const { return m_engineTrackBar.get(); }

private:
    IVideoHandler *handler() const;
    IVideoHandler *recreateHandler();
    void build();
    // The video cache folder, ending with "/".
    QString cacheFolder() const;
    // The "Videoplayer warnings" balloon at the Play button, showing lines.
    void showWarnings(const QStringList &lines);
    // A warning the open clip raised later: added to the balloon while it is up.
    void warningRaised(const QString &text);

    CommandRegistry &m_commands;
    const EditModes &m_editModes; // a recording refuses the clip menu
    const ModeFlags &m_modes;
    Preferences &m_preferences;
    Core::TRegistryManager &m_store;
    VideoHandlerHolder &m_video;
    VideoTransport &m_transport;
    VideoDialogs &m_dialogs;
    IWindowShell &m_shell;
    QWidget *m_window;
    QToolBar *m_bar;
    QLabel *m_durationLabel = nullptr;
    QSlider *m_trackBar = nullptr;
    QMenu *m_clipMenu = nullptr;
    std::unique_ptr<Media::TrackBar> m_engineTrackBar;
    QPointer<WarningBalloon> m_balloon;
    QStringList m_balloonLines; // what the balloon shows
};

} // namespace Mq::App
