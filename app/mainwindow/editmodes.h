// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's modes in one place: edit, display and word edit mode (one of the three is
// on), video cache mode, full screen, and whether a recording runs. The area that switches a mode
// on or off sets it here once the switch is done; the Modes menu's check items and buttons show
// it (BindItems) and Changed announces it, so no area sets another area's items. The rules
// between the modes are here too: what a running recording refuses (one message, the mode
// unchanged), what each mode leaves enabled in the menus, and that word edit mode is left, its
// text read back, before display mode starts or the window goes back to edit mode.
//
// The prompts must outlive the object. GUI thread only.
#pragma once

#include "commandids.h"
#include "session.h"

#include <QList>
#include <QObject>

#include <utility>

namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

class CommandRegistry;

// The modes a command switches on and off; edit mode is neither display nor word edit mode.
enum class WindowMode { Display, WordEdit, VideoCache, FullScreen };

// The Play button's clip menu: items that are no commands and still wait for a recording's end.
enum class ClipMenuItem { PlayClip, ChooseFolder };

// What a mode leaves usable while it is on.
struct ModeRestriction
{
    // The top-level groups (of the fixed list) left enabled; the others are disabled.
    QList<CommandId> groups;
    // The main tool bar's plain buttons left enabled.
    QList<CommandId> buttons;
    // Groups enabled with only these of their items.
    QList<std::pair<CommandId, QList<CommandId>>> partly;
    // Items of the enabled groups switched off.
    QList<CommandId> items;
};

class EditModes final : public QObject
{
    Q_OBJECT

public:
    explicit EditModes(Platform::Prompts::Prompts &prompts);

    // The modes as plain values, for the areas that read them. The video side writes Recording
    // and ClipPlayback; the four modes change only through Set.
    const ModeFlags &Flags() const { return m_flags; }
    ModeFlags &Flags() { return m_flags; }

    bool IsOn(WindowMode mode) const;
    // Neither display nor word edit mode.
    bool EditMode() const { return !m_flags.DisplayMode && !m_flags.WordMode; }
    // The editor holds the current subtitle's text: in display mode it only shows it, in word
    // edit mode the text is in the word processor and the editor is empty.
    bool EditorHoldsText() const { return EditMode(); }
    bool Recording() const { return m_flags.Recording; }

    // Announces Changed only when the state differs. Display and word edit mode exclude each
    // other: switching one on is refused (logged) while the other is on.
    void Set(WindowMode mode, bool on);

    // Asks the area that runs the mode to leave it (leaveRequested), when it is on; word edit
    // mode reads its text back on the way. Returns whether the mode is off now.
    bool Leave(WindowMode mode);
    // Leaves display and word edit mode.
    void LeaveToEditMode();

    // True while a recording runs and the command of name (a QAction's object name) waits for
    // its end; the subtitler is told which. Asked before each command runs.
    bool Refuses(const QString &commandName) const;
    bool Refuses(ClipMenuItem item) const;

    // What the mode leaves usable in the menus and on the tool bar while it is on (display and
    // word edit mode; the others restrict nothing).
    static const ModeRestriction &Restriction(WindowMode mode);

    // The check items show the model: each mode's menu item and button, and Edit mode while
    // neither display nor word edit mode is on. A click moves the mark only when the command
    // changed the mode. Bound after the commands' handlers, so the items show the outcome.
    void BindItems(const CommandRegistry &commands);

signals:
    void Changed(Mq::App::WindowMode mode, bool on);
    // The area that runs mode is to leave it now.
    void leaveRequested(Mq::App::WindowMode mode);

private:
    bool refuse(const QString &what) const;
    void showOn(const CommandRegistry &commands) const;

    Platform::Prompts::Prompts &m_prompts;
    ModeFlags m_flags;
};

} // namespace Mq::App
