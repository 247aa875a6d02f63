// SPDX-License-Identifier: GPL-3.0-or-later
#include "undocommands.h"

#include "../commandregistry.h"
#include "../editorbridge.h"
#include "../session.h"
#include "../windowshell.h"

#include <app/startup/documentholder.h>

#include <QAction>

#include <algorithm>

namespace Mq::App {

// Only stores the references. None of them is read until a command runs or RefreshEnabled is
// called.
UndoCommands::UndoCommands(DocumentHolder &document, EditorBridge &editor,
                           CommandRegistry &commands, FileSession &session, const ModeFlags &modes,
                           IWindowShell &shell)
    : m_document(document), m_editor(editor), m_commands(commands), m_session(session),
      m_modes(modes), m_shell(shell)
{}

std::span<const CommandDef> UndoCommands::Definitions()
{
    // Undo and Redo each appear twice: as a menu item with its shortcut and as a toolbar button.
    // The Redo item also names Ctrl+Shift+Z.
    static constexpr CommandDef commands[] = {
        {Cmd::EditUndo, "&Undo", "Ctrl+Z"},
        {Cmd::EditRedo, "&Redo", "Ctrl+Y", nullptr, 0, {}, "Ctrl+Shift+Z"},
        {Cmd::EditUndoButton, "Undo", nullptr, nullptr, 0, {"edit-undo", "\xe2\x86\xb6", 0x5a5a5a}},
        {Cmd::EditRedoButton, "Redo", nullptr, nullptr, 0, {"edit-redo", "\xe2\x86\xb7", 0x5a5a5a}},
    };
    return commands;
}

// A menu item and its button run the same handler, so they behave alike, including the two-click
// showing of a step recorded for another subtitle.
void UndoCommands::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    commands.bind(Cmd::EditUndo, context, [this] { EditUndoClick(); });
    commands.bind(Cmd::EditUndoButton, context, [this] { EditUndoClick(); });
    commands.bind(Cmd::EditRedo, context, [this] { EditRedoClick(); });
    commands.bind(Cmd::EditRedoButton, context, [this] { EditRedoClick(); });
}

// The item is optional because UndoCallBack switches off only the Redo button and leaves the Redo
// menu item as it stands.
void UndoCommands::setEnabled(std::optional<CommandId> item, CommandId button, bool on)
{
    if (item)
        m_commands.action(*item).setEnabled(on);
    m_commands.action(button).setEnabled(on);
}

// Both descriptions are read only to fill the button tooltips. The index they write into is never
// used.
void UndoCommands::updateHints()
{
    int index = 0;
    QString undo, redo;
    m_document.current().GetUndoDescription(index, undo);
    m_document.current().GetRedoDescription(index, redo);
    m_commands.action(Cmd::EditUndoButton).setToolTip(undo);
    m_commands.action(Cmd::EditRedoButton).setToolTip(redo);
}

// Example: with 10 subtitles, a step on index 12 shows index 9. With an empty document, max(-1, 0)
// gives the range [0, 0], so index 0 is set.
void UndoCommands::load(int index)
{
    Core::TMemManager &doc = m_document.current();
    // A step at the end of the document (an appended range taken back) names no subtitle of its
    // own: the last one stands for it.
    index = std::clamp(index, 0, std::max(doc.Count() - 1, 0));
    doc.SetCurrent(index);
    m_editor.HentTekst(doc.GetCurrent(), true);
    m_editor.HentPreviewTekst(doc.GetCurrent());
}

void UndoCommands::RefreshEnabled()
{
    const Core::TMemManager &doc = m_document.current();
    setEnabled(Cmd::EditUndo, Cmd::EditUndoButton, doc.UndoCount() > 0);
    setEnabled(Cmd::EditRedo, Cmd::EditRedoButton, doc.CanRedo());
    updateHints();
}

void UndoCommands::OfferUndo()
{
    setEnabled(Cmd::EditUndo, Cmd::EditUndoButton, true);
}

// The caret is read before the editor's text is stored, because load replaces the text. GemTekst
// runs before UndoCount is checked, so an edit waiting in the editor is stored before the count is
// read.
void UndoCommands::EditUndoClick()
{
    int line = 0, column = 0;
    m_editor.GetEditPos(line, column);
    Core::TMemManager &doc = m_document.current();
    m_editor.GemTekst(doc.GetCurrent());
    if (doc.UndoCount() == 0) {
        // What waited in the editor came to nothing: there is nothing to undo.
        setEnabled(Cmd::EditUndo, Cmd::EditUndoButton, false);
        return;
    }
    // A step whose subtitle is not there (a deleted range at the end) has nothing to show.
    const int step = doc.UndoTop()->Index;
    // Outside display mode, a step for another subtitle that still exists is first only shown.
    // Example: current 3, step on 7, Count 10 gives load(7) and return. The next click finds step
    // == current and undoes it. In display mode the step is undone at once.
    if (!m_modes.DisplayMode && step != doc.GetCurrent() && step < doc.Count()) {
        load(step);
        return;
    }
    const int i = doc.Undo();
    // Back at the saved state the file holds what the document shows.
    m_session.Modified = !doc.AtSavedMark();
    m_shell.RefreshOverview();
    updateHints();
    setEnabled(Cmd::EditRedo, Cmd::EditRedoButton, true);
    // Nothing left to undo: Undo is no longer offered.
    setEnabled(Cmd::EditUndo, Cmd::EditUndoButton, doc.UndoCount() > 0);
    // A negative result from Undo leaves the shown subtitle and caret as they are. Otherwise the
    // caret goes back to the line and column it had before the click.
    if (i < 0)
        return;
    load(i);
    m_editor.SetEditPos(line, column);
}

void UndoCommands::EditRedoClick()
{
    Core::TMemManager &doc = m_document.current();
    // Unlike Undo, Redo is refused in display mode, and a click there switches Redo off.
    if (!doc.CanRedo() || m_modes.DisplayMode) {
        setEnabled(Cmd::EditRedo, Cmd::EditRedoButton, false);
        return;
    }
    int index = -1;
    QString text;
    doc.GetRedoDescription(index, text);
    // The index starts at -1, so a description that sets no index goes straight to Redo. A valid
    // index other than the current one is only shown, as with Undo.
    if (index >= 0 && index != doc.GetCurrent() && index < doc.Count()) {
        load(index);
        return;
    }
    const int i = doc.Redo();
    m_session.Modified = !doc.AtSavedMark();
    if (!doc.CanRedo())
        setEnabled(Cmd::EditRedo, Cmd::EditRedoButton, false);
    updateHints();
    // When Redo returns -1, Undo is not switched on here.
    if (i == -1)
        return;
    setEnabled(Cmd::EditUndo, Cmd::EditUndoButton, true);
    load(i);
}

// The description text is not used. A new step offers Undo and switches off the Redo button only.
// The Undo tooltip is refreshed, but the Redo tooltip is left as it stands.
void UndoCommands::UndoCallBack(const QString &)
{
    m_session.Modified = true;
    setEnabled(Cmd::EditUndo, Cmd::EditUndoButton, true);
    setEnabled(std::nullopt, Cmd::EditRedoButton, false);
    int index = 0;
    QString undo;
    m_document.current().GetUndoDescription(index, undo);
    m_commands.action(Cmd::EditUndoButton).setToolTip(undo);
}

} // namespace Mq::App
