// SPDX-License-Identifier: GPL-3.0-or-later
#include "editcommands.h"

#include "../commandregistry.h"
#include "editingdialogs.h"
#include "editorrows.h"
#include "editorsession.h"

#include <core/clipboard/wideclipboard.h>
#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <editing/control/subtitlecontrolmodel.h>

namespace Mq::App {

using Core::MaxLines;
using Core::MQText;
using Editing::Control::SubtitleControlModel;
using EditorRows::PlaceCaret;
using EditorRows::WriteRows;

namespace {

// Clamps the stored format mode into 1..3; that value becomes the justification of every row of an
// inserted subtitle and of an emptied editor. A stored 0 gives 1, a stored 5 gives 3.
int formatMode(const Core::TRegistryManager &store)
{
    return std::clamp(store.FormatMode, 1, 3);
}

} // namespace

EditCommands::EditCommands(EditorSession &session, const Core::TRegistryManager &store,
                           EditingDialogs &dialogs)
    : m_session(session), m_store(store), m_dialogs(dialogs)
{}

std::span<const CommandDef> EditCommands::Definitions()
{
    // The three button entries bind to the same handlers as their menu items in RegisterCommands,
    // so a toolbar click and a menu click behave alike.
    static constexpr CommandDef commands[] = {
        {Cmd::EditCut, "&Cut"},
        {Cmd::EditCopy, "&Copy"},
        {Cmd::EditPaste, "&Paste"},
        {Cmd::EditInsert, "I&nsert subtitle"},
        {Cmd::EditDelete, "D&elete current subtitle"},
        {Cmd::EditDeletetext, "Delete current text"},
        {Cmd::EditDeleteline, "Delete current line"},
        {Cmd::EditClearLine, "Clear current line"},
        {Cmd::EditInsertCharacter, "Insert character from unicode list"},
        {Cmd::EditSelectNotesBox, "Select notes box"},
        {Cmd::EditCutButton, "Cut", nullptr, "Cut", 0, {"edit-cut", "\xe2\x9c\x82", 0x5a5a5a}},
        {Cmd::EditCopyButton, "Copy", nullptr, "Copy", 0, {"edit-copy", "\xe2\xa7\x89", 0x5a5a5a}},
        {Cmd::EditPasteButton,
         "Paste",
         nullptr,
         "Paste",
         0,
         {"edit-paste", "\xe2\x8e\x98", 0x5a5a5a}},
    };
    return commands;
}

void EditCommands::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    // A menu item and its toolbar button map to one member function. The lambda copies handler
    // through an init-capture because a structured binding cannot be captured directly before
    // C++20.
    const std::pair<CommandId, void (EditCommands::*)()> items[] = {
        {Cmd::EditCopy, &EditCommands::EditCopyClick},
        {Cmd::EditCopyButton, &EditCommands::EditCopyClick},
        {Cmd::EditCut, &EditCommands::EditCutClick},
        {Cmd::EditCutButton, &EditCommands::EditCutClick},
        {Cmd::EditPaste, &EditCommands::EditPasteClick},
        {Cmd::EditPasteButton, &EditCommands::EditPasteClick},
        {Cmd::EditInsert, &EditCommands::EditInsertClick},
        {Cmd::EditDelete, &EditCommands::EditDeleteClick},
        {Cmd::EditDeletetext, &EditCommands::EditDeletetextClick},
        {Cmd::EditDeleteline, &EditCommands::EditDeletelineClick},
        {Cmd::EditClearLine, &EditCommands::EditClearLineClick},
        {Cmd::EditInsertCharacter, &EditCommands::EditInsertCharacterClick},
        {Cmd::EditSelectNotesBox, &EditCommands::EditSelectNotesBoxClick},
    };
    for (const auto &[name, handler] : items)
        commands.bind(name, context, [this, handler = handler] { (this->*handler)(); });
}

// Loads the subtitle into the editor and cue boxes first, then its neighbours into the preview
// boxes.
void EditCommands::reload(int index)
{
    m_session.HentTekst(index, true);
    m_session.HentPreviewTekst(index);
}

void SelectedRange(const Core::TMemManager &doc, int &from, int &to)
{
    from = doc.FirstSelected();
    if (from < 0)
        from = doc.GetCurrent();
    to = doc.LastSelected();
    if (to < 0)
        to = from;
}

void EditCommands::EditCopyClick()
{
    Core::TMemManager &doc = m_session.Document();
    SubtitleControlModel &ed = m_session.Editor();
    // Stores the editor before anything else, so the range dialog copies what was just typed.
    m_session.GemTekst(doc.GetCurrent());
    // A text selection inside the editor wins: only that text goes to the clipboard and no dialog
    // opens.
    if (ed.SelAvail()) {
        SetClipboardText(ed.GetSelText());
        return;
    }
    if (doc.SelectedCount() <= 0)
        doc.SetCurrent(doc.GetCurrent()); // selects the current row
    int from = 0, to = 0;
    SelectedRange(doc, from, to);
    m_dialogs.ShowCopyDialog(from, to);
}

