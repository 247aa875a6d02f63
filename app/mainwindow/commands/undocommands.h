// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and Redo: a step recorded for another subtitle than the shown one is first only shown
// (when that subtitle is there), the next click undoes it; the document's undo callback marks the
// file modified. References must outlive the controller. GUI thread only.
#pragma once

#include "undoids.h"
#include <optional>

#include "../commandarea.h"

#include <QString>

#include <functional>

namespace Mq::App {

class DocumentHolder;
class EditorBridge;
class IWindowShell;
struct FileSession;
struct ModeFlags;

class UndoCommands final : public CommandArea
{
public:
    UndoCommands(DocumentHolder &document, EditorBridge &editor, CommandRegistry &commands,
                 FileSession &session, const ModeFlags &modes, IWindowShell &shell);

    // EditUndo, EditRedo and their buttons.
    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();
    void EditUndoClick();
    void EditRedoClick();
    void UndoCallBack(const QString &text);
    // Undo and Redo offered as the document's lists allow (at start and for a new document).
    void RefreshEnabled();
    // An edit waits in the editor: the next Undo stores it and undoes it, so Undo is offered.
    void OfferUndo();

private:
    void setEnabled(std::optional<CommandId> item, CommandId button, bool on);
    void updateHints();
    void load(int index);

    DocumentHolder &m_document;
    EditorBridge &m_editor;
    CommandRegistry &m_commands;
    FileSession &m_session;
    const ModeFlags &m_modes;
    IWindowShell &m_shell; // the overview list is refreshed after an undo or redo
};

} // namespace Mq::App
