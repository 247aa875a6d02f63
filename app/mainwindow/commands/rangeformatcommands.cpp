// SPDX-License-Identifier: GPL-3.0-or-later
#include "rangeformatcommands.h"

#include "../commandregistry.h"
#include "../windowshell.h"
#include "editorsession.h"
#include "formattext.h"

#include <app/preferences/preferences.h>
#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <core/taggedtext.h>
#include <core/timecode.h>
#include <editing/rangetext/rangecopy.h>
#include <platform/prompts/prompts.h>

namespace Mq::App {

using Core::MaxLines;
using Core::MQText;

namespace {

// Applies change to every subtitle of from..to after one "modified" range step.
template <typename Change> void modifyRange(Core::TMemManager &doc, int from, int to, Change change)
{
    // An empty or reversed range (to below from, as ask gives for an empty document) returns
    // before any undo step, so a no-op leaves nothing to undo.
    if (to < from)
        return;
    // One range step is pushed before the first Put, so a single undo brings back every subtitle
    // of from..to at once.
    doc.PushRangeUndo(from, to, Core::urModified);
    for (int i = from; i <= to; ++i) {
        // Each subtitle is copied out, handed to change and written back with Put.
        MQText text = doc.At(i);
        change(text);
        doc.Put(i, text);
    }
}

} // namespace

RangeFormatCommands::RangeFormatCommands(EditorSession &session, const Preferences &preferences,
                                         const Core::TRegistryManager &store,
                                         Platform::Prompts::Prompts &prompts,
                                         EditingDialogs &dialogs, IWindowShell &shell)
    : m_session(session), m_prefs(preferences), m_store(store), m_prompts(prompts),
      m_dialogs(dialogs), m_shell(shell)
{}

std::span<const CommandDef> RangeFormatCommands::Definitions()
{
    // The table is static, so the span returned below keeps pointing at valid storage after the
    // call.
    static constexpr CommandDef commands[] = {
        {Cmd::EditDeleteRange, "&Delete"},
        {Cmd::EditDeleteRangeButton,
         "Delete",
         nullptr,
         "Delete a range",
         0,
         {"edit-delete", "\xe2\x9c\x95", 0xb43b3b}},
        {Cmd::FormatRangeRecut, "&Recut cues"},
        {Cmd::FormatRangeTimeCodeInterval, "Correct Time code &interval"},
        {Cmd::FormatRangeSortByIncue, "&Sort by in cue"},
        {Cmd::FormatRangeItalic, "Set or remove &Italics"},
        {Cmd::FormatCorrectItalic, "&Correct italics"},
        {Cmd::FormatRangeUpperLowerCase, "Convert to upper or lower case"},
        {Cmd::FormatRangeJustification, "Set type of &Justification"},
        {Cmd::FormatRangeDelete, "&Delete a range"},
        {Cmd::FormatRangeSetTextColor, "Set font &color"},
        {Cmd::FormatRangeChangeTextType, "Change text &type"},
        {Cmd::FormatRangeDeleteLine, "Delete line"},
    };
    return commands;
}

void RangeFormatCommands::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    // Three ids, the Edit menu's Delete, its button and the Format menu's Delete a range, all run
    // FormatRangeDeleteClick; the other ids each have their own handler.
    const std::pair<CommandId, void (RangeFormatCommands::*)()> items[] = {
        {Cmd::FormatRangeRecut, &RangeFormatCommands::FormatRangeRecutClick},
        {Cmd::FormatRangeTimeCodeInterval, &RangeFormatCommands::FormatRangeTimeCodeIntervalClick},
        {Cmd::FormatRangeSortByIncue, &RangeFormatCommands::FormatRangeSortByIncueClick},
        {Cmd::FormatRangeItalic, &RangeFormatCommands::FormatRangeItalicClick},
        {Cmd::FormatCorrectItalic, &RangeFormatCommands::FormatCorrectItalicClick},
        {Cmd::FormatRangeUpperLowerCase, &RangeFormatCommands::FormatRangeUpperLowerCaseClick},
        {Cmd::FormatRangeJustification, &RangeFormatCommands::FormatRangeJustificationClick},
        {Cmd::FormatRangeDelete, &RangeFormatCommands::FormatRangeDeleteClick},
        {Cmd::EditDeleteRange, &RangeFormatCommands::FormatRangeDeleteClick},
        {Cmd::EditDeleteRangeButton, &RangeFormatCommands::FormatRangeDeleteClick},
        {Cmd::FormatRangeSetTextColor, &RangeFormatCommands::FormatRangeSetTextColorClick},
        {Cmd::FormatRangeChangeTextType, &RangeFormatCommands::FormatRangeChangeTextTypeClick},
        {Cmd::FormatRangeDeleteLine, &RangeFormatCommands::FormatRangeDeleteLineClick},
    };
    // The init-capture copies the member pointer into each lambda, because the items array is gone
    // once this call returns; this is captured as is, so the bound commands call into this
    // controller.
    for (const auto &[name, handler] : items)
        commands.bind(name, context, [this, handler = handler] { (this->*handler)(); });
}

