// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's answer to EditorSession: its document holder, editor bridge, the editor's
// model, the out-cue box and the notes box. References must outlive it. GUI thread only.
#pragma once

#include "editorsession.h"

class QPlainTextEdit;
class QWidget;

namespace Mq::Core::Widgets {
class TTCEdit;
}
namespace Mq::Editing::Widgets {
class TSubtitleControl;
}

namespace Mq::App {

class DocumentHolder;
class EditorBridge;

class WindowEditorSession final : public EditorSession
{
public:
    WindowEditorSession(DocumentHolder &document, EditorBridge &bridge,
                        Editing::Widgets::TSubtitleControl &editor, Core::Widgets::TTCEdit &outCue,
                        QPlainTextEdit &notes);

    Core::TMemManager &Document() override;
    Editing::Control::SubtitleControlModel &Editor() override;
    void GemTekst(int index) override;
    Core::MQText GenerateMQText() const override;
    void HentTekst(int index, bool stopInThumbnailMode) override;
    void HentPreviewTekst(int index) override;
    void SetOutCueBox(int32_t ms) override;
    bool NotesHasFocus() const override;
    void ReplaceNotesSelection(const QString &text) override;
    bool EditorVisible() const override;
    void FocusNotes() override;
    void FocusEditor() override;

private:
    DocumentHolder &m_document;
    EditorBridge &m_bridge;
    Editing::Widgets::TSubtitleControl &m_editor;
    Core::Widgets::TTCEdit &m_outCue;
    QPlainTextEdit &m_notes;
};

} // namespace Mq::App
