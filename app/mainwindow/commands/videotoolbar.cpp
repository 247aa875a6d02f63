// SPDX-License-Identifier: GPL-3.0-or-later
#include "videotoolbar.h"

#include "../commandregistry.h"
#include "../editmodes.h"
#include "../session.h"
#include "../windowshell.h"
#include "dialogs.h"
#include "videocues.h"
#include "videoids.h"
#include "videotransport.h"
#include "warningballoon.h"

#include <app/preferences/preferences.h>
#include <app/startup/videohandler.h>
#include <core/settings/registrymanager.h>
#include <core/timecode.h>
#include <media/engine/trackbar.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace Mq::App {

namespace {

// The position track bar as the engine moves it; its own moves never reach the user's handler.
class SliderTrackBar final : public Media::TrackBar
{
public:
    explicit SliderTrackBar(QSlider *slider) : m_slider(slider) {}
    void setRange(int minimum, int maximum) override
    {
        // The blocker stops valueChanged and rangeChanged while the engine resizes the slider.
        const QSignalBlocker block(m_slider);
        m_slider->setRange(minimum, maximum);
    }
    int position() const override { return m_slider->value(); }
    void setPosition(int position) override
    {
        // While the user holds the handle, engine updates are dropped so the handle stays under
        // the mouse.
        if (m_slider->isSliderDown())
            return;
        const QSignalBlocker block(m_slider);
        m_slider->setValue(position);
    }

private:
    QSlider *m_slider;
};

} // namespace

VideoToolBar::VideoToolBar(CommandRegistry &commands, const EditModes &modes,
                           Preferences &preferences, Core::TRegistryManager &store,
                           VideoHandlerHolder &video, VideoTransport &transport,
                           VideoDialogs &dialogs, IWindowShell &shell, QWidget *window,
                           QToolBar *bar)
    : m_commands(commands), m_editModes(modes), m_modes(modes.Flags()), m_preferences(preferences),
      m_store(store), m_video(video), m_transport(transport), m_dialogs(dialogs), m_shell(shell),
      m_window(window), m_bar(bar)
{
    // The menu is created once, parented to the window; its items are rebuilt each time it opens.
    m_clipMenu = new QMenu(m_window);
    m_clipMenu->setObjectName(QStringLiteral("VideoClipMenu"));
    // Refilling just before the menu appears makes the clip list follow the folder's current
    // contents.
    connect(m_clipMenu, &QMenu::aboutToShow, this, [this] { VideoPlayButtonPopup(); });
    // build() then sets the Play button's widget to MenuButtonPopup: a click plays and the arrow
    // opens this menu.
    m_commands.action(Cmd::VideoPlayButton).setMenu(m_clipMenu);
    build();
    // The length label is refreshed when a finished recording is opened.
    connect(&m_transport, &VideoTransport::recordingOpened, this, [this] {
        if (m_durationLabel)
            m_durationLabel->setText(DurationText());
    });
    connect(&m_transport, &VideoTransport::clipShown, this,
            [this] { ToolBarVideoControlVisibleChanged(); });
    connect(&m_video, &VideoHandlerHolder::warningRaised, this,
            [this](const QString &text) { warningRaised(text); });
}

VideoToolBar::~VideoToolBar() = default;

IVideoHandler *VideoToolBar::handler() const
{
    return m_video.get();
}

IVideoHandler *VideoToolBar::recreateHandler()
{
    // The holder hands every new handler to the window, which gives it its surfaces.
    m_video.create();
    return handler();
}