RangeDialogAnswer RangeFormatCommands::ask(const RangeDialogRequest &request)
{
    // The dialog's numbers are limited to the document: with 5 subtitles an answer of -3..9
    // becomes 0..4; with none, last is -1, so from becomes 0 and to -1, a range every caller
    // treats as empty.
    RangeDialogAnswer answer = m_dialogs.ShowRangeDialog(request);
    const int last = m_session.Document().Count() - 1;
    answer.from = std::clamp(answer.from, 0, std::max(last, 0));
    answer.to = std::clamp(answer.to, -1, last);
    return answer;
}

void RangeFormatCommands::finish(bool clamp)
{
    Core::TMemManager &doc = m_session.Document();
    // After subtitles are removed the current index can point past the end; it is pulled back to
    // the last one before the reload, and set to -1 when the document is empty.
    if (clamp && doc.GetCurrent() > doc.Count() - 1)
        doc.SetCurrent(doc.Count() - 1);
    // The editor and the preview are both loaded from the current subtitle, so both show the
    // changed text.
    m_session.HentTekst(doc.GetCurrent(), true);
    m_session.HentPreviewTekst(doc.GetCurrent());
}

void RangeFormatCommands::FormatRangeRecutClick()
{
    Core::TMemManager &doc = m_session.Document();
    m_session.GemTekst(doc.GetCurrent());
    // Without at least two selected rows the recut runs from the current subtitle to the end; one
    // selected row does not narrow it.
    int from = doc.GetCurrent(), to = doc.Count() - 1;
    if (doc.SelectedCount() >= 2) {
        from = doc.FirstSelected();
        to = doc.LastSelected();
    }
    m_dialogs.ShowRecutDialog(from, to);
    finish(false);
}

void RangeFormatCommands::FormatRangeTimeCodeIntervalClick()
{
    Core::TMemManager &doc = m_session.Document();
    m_session.GemTekst(doc.GetCurrent());
    const RangeDialogAnswer a =
        ask({QStringLiteral("Correct time code interval"),
             QStringLiteral("Time code interval will be corrected automatically")});
    // A cancelled dialog still reloads the editor, but shows no count.
    if (!a.confirmed) {
        finish(false);
        return;
    }
    int corrections = 0;
    // A reversed range skips the whole loop, and the message then reports 0.
    if (a.to >= a.from) {
        // The in cue after the range moves too, so the step holds that subtitle as well.
        doc.PushRangeUndo(a.from, std::min(a.to + 1, doc.Count() - 1), Core::urModified);
        // The minimum interval is turned into frames once, with a negative preference taken as 0,
        // so each comparison below is done in whole frames.
        const int32_t interval = Core::MsToFrames(std::max(0, m_prefs.MinimumIntervalMs()));
        // The loop stops before the last subtitle because each step looks at the in cue of the
        // next one.
        for (int i = std::max(a.from, 1); i <= a.to && i < doc.Count() - 1; ++i) {
            const int32_t out = doc.At(i).OutCue, next = doc.At(i + 1).InCue;
            // A pair with a cue of -1, the value Delete a range writes for Timecodes, is skipped.
            if (out == -1 || next == -1)
                continue;
            const int32_t o = Core::MsToFrames(out), n = Core::MsToFrames(next);
            const int32_t wanted = Core::FramesToMs(o + interval);
            // A gap of at most the interval in frames, overlaps included, is corrected: with an
            // interval of 2 frames, an out cue at frame 100 and the next in cue at frame 101 or
            // 99, wanted is FramesToMs(102); if the next in cue already equals that, nothing is
            // counted.
            if (interval >= n - o && next != wanted) {
                doc.InsertTime(i + 1, wanted, false, 1);
                ++corrections;
            }
        }
    }
    // The count is shown even when it is 0, and covers only the in cues handed to InsertTime.
    m_prompts.showMessage(QString::number(corrections) + QStringLiteral(" Corrections were made."));
    finish(false);
}

void RangeFormatCommands::FormatRangeSortByIncueClick()
{
    Core::TMemManager &doc = m_session.Document();
    m_session.GemTekst(doc.GetCurrent());
    // The whole document is sorted, with no range dialog; the overview is then measured again
    // because rows may have changed places.
    doc.SortByInCue();
    m_shell.RefreshOverview();
    finish(false);
}

