// SPDX-License-Identifier: GPL-3.0-or-later
#include "formatcommands.h"

#include "../commandregistry.h"
#include "editorrows.h"
#include "editorsession.h"
#include "formattext.h"

#include <app/preferences/preferences.h>
#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <core/taggedtext.h>
#include <editing/control/subtitlecontrolmodel.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

namespace Mq::App {

using Core::MaxLines;
using Core::MQText;
using Editing::Control::SubtitleControlModel;
using namespace FormatText;
using EditorRows::PlaceCaret;
using EditorRows::WriteRows;

namespace {

// The tag text of a colour on a black background: "FF0000" gives font color="#FF0000"
// back-color="#000000".
QString colorTag(const char *rgb)
{
    return QStringLiteral("font color=\"#%1\" back-color=\"#000000\"").arg(QLatin1String(rgb));
}

// The editor's rows, at most MaxLines of them; rows beyond the editor's line count stay empty.
Rows readRows(const SubtitleControlModel &m)
{
    Rows rows{};
    for (int i = 0; i < MaxLines && i < m.LineCount(); ++i)
        rows[size_t(i)] = m.Lines()[i];
    return rows;
}

// Every one of the MaxLines alignments, whatever the editor's line count.
Justs readJusts(const SubtitleControlModel &m)
{
    Justs justs{};
    for (int i = 0; i < MaxLines; ++i)
        justs[size_t(i)] = uint8_t(m.LineAlignment(i));
    return justs;
}

void writeJusts(SubtitleControlModel &m, const Justs &justs, QPoint caret)
{
    // Only alignments that differ are set, so lines that already have the wanted value are left
    // untouched.
    for (int i = 0; i < MaxLines; ++i)
        if (m.LineAlignment(i) != justs[size_t(i)])
            m.SetLineAlignment(i, justs[size_t(i)]);
    // Setting a justification puts the caret at column 0.
    PlaceCaret(m, caret);
}

} // namespace

const QList<FontColor> &FontColors()
{
    // Built once; the first entry is the colour the font-colour button starts with, both in the
    // constructor and in RegisterCommands.
    static const QList<FontColor> colors = {
        {Cmd::FormatColorWhite, "White", colorTag("FFFFFF"), QStringLiteral("#FFFFFF")},
        {Cmd::FormatColorBlue, "Blue", colorTag("0000FF"), QStringLiteral("#0000FF")},
        {Cmd::FormatColorCyan, "Cyan", colorTag("00FFFF"), QStringLiteral("#00FFFF")},
        {Cmd::FormatColorGreen, "Green", colorTag("00FF00"), QStringLiteral("#00FF00")},
        {Cmd::FormatColorMagenta, "Magenta", colorTag("FF99FF"), QStringLiteral("#FF99FF")},
        {Cmd::FormatColorRed, "Red", colorTag("FF0000"), QStringLiteral("#FF0000")},
        {Cmd::FormatColorYellow, "Yellow", colorTag("FFFF00"), QStringLiteral("#FFFF00")},
        {Cmd::FormatColorBlack, "Black", colorTag("000000"), QStringLiteral("#000000")},
    };
    return colors;
}

// The tag of the colour whose caption matches exactly; an unknown caption gives an empty string.
QString FontColorTag(const QString &caption)
{
    for (const FontColor &c : FontColors())
        if (caption == QLatin1String(c.caption))
            return c.tag;
    return {};
}

// The button's tag is set here already, so chooseColor and the apply commands have a colour before
// RegisterCommands runs.
FormatCommands::FormatCommands(EditorSession &session, const Preferences &preferences,
                               Core::TRegistryManager &store, Platform::Prompts::Prompts &prompts)
    : m_session(session), m_prefs(preferences), m_store(store), m_prompts(prompts),
      m_buttonTag(FontColors().first().tag)
{}

// Only the three format modes are checkable; RegisterCommands puts them into one group so that one
// of them is checked.
std::span<const CommandDef> FormatCommands::Definitions()
{
    static constexpr CommandDef commands[] = {
        {Cmd::FormatToggleItalic, "Toggle &Italic"},
        {Cmd::FormatToggleJustification, "Toggle &Justification"},
        {Cmd::FormatToggleLineJustification, "Toggle line justification"},
        {Cmd::FormatLineJustificationLeft, "Line justification left"},
        {Cmd::FormatLineJustificationCenter, "Line justification center"},
        {Cmd::FormatLineJustificationRight, "Line justification right"},
        {Cmd::FormatToggleEmdash, "Toggle hyphen"},
        {Cmd::FormatColorWhite, "White"},
        {Cmd::FormatColorBlue, "Blue"},
        {Cmd::FormatColorCyan, "Cyan"},
        {Cmd::FormatColorGreen, "Green"},
        {Cmd::FormatColorMagenta, "Magenta"},
        {Cmd::FormatColorRed, "Red"},
        {Cmd::FormatColorYellow, "Yellow"},
        {Cmd::FormatColorBlack, "Black"},
        {Cmd::FormatColorApplyToSubtitle, "Apply last used color to whole subtitle"},
        {Cmd::FormatColorRemoveColorTag, "Remove color formatting"},
        {Cmd::FormatMoveLineUp, "Move line up"},
        {Cmd::FormatMoveLineDown, "Move line down"},
        {Cmd::FormatMoveLastWordDown, "Move last word down"},
        {Cmd::FormatMoveFirstWordUp, "Move first word up"},
        {Cmd::FormatToggleTextType, "Toggle between normal and Teletext type"},
        {Cmd::FormatSplit, "&Split"},
        {Cmd::FormatMerge, "&Merge"},
        {Cmd::FormatDeletepreviousword, "Delete previous word"},
        {Cmd::FormatDeletenextword1, "Delete next word"},
        {Cmd::FormatModeLeft, "Left", nullptr, nullptr, Checkable},
        {Cmd::FormatModeCentered, "Centered", nullptr, nullptr, Checkable},
        {Cmd::FormatModeRight, "Right", nullptr, nullptr, Checkable},
        {Cmd::FormatToggleItalicButton,
         "Italic",
         nullptr,
         "Toggle italic",
         0,
         {"format-text-italic", "I", 0x2f7d4f}},
        {Cmd::FormatToggleJustificationButton,
         "Justify",
         nullptr,
         "Toggle justification",
         0,
         {"format-justify-center", "\xe2\x89\xa1", 0x2f7d4f}},
        {Cmd::ColorSelectionFontButton,
         "Font color",
         nullptr,
         "Font color",
         0,
         {"format-text-color", "A", 0xb43b3b}},
        {Cmd::FormatColorApplyToSubtitleButton,
         "Apply last used color to whole subtitle",
         nullptr,
         "Apply last used color to whole subtitle",
         0,
         {"format-fill-color", "A\xe2\x96\x88", 0xb43b3b}},
        {Cmd::FormatColorRemoveColorTagButton,
         "Remove color formatting",
         nullptr,
         "Remove color formatting",
         0,
         {"edit-clear", "A\xe2\x9c\x95", 0x5a5a5a}},
    };
    return commands;
}

void FormatCommands::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    // Kept for chooseColor and SetFormatMode, which change the button and the checked mode only
    // once this is set.
    m_commands = &commands;
    // Each menu command and its toolbar twin bind to the same member, so both do the same thing.
    const std::pair<CommandId, void (FormatCommands::*)()> plain[] = {
        {Cmd::FormatToggleItalic, &FormatCommands::FormatToggleItalicClick},
        {Cmd::FormatToggleItalicButton, &FormatCommands::FormatToggleItalicClick},
        {Cmd::FormatToggleJustification, &FormatCommands::FormatToggleJustificationClick},
        {Cmd::FormatToggleJustificationButton, &FormatCommands::FormatToggleJustificationClick},
        {Cmd::FormatToggleLineJustification, &FormatCommands::FormatToggleLineJustificationClick},
        {Cmd::FormatToggleEmdash, &FormatCommands::FormatToggleEmdashClick},
        {Cmd::FormatColorRemoveColorTag, &FormatCommands::FormatColorRemoveColorTagClick},
        {Cmd::FormatColorRemoveColorTagButton, &FormatCommands::FormatColorRemoveColorTagClick},
        {Cmd::FormatMoveLineUp, &FormatCommands::FormatMoveLineUpClick},
        {Cmd::FormatMoveLineDown, &FormatCommands::FormatMoveLineDownClick},
        {Cmd::FormatMoveLastWordDown, &FormatCommands::FormatMoveLastWordDownClick},
        {Cmd::FormatMoveFirstWordUp, &FormatCommands::FormatMoveFirstWordUpClick},
        {Cmd::FormatToggleTextType, &FormatCommands::FormatToggleTextTypeClick},
        {Cmd::FormatSplit, &FormatCommands::FormatSplitClick},
        {Cmd::FormatMerge, &FormatCommands::FormatMergeClick},
        {Cmd::FormatDeletepreviousword, &FormatCommands::FormatDeletepreviouswordClick},
        {Cmd::FormatDeletenextword1, &FormatCommands::FormatDeletenextword1Click},
    };
    for (const auto &[name, handler] : plain)
        commands.bind(name, context, [this, handler = handler] { (this->*handler)(); });
    // The values 1 left, 2 center and 3 right are the alignment values written into the caret's
    // line.
    const std::pair<CommandId, int> lines[] = {{Cmd::FormatLineJustificationLeft, 1},
                                               {Cmd::FormatLineJustificationCenter, 2},
                                               {Cmd::FormatLineJustificationRight, 3}};
    for (const auto &[name, value] : lines)
        commands.bind(name, context, [this, value = value] { FormatLineJustification(value); });

