// SPDX-License-Identifier: GPL-3.0-or-later
#include "keycommands.h"

#include "../commandregistry.h"
#include "../editorbridge.h"
#include "../session.h"
#include "../stage.h"
#include "../subtitleeditor.h"
#include "cuecommands.h"
#include "editids.h"
#include "formatcommands.h"
#include "timingcommands.h"
#include "videokeys.h"

#include <editing/check/correctitalic.h>

#include <app/startup/documentholder.h>
#include <core/memmanager.h>
#include <core/taggedtext.h>
#include <editing/control/subtitlecontrolmodel.h>

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QWheelEvent>

#include <optional>

namespace Mq::App {

// Only keeps the references it is given; insertPanel may be null, and then toggling insert mode
// changes the flag but updates no label.
KeyCommands::KeyCommands(DocumentHolder &document, EditorBridge &bridge, Stage &stage,
                         const ModeFlags &modes, TimingCommands &timing, CueCommands &cues,
                         FormatCommands &format, VideoKeys &video, CommandRegistry &commands,
                         QLabel *insertPanel)
    : m_document(document), m_bridge(bridge), m_stage(stage), m_modes(modes), m_timing(timing),
      m_cues(cues), m_format(format), m_video(video), m_commands(commands),
      m_insertPanel(insertPanel)
{}

bool KeyCommands::EditorEvent(QEvent *event)
{
    // Key presses, key releases and wheel turns go to their own handlers, whose result tells
    // whether the event is consumed; every other event type, focus loss included, returns false
    // and is passed on.
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyDown(static_cast<QKeyEvent *>(event));
    case QEvent::KeyRelease:
        return keyUp(static_cast<QKeyEvent *>(event));
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent *>(event));
    case QEvent::FocusOut:
        // A key released while the focus is elsewhere never reports its release here.
        m_timing.Held().Clear();
        return false;
    default:
        return false;
    }
}

// Makes index current in the document, then fills the editor (second argument false) and the
// preview from that entry; PreviousText and NextText run GemTekst on the old index before calling
// this.
void KeyCommands::load(int index)
{
    m_document.current().SetCurrent(index);
    m_bridge.HentTekst(index, false);
    m_bridge.HentPreviewTekst(index);
}

void KeyCommands::PreviousText()
{
    const int current = m_document.current().GetCurrent();
    // At the first subtitle (0), or with no current one (negative), nothing happens, not even
    // GemTekst.
    if (current <= 0)
        return;
    m_bridge.GemTekst(current);
    load(current - 1);
}

void KeyCommands::NextText()
{
    Core::TMemManager &doc = m_document.current();
    const int current = doc.GetCurrent();
    // A current index outside 0..Count()-1 does nothing; on an empty document Count() is 0, so
    // every index returns here.
    if (current < 0 || current >= doc.Count())
        return;
    m_bridge.GemTekst(current);
    // At the last subtitle, e.g. current 4 with Count() 5, one subtitle is appended first, so that
    // load(5) finds an entry to show.
    if (current == doc.Count() - 1)
        m_cues.AppendFormatted();
    load(current + 1);
}

void KeyCommands::KeyPress()
{
    // Only edit mode takes a colour; in display mode the tag stays empty, and an empty last colour
    // tag also ends here.
    const QString tag = !m_modes.DisplayMode ? m_format.LastColorTag() : QString();
    if (tag.isEmpty())
        return;
    Editing::Control::SubtitleControlModel &editor =
        static_cast<SubtitleEditor *>(m_stage.editor())->Model();
    const QPoint caret = editor.CaretXY();
    const QStringList rows = editor.Lines();
    // Only a caret row holding exactly one character takes a marker, i.e. a row that has just got
    // its first character; any other row, or a caret outside the rows, is left alone.
    if (caret.y() < 0 || caret.y() >= rows.size() || rows[caret.y()].size() != 1)
        return;
    QStringList tags = editor.Tags();
    if (tags.size() >= Core::MaxTags)
        return; // no marker left for another tag: the row stays plain
    // The marker is chosen by the position the new tag will take: with 3 tags already, marker 3
    // refers to the tag appended next.
    const QString marker = Core::TagMarker(int(tags.size()));
    tags.append(tag);
    editor.SetTags(tags);
    editor.SetLine(caret.y(), marker + rows[caret.y()]);
    // Prepending the marker shifts the typed character one column right, so the caret moves one
    // column as well to stay behind it.
    editor.SetCaretXY(QPoint(caret.x() + 1, caret.y()));
}

