// SPDX-License-Identifier: GPL-3.0-or-later
// The global check ("Global &check", Format menu and tool-bar button): walks the subtitles from
// the current one to the end, stops at each error a switched-on rule reports, shows it in the
// modeless global-check dialog and waits there (a QEventLoop ended by the dialog's answer) until
// the subtitler goes on, stops, jumps to another error or changes the check settings.
//
// Owns the main window's check object (CueChecker, also behind the editor's line wrap) and, unless
// one is injected, the dialog. Menus and tool-bar buttons are disabled during the walk and
// restored afterwards, whatever ends it. The walk does not start twice; closing the window
// while it waits ends it first (AbortWalk). References must outlive the controller. GUI thread.
#pragma once

#include "../commandarea.h"
#include "checkids.h"
#include "dialogs.h"

#include <editing/check/checksettings.h>
#include <editing/check/globalcheckdialog.h>

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QEventLoop;
class QWidget;

namespace Mq::Core {
class TMemManager;
}
namespace Mq::Editing::Check {
class TMarrowquillCheck;
} // namespace Mq::Editing::Check
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

class DocumentHolder;
class EditorBridge;
class MenuState;
class Preferences;
class SpellCommands;

// The check switches and limits as the preferences hold them now.
Editing::Check::CheckSettings CheckSettingsFrom(const Preferences &preferences);

struct CheckContext
{
    DocumentHolder &document;
    EditorBridge &editor;
    CommandRegistry &commands;
    MenuState &menus;
    const Preferences &preferences;
    Platform::Prompts::Prompts &prompts;
    QWidget *window;      // the dialog's parent
    ToolDialogs &tools;   // the preferences, from the dialog's Settings button
    SpellCommands &spell; // the engine the preferences' spell pages edit
};

class CheckCommands final : public QObject,
                            public CommandArea,
                            private Editing::Check::IGlobalCheckAnswers
{
    Q_OBJECT

public:
    // dialog: null makes the "Global check" dialog; an injected one is not owned. reference: the
    // editor's measure at output size (a failure to measure is logged and counts as fitting).
    CheckCommands(const CheckContext &context, Editing::Check::ReferenceMeasure reference = {},
                  Editing::Check::IGlobalCheckDialog *dialog = nullptr);
    ~CheckCommands() override;

    // FormatGlobalcheck and its tool-bar button.
    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();

    Editing::Check::TMarrowquillCheck &CueChecker() const { return *m_check; }

    void FormatGlobalcheckClick();
    // Makes index current, shows the check's message and waits for the answer: true to go on.
    // A jump the subtitler made meanwhile is in *jumpedTo (else -1), with the message of the
    // error chosen in *jumpedMessage; Yes then goes on after that error.
    bool ShowCheckError(int index, int *jumpedTo = nullptr, QString *jumpedMessage = nullptr);
    // Moves the editor to index (clamped), storing what was typed first.
    void GlobalCheckJump(int index);

    bool Running() const { return m_running; }
    // Ends a walk that is waiting, as "No" would; false when no walk runs.
    bool AbortWalk();

signals:
    // The preferences window was shown from the check: the window applies them again.
    void preferencesShown();

private:
    class MenuLock;
    struct Wait;

    // The dialog's answers: to the walk's current wait; between waits they are ignored.
    void Answer(bool goOn) override;
    void Jump(int index, const QString &message) override;
    void Settings() override;

    void walk();
    // How many of subtitle index's errors come up to the first with message (0: none has it).
    int errorsUpTo(int index, const QString &message);
    void storeEditor();
    Core::TMemManager &document() const;

    CheckContext m_c;
    std::unique_ptr<Editing::Check::TMarrowquillCheck> m_check;
    std::unique_ptr<Editing::Check::IGlobalCheckDialog> m_ownDialog;
    Editing::Check::IGlobalCheckDialog *m_dialog;
    Editing::Check::CheckSettings m_settings;
    bool m_running = false;
    bool m_aborted = false;
    QEventLoop *m_wait = nullptr;
    Wait *m_waiting = nullptr;
};

} // namespace Mq::App