void RangeFormatCommands::FormatRangeItalicClick()
{
    Core::TMemManager &doc = m_session.Document();
    m_session.GemTekst(doc.GetCurrent());
    RangeDialogRequest r{QStringLiteral("Set or remove italics"),
                         QStringLiteral("Italics will be removed if the checkbox is unmarked")};
    r.checkBox = QStringLiteral("Change text within range to italics");
    const RangeDialogAnswer a = ask(r);
    if (a.confirmed) {
        // Every '<' and '>' is removed first, then a non-empty line is wrapped when the box is
        // ticked: "a <b> c" becomes "a b c", or "<a b c>" when checked; an empty line stays empty
        // either way.
        modifyRange(doc, a.from, a.to, [&a](MQText &t) {
            for (QString &line : t.Lines) {
                line.remove(QLatin1Char('<'));
                line.remove(QLatin1Char('>'));
                if (a.checked && !line.isEmpty())
                    line = QLatin1Char('<') + line + QLatin1Char('>');
            }
        });
    }
    finish(false);
}

void RangeFormatCommands::FormatCorrectItalicClick()
{
    Core::TMemManager &doc = m_session.Document();
    m_session.GemTekst(doc.GetCurrent());
    const RangeDialogAnswer a = ask({QStringLiteral("Correct unfinished italics"),
                                     QStringLiteral("Italics will be corrected automatically")});
    if (a.confirmed) {
        modifyRange(doc, a.from, a.to, [this](MQText &t) {
            // balance is the running count of opening minus closing markers across the lines, and
            // open stays true once it is nonzero after any line, so italics opened on one line and
            // closed on the next still send the subtitle to CorrectItalic.
            int balance = 0;
            bool open = false;
            for (const QString &line : t.Lines) {
                int opens = 0, closes = 0;
                FormatText::ExtractItalic(line, opens, closes);
                balance += opens - closes;
                open = open || balance != 0;
            }
            if (open)
                m_dialogs.CorrectItalic(t);
        });
    }
    finish(false);
}

void RangeFormatCommands::FormatRangeUpperLowerCaseClick()
{
    Core::TMemManager &doc = m_session.Document();
    m_session.GemTekst(doc.GetCurrent());
    RangeDialogRequest r{QStringLiteral("Change range to upper or lower case"),
                         QStringLiteral("Text is converted to lower case if checkbox is unmarked")};
    r.checkBox = QStringLiteral("Change to upper case");
    const RangeDialogAnswer a = ask(r);
    if (a.confirmed) {
        modifyRange(doc, a.from, a.to, [&a](MQText &t) {
            for (QString &line : t.Lines)
                line = a.checked ? FormatText::ToUpperKeepingLength(line)
                                 : FormatText::ToLowerKeepingLength(line);
        });
    }
    finish(true);
}

void RangeFormatCommands::FormatRangeJustificationClick()
{
    Core::TMemManager &doc = m_session.Document();
    m_session.GemTekst(doc.GetCurrent());
    RangeDialogRequest r{QStringLiteral("Change justification"),
                         QStringLiteral("Select text range alignment")};
    r.choices = {QStringLiteral("Align left"), QStringLiteral("Align center"),
                 QStringLiteral("Align right")};
    const RangeDialogAnswer a = ask(r);
    if (a.confirmed) {
        // The choice is clamped to 0..2 and shifted to 1..3: Align center (1) gives 2, and an
        // out-of-range 7 gives 3; every line's alignment gets that value.
        const auto value = uint8_t(std::clamp(a.choice, 0, 2) + 1);
        modifyRange(doc, a.from, a.to, [value](MQText &t) { t.Alignment.fill(value); });
    }
    finish(true);
}

void RangeFormatCommands::FormatRangeDeleteClick()
{
    Core::TMemManager &doc = m_session.Document();
    // Stored before the dialog, while the current index still names the edited subtitle: the
    // reload at the end would otherwise throw away what was typed.
    m_session.GemTekst(doc.GetCurrent());
    RangeDialogRequest r{QStringLiteral("Delete a range"),
                         QStringLiteral("Select what will be deleted")};
    r.choices = {QStringLiteral("Subtitle"), QStringLiteral("Text"), QStringLiteral("Notes"),
                 QStringLiteral("Timecodes")};
    const RangeDialogAnswer a = ask(r);
    // This range check also covers DeleteSubtitles, which does not go through modifyRange.
    if (a.confirmed && a.to >= a.from) {
        // FormatMode is held to 1..3, the same values justification writes, and becomes the
        // alignment of each line whose text is cleared.
        const int mode = std::clamp(m_store.FormatMode, 1, 3);
        switch (a.choice) {
        case 0:
            Editing::RangeText::DeleteSubtitles(doc, a.from, a.to);
            break;
        case 1:
            modifyRange(doc, a.from, a.to, [mode](MQText &t) {
                for (QString &line : t.Lines)
                    line.clear();
                t.Alignment.fill(uint8_t(mode));
            });
            break;
        case 2:
            modifyRange(doc, a.from, a.to, [](MQText &t) { t.Notes.clear(); });
            break;
        // Any choice past Notes, not just Timecodes, sets both cues to -1.
        default:
            modifyRange(doc, a.from, a.to, [](MQText &t) { t.InCue = t.OutCue = -1; });
            break;
        }
    }
    // finish clamps because deleting subtitles can shorten the document under the current index.
    finish(true);
}