    for (const FontColor &c : FontColors()) {
        // Each colour action gets a 16x16 swatch of its colour as icon and its tag as data, which
        // chooseColor copies to the button.
        QAction *item = &commands.action(c.name);
        QPixmap swatch(16, 16);
        swatch.fill(QColor(c.swatch));
        item->setIcon(QIcon(swatch));
        item->setData(c.tag);
        const QString tag = c.tag;
        // A click makes the colour the button's and at once colours the selection or the caret's
        // position (the whole subtitle with Ctrl).
        commands.bind(c.name, context, [this, item, tag] {
            chooseColor(item);
            FormatSetColor(tag, false);
        });
    }
    commands.action(Cmd::FormatColorRemoveColorTag).setData(QString());
    // m_commands is set above, so this also gives the button its icon, text and tag.
    chooseColor(&commands.action(FontColors().first().name));
    // The button and both apply-to-whole commands use the last chosen colour, not a fixed one.
    commands.bind(Cmd::ColorSelectionFontButton, context,
                  [this] { FormatSetColor(m_buttonTag, false); });
    for (CommandId name : {Cmd::FormatColorApplyToSubtitle, Cmd::FormatColorApplyToSubtitleButton})
        commands.bind(name, context, [this] { FormatSetColor(m_buttonTag, true); });

