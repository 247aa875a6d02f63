// SPDX-License-Identifier: GPL-3.0-or-later
#include "editmodes.h"

#include "commandregistry.h"
#include "commands/cueids.h"
#include "commands/fileids.h"
#include "commands/formatids.h"
#include "commands/modeids.h"
#include "commands/timingids.h"
#include "commands/videoids.h"
#include "commands/windowids.h"
#include "menulayout.h"

#include <core/logging.h>
#include <platform/prompts/prompts.h>

#include <QAction>

#include <algorithm>

namespace Mq::App {

namespace {

// Pairs a command with the phrase that completes "Stop it before …" in the refusal message.
struct Waiting
{
    CommandId id;
    const char *what; // how the message names what waits
};

// The commands that wait while a recording runs.
constexpr Waiting WaitingCommands[] = {
    // The mode switches: each would take the video area (and video cache mode the recording
    // itself) from the take.
    {Cmd::ModesRecordmode, "switching video cache mode off"},
    {Cmd::EditModesFullScreen, "switching to full screen"},
    {Cmd::FullscreenModeButton, "switching to full screen"},
    {Cmd::EditModesWordEdit, "switching to word edit mode"},
    {Cmd::WordModeButton, "switching to word edit mode"},
    {Cmd::EditModesDisplayMode, "switching to display mode"},
    {Cmd::DisplayModeButton, "switching to display mode"},
    // The frame rate and the clip folder are the recording's.
    {Cmd::SetupPreferences, "changing the preferences"},
    {Cmd::VideoVideofilemanager, "opening the video clip manager"},
    {Cmd::VideoVideoManagerButton, "opening the video clip manager"},
    {Cmd::SetupVideoConfiguration, "opening the video configuration"},
    {Cmd::SetupOnOff, "switching the video off"},
    {Cmd::SetupVideoSource, "opening the capture device's settings"},
    {Cmd::SetupVideoFormat, "opening the capture device's settings"},
    {Cmd::SetupVideoDisplay, "opening the capture device's settings"},
    // Each needs a clip; the take becomes one when it is stopped.
    {Cmd::VideoVideoPlay, "playing a clip"},
    {Cmd::VideoPlayButton, "playing a clip"},
    {Cmd::VideoLiveVideoInput, "showing live video"},
    {Cmd::VideoLiveButton, "showing live video"},
    {Cmd::VideoAdjustvideotimecode1, "adjusting the video time code"},
    {Cmd::VideoScanVideoContent, "scanning the video"},
    {Cmd::VideoScanVideoAndAudioStreams, "scanning the video"},
    {Cmd::VideoCorrectCuesToScenechanges, "fitting cues to scene changes"},
    {Cmd::VideoCheckForDroppedFrames, "checking for added frames"},
    {Cmd::VideoCorrectEverything, "correcting the time codes"},
};

// Each mode's check items: the menu item and the tool-bar button.
struct Items
{
    WindowMode mode;
    CommandId item;
    CommandId button;
};

// Video cache mode has no separate button, so its item and button are the same id. BindItems skips
// the duplicate action, so that action is connected only once.
constexpr Items ModeItems[] = {
    {WindowMode::Display, Cmd::EditModesDisplayMode, Cmd::DisplayModeButton},
    {WindowMode::WordEdit, Cmd::EditModesWordEdit, Cmd::WordModeButton},
    {WindowMode::VideoCache, Cmd::ModesRecordmode, Cmd::ModesRecordmode},
    {WindowMode::FullScreen, Cmd::EditModesFullScreen, Cmd::FullscreenModeButton},
};

} // namespace

EditModes::EditModes(Platform::Prompts::Prompts &prompts) : m_prompts(prompts) {}

// The trailing false covers a value outside the enumerators, which the switch does not handle.
bool EditModes::IsOn(WindowMode mode) const
{
    switch (mode) {
    case WindowMode::Display:
        return m_flags.DisplayMode;
    case WindowMode::WordEdit:
        return m_flags.WordMode;
    case WindowMode::VideoCache:
        return m_flags.VideoCacheMode;
    case WindowMode::FullScreen:
        return m_flags.FullScreen;
    }
    return false;
}

// An unchanged state returns early, so Changed fires only on real changes.
void EditModes::Set(WindowMode mode, bool on)
{
    if (IsOn(mode) == on)
        return;
    // Mutual exclusion is checked only when switching on; switching off is never refused. For
    // example, with word mode on, Set(Display, true) logs the refusal and returns without changing
    // anything or emitting Changed.
    if (on && ((mode == WindowMode::Display && m_flags.WordMode) ||
               (mode == WindowMode::WordEdit && m_flags.DisplayMode))) {
        Core::LogLine(QStringLiteral("EditModes: display and word edit mode at once refused"));
        return;
    }
    switch (mode) {
    case WindowMode::Display:
        m_flags.DisplayMode = on;
        break;
    case WindowMode::WordEdit:
        m_flags.WordMode = on;
        break;
    case WindowMode::VideoCache:
        m_flags.VideoCacheMode = on;
        break;
    case WindowMode::FullScreen:
        m_flags.FullScreen = on;
        break;
    }
    emit Changed(mode, on);
}

// IsOn is read again after the emit. The result is true only if the mode was already off, or if a
// handler switched it off through Set before the emit returned; with a queued connection it still
// reports on.
bool EditModes::Leave(WindowMode mode)
{
    if (IsOn(mode))
        emit leaveRequested(mode);
    return !IsOn(mode);
}

// Display mode is left before word edit mode. The results are ignored, so either mode may still be
// on afterwards.
void EditModes::LeaveToEditMode()
{
    Leave(WindowMode::Display);
    Leave(WindowMode::WordEdit);
}

// Linear search of the table by the action's name. A command that is not listed is never refused,
// whether or not a recording runs.
bool EditModes::Refuses(const QString &commandName) const
{
    const auto found =
        std::find_if(std::begin(WaitingCommands), std::end(WaitingCommands),
                     [&commandName](const Waiting &w) { return w.id.Names(commandName); });
    return found != std::end(WaitingCommands) && refuse(QString::fromLatin1(found->what));
}

// Both clip menu items always defer to refuse, so they wait only while a recording runs.
bool EditModes::Refuses(ClipMenuItem item) const
{
    switch (item) {
    case ClipMenuItem::PlayClip:
        return refuse(QStringLiteral("playing another clip"));
    case ClipMenuItem::ChooseFolder:
        return refuse(QStringLiteral("choosing another video folder"));
    }
    return false;
}

// Returns false with no message when no recording runs. Otherwise it shows one information box and
// returns true, whatever the subtitler does with the box.
bool EditModes::refuse(const QString &what) const
{
    if (!m_flags.Recording)
        return false;
    m_prompts.message(Platform::Prompts::Kind::Information,
                      QStringLiteral("A recording is running. Stop it before ") + what +
                          QLatin1Char('.'),
                      Platform::Prompts::Button::Ok);
    return true;
}

// The restrictions are function-local statics built on first use and shared by every caller.
// Display mode keeps the Edit Modes group, the Save and display-mode buttons, only the capture
// items of Format and only Save of File, and switches the word edit item off. Video cache and full
// screen get the empty restriction.
const ModeRestriction &EditModes::Restriction(WindowMode mode)
{
    // Display mode: saving and the capture commands stay, and the mode's own button.
    static const ModeRestriction display{
        {Cmd::MenuGroupEditModes},
        {Cmd::ToolbarSaveButton, Cmd::DisplayModeButton},
        {{Cmd::MenuGroupFormat,
          {Cmd::FormatCaptureincue1, Cmd::FormatCaptureoutcue1, Cmd::FormatCaptureOutIncue,
           Cmd::FormatOverrideCueCapturing}},
         {Cmd::MenuGroupFile, {Cmd::FileSave}}},
        {Cmd::EditModesWordEdit}};
    // Word edit mode: the text is in the word processor; only the Modes menu and the mode's
    // button stay.
    static const ModeRestriction word{
        {Cmd::MenuGroupEditModes}, {Cmd::WordModeButton}, {}, {Cmd::EditModesDisplayMode}};
    static const ModeRestriction none;
    switch (mode) {
    case WindowMode::Display:
        return display;
    case WindowMode::WordEdit:
        return word;
    case WindowMode::VideoCache:
    case WindowMode::FullScreen:
        break;
    }
    return none;
}

// Gathers the Edit mode item plus each mode's item and button, skipping actions already in the
// list. Both connections capture commands by reference, so the registry must outlive this object's
// connections.
void EditModes::BindItems(const CommandRegistry &commands)
{
    QList<QAction *> items{&commands.action(Cmd::EditModesEditmode)};
    for (const Items &i : ModeItems) {
        for (CommandId id : {i.item, i.button})
            if (!items.contains(&commands.action(id)))
                items << &commands.action(id);
    }
    for (QAction *item : items)
        connect(item, &QAction::triggered, this, [this, &commands] { showOn(commands); });
    connect(this, &EditModes::Changed, this, [this, &commands] { showOn(commands); });
    // One initial sync, so the check marks match the flags before any click or Change.
    showOn(commands);
}

// Edit mode is checked exactly when neither display nor word edit mode is on, and each mode's item
// and button mirror IsOn.
void EditModes::showOn(const CommandRegistry &commands) const
{
    commands.action(Cmd::EditModesEditmode).setChecked(EditMode());
    for (const Items &i : ModeItems) {
        commands.action(i.item).setChecked(IsOn(i.mode));
        commands.action(i.button).setChecked(IsOn(i.mode));
    }
}

} // namespace Mq::App