void RangeFormatCommands::FormatRangeSetTextColorClick()
{
    Core::TMemManager &doc = m_session.Document();
    RangeDialogRequest r{QStringLiteral("Color format a range of subtitles"),
                         QStringLiteral("Select what will be colored")};
    r.colorButton = true;
    const RangeDialogAnswer a = ask(r);
    if (a.confirmed) {
        m_session.GemTekst(doc.GetCurrent());
        // With removeColor the tag is empty, so the lambda only strips the existing tags.
        const QString tag = a.removeColor ? QString() : a.colorTag;
        modifyRange(doc, a.from, a.to, [&tag](MQText &t) {
            // Every tag goes, as removing tag 0 as often as there are tags does.
            for (QString &line : t.Lines)
                line = Core::StripTagMarkers(line);
            t.Tags.clear();
            if (tag.isEmpty())
                return;
            // Only the first non-empty row starts the tag, and it runs to one past the end of the
            // last row: with row 0 empty, row 1 "abc" and a last row "hello", the tag spans (1,1)
            // to (6, MaxLines - 1).
            for (int row = 0; row < MaxLines; ++row) {
                if (t.Lines[size_t(row)].isEmpty())
                    continue;
                Core::TMemManager::AddTagToLines(
                    t, QPoint(1, row), QPoint(int(t.Lines[MaxLines - 1].size()) + 1, MaxLines - 1),
                    tag);
                // The break leaves one tag per subtitle; a subtitle whose rows are all empty gets
                // none.
                break;
            }
        });
    }
    finish(false);
}

void RangeFormatCommands::FormatRangeChangeTextTypeClick()
{
    Core::TMemManager &doc = m_session.Document();
    m_session.GemTekst(doc.GetCurrent());
    RangeDialogRequest r{QStringLiteral("Change text type"),
                         QStringLiteral("Select textrange type")};
    r.choices = {QStringLiteral("Normal"), QStringLiteral("Teletext"), QString()};
    const RangeDialogAnswer a = ask(r);
    if (a.confirmed) {
        // Choice 1 gives Teletext; every other choice, the blank third included, gives Normal.
        const auto type = a.choice == 1 ? Core::MQTextType::Teletext : Core::MQTextType::Normal;
        modifyRange(doc, a.from, a.to, [type](MQText &t) { t.TextType = type; });
    }
    finish(true);
}

void RangeFormatCommands::FormatRangeDeleteLineClick()
{
    Core::TMemManager &doc = m_session.Document();
    // Stored first, as for Delete a range.
    m_session.GemTekst(doc.GetCurrent());
    RangeDialogRequest r{QStringLiteral("Delete a range of lines"),
                         QStringLiteral("Select which line will be deleted")};
    r.editLabel = QStringLiteral("Select line:");
    r.editText = QStringLiteral("0");
    const RangeDialogAnswer a = ask(r);
    if (!a.confirmed) {
        finish(true);
        return;
    }
    bool number = false;
    // The text is trimmed first, so " 2 " reads as 2; anything that is not a whole number is
    // reported and the document is left unchanged.
    const int n = a.editText.trimmed().toInt(&number);
    if (!number) {
        m_prompts.message(Platform::Prompts::Kind::Error,
                          QStringLiteral("'%1' is not a valid integer value").arg(a.editText),
                          Platform::Prompts::Button::Ok);
        return;
    }
    // n must lie in 0..MaxLines - 1 so that the index used below stays inside Lines.
    if (n >= MaxLines) {
        m_prompts.showMessage(QStringLiteral("Max value for line is ") +
                              QString::number(MaxLines - 1));
        return;
    }
    if (n < 0) {
        m_prompts.showMessage(QStringLiteral("Min value for line is 0"));
        return;
    }
    // Lines are counted from the bottom: n = 0 clears Lines[MaxLines - 1], the last one, and n =
    // MaxLines - 1 clears Lines[0].
    modifyRange(doc, a.from, a.to, [n](MQText &t) { t.Lines[size_t(MaxLines - 1 - n)].clear(); });
    // An empty document gets one empty subtitle before the reload.
    if (doc.Count() == 0)
        doc.AddEmpty();
    finish(true);
}

} // namespace Mq::App