    // Owned by context; a QActionGroup is exclusive by default, so checking one mode unchecks the
    // others.
    auto *modes = new QActionGroup(context);
    const std::pair<CommandId, int> formatModes[] = {
        {Cmd::FormatModeLeft, 1}, {Cmd::FormatModeCentered, 2}, {Cmd::FormatModeRight, 3}};
    for (const auto &[name, mode] : formatModes) {
        modes->addAction(&commands.action(name));
        commands.bind(name, context, [this, mode = mode] { SetFormatMode(mode); });
    }
    // The stored mode is applied once the actions exist, so its item shows as checked.
    SetFormatMode(m_store.FormatMode);
}

void FormatCommands::chooseColor(QAction *item)
{
    // A null item is ignored; before registration only the tag is remembered, not shown on the
    // button.
    if (!item)
        return;
    m_buttonTag = item->data().toString();
    if (!m_commands)
        return;
    QAction &button = m_commands->action(Cmd::ColorSelectionFontButton);
    button.setIcon(item->icon());
    button.setText(item->text());
    button.setData(m_buttonTag);
}

QString FormatCommands::ButtonColorTag() const
{
    return m_buttonTag;
}

void FormatCommands::reload(int index)
{
    // Both the editor and its preview are refilled from the stored record.
    m_session.HentTekst(index, true);
    m_session.HentPreviewTekst(index);
}

