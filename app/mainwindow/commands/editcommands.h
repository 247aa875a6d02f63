// SPDX-License-Identifier: GPL-3.0-or-later
// The Edit menu's commands: copy, cut and paste of the editor's selection or of a range of
// subtitles, insert and delete a subtitle, empty the text, delete or clear the caret's line, the
// character map and the notes-box focus. Each stores the editor before it reads or reloads it;
// delete and insert record one undo step of their own kind.
//
// The range dialogs, the range paste and the character map belong to other windows and come in
// as functions (none: that part does nothing). References must outlive the controller. GUI
// thread only.
#pragma once

#include "../commandregistry.h"

#include <QString>

#include <functional>

namespace Mq::Core {
class TMemManager;
class TRegistryManager;
} // namespace Mq::Core

namespace Mq::App {

// The commands this area defines; each id's string is its QAction's object name.
namespace Cmd {
inline constexpr CommandId EditCut{"EditCut"};
inline constexpr CommandId EditCopy{"EditCopy"};
inline constexpr CommandId EditPaste{"EditPaste"};
inline constexpr CommandId EditInsert{"EditInsert"};
inline constexpr CommandId EditDelete{"EditDelete"};
inline constexpr CommandId EditDeletetext{"EditDeletetext"};
inline constexpr CommandId EditDeleteline{"EditDeleteline"};
inline constexpr CommandId EditClearLine{"EditClearLine"};
inline constexpr CommandId EditInsertCharacter{"EditInsertCharacter"};
inline constexpr CommandId EditSelectNotesBox{"EditSelectNotesBox"};
inline constexpr CommandId EditCutButton{"EditCutButton"};
inline constexpr CommandId EditCopyButton{"EditCopyButton"};
inline constexpr CommandId EditPasteButton{"EditPasteButton"};
} // namespace Cmd

class EditorSession;

// The range the copy and cut commands take: the first selected subtitle (else the current one)
// and the last of the first run of selected rows (else from).
void SelectedRange(const Core::TMemManager &document, int &from, int &to);

class EditCommands final : public CommandArea
{
public:
    EditCommands(EditorSession &session, const Core::TRegistryManager &store);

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

    // The copy and cut dialogs for a range of subtitles (they fill the clipboard themselves).
    std::function<void(int from, int to)> ShowCopyDialog;
    std::function<void(int from, int to)> ShowCutDialog;
    // Pastes the clipboard at (subtitle, row, 1-based column): the characters inserted into the
    // row, or -1 when the text became subtitles.
    std::function<int(int index, int row, int column)> PasteText;
    // Shows the insert-character window (not modal).
    std::function<void()> ShowCharacterMap;
    // The clipboard's Unicode text; set by the main window (none: empty clipboard).
    std::function<QString()> ClipboardText;
    std::function<void(const QString &)> SetClipboardText;

private:
    void reload(int index);

    EditorSession &m_session;
    const Core::TRegistryManager &m_store;
};

} // namespace Mq::App
