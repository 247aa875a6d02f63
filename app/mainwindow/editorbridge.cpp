// SPDX-License-Identifier: GPL-3.0-or-later
#include "editorbridge.h"
#include "windowshell.h"

#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <core/logging.h>
#include <core/taggedtext.h>
#include <core/widgets/tcedit.h>
#include <editing/check/correctitalic.h>

#include <QLabel>
#include <QPlainTextEdit>

#include <exception>

namespace Mq::App {

using Core::MaxLines;
using Core::MQText;

EditorBridge::EditorBridge(DocumentHolder &document, const EditorControls &controls,
                           const Preferences &preferences, IWindowShell &shell)
    : m_c(controls), m_document(document), m_prefs(preferences), m_shell(shell)
{}

// Loads subtitle index into the editor, its cue boxes, counters, notes and status. An exception
// from the document is logged, and whatever was already loaded stays.
void EditorBridge::HentTekst(int index, bool stopInThumbnailMode)
{
    try {
        Core::TMemManager &doc = m_document.current();
        const MQText text = doc.Get(index);
        QStringList lines;
        std::array<int, MaxLines> just{};
        int firstFilled = -1;
        // Copies all MaxLines rows and alignments, and remembers the first non-empty row for the
        // justification and caret rules below.
        for (int i = 0; i < MaxLines; ++i) {
            lines << text.Lines[i];
            just[i] = text.Alignment[i];
            if (firstFilled < 0 && !text.Lines[i].isEmpty())
                firstFilled = i;
        }
        // Empty rows take the justification of the first filled row (line 11's when all are
        // empty), so a caret on an empty row types with the subtitle's justification.
        const int source = firstFilled < 0 ? MaxLines - 1 : firstFilled;
        // For example, if the first filled row is 10 with alignment 2, rows 0–9 and any other
        // empty row all get alignment 2.
        for (int i = 0; i < MaxLines; ++i) {
            if (lines[i].isEmpty())
                just[i] = text.Alignment[source];
        }
        IEditorControl &ed = *m_c.editor;
        const bool teletext = text.TextType == Core::MQTextType::Teletext;
        ed.SetTeletext(teletext);
        if (m_c.textType) {
            m_c.textType->setText(teletext ? QStringLiteral("Teletext") : QString());
            m_c.textType->setVisible(teletext);
        }
        ed.LoadRows(lines, text.Tags);
        // Reset after loading, so edits made from here on count as edits of this subtitle again.
        m_cleared = false;
        for (int i = 0; i < MaxLines; ++i)
            ed.SetLineAlignment(i, just[i]);
        // A display-mode switch since the previous load marks the editor modified, even when the
        // text is the same.
        if (m_displayMode != m_lastDisplayMode)
            ed.SetModified(true);
        m_lastDisplayMode = m_displayMode;
        // The caret moves only outside display mode and only for a different subtitle than the
        // last one loaded, so reloading the same index keeps the caret. It goes to the bottom row
        // unless CursorAtBottomLine is off and some row is filled; then it goes to the first
        // filled row.
        if (!m_displayMode && index != m_lastLoadedIndex) {
            int row = MaxLines - 1;
            if (!m_prefs.CursorAtBottomLine && firstFilled >= 0)
                row = firstFilled;
            ed.SetCaretXY(QPoint(0, row));
            DisplayCursor();
        }
        // Cue boxes 1 and 2 hold the current subtitle's in and out cues; boxes 0 and 3 belong to
        // the neighbours, as HentPreviewTekst fills them.
        m_c.cueBoxes[1]->SetMilisecs(text.InCue);
        m_c.cueBoxes[2]->SetMilisecs(text.OutCue);
        emit textLoaded();
        if (m_c.textIndex)
            m_c.textIndex->setText(QString::number(index));
        m_shell.ShowStatus(QStringLiteral("Subtitle ") + QString::number(index));
        if (m_c.textCounter)
            m_c.textCounter->setText(QString::number(doc.Count() - 1) + QStringLiteral(" Titles"));
        if (m_c.notes)
            m_c.notes->setPlainText(text.Notes);
        m_lastLoadedIndex = index;
        // The video follows the loaded subtitle only outside display mode.
        if (!m_displayMode)
            emit followVideo(index, stopInThumbnailMode);
    } catch (const std::exception &e) {
        Core::LogLine(QStringLiteral("Exception ocurred in TForm1.HentTekst(), Message: ") +
                      QString::fromUtf8(e.what()));
    }
}

// Shows rows 10 and 11 of the previous subtitle in preview boxes 0–1 and of the next in boxes 2–3.
// It also shows the previous out-cue in cue box 0 and the next in-cue in cue box 3. A missing
// preview box is skipped, but the cue boxes are used without a check.
void EditorBridge::HentPreviewTekst(int index)
{
    const Core::TMemManager &doc = m_document.current();
    // With no text, a box gets one empty row with alignment 1.
    auto show = [](IEditorControl *box, const MQText *text, int line) {
        if (!box)
            return;
        box->LoadRows({text ? text->Lines[line] : QString()}, text ? text->Tags : QStringList());
        box->SetLineAlignment(0, text ? text->Alignment[line] : 1);
    };
    const int p = index - 1;
    const int n = index + 1;
    // Index 0 or below has no previous subtitle; p at or past Count covers an index beyond the
    // end. For example, index 0 gives p = -1, and index 5 with Count 3 gives p = 4; both clear the
    // boxes.
    if (index <= 0 || p >= doc.Count()) {
        show(m_c.previewBoxes[0], nullptr, 0);
        show(m_c.previewBoxes[1], nullptr, 0);
        m_c.cueBoxes[0]->Clear();
    } else {
        const MQText &prev = doc.At(p);
        show(m_c.previewBoxes[0], &prev, 10);
        show(m_c.previewBoxes[1], &prev, 11);
        m_c.cueBoxes[0]->SetMilisecs(prev.OutCue);
    }
    if (n >= 0 && n < doc.Count()) {
        const MQText &next = doc.At(n);
        show(m_c.previewBoxes[2], &next, 10);
        show(m_c.previewBoxes[3], &next, 11);
        m_c.cueBoxes[3]->SetMilisecs(next.InCue);
    } else {
        show(m_c.previewBoxes[2], nullptr, 0);
        show(m_c.previewBoxes[3], nullptr, 0);
        m_c.cueBoxes[3]->Clear();
    }
    // Records the index each preview box stands for, even when the box was cleared, so the index
    // may be -1 or past the end.
    m_previewIndexes = {p, p, n, n};
}

// Builds a record from what the editor shows. Rows the editor lacks are empty, and alignments are
// narrowed to uint8_t.
MQText EditorBridge::GenerateMQText() const
{
    MQText text = Core::InitMQText();
    const QStringList lines = m_c.editor->Lines();
    for (int i = 0; i < MaxLines; ++i) {
        text.Lines[i] = i < lines.size() ? lines[i] : QString();
        text.Alignment[i] = uint8_t(m_c.editor->LineAlignment(i));
    }
    text.InCue = m_c.cueBoxes[1]->GetMilisecs();
    text.OutCue = m_c.cueBoxes[2]->GetMilisecs();
    text.Tags = m_c.editor->Tags();
    text.Notes = m_c.notes ? m_c.notes->toPlainText() : QString();
    text.TextType = m_c.editor->Teletext() ? Core::MQTextType::Teletext : Core::MQTextType::Normal;
    return text;
}

// Stores the editor's text at index. Comparing the TextType as well means a change of the Teletext
// flag alone also counts as changed.
void EditorBridge::GemTekst(int index)
{
    try {
        Core::TMemManager &doc = m_document.current();
        MQText text = GenerateMQText();
        // What the subtitler did not change is not stored again, nor corrected: looking at a
        // subtitle never changes it.
        const bool unchanged = doc.EqualsAt(text, index) && doc.At(index).TextType == text.TextType;
        if (!unchanged)
            Editing::Check::CorrectItalic(text);
        // The undo step belongs to the subtitle being stored (the document skips an unchanged
        // record).
        doc.PushUndo(text, index, Core::ukGeneral);
        // The Teletext flag alone also counts as a change worth storing.
        if (!doc.EqualsAt(text, index) || doc.At(index).TextType != text.TextType)
            doc.Put(index, text);
        // Tag markers are fixed on the document's current subtitle, not necessarily on index.
        doc.FixTagMarkers(doc.GetCurrent());
    } catch (const std::exception &e) {
        Core::LogLine(QStringLiteral("Exception ocurred in TForm1.GemTekst(), message: ") +
                      QString::fromUtf8(e.what()));
    }
}

void EditorBridge::ClearEdit()
{
    // Cleared first: emptying the editor is no edit of a subtitle.
    m_cleared = true;
    m_c.editor->SetLines({});
}

// The row is clamped to 0..MaxLines-1, so a caret on row 14 reports MaxLines-1; the column is
// passed through unclamped.
void EditorBridge::GetEditPos(int &line, int &column) const
{
    const QPoint p = m_c.editor->CaretXY();
    line = std::clamp(p.y(), 0, MaxLines - 1);
    column = p.x();
}

void EditorBridge::SetEditPos(int line, int column)
{
    m_c.editor->SetCaretXY(QPoint(column, line));
}

// An out-of-range index does nothing. Otherwise the editor's text is stored at the old current
// index before the switch, so edits are not lost or written to the new subtitle.
void EditorBridge::GoToSubtitle(int index)
{
    Core::TMemManager &doc = m_document.current();
    if (index < 0 || index >= doc.Count())
        return;
    GemTekst(doc.GetCurrent());
    doc.SetCurrent(index);
    HentTekst(index, true);
    HentPreviewTekst(index);
}

QFont EditorBridge::EditorFont() const
{
    // Gives a default QFont when there is no editor.
    return m_c.editor ? m_c.editor->widget()->font() : QFont();
}

// Scrolls to the caret only when its row lies inside the editor's rows.
void EditorBridge::DisplayCursor()
{
    const int row = m_c.editor->CaretXY().y();
    if (row >= 0 && row < m_c.editor->RowCount())
        m_c.editor->EnsureCaretVisible();
}

} // namespace Mq::App
