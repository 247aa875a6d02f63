// SPDX-License-Identifier: GPL-3.0-or-later
#include "webcommands.h"

#include "../commandregistry.h"
#include "../editorbridge.h"
#include "../windowshell.h"
#include <app/preferences/languages.h>
#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <app/update/widgets/updatewindow.h>
#include <core/memmanager.h>
#include <editing/translate/dialogs/autotranslateform.h>
#include <platform/prompts/prompts.h>

#include <QWidget>

namespace Mq::App {

using Platform::Prompts::Button;
using Platform::Prompts::Kind;

// Only references and the parent pointer are kept; the update window is created here at once,
// while the translation form stays null until the first Auto translate.
WebCommands::WebCommands(DocumentHolder &document, EditorBridge &bridge,
                         Core::TRegistryManager &store, const Preferences &preferences,
                         Platform::Prompts::Prompts &prompts, QWidget *parent, IWindowShell &shell)
    : m_document(document), m_bridge(bridge), m_store(store), m_preferences(preferences),
      m_prompts(prompts), m_parent(parent), m_shell(shell),
      m_updateWindow(new Update::TFormUpdateWindow(prompts, parent))
{}

WebCommands::~WebCommands() = default;

// The table is a function-local static constexpr array, so the returned span stays valid for the
// whole run.
std::span<const CommandDef> WebCommands::Definitions()
{
    static constexpr CommandDef commands[] = {
        {Cmd::ToolsAutoTranslate, "Auto translate"},
        {Cmd::HelpUpdateProgram, "&Update program"},
    };
    return commands;
}

void WebCommands::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    // Each lambda captures this with no guard, so this object must stay alive as long as either
    // command can fire.
    commands.bind(Cmd::ToolsAutoTranslate, context, [this] { ToolsAutoTranslateClick(); });
    commands.bind(Cmd::HelpUpdateProgram, context, [this] { HelpUpdateProgramClick(); });
}

void WebCommands::ToolsAutoTranslateClick()
{
    // The editor's text goes into the document first, so the translation dialog works on what was
    // just typed.
    m_shell.StoreEditor();
    const QList<LanguageChoice> choices = SupportedLanguages();
    const LanguageChoice chosen = GetSelectedLocale(choices, m_preferences.LanguageSetComboBox);
    QList<Editing::Translate::Dialogs::LanguageItem> languages;
    int selected = -1;
    // The index is taken before the append, so it is the matching item's place in languages: if
    // the third choice matches, size is 2 and selected is 2; with no match it stays -1.
    for (const LanguageChoice &c : choices) {
        if (c.lcid == chosen.lcid)
            selected = int(languages.size());
        // A choice without language info is offered with an empty ISO 639 code.
        languages.append({c.localizedName, c.info ? c.info->iso639() : QString(), c.abbreviation});
    }
    Core::TMemManager &doc = m_document.current();
    // Made once and reused, so its choices hold between openings.
    if (!m_translateForm)
        m_translateForm = new Editing::Translate::Dialogs::TAutotranslateForm(m_prompts, m_parent);
    // The service settings are read from the store at every opening, so a change made there since
    // the last opening is picked up.
    m_translateForm->SetPreferences(&doc, languages, selected, true,
                                    Editing::Translate::ServiceSettings::FromStore(m_store));
    // exec blocks until the dialog closes; only then are the editor and the preview loaded again.
    m_translateForm->exec();
    // The current subtitle is loaded again into the editor and the preview, so they show the
    // document as the dialog left it.
    m_bridge.HentTekst(doc.GetCurrent(), true);
    m_bridge.HentPreviewTekst(doc.GetCurrent());
    // The on-top dialog is gone; typing goes on in the main window, not in whatever the window
    // manager picks.
    if (m_parent) {
        m_parent->window()->raise();
        m_parent->window()->activateWindow();
    }
}

void WebCommands::HelpUpdateProgramClick()
{
    // Only the two outcomes below get a message box here.
    switch (m_updateWindow->CheckNow()) {
    case Update::CheckResult::NoNewerVersion:
        m_prompts.message(Kind::Information,
                          QStringLiteral("You are using the latest version of Marrowquill."),
                          Button::Ok);
        break;
    case Update::CheckResult::Busy:
        m_prompts.message(Kind::Information,
                          QStringLiteral("The program is already looking for a newer version."),
                          Button::Ok);
        break;
    default: // the check told the user itself
        break;
    }
}

} // namespace Mq::App