void FormatCommands::FormatToggleItalicClick()
{
    SubtitleControlModel &ed = m_session.Editor();
    Core::TMemManager &doc = m_session.Document();
    QPoint caret = ed.CaretXY();
    const int cur = doc.GetCurrent();
    // What was typed goes into the document before the record is read, or it would be lost on the
    // reload below.
    m_session.GemTekst(cur);
    MQText r = doc.Get(cur);
    ToggleItalic(r.Lines, caret);
    doc.PushUndo(r, cur, Core::ukTyping);
    doc.Put(cur, r);
    // The editor is reloaded from the document, then the caret is put back where it was.
    reload(cur);
    PlaceCaret(ed, caret);
}

void FormatCommands::FormatToggleJustificationClick()
{
    SubtitleControlModel &ed = m_session.Editor();
    const QPoint caret = ed.CaretXY();
    Justs justs{};
    // All lines take the justification that follows the last line's, so the last line decides for
    // the whole subtitle; only the editor changes, nothing is stored here.
    justs.fill(uint8_t(NextJustification(ed.LineAlignment(MaxLines - 1))));
    writeJusts(ed, justs, caret);
}

void FormatCommands::FormatToggleLineJustificationClick()
{
    SubtitleControlModel &ed = m_session.Editor();
    // Steps the caret line's justification on from its current value.
    FormatLineJustification(NextJustification(ed.LineAlignment(ed.CaretY())));
}

void FormatCommands::FormatLineJustification(int value)
{
    SubtitleControlModel &ed = m_session.Editor();
    const QPoint caret = ed.CaretXY();
    Justs justs = readJusts(ed);
    // A caret row outside 0..MaxLines-1 is clamped; every other line keeps its justification.
    justs[size_t(std::clamp(caret.y(), 0, MaxLines - 1))] = uint8_t(value);
    writeJusts(ed, justs, caret);
}

void FormatCommands::FormatToggleEmdashClick()
{
    SubtitleControlModel &ed = m_session.Editor();
    const QPoint caret = ed.CaretXY();
    Rows rows = readRows(ed);
    // The spacing is one space with DashWithSpace, else empty; ToggleDash gets it with the
    // preferred dash character.
    const QString spacing = m_prefs.DashWithSpace ? QStringLiteral(" ") : QString();
    const int row = std::clamp(caret.y(), 0, MaxLines - 1);
    const auto oldLength = rows[size_t(row)].size();
    // When a dash was toggled the caret column moves by the change in its row's length: column 5
    // in a row that grew from 10 to 12 characters becomes 7; a shrink never takes it below 0.
    if (ToggleDash(rows, m_prefs.GetDashCharacter(), spacing)) {
        // The caret stays beside the same character of its row.
        const QPoint moved(std::max(0, int(caret.x() + rows[size_t(row)].size() - oldLength)),
                           caret.y());
        // Justifications read before the rows are rewritten are put back after them.
        const Justs justs = readJusts(ed);
        WriteRows(ed, rows, moved);
        writeJusts(ed, justs, moved);
    }
    // The editor is stored into the current record whether or not a dash was toggled.
    m_session.GemTekst(m_session.Document().GetCurrent());
}

