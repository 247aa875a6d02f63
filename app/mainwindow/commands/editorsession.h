// SPDX-License-Identifier: GPL-3.0-or-later
// What the edit, format and range commands need of the main window: the document, the editor's
// model (rows, justifications, tags, caret, selection), the store and load of the current
// subtitle, and the few controls around the editor they touch (out-cue box, notes box, focus).
// The main window answers it over its bridge and widgets; tests answer it over a bare model.
//
// References returned stay valid until the document is replaced. GUI thread only.
#pragma once

#include <core/mqtext.h>

#include <cstdint>

namespace Mq::Core {
class TMemManager;
}
namespace Mq::Editing::Control {
class SubtitleControlModel;
}

namespace Mq::App {

class EditorSession
{
public:
    virtual ~EditorSession() = default;

    virtual Core::TMemManager &Document() = 0;
    virtual Editing::Control::SubtitleControlModel &Editor() = 0;

    // Stores the editor into subtitle index with a General undo step (GemTekst).
    virtual void GemTekst(int index) = 0;
    // The record the editor holds, not stored (GenerateMQText).
    virtual Core::MQText GenerateMQText() const = 0;
    // Loads subtitle index into the editor and the cue boxes (HentTekst).
    virtual void HentTekst(int index, bool stopInThumbnailMode) = 0;
    // Loads the neighbours of index into the preview boxes (HentPreviewTekst).
    virtual void HentPreviewTekst(int index) = 0;
    // Writes the out-cue box (read back by the next store).
    virtual void SetOutCueBox(int32_t ms) = 0;

    // The notes box and focus.
    virtual bool NotesHasFocus() const = 0;
    virtual void ReplaceNotesSelection(const QString &text) = 0;
    virtual bool EditorVisible() const = 0;
    virtual void FocusNotes() = 0;
    virtual void FocusEditor() = 0;
};

} // namespace Mq::App