void EditCommands::EditCutClick()
{
    Core::TMemManager &doc = m_session.Document();
    SubtitleControlModel &ed = m_session.Editor();
    // Stores the editor first so that the cut dialog removes text that is already saved in the
    // document.
    m_session.GemTekst(doc.GetCurrent());
    if (ed.SelAvail()) {
        SetClipboardText(ed.GetSelText());
        ed.DeleteSelection();
        return;
    }
    // Unlike copy, cut never takes the current row by itself.
    if (doc.SelectedCount() <= 0)
        return;
    int from = 0, to = 0;
    SelectedRange(doc, from, to);
    m_dialogs.ShowCutDialog(from, to);
    // The cut dialog has removed rows, so the current index is read again rather than reused from
    // before the dialog.
    reload(m_session.Document().GetCurrent());
}

void EditCommands::EditPasteClick()
{
    const QString text = ClipboardText();
    // The notes box is asked first: a paste there must leave the editor's selection alone.
    if (m_session.NotesHasFocus()) {
        m_session.ReplaceNotesSelection(text);
        return;
    }
    SubtitleControlModel &ed = m_session.Editor();
    // The selection is removed before the caret is read, so the paste lands where the selection
    // began and the store below leaves out the replaced text.
    if (ed.SelAvail())
        ed.DeleteSelection();
    QPoint caret = ed.CaretXY();
    Core::TMemManager &doc = m_session.Document();
    const int cur = doc.GetCurrent();
    m_session.GemTekst(cur);
    // PasteText takes a 1-based column, hence the +1. If 5 characters go into row 1 at caret
    // (3,1), the caret moves to (8,1). A result of -1 means the text became subtitles, and the
    // caret then stays where it was.
    const int inserted = m_dialogs.PasteText(cur, caret.y(), caret.x() + 1);
    if (inserted >= 0)
        caret.rx() += inserted;
    reload(m_session.Document().GetCurrent());
    PlaceCaret(m_session.Editor(), caret);
}

void EditCommands::EditInsertClick()
{
    Core::TMemManager &doc = m_session.Document();
    const int cur = doc.GetCurrent();
    // The editor's record is taken before the store and kept as the Insert undo step for index
    // cur.
    const MQText record = m_session.GenerateMQText();
    m_session.GemTekst(cur);
    doc.PushUndo(record, cur, Core::ukInsert);
    MQText fresh = Core::InitMQText();
    // Every row of the new subtitle gets the clamped format mode as its justification.
    fresh.Alignment.fill(uint8_t(formatMode(m_store)));
    doc.Insert(cur, fresh);
    reload(cur);
}

void EditCommands::EditDeleteClick()
{
    Core::TMemManager &doc = m_session.Document();
    const int cur = doc.GetCurrent(), count = doc.Count();
    // The step keeps what the editor holds, so nothing typed is lost to Undo.
    const MQText record = m_session.GenerateMQText();
    // A subtitle that is not last is deleted, and whatever now sits at index cur is loaded.
    if (cur < count - 1) {
        doc.PushUndo(record, cur, Core::ukDelete);
        doc.Delete(cur);
        reload(cur);
    } else if (cur == count - 1 && count > 2) {
        doc.PushUndo(record, cur, Core::ukDelete);
        doc.Delete(cur);
        doc.SetCurrent(cur - 1);
        reload(cur - 1);
    }
}

void EditCommands::EditDeletetextClick()
{
    SubtitleControlModel &ed = m_session.Editor();
    // Writes MaxLines empty rows with the caret at the start of the last row. The justifications
    // are reset separately because WriteRows leaves them with their rows.
    WriteRows(ed, QStringList(MaxLines, QString()), QPoint(0, MaxLines - 1));
    for (int i = 0; i < MaxLines; ++i)
        ed.SetLineAlignment(i, formatMode(m_store));
    PlaceCaret(ed, QPoint(0, MaxLines - 1));
    m_session.GemTekst(m_session.Document().GetCurrent());
}

void EditCommands::EditDeletelineClick()
{
    SubtitleControlModel &ed = m_session.Editor();
    // The clamp keeps a caret that lies past the editor's rows on the last row.
    const int row = std::clamp(ed.CaretY(), 0, MaxLines - 1);
    QStringList rows = ed.Lines();
    // The caret's row is removed and an empty row is put on top, so the rows above shift down one
    // and the rows below stay put. For example, rows a, b, c with the caret on row 1 become "", a,
    // c.
    rows.removeAt(row);
    rows.prepend(QString());
    WriteRows(ed, rows, QPoint(0, row));
    m_session.GemTekst(m_session.Document().GetCurrent());
}

void EditCommands::EditClearLineClick()
{
    SubtitleControlModel &ed = m_session.Editor();
    const int row = std::clamp(ed.CaretY(), 0, MaxLines - 1);
    // Only the caret's row is emptied; the other rows and the justifications stay as they were.
    ed.SetLine(row, QString());
    PlaceCaret(ed, QPoint(0, row));
    m_session.GemTekst(m_session.Document().GetCurrent());
}

void EditCommands::EditInsertCharacterClick()
{
    m_dialogs.ShowCharacterMap();
}

void EditCommands::EditSelectNotesBoxClick()
{
    // Does nothing while the editor is hidden; otherwise focus moves between the editor and the
    // notes box.
    if (!m_session.EditorVisible())
        return;
    if (m_session.NotesHasFocus())
        m_session.FocusEditor();
    else
        m_session.FocusNotes();
}

// The default behind ClipboardText, read as Unicode text through the wide clipboard.
QString EditCommands::SystemClipboardText()
{
    QString text;
    Core::WideClipboard().GetAsText(text);
    return text;
}

void EditCommands::SetSystemClipboardText(const QString &text)
{
    Core::WideClipboard().SetAsText(text);
}

} // namespace Mq::App
