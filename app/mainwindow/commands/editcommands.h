// SPDX-License-Identifier: GPL-3.0-or-later
// The Edit menu's commands: copy, cut and paste of the editor's selection or of a range of
// subtitles, insert and delete a subtitle, empty the text, delete or clear the caret's line, the
// character map and the notes-box focus. Each stores the editor before it reads or reloads it;
// delete and insert record one undo step of their own kind.
//
// The range dialogs, the range paste and the character map belong to other windows and come in
// through EditingDialogs. References must outlive the controller. GUI thread only.
#pragma once

#include "../commandarea.h"
#include "editids.h"

#include <QString>

#include <functional>

namespace Mq::Core {
class TMemManager;
class TRegistryManager;
} // namespace Mq::Core

namespace Mq::App {

class EditingDialogs;
class EditorSession;

// The range the copy and cut commands take: the first selected subtitle (else the current one)
// and the last of the first run of selected rows (else from).
void SelectedRange(const Core::TMemManager &document, int &from, int &to);

class EditCommands final : public CommandArea
{
public:
    EditCommands(EditorSession &session, const Core::TRegistryManager &store,
                 EditingDialogs &dialogs);

    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();

    void EditCopyClick();
    void EditCutClick();
    void EditPasteClick();
    void EditInsertClick();
    void EditDeleteClick();
    void EditDeletetextClick();
    void EditDeletelineClick();
    void EditClearLineClick();
    void EditInsertCharacterClick();
    void EditSelectNotesBoxClick();

    // The clipboard's Unicode text: the system's; a test may give its own.
    std::function<QString()> ClipboardText = SystemClipboardText;
    std::function<void(const QString &)> SetClipboardText = SetSystemClipboardText;

private:
    static QString SystemClipboardText();
    static void SetSystemClipboardText(const QString &text);
    void reload(int index);

    EditorSession &m_session;
    const Core::TRegistryManager &m_store;
    EditingDialogs &m_dialogs;
};

} // namespace Mq::App
