// SPDX-License-Identifier: GPL-3.0-or-later
// The Format menu's range commands: one change over a range of subtitles chosen in the range
// dialog (recut, correct interval, sort, italics, correct italics, case, justification, delete,
// font colour, text type, delete one line). Each stores the editor before it shows the dialog
// (the colour command after it), takes at most one range undo step before it changes anything,
// and loads the current subtitle again at the end.
//
// The dialogs come through EditingDialogs (the window's, or a test's scripted answers); the
// overview is measured again through the window shell. References must outlive the controller.
// GUI thread only.
#pragma once

#include "../commandarea.h"
#include "editingdialogs.h"
#include "rangeformatids.h"

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

class EditorSession;
class IWindowShell;
class Preferences;

class RangeFormatCommands final : public CommandArea
{
public:
    RangeFormatCommands(EditorSession &session, const Preferences &preferences,
                        const Core::TRegistryManager &store, Platform::Prompts::Prompts &prompts,
                        EditingDialogs &dialogs, IWindowShell &shell);

    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();

    void FormatRangeRecutClick();
    void FormatRangeTimeCodeIntervalClick();
    void FormatRangeSortByIncueClick();
    void FormatRangeItalicClick();
    void FormatCorrectItalicClick();
    void FormatRangeUpperLowerCaseClick();
    void FormatRangeJustificationClick();
    void FormatRangeDeleteClick();
    void FormatRangeSetTextColorClick();
    void FormatRangeChangeTextTypeClick();
    void FormatRangeDeleteLineClick();

private:
    RangeDialogAnswer ask(const RangeDialogRequest &request);
    // Loads the current subtitle (first limited to the document when clamp).
    void finish(bool clamp);

    EditorSession &m_session;
    const Preferences &m_prefs;
    const Core::TRegistryManager &m_store;
    Platform::Prompts::Prompts &m_prompts;
    EditingDialogs &m_dialogs;
    IWindowShell &m_shell; // the overview is measured again after a sort
};

} // namespace Mq::App
