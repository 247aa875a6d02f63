// SPDX-License-Identifier: GPL-3.0-or-later
#include "spellcommands.h"

#include "../commandregistry.h"
#include "../windowshell.h"
#include "editorsession.h"

#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <core/logging.h>
#include <core/memmanager.h>
#include <core/settings/folders.h>
#include <core/utils.h>
#include <editing/charmap/dialogs/unicodemapperform.h>
#include <editing/spell/dialogs/spellcheckdialog.h>
#include <editing/spell/hunspellengine.h>
#include <editing/spell/spellfiles.h>
#include <platform/prompts/prompts.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Mq::App {

using Editing::Charmap::Dialogs::TUnicodeMapperForm;
using Editing::Spell::Dialogs::TSpellCheck;

// MakeEngine starts as MakeDefaultEngine and can be replaced before the first Engine() call; no
// engine is made here.
SpellCommands::SpellCommands(DocumentHolder &document, EditorSession &session,
                             const Preferences &preferences, Platform::Prompts::Prompts &prompts,
                             QWidget *window, IWindowShell &shell, ToolDialogs &tools)
    : MakeEngine(MakeDefaultEngine), m_document(document), m_session(session),
      m_preferences(preferences), m_prompts(prompts), m_shell(shell), m_tools(tools),
      m_window(window)
{
    // The walk keeps the document it checks: a replaced document ends the check.
    QObject::connect(&m_document, &DocumentHolder::documentReplaced, m_window, [this] {
        // Only a visible check window is closed; a hidden one, or one never made, needs nothing.
        if (m_spellCheck && m_spellCheck->isVisible())
            m_spellCheck->close();
    });
}

SpellCommands::~SpellCommands()
{
    // The windows use the engine: they go first.
    delete m_spellCheck.data();
    delete m_characterMap.data();
}

TSpellCheck *SpellCommands::SpellCheckWindow() const
{
    return m_spellCheck;
}

TUnicodeMapperForm *SpellCommands::CharacterMapWindow() const
{
    return m_characterMap;
}

std::span<const CommandDef> SpellCommands::Definitions()
{
    static constexpr CommandDef commands[] = {
        {Cmd::FormatSpellcheck, "Spell check"},
        {Cmd::FormatSpellcheckButton,
         "Spell",
         nullptr,
         "Perform a spell check",
         0,
         {"tools-check-spelling", "abc", 0x7d5a2f}},
    };
    return commands;
}

void SpellCommands::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    for (CommandId name : {Cmd::FormatSpellcheck, Cmd::FormatSpellcheckButton})
        commands.bind(name, context, [this] { FormatSpellcheckClick(); });
}

// The user's word list is named after the user with the extension .adu and lives in the
// Dictionaries folder under Documents.
std::unique_ptr<Editing::Spell::SpellEngine> SpellCommands::MakeDefaultEngine()
{
    using namespace Editing::Spell;
    QString documents;
    Core::GetDocumentsFolder(documents);
    const QString folder = documents + QStringLiteral("/Marrowquill/Dictionaries");
    const QString user = CurrentUserName();
    // A word list left in the program's folder is taken over once, when it reads as one.
    const QString list = user + QStringLiteral(".adu");
    const QString old = QDir(QCoreApplication::applicationDirPath()).filePath(list);
    // The copy happens only when all of these hold: there is a user name, the program folder has a
    // file of that name, the dictionary folder has none yet, the folder can be made, and the old
    // list loads with at least one word. An existing list is never overwritten.
    if (!user.isEmpty() && QFileInfo(old).isFile() && !QFileInfo(folder + "/" + list).exists() &&
        QDir().mkpath(folder) && !LoadWordList(old).isEmpty())
        SaveWordList(folder + "/" + list, LoadWordList(old));
    // The search list is the data folder followed by the system's dictionary folders.
    QStringList search{Core::GetDataFolder()};
    search += SystemDictionaryFolders();
    return std::make_unique<HunspellEngine>(folder, search, user);
}

// Made on first use. When MakeEngine gives null, a NullSpellEngine is used instead, so the
// returned reference is always to an engine and MakeEngine is not called again.
Editing::Spell::SpellEngine &SpellCommands::Engine()
{
    if (!m_engine)
        m_engine = MakeEngine();
    if (!m_engine)
        m_engine = std::make_unique<Editing::Spell::NullSpellEngine>();
    return *m_engine;
}

// An index outside the document falls back to the current subtitle; -1 is how the finished
// connection asks for it. If there is still no valid index, as in an empty document, nothing is
// shown.
void SpellCommands::show(int index)
{
    Core::TMemManager &doc = m_document.current();
    if (index < 0 || index >= doc.Count())
        index = doc.GetCurrent();
    if (index < 0 || index >= doc.Count())
        return;
    doc.SetCurrent(index);
    m_session.HentTekst(index, false);
    m_session.HentPreviewTekst(index);
}

// Stores the editor first so the check reads the latest edits. A non-empty reason from
// unavailable() stops the check and is shown to the subtitler.
void SpellCommands::FormatSpellcheckClick()
{
    m_shell.StoreEditor();
    if (const QString why = Engine().unavailable(); !why.isEmpty()) {
        m_prompts.message(Platform::Prompts::Kind::Error,
                          QStringLiteral("Error the spell check is not available: ") + why,
                          Platform::Prompts::Button::Ok);
        return;
    }
    // Made once. Its signals store the editor before an answer changes text, move to each subtitle
    // it reports, open the preferences' spell page on the same engine, and show the current
    // subtitle when it finishes.
    if (!m_spellCheck) {
        m_spellCheck = new TSpellCheck(m_prompts, m_window);
        QObject::connect(m_spellCheck, &TSpellCheck::answerStarting, m_window,
                         [this] { m_shell.StoreEditor(); });
        QObject::connect(m_spellCheck, &TSpellCheck::answered, m_window,
                         [this](int index) { show(index); });
        QObject::connect(m_spellCheck, &TSpellCheck::configureRequested, m_window, [this] {
            m_tools.ShowPreferences(QStringLiteral("Spell check"), Engine());
        });
        QObject::connect(m_spellCheck, &QDialog::finished, m_window, [this] { show(-1); });
    }
    // A check already open is closed and started again from the current subtitle with fresh
    // values.
    if (m_spellCheck->isVisible())
        m_spellCheck->close();
    Core::TMemManager &doc = m_document.current();
    m_spellCheck->SetPreDefValues(doc, doc.GetCurrent(), Engine(),
                                  m_preferences.SplitSuggestCheckBox);
    m_spellCheck->show();
    m_spellCheck->raise();
    m_spellCheck->activateWindow();
}

// The form is kept after it is first made; each call hands it the current font and the message to
// insert through.
void SpellCommands::EditInsertCharacterClick(const QString &fontName, Core::TSimpleMsgObj &message)
{
    if (!m_characterMap)
        m_characterMap = new TUnicodeMapperForm(m_window);
    m_characterMap->SetPreferences(fontName, &message);
    m_characterMap->show();
    m_characterMap->raise();
    m_characterMap->activateWindow();
}

} // namespace Mq::App