void FormatCommands::FormatSetColor(const QString &tag, bool wholeSubtitle)
{
    SubtitleControlModel &ed = m_session.Editor();
    Core::TMemManager &doc = m_session.Document();
    // Ctrl held at the click colours the whole subtitle as the apply command does; the whole
    // subtitle goes before a selection, and a selection before the caret's position.
    const bool whole = wholeSubtitle || CtrlHeld();
    const bool selection = ed.SelAvail();
    // The selection and caret are read from the editor before the record is stored and the editor
    // reloaded.
    const QPoint begin = ed.GetBlockBegin(), end = ed.GetBlockEnd();
    QPoint caret = ed.CaretXY();
    const int cur = doc.GetCurrent();
    m_session.GemTekst(cur);
    MQText r = doc.Get(cur);
    if (whole) {
        ColorWholeSubtitle(r, tag);
    } else if (selection) {
        ColorSelection(r, begin, end, tag);
    } else {
        const int row = std::clamp(caret.y(), 0, MaxLines - 1);
        // Decided from the row before the marker goes in: with tags shown and more than one
        // character in the row, the caret is stepped over the marker.
        const bool stepOver =
            ed.HasOption(Editing::Control::eoTags) && r.Lines[size_t(row)].size() > 1;
        ColorAtCaret(r, QPoint(caret.x(), row), tag);
        // The caret goes past the new marker, so what is typed next takes the colour.
        if (stepOver)
            caret.rx()++;
    }
    // White counts as no colour: m_lastColorTag stays empty for it.
    m_lastColorTag = tag == Core::WhiteColorTag ? QString() : tag;
    doc.PushUndo(r, cur, Core::ukGeneral);
    doc.Put(cur, r);
    // Tag markers are fixed after the new record is stored and before the editor is reloaded from
    // it.
    doc.FixTagMarkers(cur);
    reload(cur);
    PlaceCaret(ed, caret);
}

void FormatCommands::FormatColorRemoveColorTagClick()
{
    Core::TMemManager &doc = m_session.Document();
    const QPoint caret = m_session.Editor().CaretXY();
    const int cur = doc.GetCurrent();
    m_session.GemTekst(cur);
    MQText r = doc.Get(cur);
    if (RemoveFontTags(r)) {
        // A step of its own, always recorded: a General step would be dropped when the result
        // equals the state before the colour came, and the colour could not be had back.
        doc.PushRangeUndo(cur, cur, Core::urModified);
        doc.Put(cur, r);
    }
    // The editor is reloaded even when nothing was removed, and the last colour is forgotten
    // either way.
    reload(cur);
    PlaceCaret(m_session.Editor(), caret);
    m_lastColorTag.clear();
}

void FormatCommands::FormatMoveLineUpClick()
{
    SubtitleControlModel &ed = m_session.Editor();
    const QPoint caret = ed.CaretXY();
    Rows rows = readRows(ed);
    const Justs justs = readJusts(ed);
    // MoveLineUp gives no result to test, so the rows and justifications are always written back.
    MoveLineUp(rows, caret.y());
    WriteRows(ed, rows, caret);
    writeJusts(ed, justs, caret);
}

void FormatCommands::FormatMoveLineDownClick()
{
    SubtitleControlModel &ed = m_session.Editor();
    QPoint caret = ed.CaretXY();
    Rows rows = readRows(ed);
    const Justs justs = readJusts(ed);
    // When MoveLineDown refuses, the editor is left exactly as it was.
    if (!MoveLineDown(rows, caret))
        return;
    WriteRows(ed, rows, caret);
    writeJusts(ed, justs, caret);
}

