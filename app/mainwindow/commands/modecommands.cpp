// SPDX-License-Identifier: GPL-3.0-or-later
#include "modecommands.h"

#include "../commandregistry.h"
#include "../editmodes.h"
#include "../editorbridge.h"
#include "../menustate.h"
#include "../panetoggles.h"
#include "../windowshell.h"
#include "timingids.h"
#include "videoids.h"
#include "videotransport.h"
#include "windowchrome.h"
#include "windowids.h"

#include <app/layout/layoutsettings.h>
#include <app/startup/documentholder.h>
#include <app/startup/videohandler.h>
#include <core/settings/registrymanager.h>
#include <editing/rangetext/wordtransfer.h>
#include <platform/prompts/prompts.h>
#include <platform/wordproc/wordprocessorsession.h>

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace Mq::App {

namespace {

// With the 100 ms stop timer this allows about 100 seconds of Stop calls on a busy handler before
// the mode is finished regardless.
constexpr int MaxStopTries = 1001;

// No handler at all, next to the engine's states.
constexpr int NoHandler = -2;

} // namespace

// The stop timer is parented to this object and only started by stopTick; a leave request from
// EditModes is acted on only for WordEdit.
ModeCommands::ModeCommands(DocumentHolder &document, EditorBridge &editor, EditModes &modes,
                           CommandRegistry &commands, MenuState &menus, const PaneToggles &panes,
                           VideoHandlerHolder &video, Core::TRegistryManager &store,
                           LayoutSettings &layout, Platform::Prompts::Prompts &prompts,
                           Platform::WordProc::IWordProcessorSession &wordProcessor,
                           IWindowChrome &chrome, VideoDialogs &dialogs, VideoTransport &transport,
                           IWindowShell &shell)
    : m_document(document), m_editor(editor), m_modes(modes), m_commands(commands), m_menus(menus),
      m_panes(panes), m_video(video), m_store(store), m_layout(layout), m_prompts(prompts),
      m_word(wordProcessor), m_chrome(chrome), m_dialogs(dialogs), m_transport(transport),
      m_shell(shell)
{
    m_stopTimer = new QTimer(this);
    m_stopTimer->setInterval(100);
    connect(m_stopTimer, &QTimer::timeout, this, [this] { stopTick(); });
    connect(&m_modes, &EditModes::leaveRequested, this, [this](WindowMode mode) {
        if (mode == WindowMode::WordEdit)
            LeaveWordMode();
    });
}

ModeCommands::~ModeCommands() = default;

std::span<const CommandDef> ModeCommands::Definitions()
{
    // Static, so the returned span stays valid; the Word button is defined disabled and
    // RegisterCommands enables it.
    static constexpr CommandDef commands[] = {
        {Cmd::EditModesEditmode, "&Edit mode", nullptr, nullptr, Checkable | Checked},
        {Cmd::EditModesWordEdit, "&WordEdit", nullptr, nullptr, Checkable},
        {Cmd::ModesRecordmode, "&Video cache mode", nullptr, nullptr, Checkable},
        {Cmd::EditModesFullScreen, "&Full screen", nullptr, "Fullscreen", Checkable},
        {Cmd::FullscreenModeButton, "&FullScreen", nullptr, "Activates/Deactivates Fullscreen mode",
         Checkable},
        {Cmd::SetupOnOff, "On/Off"},
        {Cmd::SetupVideoSource, "Video Source"},
        {Cmd::SetupVideoFormat, "Video Format"},
        {Cmd::SetupVideoDisplay, "Video display"},
        {Cmd::WordModeButton,
         "Word",
         nullptr,
         "Word edit mode",
         Disabled,
         {"accessories-text-editor", "W", 0x202020}},
    };
    return commands;
}

const QList<QLabel *> &ModeCommands::Thumbnails() const
{
    return m_transport.Thumbnails();
}

void ModeCommands::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    commands.bind(Cmd::EditModesEditmode, context, [this] { EditModesEditmodeClick(); });
    commands.bind(Cmd::EditModesWordEdit, context, [this] { EditModesWordEditClick(); });
    commands.bind(Cmd::EditModesFullScreen, context, [this] { EditModesFullScreenClick(); });
    commands.bind(Cmd::FullscreenModeButton, context, [this] { EditModesFullScreenClick(); });
    commands.bind(Cmd::SetupOnOff, context, [this] { SetupOnOffClick(); });
    // The capture driver's dialogs: the device's settings in one generic dialog.
    const std::pair<CommandId, const char *> driverDialogs[] = {
        {Cmd::SetupVideoSource, "Video Source"},
        {Cmd::SetupVideoFormat, "Video Format"},
        {Cmd::SetupVideoDisplay, "Video display"}};
    for (const auto &[id, caption] : driverDialogs) {
        const QString what = QString::fromLatin1(caption);
        // Each binding captures its own caption, and the driver dialog is opened by that caption.
        commands.bind(id, context, [this, what] { m_dialogs.ShowDriverDialog(what); });
    }
    QAction &button = commands.action(Cmd::WordModeButton);
    // Enabled and made checkable here, after its definition left it disabled; it toggles word mode
    // like the menu item.
    button.setEnabled(true);
    button.setCheckable(true);
    commands.bind(Cmd::WordModeButton, context, [this] { EditModesWordEditClick(); });
}

