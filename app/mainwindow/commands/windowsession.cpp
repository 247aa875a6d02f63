// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowsession.h"

#include "../editorbridge.h"

#include <app/startup/documentholder.h>
#include <core/widgets/tcedit.h>
#include <editing/widgets/subtitlecontrol.h>

#include <QPlainTextEdit>

namespace Mq::App {

// Only references are stored; nothing is read and nothing is owned at construction.
WindowEditorSession::WindowEditorSession(DocumentHolder &document, EditorBridge &bridge,
                                         Editing::Widgets::TSubtitleControl &editor,
                                         Core::Widgets::TTCEdit &outCue, QPlainTextEdit &notes)
    : m_document(document), m_bridge(bridge), m_editor(editor), m_outCue(outCue), m_notes(notes)
{}

Core::TMemManager &WindowEditorSession::Document()
{
    // The holder is asked on each call, so a document swapped into it is seen without making a new
    // session.
    return m_document.current();
}

Editing::Control::SubtitleControlModel &WindowEditorSession::Editor()
{
    // Hands out the editor's model, not the widget.
    return m_editor.Model();
}

void WindowEditorSession::GemTekst(int index)
{
    // GemTekst and HentTekst go to the bridge unchanged.
    m_bridge.GemTekst(index);
}

Core::MQText WindowEditorSession::GenerateMQText() const
{
    return m_bridge.GenerateMQText();
}

void WindowEditorSession::HentTekst(int index, bool stopInThumbnailMode)
{
    m_bridge.HentTekst(index, stopInThumbnailMode);
}

void WindowEditorSession::HentPreviewTekst(int index)
{
    m_bridge.HentPreviewTekst(index);
}

void WindowEditorSession::SetOutCueBox(int32_t ms)
{
    m_outCue.SetMilisecs(ms);
}

bool WindowEditorSession::NotesHasFocus() const
{
    // True only when the notes box itself has keyboard focus.
    return m_notes.hasFocus();
}

void WindowEditorSession::ReplaceNotesSelection(const QString &text)
{
    // insertPlainText puts the text at the notes cursor, in place of any selection.
    m_notes.insertPlainText(text);
}

bool WindowEditorSession::EditorVisible() const
{
    // isVisible is false while any ancestor is hidden, not only when the editor itself is.
    return m_editor.isVisible();
}

void WindowEditorSession::FocusNotes()
{
    m_notes.setFocus(Qt::OtherFocusReason);
}

void WindowEditorSession::FocusEditor()
{
    m_editor.setFocus(Qt::OtherFocusReason);
}

} // namespace Mq::App
