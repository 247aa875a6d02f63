// SPDX-License-Identifier: GPL-3.0-or-later
// The Format menu's commands on the subtitle in the editor: italics, justification, dialogue
// dash, font colours, line and word moves, split, merge, word deletion, text type and the format
// mode. Commands that change the document store the editor first and record one undo step;
// the editor-only ones leave the store to the next GemTekst.
//
// The colour items carry their tag text in QAction::data() (empty for "Remove color
// formatting"), so the range dialog's colour button can copy the submenu "FormatColorSubmenu".
// References must outlive the controller. GUI thread only.
#pragma once

#include "../commandarea.h"
#include "formatids.h"

#include <QString>

#include <functional>

class QAction;

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

class EditorSession;
class Preferences;

// The eight font colours: item name, caption, tag text and swatch.
struct FontColor
{
    CommandId name;
    const char *caption;
    QString tag;
    QString swatch;
};
const QList<FontColor> &FontColors();
// The tag text for a caption ("White" ... "Black"); empty when there is none.
QString FontColorTag(const QString &caption);

class FormatCommands final : public CommandArea
{
public:
    FormatCommands(EditorSession &session, const Preferences &preferences,
                   Core::TRegistryManager &store, Platform::Prompts::Prompts &prompts);

    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();

    void FormatToggleItalicClick();
    void FormatToggleJustificationClick();
    void FormatToggleLineJustificationClick();
    void FormatLineJustification(int value); // left 1, center 2, right 3
    void FormatToggleEmdashClick();
    // wholeSubtitle: an "Apply last used color" item; Ctrl held also counts.
    void FormatSetColor(const QString &tag, bool wholeSubtitle);
    void FormatColorRemoveColorTagClick();
    void FormatMoveLineUpClick();
    void FormatMoveLineDownClick();
    void FormatMoveLastWordDownClick();
    void FormatMoveFirstWordUpClick();
    void FormatToggleTextTypeClick();
    void FormatSplitClick();
    void FormatMergeClick();
    void FormatDeletepreviouswordClick();
    void FormatDeletenextword1Click();
    void SetFormatMode(int mode);
    // All 12 rows of subtitle index take the format mode and the editor's text type.
    void SetFormat(int index);

    // The colour last applied; empty after white or after removing colours. Typing into an empty
    // row starts it with this colour.
    const QString &LastColorTag() const { return m_lastColorTag; }
    // The tag of the "Font color" button's remembered item.
    QString ButtonColorTag() const;

    // Whether Ctrl is held (colour to the whole subtitle): the keyboard's; a test may give its own.
    std::function<bool()> CtrlHeld = ControlHeldNow;

private:
    static bool ControlHeldNow();
    void chooseColor(QAction *item);
    void reload(int index);

    EditorSession &m_session;
    const Preferences &m_prefs;
    Core::TRegistryManager &m_store;
    Platform::Prompts::Prompts &m_prompts;
    CommandRegistry *m_commands = nullptr;
    QString m_lastColorTag;
    QString m_buttonTag;
};

} // namespace Mq::App