void ModeCommands::setEnabledShown(CommandId id, bool on)
{
    // A command is either enabled and shown, or disabled and hidden.
    QAction &a = m_commands.action(id);
    a.setEnabled(on);
    a.setVisible(on);
}

bool ModeCommands::WordMode() const
{
    // Word mode is taken from the word processor session, not from the mode flags.
    return m_word.active();
}

void ModeCommands::EditModesEditmodeClick()
{
    m_modes.LeaveToEditMode();
    m_menus.EnableAllMenuItems();
}

void ModeCommands::EditModesWordEditClick()
{
    if (WordMode())
        LeaveWordMode();
    else
        enterWordMode();
}

void ModeCommands::enterWordMode()
{
    Core::TMemManager &doc = m_document.current();
    // The current text is stored and the editor emptied before the word processor takes the
    // document.
    m_editor.GemTekst(doc.GetCurrent());
    m_editor.ClearEdit();
    m_shell.SetEditorVisible(false);
    const ModeRestriction &kept = EditModes::Restriction(WindowMode::WordEdit);
    m_menus.DisableAllMenuItemsExcept(kept.groups);
    m_menus.DisableAllButtonsExcept(kept.buttons);
    // Besides the kept groups and buttons, the restriction's listed items under the Edit modes
    // group are switched off; LeaveWordMode turns the same items back on.
    for (CommandId item : kept.items)
        m_menus.ToggleAllSubMenuItems(Cmd::MenuGroupEditModes, item, false);
    m_shell.SetOverviewEnabled(false);
    // On failure every lock is undone and the editor reloaded; the WordEdit flag is never set.
    if (const Core::Result<void> started = Editing::RangeText::InitWindowWord(m_word, doc);
        !started) {
        m_prompts.message(Platform::Prompts::Kind::Error,
                          Platform::WordProc::WordProcessorError + QLatin1Char('\n') +
                              started.error(),
                          Platform::Prompts::Button::Ok);
        // Without a word processor the window goes back to editing rather than staying locked.
        m_menus.EnableAllMenuItems();
        m_menus.EnableAllButtons();
        m_shell.SetOverviewEnabled(true);
        m_shell.SetEditorVisible(true);
        m_editor.HentTekst(doc.GetCurrent(), true);
        return;
    }
    m_modes.Set(WindowMode::WordEdit, true);
}

