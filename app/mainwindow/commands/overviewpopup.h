// SPDX-License-Identifier: GPL-3.0-or-later
// The Context window's own Cut and Copy (its popup menu). Unlike the Edit menu's, they act at
// once on the selected rows, through the cut and copy dialogs' actions without showing them, and
// Copy leaves the editor's selected text alone.
//
// References must outlive the commands. GUI thread only.
#pragma once

class QWidget;

namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

class EditorSession;

class OverviewPopupCommands final
{
public:
    // parent: the owner of the (never shown) dialogs; prompts: where a wrong range is reported.
    OverviewPopupCommands(EditorSession &session, Platform::Prompts::Prompts &prompts,
                          QWidget *parent);

    // Stores the editor; with rows selected, cuts the first run of them (one undo step); then
    // loads the current subtitle again.
    void OverViewMenuCutClick();
    // Stores the editor; nothing more while the editor has a selection. Else the selected rows
    // (the current one when none is) go to the clipboard without time codes.
    void OverViewMenuCopyClick();

private:
    EditorSession &m_session;
    Platform::Prompts::Prompts &m_prompts;
    QWidget *m_parent;
};

} // namespace Mq::App
