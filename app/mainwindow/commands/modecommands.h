// SPDX-License-Identifier: GPL-3.0-or-later
// The Modes menu: edit mode, word edit mode (the whole document as range text in the word
// processor laid over the video area), full screen and video cache mode. Full screen keeps what
// it changes (placement, state, colour, layout variant and ratio text, the time-bar setting) and
// gives it back; the window is reached through IWindowChrome. Video cache mode makes and frees
// the video handler through its holder; what the handler interface does not offer yet comes in
// through VideoModeHooks.
//
// References must outlive the object. GUI thread only.
#pragma once

#include "../commandarea.h"
#include "dialogs.h"
#include "modeids.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QObject>
#include <QRect>

class QLabel;
class QTimer;
class QWidget;

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}
namespace Mq::Platform::WordProc {
class IWordProcessorSession;
}

namespace Mq::App {

class DocumentHolder;
class EditModes;
class EditorBridge;
class IVideoHandler;
class IWindowChrome;
class IWindowShell;
class MenuState;
class PaneToggles;
class VideoHandlerHolder;
class VideoTransport;
struct LayoutSettings;

class ModeCommands final : public QObject, public CommandArea
{
public:
    ModeCommands(DocumentHolder &document, EditorBridge &editor, EditModes &modes,
                 CommandRegistry &commands, MenuState &menus, const PaneToggles &panes,
                 VideoHandlerHolder &video, Core::TRegistryManager &store, LayoutSettings &layout,
                 Platform::Prompts::Prompts &prompts,
                 Platform::WordProc::IWordProcessorSession &wordProcessor, IWindowChrome &chrome,
                 VideoDialogs &dialogs, VideoTransport &transport, IWindowShell &shell);
    ~ModeCommands() override;

    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();

    void EditModesEditmodeClick();
    void EditModesWordEditClick();
    // Leaves word edit mode when it is on (the text read back); the close query runs it first.
    void LeaveWordMode();
    bool WordMode() const;
    void EditModesFullScreenClick();
    void ModesRecordmodeClick();
    // SetupOnOffClick: makes the handler when there is none (video cache mode stays as it is),
    // then takes its graph down when it started, else starts its preview.
    void SetupOnOffClick();
    // OnGetMinMaxInfo: the largest window size while full screen (FullScreenRect), else none.
    QSize MaximumSize() const;

    const QList<QLabel *> &Thumbnails() const;
    QRect DesktopRect() const { return m_desktopRect; }
    QRect FullScreenRect() const { return m_fullScreenRect; }
    // True while video cache mode waits for a busy handler to stop.
    bool StoppingVideo() const { return m_stopTries > 0; }

    // Parent of the thumbnails (the main window).
    QWidget *ThumbnailParent = nullptr;

private:
    void enterWordMode();
    void finishVideoCacheOff();
    void stopTick();
    void setEnabledShown(CommandId id, bool on);

    DocumentHolder &m_document;
    EditorBridge &m_editor;
    EditModes &m_modes;
    CommandRegistry &m_commands;
    MenuState &m_menus;
    const PaneToggles &m_panes; // full screen hides the preview boxes, then shows them as set
    VideoHandlerHolder &m_video;
    Core::TRegistryManager &m_store;
    LayoutSettings &m_layout;
    Platform::Prompts::Prompts &m_prompts;
    Platform::WordProc::IWordProcessorSession &m_word;
    IWindowChrome &m_chrome;
    VideoDialogs &m_dialogs;
    VideoTransport &m_transport;
    IWindowShell &m_shell; // the layout and the parts a mode hides

    // Kept while full screen is on.
    QByteArray m_savedPlacement;
    QString m_savedRatioText;
    int m_savedLayoutVariant = 0;
    QColor m_savedColor;
    bool m_savedTimeBarOff = false;
    Qt::WindowStates m_savedWindowState;
    QRect m_desktopRect;
    QRect m_fullScreenRect;

    // The missing capture device already told about: said once, not on every switch.
    QString m_missingDeviceSaid;
    QTimer *m_stopTimer;
    int m_stopTries = 0;
};

} // namespace Mq::App
