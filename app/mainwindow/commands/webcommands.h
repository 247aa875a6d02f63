// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that reach the web: Tools > Auto translate (the translation dialog with the Google
// service over the current document, the editor stored first and the current subtitle loaded
// again after, the main window active again) and Help > Update program (the update window's check;
// "You are using the latest version of Marrowquill." only when no newer version is offered). The
// update window lives as long as this object and runs the weekly check once the application gives
// it the store.
//
// References must outlive the object. GUI thread only.
#pragma once

#include "../commandarea.h"
#include "webids.h"

#include <functional>
#include <memory>

class QWidget;

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}
namespace Mq::App::Update {
class TFormUpdateWindow;
}
namespace Mq::Editing::Translate::Dialogs {
class TAutotranslateForm;
}

namespace Mq::App {

class DocumentHolder;
class EditorBridge;
class IWindowShell;
class Preferences;

class WebCommands final : public CommandArea
{
public:
    WebCommands(DocumentHolder &document, EditorBridge &bridge, Core::TRegistryManager &store,
                const Preferences &preferences, Platform::Prompts::Prompts &prompts,
                QWidget *parent, IWindowShell &shell);
    ~WebCommands() override;

    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();

    void ToolsAutoTranslateClick();
    void HelpUpdateProgramClick();

    Update::TFormUpdateWindow &UpdateWindow() const { return *m_updateWindow; }

private:
    DocumentHolder &m_document;
    EditorBridge &m_bridge;
    Core::TRegistryManager &m_store;
    const Preferences &m_preferences;
    Platform::Prompts::Prompts &m_prompts;
    QWidget *m_parent;
    IWindowShell &m_shell;
    Update::TFormUpdateWindow *m_updateWindow; // a child of the parent
    // Made at the first opening and kept, so its language choices hold between openings.
    Editing::Translate::Dialogs::TAutotranslateForm *m_translateForm = nullptr;
};

} // namespace Mq::App
