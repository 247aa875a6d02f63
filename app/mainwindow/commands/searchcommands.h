// SPDX-License-Identifier: GPL-3.0-or-later
// The Search menu and File > Properties: find, replace, search again, go to a subtitle by number,
// next and previous note, and the file properties dialog. The hit position belongs to the
// subtitle it was found in; a search elsewhere starts at that subtitle's first row (last row
// going up). References must outlive the controller; GUI thread only.
#pragma once

#include "../commandarea.h"
#include "searchids.h"

#include <editing/search/searchengine.h>

#include <QPoint>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace Mq::Platform::Prompts {
class Prompts;
}
namespace Mq::Editing::Search {
class SearchDialog;
}
namespace Mq::Editing::GotoProps {
class TGotoForm;
class TPropertiesForm;
} // namespace Mq::Editing::GotoProps

namespace Mq::App {

class DocumentHolder;
class EditorBridge;
class IEditorControl;
class IWindowShell;
class Preferences;
struct FileSession;

class SearchCommands final : public CommandArea
{
public:
    SearchCommands(DocumentHolder &document, EditorBridge &bridge, IEditorControl &editor,
                   Platform::Prompts::Prompts &prompts, const Preferences &preferences,
                   QWidget *window, IWindowShell &shell, FileSession &session);
    ~SearchCommands() override;

    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();

    void SearchFindClick();
    void SearchReplaceClick();
    void SearchAgainClick();
    void SearchGotoTextnumberClick();
    void SearchGotoNextNoteClick();
    void SearchGotoPreviousNoteClick();
    void FilePropertiesClick();

    // The dialogs, each made on first use as a child of the window and kept for the session.
    Editing::Search::SearchDialog &FindDialog();
    Editing::Search::SearchDialog &ReplaceDialog();
    Editing::GotoProps::TGotoForm &GotoForm();
    Editing::GotoProps::TPropertiesForm &PropertiesForm();
    const Editing::Search::SearchPosition &Hit() const { return m_hit; }
    bool Finished() const { return m_finished; }
    bool Replaced() const { return m_replaced; }

    // Runs a modal dialog; true when accepted. Tests answer it without a loop.
    std::function<bool(QDialog &)> ExecDialog = RunModal;

private:
    static bool RunModal(QDialog &dialog);
    enum class Sender { Find, Replace, Again };
    // FindDialog1Find: true when a hit is shown.
    bool find(Sender sender);
    void replace(bool all);
    void showHit(const Editing::Search::SearchPosition &hit, int length);
    void load(int index);
    void gotoNote(bool forward);
    void resetHit() { m_hit = {}; }

    DocumentHolder &m_document;
    EditorBridge &m_bridge;
    IEditorControl &m_editor;
    Platform::Prompts::Prompts &m_prompts;
    const Preferences &m_preferences;
    IWindowShell &m_shell;
    FileSession &m_session; // File > Properties marks it modified
    QWidget *m_window;
    Editing::Search::SearchDialog *m_find = nullptr;
    Editing::Search::SearchDialog *m_replace = nullptr;
    Editing::GotoProps::TGotoForm *m_goto = nullptr;
    Editing::GotoProps::TPropertiesForm *m_properties = nullptr;
    Editing::Search::SearchPosition m_hit;
    bool m_finished = false;
    bool m_replaced = false;
    QString m_text;
};

} // namespace Mq::App