bool KeyCommands::keyDown(QKeyEvent *event)
{
    const int key = event->key();
    // The keypad bit is dropped, so Ctrl on a keypad Home or End compares equal to Ctrl alone;
    // ClassifyKey still gets the full modifiers.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const PhysicalKey physical = ClassifyKey(key, event->modifiers(), event->nativeScanCode());
    // Every press is recorded in the held-key set before any routing, so the timer sees it even
    // when a later branch consumes the event.
    m_timing.Held().Press(key, physical);
    // Ctrl+Home and Ctrl+End jump to the first or last subtitle in both modes; on an empty
    // document the key is consumed without moving.
    if (mods == Qt::ControlModifier && (key == Qt::Key_Home || key == Qt::Key_End)) {
        Core::TMemManager &doc = m_document.current();
        if (doc.Count() == 0)
            return true;
        // GemTekst runs only in edit mode; in display mode the jump stores nothing.
        if (!m_modes.DisplayMode)
            m_bridge.GemTekst(doc.GetCurrent());
        // Home goes to 0 and End to Count()-1, e.g. 4 in a document of 5 subtitles.
        const int index = key == Qt::Key_Home ? 0 : doc.Count() - 1;
        doc.SetCurrent(index);
        m_bridge.HentTekst(index, true);
        m_bridge.HentPreviewTekst(index);
        m_video.MovedToEnd();
        return true;
    }
    // The clipboard keys of the main block: Ctrl only + Insert copies, Shift only + Insert
    // pastes, Shift only + Delete cuts; Ctrl+Shift+Insert is neither.
    if (!m_modes.DisplayMode && physical == PhysicalKey::Other) {
        std::optional<CommandId> command;
        // Exact comparison with mods means extra modifiers match none of the three keys, and the
        // check only runs for keys classified as Other.
        if (key == Qt::Key_Insert && mods == Qt::ControlModifier)
            command = Cmd::EditCopy;
        else if (key == Qt::Key_Insert && mods == Qt::ShiftModifier)
            command = Cmd::EditPaste;
        else if (key == Qt::Key_Delete && mods == Qt::ShiftModifier)
            command = Cmd::EditCut;
        if (command) {
            // A clipboard key runs the same registered action as its menu command and is consumed.
            m_commands.action(*command).trigger();
            return true;
        }
    }
    // In display mode the video keys get the first chance; anything they leave goes to the timing
    // controller, whose answer is final.
    if (m_modes.DisplayMode && m_video.VideoKeyDown(event, physical))
        return true;
    if (m_modes.DisplayMode) {
        // Escape first unchecks a checked mouse lock and is then still handed to the timing
        // controller.
        if (key == Qt::Key_Escape && m_stage.mouseLock()->isChecked())
            m_stage.mouseLock()->setChecked(false);
        return m_timing.DisplayModeKeyDown(event, physical);
    }
    // In edit mode a capture key is consumed here before the video keys and the editor rules ever
    // see it.
    if (m_cues.CaptureKey(physical))
        return true;
    if (m_video.VideoKeyDown(event, physical))
        return true;
    EditorCaret caret;
    int line = 0, column = 0;
    m_bridge.GetEditPos(line, column);
    caret.line = line;
    caret.column = column;
    const QStringList lines = m_stage.editor()->Lines();
    // The editor rules get the caret and the lengths of the first 12 rows at most; rows past the
    // twelfth are not reported.
    for (int i = 0; i < 12 && i < lines.size(); ++i)
        caret.lengths[size_t(i)] = int(lines[i].size());
    // Only Swallow, PreviousText and NextText consume the key; ToggleInsert and JoinLines change
    // state but still let the editor handle the key.
    bool swallowed = false;
    switch (EditorKeyDown(key, mods, caret)) {
    case EditorKeyRule::PassOn:
        break;
    case EditorKeyRule::Swallow:
        swallowed = true;
        break;
    case EditorKeyRule::PreviousText:
        PreviousText();
        swallowed = true;
        break;
    case EditorKeyRule::NextText:
        NextText();
        swallowed = true;
        break;
    case EditorKeyRule::ToggleInsert:
        m_insertMode = !m_insertMode;
        if (m_insertPanel)
            m_insertPanel->setText(m_insertMode ? QStringLiteral("Insert")
                                                : QStringLiteral("Overwrite"));
        break;
    case EditorKeyRule::JoinLines:
        // The editor joins the rows itself; the Delete release in keyUp then checks the italic
        // markers of the joined text.
        m_joinLinesPending = true;
        break;
    }
    // Runs for every key that reaches the editor rules, whether it was consumed or not.
    m_bridge.DisplayCursor();
    return swallowed;
}

bool KeyCommands::keyUp(QKeyEvent *event)
{
    const PhysicalKey physical =
        ClassifyKey(event->key(), event->modifiers(), event->nativeScanCode());
    // The release is recorded first, so the held-key set stays right even when the key is consumed
    // below.
    m_timing.Held().Release(event->key(), physical);
    // VideoKeyUp runs before the mode check, so it sees each release in both modes.
    const bool videoKey = m_video.VideoKeyUp(event, physical);
    if (m_modes.DisplayMode)
        return m_timing.DisplayModeKeyUp(event) || videoKey;
    if (videoKey)
        return true;
    // Only the Delete release after a JoinLines press does this; the flag is cleared whether or
    // not the correction changes anything.
    if (event->key() == Qt::Key_Delete && m_joinLinesPending) {
        m_joinLinesPending = false;
        // The joined row may now hold an italic marker that no longer pairs up.
        Core::MQText text = m_bridge.GenerateMQText();
        const Core::MQText before = text;
        Editing::Check::CorrectItalic(text);
        // The editor's rows are rewritten only when CorrectItalic changed the text.
        if (!(text == before)) {
            QStringList rows;
            for (const QString &row : text.Lines)
                rows << row;
            m_stage.editor()->SetLines(rows);
        }
    }
    m_bridge.DisplayCursor();
    m_cues.UpdateCharacterCounter();
    // Releases that reach here are never consumed, so the editor still sees them.
    return false;
}

bool KeyCommands::wheel(QWheelEvent *event)
{
    // Accepted and reported as consumed in every case, so the editor never scrolls on the wheel;
    // display mode stops here.
    event->accept();
    if (m_modes.DisplayMode)
        return true;
    // WheelSteps turns angle deltas into whole steps; a positive count moves forward and a
    // negative one back.
    const int steps = m_wheel.Add(event->angleDelta().y());
    for (int i = 0; i < std::abs(steps); ++i) {
        const Core::TMemManager &doc = m_document.current();
        const int target = doc.GetCurrent() + (steps > 0 ? 1 : -1);
        // The bound is rechecked at each step, so stepping stops at either end instead of letting
        // NextText append: at 4 of 5, a forward step targets 5 and breaks.
        if (target < 0 || target >= doc.Count())
            break;
        steps > 0 ? NextText() : PreviousText();
    }
    return true;
}

} // namespace Mq::App