void VideoToolBar::build()
{
    QToolBar *bar = m_bar;
    for (CommandId id : {Cmd::VideoPlayButton, Cmd::VideoStopButton, Cmd::VideoFastRewindButton,
                         Cmd::VideoFastForwardButton, Cmd::VideoRecordButton, Cmd::VideoLiveButton,
                         Cmd::VideoVideoManagerButton}) {
        bar->addAction(&m_commands.action(id));
    }
    // If the bar's widget for the action is not a QToolButton, the cast fails and the popup mode
    // is left unset.
    if (auto *button = qobject_cast<QToolButton *>(
            bar->widgetForAction(&m_commands.action(Cmd::VideoPlayButton))))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    m_trackBar = new QSlider(Qt::Horizontal, bar);
    m_trackBar->setObjectName(QStringLiteral("VideoTrackBar"));
    m_trackBar->setMinimumWidth(120);
    bar->addWidget(m_trackBar);
    // The adapter keeps a raw pointer to the slider, which the bar owns.
    m_engineTrackBar = std::make_unique<SliderTrackBar>(m_trackBar);
    // Only the subtitler's own moves seek the clip.
    connect(m_trackBar, &QSlider::actionTriggered, this, [this](int) {
        IVideoHandler *v = handler();
        if (!v || m_modes.Recording)
            return;
        const Media::EngineState state = v->PlayState();
        // Seeking happens only in the ready and stopped states; moves in any other state are
        // ignored.
        if (state == Media::StateReady || state == Media::StateStopped)
            v->TrackBarChange(m_trackBar->sliderPosition());
    });
    m_durationLabel = new QLabel(bar);
    m_durationLabel->setObjectName(QStringLiteral("RecordedTimeButton"));
    bar->addWidget(m_durationLabel);
    connect(bar, &QToolBar::orientationChanged, this,
            [this](Qt::Orientation) { ToolBarVideoControlDockChanged(); });
    connect(bar, &QToolBar::visibilityChanged, this, [this](bool visible) {
        // Hiding is ignored; only becoming visible refreshes the label.
        if (visible)
            ToolBarVideoControlVisibleChanged();
    });
}

