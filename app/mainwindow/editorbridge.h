// SPDX-License-Identifier: GPL-3.0-or-later
// The transfer between the document and the main window's editing controls: HentTekst loads a
// subtitle into the editor, cue boxes, counters and notes; HentPreviewTekst fills the preview
// boxes with its neighbours; GemTekst stores the editor back with an undo step; GenerateMQText
// builds the record without storing it; the caret routines.
//
// Holds references to the document holder, the controls and the preferences; all must outlive
// the bridge. A load announces that the counters are due and, outside display mode, which subtitle
// the video follows. GUI thread only.
#pragma once

#include "editorcontrol.h"

#include <core/mqtext.h>

#include <QFont>
#include <QObject>

#include <array>

class QLabel;
class QPlainTextEdit;

namespace Mq::Core::Widgets {
class TTCEdit;
}

namespace Mq::App {

class DocumentHolder;
class IWindowShell;
class Preferences;

struct EditorControls
{
    IEditorControl *editor = nullptr;                   // RichEdit1
    std::array<IEditorControl *, 4> previewBoxes{};     // PreviewBox4, 3, 2, 1
    std::array<Core::Widgets::TTCEdit *, 5> cueBoxes{}; // TCEdit1..5
    QLabel *textIndex = nullptr;
    QLabel *textCounter = nullptr;
    QLabel *textType = nullptr;
    QLabel *characterCounter = nullptr;
    QPlainTextEdit *notes = nullptr;
};

class EditorBridge final : public QObject
{
    Q_OBJECT

public:
    EditorBridge(DocumentHolder &document, const EditorControls &controls,
                 const Preferences &preferences, IWindowShell &shell);

    void HentTekst(int index, bool stopInThumbnailMode);
    void HentPreviewTekst(int index);
    // Subtitle index and its neighbours as the document holds them; what the editor held is not
    // stored over them (a read or a tool has just changed the document).
    void ShowStored(int index)
    {
        HentTekst(index, true);
        HentPreviewTekst(index);
    }
    void GemTekst(int index);
    // Moves to another subtitle: the editor is stored into the current one first.
    void GoToSubtitle(int index);
    Core::MQText GenerateMQText() const;
    void ClearEdit();
    void GetEditPos(int &line, int &column) const;
    void SetEditPos(int line, int column);
    void DisplayCursor();
    // The editor's font as the subtitler set it: print, export pictures and file compare use it.
    QFont EditorFont() const;

    // Display mode as the loads see it; a change marks the editor modified on the next load.
    void SetDisplayMode(bool on) { m_displayMode = on; }
    bool DisplayMode() const { return m_displayMode; }
    int LastLoadedIndex() const { return m_lastLoadedIndex; }
    // False after ClearEdit until the next load: the editor's (empty) text is nobody's.
    bool HoldsSubtitle() const { return !m_cleared; }
    const std::array<int, 4> &PreviewIndexes() const { return m_previewIndexes; }

signals:
    // The editor holds a newly loaded subtitle: the character counter is measured again.
    void textLoaded();
    // A subtitle was loaded outside display mode: the video seeks to it.
    void followVideo(int index, bool stopInThumbnailMode);

private:
    const EditorControls m_c;
    DocumentHolder &m_document;
    const Preferences &m_prefs;
    IWindowShell &m_shell; // the status text
    bool m_displayMode = false;
    bool m_lastDisplayMode = false;
    bool m_cleared = false;
    int m_lastLoadedIndex = -1;
    std::array<int, 4> m_previewIndexes{-1, -1, -1, -1};
};

} // namespace Mq::App
