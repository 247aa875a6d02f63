// SPDX-License-Identifier: GPL-3.0-or-later
// The spell check (FormatSpellcheck and its button) and the character map (EditInsertCharacter):
// the controller makes both windows on first use, owns the spell engine (also made on first use,
// so a start-up never loads a dictionary it does not need) and moves the editor to each
// subtitle the spell-check window reports. The character map inserts through the main window's
// message WindowMessage::InsertText.
//
// References must outlive the controller; the windows are Qt children of window and are freed
// with the controller. GUI thread only.
#pragma once

#include "../commandarea.h"
#include "dialogs.h"
#include "spellids.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace Mq::Core {
class TSimpleMsgObj;
}
namespace Mq::Platform::Prompts {
class Prompts;
}
namespace Mq::Editing::Spell {
class SpellEngine;
namespace Dialogs {
class TSpellCheck;
}
} // namespace Mq::Editing::Spell
namespace Mq::Editing::Charmap::Dialogs {
class TUnicodeMapperForm;
}

namespace Mq::App {

class DocumentHolder;
class EditorSession;
class IWindowShell;
class Preferences;

class SpellCommands final : public CommandArea
{
public:
    SpellCommands(DocumentHolder &document, EditorSession &session, const Preferences &preferences,
                  Platform::Prompts::Prompts &prompts, QWidget *window, IWindowShell &shell,
                  ToolDialogs &tools);
    ~SpellCommands() override;

    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();
    void FormatSpellcheckClick();
    // Opens the character map with the editor's font, inserting through message.
    void EditInsertCharacterClick(const QString &fontName, Core::TSimpleMsgObj &message);

    // The engine of the spell check and the preferences' spell pages.
    Editing::Spell::SpellEngine &Engine();
    // The windows, null until first opened.
    Editing::Spell::Dialogs::TSpellCheck *SpellCheckWindow() const;
    Editing::Charmap::Dialogs::TUnicodeMapperForm *CharacterMapWindow() const;

    // Makes the engine: hunspell over the user's, the program's and the system's dictionaries; a
    // test may give its own.
    std::function<std::unique_ptr<Editing::Spell::SpellEngine>()> MakeEngine;

    // The hunspell engine of the program: "Marrowquill/Dictionaries" in the documents folder.
    static std::unique_ptr<Editing::Spell::SpellEngine> MakeDefaultEngine();

private:
    void show(int index);

    DocumentHolder &m_document;
    EditorSession &m_session;
    const Preferences &m_preferences;
    Platform::Prompts::Prompts &m_prompts;
    IWindowShell &m_shell;
    ToolDialogs &m_tools; // the spell check's Configure: the preferences at "Spell check"
    QWidget *m_window;
    std::unique_ptr<Editing::Spell::SpellEngine> m_engine;
    QPointer<Editing::Spell::Dialogs::TSpellCheck> m_spellCheck;
    QPointer<Editing::Charmap::Dialogs::TUnicodeMapperForm> m_characterMap;
};

} // namespace Mq::App