QString VideoToolBar::cacheFolder() const
{
    // The handler opens a chosen clip inside the folder it reads itself.
    QString folder = handler() ? handler()->GetCaptureDirectory() : QString();
    // An empty capture directory from the handler, or no handler at all, falls back to the
    // preference.
    if (folder.isEmpty())
        folder = m_preferences.VideoCacheDirectory;
    // Example: "/clips" becomes "/clips/". An empty folder stays empty, so no slash is added.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void VideoToolBar::VideoPlayButtonPopup()
{
    if (!m_clipMenu)
        return;
    // The menu deletes the actions it owns, and with them their connections to this object.
    m_clipMenu->clear();
    QAction *folder = m_clipMenu->addAction(QStringLiteral("Select video cache directory..."));
    folder->setObjectName(QStringLiteral("SelectVideoDirectory"));
    connect(folder, &QAction::triggered, this, [this] { SelectVideoDirectoryClick(); });
    for (const QString &file : ClipFiles(cacheFolder())) {
        QAction *item = m_clipMenu->addAction(file);
        item->setObjectName(QStringLiteral("PlayFileItem"));
        // Each item captures its own file name by value.
        connect(item, &QAction::triggered, this, [this, file] { PlayFileItem1Click(file); });
    }
}

void VideoToolBar::PlayFileItem1Click(const QString &fileName)
{
    if (m_editModes.Refuses(ClipMenuItem::PlayClip))
        return;
    // Guard V: video cache mode and no recording.
    IVideoHandler *v = handler();
    if (!v || !m_modes.VideoCacheMode || m_modes.Recording)
        return;
    // The clip is stopped first, whether or not the handler is then replaced.
    v->StopVideo();
    // A busy handler is kept as it is. Only an idle one is replaced by a fresh handler, which gets
    // the chosen file name.
    if (!v->Busy()) {
        v = recreateHandler();
        if (!v)
            return;
        v->SetCaptureFileName(fileName);
    }
    m_transport.PlayClick();
    m_shell.Relayout();
    // The pointer is fetched again from the holder after PlayClick and the relayout.
    v = handler();
    const QStringList warnings = v ? v->GetWarnings() : QStringList();
    if (!warnings.isEmpty())
        showWarnings(warnings);
}

void VideoToolBar::showWarnings(const QStringList &lines)
{
    if (!m_balloon) {
        m_balloon = new WarningBalloon(m_window);
        m_balloon->setObjectName(QStringLiteral("VideoWarningsBalloon"));
    }
    // The balloon defaults to the window's centre in global coordinates. The Play button's bottom
    // centre replaces it when the button has a widget.
    QPoint at = m_window->mapToGlobal(QPoint(m_window->width() / 2, m_window->height() / 2));
    QAction *play = &m_commands.action(Cmd::VideoPlayButton);
    if (QWidget *button = m_bar ? m_bar->widgetForAction(play) : nullptr)
        at = button->mapToGlobal(QPoint(button->width() / 2, button->height()));
    // The lines are kept so warningRaised can append to what is on screen.
    m_balloonLines = lines;
    m_balloon->showAt(at, QStringLiteral("Videoplayer warnings"), lines);
}

void VideoToolBar::warningRaised(const QString &text)
{
    // The warnings still on screen stay there with it; one on screen already is not told again.
    QStringList lines = m_balloon && m_balloon->isVisible() ? m_balloonLines : QStringList();
    if (lines.contains(text))
        return;
    lines << text;
    showWarnings(lines);
}

void VideoToolBar::SelectVideoDirectoryClick()
{
    if (m_editModes.Refuses(ClipMenuItem::ChooseFolder))
        return;
    if (IVideoHandler *v = handler())
        v->StopVideo();
    Preferences &prefs = m_preferences;
    const QString chosen = m_dialogs.ChooseFolder(prefs.VideoCacheDirectory);
    // A cancelled dialog returns empty, which keeps the old folder; the store below is written
    // either way.
    if (!chosen.isEmpty())
        prefs.VideoCacheDirectory =
            chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/');
    m_store.Write(QStringLiteral("Videocapture directory"), prefs.VideoCacheDirectory);
    // Made afresh after the folder is written, so the new handler reads the chosen one.
    IVideoHandler *v = handler();
    // A busy handler is left in place and keeps the folder it had.
    if (v && !v->Busy())
        recreateHandler();
}

void VideoToolBar::ToolBarVideoControlDockChanged()
{
    if (!m_bar || !m_trackBar || !m_durationLabel)
        return;
    const QRect client = m_bar->contentsRect();
    if (m_bar->orientation() == Qt::Vertical) {
        m_trackBar->setOrientation(Qt::Vertical);
        // The track bar is fixed at 23 wide, filling the bar's height minus the label and 5 px,
        // with at least 20. Example: 300 px client and a 20 px label give 275.
        m_trackBar->setFixedSize(
            23, std::max(20, client.height() - m_durationLabel->sizeHint().height() - 5));
    } else {
        m_trackBar->setOrientation(Qt::Horizontal);
        // The fixed size from the vertical branch is cleared before the height is fixed at 22.
        m_trackBar->setMinimumSize(0, 0);
        m_trackBar->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_trackBar->setFixedHeight(22);
        m_trackBar->setMinimumWidth(120);
    }
}

QString VideoToolBar::DurationText() const
{
    IVideoHandler *v = handler();
    if (!v)
        return {};
    const double rate = Core::GetFrameRate();
    // Example: 4500 frames at 25 fps give 180 s, shown as "3 Min. 0 Sec.". A rate of zero or less
    // shows 0.
    const int64_t seconds = rate > 0 ? std::llround(v->GetFrameCount() / rate) : 0;
    return QStringLiteral("Duration: %1 Min. %2 Sec.    %3")
        .arg(seconds / 60)
        .arg(seconds % 60)
        .arg(v->GetCaptureFileName());
}

void VideoToolBar::ToolBarVideoControlVisibleChanged()
{
    // In any of these cases the label keeps its old text.
    if (!m_durationLabel || !m_window->isVisible() || !m_modes.VideoCacheMode || !handler())
        return;
    m_durationLabel->setText(DurationText());
}

} // namespace Mq::App
