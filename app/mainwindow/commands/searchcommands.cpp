// SPDX-License-Identifier: GPL-3.0-or-later
#include "searchcommands.h"

#include "../commandregistry.h"
#include "../editorbridge.h"
#include "../editorcontrol.h"
#include "../session.h"
#include "../windowshell.h"

#include <app/preferences/languages.h>
#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <editing/gotoprops/dialogs/gotoform.h>
#include <editing/gotoprops/dialogs/propertiesform.h>
#include <editing/search/dialogs/searchdialog.h>
#include <editing/widgets/subtitlecontrol.h>
#include <platform/prompts/prompts.h>

#include <QDialog>
#include <QWidget>

namespace Mq::App {

using Editing::Search::SearchDialog;
using Editing::Search::SearchOptions;
using Editing::Search::SearchPosition;
using Platform::Prompts::Button;
using Platform::Prompts::Kind;

// Only stores the collaborators. No dialog is made here, so m_find, m_replace, m_goto and
// m_properties stay null until their accessors first run.
SearchCommands::SearchCommands(DocumentHolder &document, EditorBridge &bridge,
                               IEditorControl &editor, Platform::Prompts::Prompts &prompts,
                               const Preferences &preferences, QWidget *window, IWindowShell &shell,
                               FileSession &session)
    : m_document(document), m_bridge(bridge), m_editor(editor), m_prompts(prompts),
      m_preferences(preferences), m_shell(shell), m_session(session), m_window(window)
{}

SearchCommands::~SearchCommands() = default;

// Makes the find dialog on first call, as a child of m_window. Its Find Next searches as
// Sender::Find, and closing it clears the hit so a later search does not go on from an old
// position. Each connection has the dialog as its context, so it ends when the dialog does.
SearchDialog &SearchCommands::FindDialog()
{
    if (!m_find) {
        m_find = new SearchDialog(SearchDialog::Kind::Find, m_window);
        QObject::connect(m_find, &SearchDialog::findNext, m_find, [this] { find(Sender::Find); });
        QObject::connect(m_find, &SearchDialog::closed, m_find, [this] { resetHit(); });
    }
    return *m_find;
}

// Made on first call like FindDialog. Find Next searches as Sender::Replace, which takes this
// dialog's text and options. Replace and Replace All go to replace(false) and replace(true).
// Closing it clears the hit.
SearchDialog &SearchCommands::ReplaceDialog()
{
    if (!m_replace) {
        m_replace = new SearchDialog(SearchDialog::Kind::Replace, m_window);
        QObject::connect(m_replace, &SearchDialog::findNext, m_replace,
                         [this] { find(Sender::Replace); });
        QObject::connect(m_replace, &SearchDialog::replaceOne, m_replace,
                         [this] { replace(false); });
        QObject::connect(m_replace, &SearchDialog::replaceAll, m_replace,
                         [this] { replace(true); });
        QObject::connect(m_replace, &SearchDialog::closed, m_replace, [this] { resetHit(); });
    }
    return *m_replace;
}

Editing::GotoProps::TGotoForm &SearchCommands::GotoForm()
{
    if (!m_goto)
        m_goto = new Editing::GotoProps::TGotoForm(m_prompts, m_window);
    return *m_goto;
}

Editing::GotoProps::TPropertiesForm &SearchCommands::PropertiesForm()
{
    if (!m_properties)
        m_properties = new Editing::GotoProps::TPropertiesForm(m_window);
    return *m_properties;
}

// The array is static constexpr, so the span handed out stays valid for the program's whole run.
std::span<const CommandDef> SearchCommands::Definitions()
{
    static constexpr CommandDef commands[] = {
        {Cmd::FileProperties, "P&roperties"},
        {Cmd::SearchFind, "&Find.."},
        {Cmd::SearchReplace, "&Replace"},
        {Cmd::SearchSearchagain, "&Search again"},
        {Cmd::SearchGotoTextnumber, "&Go to text number"},
        {Cmd::SearchGotoNextNote, "Go to &next note"},
        {Cmd::SearchGotoPreviousNote, "Go to &previous note"},
        {Cmd::SearchFindinfiles, "Find in files"},
        {Cmd::SearchIncrementalsearch, "Incremental search"},
    };
    return commands;
}

// Each lambda captures this, so this object must outlive the bindings made on context.
void SearchCommands::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    commands.bind(Cmd::SearchFind, context, [this] { SearchFindClick(); });
    commands.bind(Cmd::SearchReplace, context, [this] { SearchReplaceClick(); });
    commands.bind(Cmd::SearchSearchagain, context, [this] { SearchAgainClick(); });
    commands.bind(Cmd::SearchGotoTextnumber, context, [this] { SearchGotoTextnumberClick(); });
    commands.bind(Cmd::SearchGotoNextNote, context, [this] { SearchGotoNextNoteClick(); });
    commands.bind(Cmd::SearchGotoPreviousNote, context, [this] { SearchGotoPreviousNoteClick(); });
    commands.bind(Cmd::FileProperties, context, [this] { FilePropertiesClick(); });
}