void ModeCommands::LeaveWordMode()
{
    // Without an active session this returns at once, so a repeated leave request does nothing.
    if (!WordMode())
        return;
    Core::TMemManager &doc = m_document.current();
    // The text comes back before anything else may touch the document.
    const Editing::RangeText::SaveResult back = Editing::RangeText::CloseWindowWord(m_word, doc);
    m_menus.EnableAllMenuItems();
    for (CommandId item : EditModes::Restriction(WindowMode::WordEdit).items)
        m_menus.ToggleAllSubMenuItems(Cmd::MenuGroupEditModes, item, true);
    m_menus.EnableAllButtons();
    // Announced once the buttons are back, so that those following the document (Undo, after a
    // changed read-back) have the last word.
    m_modes.Set(WindowMode::WordEdit, false);
    m_shell.SetOverviewEnabled(true);
    m_shell.SetEditorVisible(true);
    // Clamped, since the read-back may change the count: current 7 with 5 subtitles loads entry 4.
    const int current = std::clamp(doc.GetCurrent(), 0, doc.Count() - 1);
    m_editor.HentTekst(current, true);
    m_editor.HentPreviewTekst(current);
    // Warnings from the read-back come last, after the editor shows the text again.
    if (!back.warnings.isEmpty())
        m_prompts.message(Platform::Prompts::Kind::Warning, back.warnings.join(QLatin1Char('\n')),
                          Platform::Prompts::Button::Ok);
}

void ModeCommands::EditModesFullScreenClick()
{
    Core::TMemManager &doc = m_document.current();
    // The text is stored only while the editor holds it.
    if (m_modes.EditorHoldsText())
        m_editor.GemTekst(doc.GetCurrent());
    const ModeFlags &modes = m_modes.Flags();
    int state = NoHandler;
    int frame = 0;
    if (IVideoHandler *v = m_video.get()) {
        state = v->PlayState();
        // While recording, full screen is not toggled at all.
        if (state == Media::StateRecording)
            return;
        // Without a graph the clip is opened through video cache mode, but never switched off:
        // that would free the handler read just below.
        if (state == Media::StateNoGraph && !modes.VideoCacheMode)
            ModesRecordmodeClick();
        // Read again, since ModesRecordmodeClick may have created a handler.
        v = m_video.get();
        if (v) {
            // State and frame are read before the stop, so they describe where playback stood; the
            // switch below resumes from them.
            state = v->PlayState();
            frame = v->GetCurrentFrame();
            m_transport.Stop();
            // The stop command may have replaced the handler.
            if (IVideoHandler *h = m_video.get())
                h->TearDownGraph();
        } else {
            state = NoHandler;
        }
    }
    if (!modes.FullScreen) {
        // Entering saves placement, scaling, layout, colour, time bar and window state for the way
        // back; both previews are switched off in the store without being saved.
        m_savedPlacement = m_chrome.savePlacement();
        m_savedRatioText = m_layout.VideoWindowScaling;
        m_savedLayoutVariant = m_layout.ViewPortLayout;
        m_savedColor = m_chrome.color();
        m_chrome.setColor(Qt::black);
        m_store.UpperPreviewWindowOff = true;
        m_store.LowerPreviewWindowOff = true;
        m_chrome.setPreviewBoxesVisible(false, false);
        m_chrome.setDocksVisible(false);
        m_savedTimeBarOff = m_store.TimeBarWindowOff;
        m_store.TimeBarWindowOff = true;
        m_chrome.setTimeBarVisible(false);
        m_savedWindowState = m_chrome.windowState();
        m_desktopRect = m_chrome.screenGeometry();
        // The screen's geometry is kept as the full-screen rectangle that MaximumSize reports.
        m_fullScreenRect = m_desktopRect;
        m_chrome.setWindowState(Qt::WindowFullScreen);
        m_modes.Set(WindowMode::FullScreen, true);
    } else {
        m_layout.VideoWindowScaling = m_savedRatioText;
        m_layout.ViewPortLayout = m_savedLayoutVariant;
        m_chrome.setColor(m_savedColor);
        // The previews come back as the pane toggles say, since entering forced both off in the
        // store.
        const bool upperOff = m_panes.IsOff(Pane::Upper);
        const bool lowerOff = m_panes.IsOff(Pane::Lower);
        m_store.UpperPreviewWindowOff = upperOff;
        m_store.LowerPreviewWindowOff = lowerOff;
        m_chrome.setPreviewBoxesVisible(!upperOff, !lowerOff);
        m_chrome.setDocksVisible(true);
        m_store.TimeBarWindowOff = m_savedTimeBarOff;
        m_chrome.setTimeBarVisible(!m_savedTimeBarOff);
        m_chrome.setWindowState(m_savedWindowState);
        m_chrome.restorePlacement(m_savedPlacement);
        m_modes.Set(WindowMode::FullScreen, false);
    }
    m_shell.Relayout();
    // The editor is reloaded after the relayout, with the index clamped into the document.
    m_editor.HentTekst(std::clamp(doc.GetCurrent(), 0, doc.Count() - 1), true);
    if (!m_video.get())
        return;
    // Each step asks for the handler again: a video command may have replaced it.
    const auto onHandler = [this](const std::function<void(IVideoHandler &)> &step) {
        if (IVideoHandler *h = m_video.get())
            step(*h);
    };
    // Ready: play, stop, seek back to the saved frame and play again; Stopped: the same seek but
    // ending stopped; Preview: back to live input; any other state, NoHandler included, leaves the
    // video alone.
    switch (state) {
    case Media::StateReady:
        m_transport.PlayClick();
        onHandler([](IVideoHandler &h) { h.StopGraph(); });
        onHandler([frame](IVideoHandler &h) { h.SeekToFrame(frame); });
        m_transport.Play();
        break;
    case Media::StateStopped:
        m_transport.PlayClick();
        onHandler([](IVideoHandler &h) { h.StopGraph(); });
        onHandler([frame](IVideoHandler &h) { h.SeekToFrame(frame); });
        onHandler([](IVideoHandler &h) { h.StopGraph(); });
        m_transport.Stop();
        break;
    case Media::StatePreview:
        m_transport.LiveInput();
        break;
    default:
        break;
    }
}