void FormatCommands::FormatMoveLastWordDownClick()
{
    SubtitleControlModel &ed = m_session.Editor();
    const int row = ed.CaretY();
    // The caret goes to column 0 of its row before the editor moves the word; the editor is then
    // marked modified so the change counts like typing.
    PlaceCaret(ed, QPoint(0, row));
    ed.MoveLastWordDown(row);
    ed.SetModified(true);
}

void FormatCommands::FormatMoveFirstWordUpClick()
{
    SubtitleControlModel &ed = m_session.Editor();
    QPoint caret = ed.CaretXY();
    Rows rows = readRows(ed);
    Justs justs = readJusts(ed);
    // MoveFirstWordUp may change the justifications and the caret as well as the rows; when it
    // fails the editor is left alone.
    if (!MoveFirstWordUp(rows, justs, caret.y(), caret))
        return;
    WriteRows(ed, rows, caret);
    writeJusts(ed, justs, caret);
}

void FormatCommands::FormatToggleTextTypeClick()
{
    Core::TMemManager &doc = m_session.Document();
    const QPoint caret = m_session.Editor().CaretXY();
    const int cur = doc.GetCurrent();
    m_session.GemTekst(cur);
    MQText r = doc.Get(cur);
    r.TextType = r.TextType == Core::MQTextType::Teletext ? Core::MQTextType::Normal
                                                          : Core::MQTextType::Teletext;
    // Records compare without their text type, so only a range step keeps this change.
    doc.PushRangeUndo(cur, cur, Core::urModified);
    doc.Put(cur, r);
    reload(cur);
    PlaceCaret(m_session.Editor(), caret);
}

void FormatCommands::FormatSplitClick()
{
    SubtitleControlModel &ed = m_session.Editor();
    Core::TMemManager &doc = m_session.Document();
    const int cur = doc.GetCurrent();
    const QPoint caret = ed.CaretXY();
    // The editor's text as one record is the undo step; the first part goes back into the editor
    // and is stored, the second is inserted after it, and the caret moves to the last row.
    const MQText record = m_session.GenerateMQText();
    doc.PushUndo(record, cur, Core::ukSplit);
    // The dash is empty unless DashCharacterAtSplit is set.
    const QString dash =
        m_prefs.DashCharacterAtSplit ? QString(m_prefs.GetDashCharacter()) : QString();
    const QString spacing = m_prefs.DashWithSpace ? QStringLiteral(" ") : QString();
    const SplitParts parts = Split(record, caret.y(), caret.x(), dash, spacing);
    WriteRows(ed, parts.first.Lines, caret);
    writeJusts(ed, parts.first.Alignment, caret);
    m_session.GemTekst(cur);
    doc.Insert(cur + 1, parts.second);
    PlaceCaret(ed, QPoint(caret.x(), MaxLines - 1));

    // Index 1 is the in cue and 0 the out cue, as in the InsertTime calls below; they are read
    // after the insert, and ShareCues divides the span using both parts' character counts and a
    // minimum interval never below 0.
    const int32_t in = doc.GetTime(cur, 1), out = doc.GetTime(cur, 0);
    int32_t firstOut = out, secondIn = in, secondOut = out;
    ShareCues(in, out, doc.GetAllCharCount(cur), doc.GetAllCharCount(cur + 1),
              std::max(0, m_prefs.MinimumIntervalMs()), firstOut, secondIn, secondOut);
    // The first part keeps its in cue and takes firstOut, which the out-cue box also shows; the
    // second part gets secondIn and secondOut.
    doc.InsertTime(cur, firstOut, false, 0);
    m_session.SetOutCueBox(firstOut);
    doc.InsertTime(cur + 1, secondIn, false, 1);
    doc.InsertTime(cur + 1, secondOut, false, 0);
    m_session.HentPreviewTekst(cur);
}