// Clears the hit and the finished flag before showing the dialog, so the first Find Next does not
// carry on from an earlier search. The dialog opens modeless at the shell's dialog place and is
// brought to the front.
void SearchCommands::SearchFindClick()
{
    resetHit();
    m_finished = false;
    SearchDialog &dialog = FindDialog();
    dialog.move(m_shell.DialogPlace());
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

// Also clears m_replaced, so Replaced() reports only replacements made since this dialog was
// opened.
void SearchCommands::SearchReplaceClick()
{
    resetHit();
    m_finished = false;
    m_replaced = false;
    SearchDialog &dialog = ReplaceDialog();
    dialog.move(m_shell.DialogPlace());
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

// Reuses m_text from the last search. With Sender::Again neither dialog's text is read, only the
// find dialog's options.
void SearchCommands::SearchAgainClick()
{
    find(Sender::Again);
}

// Stores the editor first so the search sees the latest typing. Find and Replace take their string
// from their own dialog. Reading the direction calls FindDialog(), which makes the find dialog
// even when only Replace was ever opened.
bool SearchCommands::find(Sender sender)
{
    // "Finished" tells of the last search only: one that runs out sets it again.
    m_finished = false;
    m_shell.StoreEditor();
    SearchOptions options = FindDialog().options();
    if (sender == Sender::Find) {
        m_text = FindDialog().findText();
    } else if (sender == Sender::Replace) {
        m_text = ReplaceDialog().findText();
        options = ReplaceDialog().options();
        // The direction is always the find dialog's.
        options.down = FindDialog().options().down;
    }
    // An empty string is an error here, which includes Search again before any search. m_finished
    // stays false in this case, and replace uses that to tell this case from a search that ran
    // out.
    if (m_text.isEmpty()) {
        m_prompts.message(Kind::Error, QStringLiteral("Error no searchstring defined!"),
                          Button::Ok);
        return false;
    }
    const Core::TMemManager &doc = m_document.current();
    // The search starts from the current subtitle and is given the last hit and whether it serves
    // Replace.
    const SearchPosition hit = Editing::Search::SearchDocument(
        doc, doc.GetCurrent(), m_text, options, sender == Sender::Replace, m_hit);
    // Only Find and Search again report "not found" here; replace shows its own finished message.
    // Either way the hit is cleared and m_finished is set.
    if (!hit.valid()) {
        if (sender != Sender::Replace)
            m_prompts.message(Kind::Information, QStringLiteral("Search string not found!"),
                              Button::Ok);
        resetHit();
        m_finished = true;
        return false;
    }
    // The selection is as long as the search string.
    showHit(hit, int(m_text.size()));
    return true;
}

// Loads subtitle index into the editor and its preview; callers set the document's current index
// first.
void SearchCommands::load(int index)
{
    m_bridge.HentTekst(index, true);
    m_bridge.HentPreviewTekst(index);
}

// Records the hit, makes its subtitle current and loads it, then places the caret and, for a
// TSubtitleControl, selects the match. Example: a hit at column 4, row 10 with a 5-character
// string selects from (4,10) to (9,10).
void SearchCommands::showHit(const SearchPosition &hit, int length)
{
    m_hit = hit;
    Core::TMemManager &doc = m_document.current();
    doc.SetCurrent(hit.subtitle);
    load(hit.subtitle);
    m_editor.SetCaretXY(QPoint(hit.column, hit.row));
    m_editor.widget()->setFocus(Qt::OtherFocusReason);
    if (auto *control = qobject_cast<Editing::Widgets::TSubtitleControl *>(m_editor.widget())) {
        control->Model().SetSelStart(QPoint(hit.column, hit.row));
        control->Model().SetSelEnd(QPoint(hit.column + length, hit.row));
    }
}

// A kept hit counts only if it lies in the current subtitle; a hit left over from another subtitle
// means a new search first.
void SearchCommands::replace(bool all)
{
    m_shell.StoreEditor();
    Core::TMemManager &doc = m_document.current();
    const bool hasHit = m_hit.valid() && m_hit.subtitle == doc.GetCurrent();
    if (!hasHit) {
        // A failed find with m_finished set means the document ran out, so the finished message is
        // shown. A failed find without it was the empty-string error, which find already reported.
        if (!find(Sender::Replace)) {
            if (!m_finished)
                return; // no search text: find said so
            m_prompts.message(Kind::Information,
                              QStringLiteral("Marrowquill is finished searching through document!"),
                              Button::Ok);
            return;
        }
        // A Replace click without a current hit only finds the next one.
        if (!all)
            return;
    }
    const QString text = ReplaceDialog().findText();
    const QString with = ReplaceDialog().replaceText();
    SearchOptions options = ReplaceDialog().options();
    options.down = FindDialog().options().down;
    // Replace All runs from the current hit. When anything was replaced, the last subtitle changed
    // becomes current and is loaded. Whatever the count, the hit is cleared, m_finished is set and
    // the finished message is shown.
    if (all) {
        const Editing::Search::ReplaceAllResult r =
            Editing::Search::ReplaceAll(doc, m_hit, text, with, options);
        if (r.count > 0) {
            m_replaced = true;
            doc.SetCurrent(r.lastHit.subtitle);
            load(r.lastHit.subtitle);
        }
        resetHit();
        m_finished = true;
        m_prompts.message(Kind::Information,
                          QStringLiteral("Marrowquill is finished searching through document!"),
                          Button::Ok);
        return;
    }
    // A negative result means the text at the hit no longer matches.
    const int past = Editing::Search::ReplaceAt(doc, m_hit, text, with, options);
    if (past < 0) {
        // The row changed since the hit was shown: look again from there.
        find(Sender::Replace);
        return;
    }
    m_replaced = true;
    load(m_hit.subtitle);
    // Hits are taken beyond the hit column: the next may start right after the replacement.
    m_hit.column = past - 1;
    // Example: replacing "cat" at column 4 with "horse" gives past 9. The hit column becomes 8, so
    // the next match may begin at column 9, and the caret sits at 9.
    m_editor.SetCaretXY(QPoint(past, m_hit.row));
    // Finding again at once means each Replace click replaces one match and shows the next.
    find(Sender::Replace);
}

// The form is given the current index and the last index. After the modal run the editor is stored
// whatever the answer was.
void SearchCommands::SearchGotoTextnumberClick()
{
    Core::TMemManager &doc = m_document.current();
    Editing::GotoProps::TGotoForm &form = GotoForm();
    form.SetRange(doc.GetCurrent(), doc.Count() - 1);
    ExecDialog(form);
    m_shell.StoreEditor();
    int index = form.Result();
    // Go to end takes priority over the typed number. A result of -1 means no number was chosen,
    // and then nothing changes.
    if (form.GoToEnd()) {
        index = doc.Count() - 1;
    } else if (index == -1) {
        return;
    } else if (index >= doc.Count() || index < 0) {
        // The dialog limits the number itself; this guards what it returns.
        m_prompts.message(Kind::Error, QStringLiteral("Error Goto value too high!"), Button::Ok);
        load(doc.GetCurrent());
        return;
    }
    doc.SetCurrent(index);
    load(index);
}

void SearchCommands::SearchGotoNextNoteClick()
{
    gotoNote(true);
}

void SearchCommands::SearchGotoPreviousNoteClick()
{
    gotoNote(false);
}

// NextNote gives a negative index when no note lies in that direction. Nothing changes then, and
// the editor is not even stored.
void SearchCommands::gotoNote(bool forward)
{
    Core::TMemManager &doc = m_document.current();
    const int index = Editing::Search::NextNote(doc, doc.GetCurrent(), forward);
    if (index < 0)
        return;
    m_shell.StoreEditor();
    doc.SetCurrent(index);
    load(index);
}

// Works on a copy of the metadata. Only an accepted dialog that changed the copy writes it back
// and marks the session modified.
void SearchCommands::FilePropertiesClick()
{
    m_shell.StoreEditor();
    Core::TMemManager &doc = m_document.current();
    Core::MetaData meta = doc.GetMetaData();
    // The preferences' language list and selection, as they are now.
    Editing::GotoProps::TPropertiesForm &form = PropertiesForm();
    // The form gets the copy plus two callbacks. One builds the language list from
    // SupportedLanguages; the other gives the index of the preferences' chosen language, or -1
    // when no name matches.
    form.SetPreferences(
        &meta,
        [] {
            QList<Editing::GotoProps::LanguageItem> items;
            // A language without info gets an empty English name.
            for (const LanguageChoice &choice : SupportedLanguages())
                items.append(
                    {choice.localizedName,
                     choice.info ? QString::fromLatin1(choice.info->englishLanguage) : QString(),
                     choice.abbreviation});
            return items;
        },
        [this] {
            const QList<LanguageChoice> languages = SupportedLanguages();
            for (int i = 0; i < languages.size(); ++i) {
                if (languages[i].localizedName == m_preferences.LanguageSetComboBox)
                    return i;
            }
            return -1;
        });
    const bool accepted = ExecDialog(form);
    // Cleared once the dialog ends, so the form keeps no pointer to the local meta or to a lambda
    // capturing this.
    form.SetPreferences(nullptr, nullptr, nullptr);
    if (!accepted || meta == doc.GetMetaData())
        return;
    doc.SetMetaData(meta);
    // A change to save like any other; no undo step takes the properties back, so no place in
    // the undo list is the saved file.
    doc.ForgetSavedMark();
    m_session.Modified = true;
}

// The default for ExecDialog: a real modal loop.
bool SearchCommands::RunModal(QDialog &dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

} // namespace Mq::App