QSize ModeCommands::MaximumSize() const
{
    // Outside full screen this is an empty QSize; in full screen it is the screen geometry read on
    // entering.
    return m_modes.IsOn(WindowMode::FullScreen) ? m_fullScreenRect.size() : QSize();
}

void ModeCommands::ModesRecordmodeClick()
{
    // A click is ignored while StoppingVideo() reports true.
    if (StoppingVideo())
        return;
    Core::TMemManager &doc = m_document.current();
    if (m_modes.EditorHoldsText())
        m_editor.GemTekst(doc.GetCurrent());
    m_editor.ClearEdit();
    // Recording is cleared whichever way the mode goes.
    m_modes.Flags().Recording = false;
    const bool on = !m_modes.IsOn(WindowMode::VideoCache);
    m_modes.Set(WindowMode::VideoCache, on);
    // In video cache mode the numeric pad drives the video.
    m_transport.KeypadDrivesVideo(on);
    // The command stays disabled until finishVideoCacheOff enables it again.
    if (!on) {
        // Stopped on a timer, so that a busy handler never freezes the window; the command
        // waits meanwhile.
        m_commands.action(Cmd::ModesRecordmode).setEnabled(false);
        // The count starts again and the first Stop runs at once, without waiting for the timer.
        m_stopTries = 0;
        stopTick();
        return;
    }
    // A handler is made on demand when entering the mode.
    if (!m_video.get())
        m_video.create();
    IVideoHandler *v = m_video.get();
    // Thumbnails are made only when both EnableSceneDetection and EnableStillImages return true.
    if (v && v->EnableSceneDetection() && v->EnableStillImages())
        m_transport.MakeThumbnails(ThumbnailParent);
    m_shell.SetVideoControlsVisible(true);
    // With a capture device the manager, live and record controls are shown and enabled and
    // preview mode starts; without one they are hidden and disabled and a clip is played.
    if (v && v->HasCaptureDevice()) {
        // A device chosen since the mode last ran without one brings back what that took away.
        for (CommandId id :
             {Cmd::VideoVideoManagerButton, Cmd::VideoLiveButton, Cmd::VideoRecordButton})
            setEnabledShown(id, true);
        for (CommandId id : {Cmd::VideoVideofilemanager, Cmd::VideoRecord})
            m_commands.action(id).setEnabled(true);
        v->SetPreviewMode();
    } else {
        if (const QString missing = v ? v->MissingCaptureDevice() : QString();
            !missing.isEmpty() && missing != m_missingDeviceSaid) {
            m_missingDeviceSaid = missing;
            m_prompts.message(Platform::Prompts::Kind::Warning,
                              QStringLiteral("The capture device ") + missing +
                                  QStringLiteral(" was not found, so there is nothing to record "
                                                 "or show live. Check Setup > Video "
                                                 "configuration."),
                              Platform::Prompts::Button::Ok);
        }
        for (CommandId id :
             {Cmd::VideoVideoManagerButton, Cmd::VideoLiveButton, Cmd::VideoRecordButton})
            setEnabledShown(id, false);
        for (CommandId id : {Cmd::VideoVideofilemanager, Cmd::VideoRecord})
            m_commands.action(id).setEnabled(false);
        // Play runs only with a handler; ClipShown and ClipPlayback are set in either case.
        if (v)
            m_transport.Play();
        m_transport.ClipShown();
        m_modes.Flags().ClipPlayback = true;
    }
    m_shell.Relayout();
    m_editor.HentTekst(std::clamp(doc.GetCurrent(), 0, doc.Count() - 1), false);
}