void FormatCommands::FormatMergeClick()
{
    SubtitleControlModel &ed = m_session.Editor();
    Core::TMemManager &doc = m_session.Document();
    const int cur = doc.GetCurrent();
    // The last subtitle has nothing after it to merge with.
    if (cur >= doc.Count() - 1)
        return;
    const QPoint caret = ed.CaretXY();
    const MQText record = m_session.GenerateMQText();
    const MQText next = doc.Get(cur + 1);
    MQText merged;
    const QString spacing = m_prefs.DashWithSpace ? QStringLiteral(" ") : QString();
    // Merge fails when the two together have more than 12 lines; then nothing changes, not even
    // the undo list.
    if (!Merge(record, next, m_prefs.GetDashCharacter(), spacing, merged)) {
        m_prompts.message(Platform::Prompts::Kind::Information,
                          QStringLiteral("The two subtitles have more than 12 lines together."),
                          Platform::Prompts::Button::Ok);
        return;
    }
    doc.PushUndo(record, cur, Core::ukMerge);
    ed.SetTags(merged.Tags);
    WriteRows(ed, merged.Lines, caret);
    writeJusts(ed, merged.Alignment, caret);
    // The merged subtitle ends where the next one did; the next is deleted before the editor is
    // stored into the current record.
    m_session.SetOutCueBox(next.OutCue);
    doc.Delete(cur + 1);
    m_session.GemTekst(cur);
    m_session.HentPreviewTekst(cur);
    PlaceCaret(ed, caret);
}

void FormatCommands::FormatDeletepreviouswordClick()
{
    SubtitleControlModel &ed = m_session.Editor();
    const QPoint caret = ed.CaretXY();
    // At column 0 the row has no previous word, so the first-word-up command runs instead.
    if (caret.x() == 0) {
        FormatMoveFirstWordUpClick();
        return;
    }
    QString row = ed.Lines()[caret.y()];
    int column = caret.x();
    // column is moved by DeletePreviousWord and becomes the caret's new column.
    DeletePreviousWord(row, column);
    ed.SetLine(caret.y(), row);
    m_session.GemTekst(m_session.Document().GetCurrent());
    PlaceCaret(ed, QPoint(column, caret.y()));
}

void FormatCommands::FormatDeletenextword1Click()
{
    SubtitleControlModel &ed = m_session.Editor();
    const QPoint caret = ed.CaretXY();
    QString row = ed.Lines()[caret.y()];
    // At or past the row's end there is no next word and nothing changes.
    if (caret.x() >= row.size())
        return;
    DeleteNextWord(row, caret.x());
    ed.SetLine(caret.y(), row);
    m_session.GemTekst(m_session.Document().GetCurrent());
    PlaceCaret(ed, caret);
}

void FormatCommands::SetFormatMode(int mode)
{
    // Out-of-range modes are clamped: 0 becomes 1 (Left), 7 becomes 3 (Right).
    mode = std::clamp(mode, 1, 3);
    // The readers use the mode of the next file opened, not only after a restart.
    m_store.FormatMode = mode;
    // Before registration only the stored mode changes.
    if (!m_commands)
        return;
    m_commands
        ->action(mode == 1   ? Cmd::FormatModeLeft
                 : mode == 2 ? Cmd::FormatModeCentered
                             : Cmd::FormatModeRight)
        .setChecked(true);
}

void FormatCommands::SetFormat(int index)
{
    Core::TMemManager &doc = m_session.Document();
    MQText r = doc.Get(index);
    // Every line takes the format mode, clamped to 1..3; closed-caption mode in the editor makes
    // the record Teletext, otherwise Normal.
    r.Alignment.fill(uint8_t(std::clamp(m_store.FormatMode, 1, 3)));
    r.TextType =
        m_session.Editor().ClosedCaption() ? Core::MQTextType::Teletext : Core::MQTextType::Normal;
    doc.Put(index, r);
}

bool FormatCommands::ControlHeldNow()
{
    // The keyboard state at this moment, not the one carried by the last event.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

} // namespace Mq::App