void ModeCommands::stopTick()
{
    // Each tick calls Stop again and counts it; without a handler nothing is counted and the mode
    // finishes at once.
    IVideoHandler *v = m_video.get();
    if (v) {
        v->Stop();
        ++m_stopTries;
    }
    const bool busy = v && v->Busy();
    // Still busy below the limit: the timer keeps running and the tick returns; e.g. busy on the
    // first, direct call starts the 100 ms timer.
    if (busy && m_stopTries < MaxStopTries) {
        if (!m_stopTimer->isActive())
            m_stopTimer->start();
        return;
    }
    m_stopTimer->stop();
    finishVideoCacheOff();
}

void ModeCommands::SetupOnOffClick()
{
    // The handler is created on demand; if none results, the click does nothing.
    if (!m_video.get())
        m_video.create();
    IVideoHandler *v = m_video.get();
    if (!v)
        return;
    // A started graph is torn down, otherwise preview mode starts.
    if (v->Started())
        v->TearDownGraph();
    else
        v->SetPreviewMode();
}

void ModeCommands::finishVideoCacheOff()
{
    // The handler is destroyed only here, after the Stop attempts, and the mode command is enabled
    // again before the relayout.
    m_stopTries = 0;
    for (QLabel *image : m_transport.Thumbnails())
        image->hide();
    m_chrome.setPreviewBoxesVisible(!m_store.UpperPreviewWindowOff, !m_store.LowerPreviewWindowOff);
    m_modes.Flags().ClipPlayback = false;
    m_shell.SetVideoControlsVisible(false);
    m_video.destroy();
    m_commands.action(Cmd::ModesRecordmode).setEnabled(true);
    m_shell.Relayout();
    Core::TMemManager &doc = m_document.current();
    m_editor.HentTekst(std::clamp(doc.GetCurrent(), 0, doc.Count() - 1), false);
}

} // namespace Mq::App
