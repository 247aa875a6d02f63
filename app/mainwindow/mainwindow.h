// SPDX-License-Identifier: GPL-3.0-or-later
// TForm1: the main window. It puts the window together in order (the commands, the widgets of
// BuildWindowWidgets, the messages other windows send it, the controllers), implements the window
// as the controllers see it (IWindowShell) and takes the window's own events.
//
// The services it is given (document holder, settings store, preferences, layout settings,
// prompts, video-handler holder, formats, mailer) belong to the application object and must
// outlive the window; the window never frees them. Settings are written by SaveSettings, which
// the application runs before it destroys the store. GUI thread only.
#pragma once

#include "commands/dialogs.h"
#include "controllers.h"
#include "editmodes.h"
#include "panetoggles.h"
#include "session.h"
#include "windowbuilder.h"
#include "windowmessages.h"
#include "windowshell.h"

#include <QDesktopServices>
#include <QMainWindow>

#include <functional>
#include <memory>

class QDockWidget;
class QMenu;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QUrl;

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Platform::Mail {
class Mailer;
}
namespace Mq::Platform::WordProc {
class BuiltInWordProcessor;
}
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App::Overview {
class NotesPanel;
class OverviewList;
class OverviewModel;
} // namespace Mq::App::Overview

namespace Mq::App {

class CommandRegistry;
class DocumentHolder;
class EditCommands;
class EditingDialogs;
class EditorBridge;
class FileCommands;
class IWindowChrome;
class ModeCommands;
class SpellCommands;
class WindowEditorSession;
class IFileFormats;
class IReaderBoard;
class CheckCommands;
class MailCommands;
class MenuState;
class OverviewPopupCommands;
class Preferences;
class SearchCommands;
class Stage;
class TimingCommands;
class UndoCommands;
class VideoAssembly;
class VideoCommands;
class VideoTransport;
class VideoHandlerHolder;
struct CommandLineOptions;
struct LayoutSettings;

struct MainWindowServices
{
    DocumentHolder &document;
    Core::TRegistryManager &store;
    Preferences &preferences;
    LayoutSettings &layout;
    Platform::Prompts::Prompts &prompts;
    VideoHandlerHolder &video;
    IFileFormats &formats;
    Platform::Mail::Mailer &mailer;
    // The dialogs the command areas open (the application's; a test's scripted ones).
    FileDialogs &fileDialogs;
    VideoDialogs &videoDialogs;
    ToolDialogs &toolDialogs;
    QWidget *videoArea = nullptr; // AviCap1; null: a plain black area
    // How the change log and the log file open (a test's records what it was asked).
    std::function<bool(const QUrl &)> openUrl = &QDesktopServices::openUrl;
    // The edit and range commands' windows: a test's scripted ones; null: the window's own.
    EditingDialogs *editingDialogs = nullptr;
    // The time-code reader board the main timer reads; null: none.
    IReaderBoard *readerBoard = nullptr;
    // The settings of the weekly update check; null: no weekly check.
    Core::TRegistryManager *updateStore = nullptr;
};

class TForm1 final : public QMainWindow, public IWindowShell
{
public:
    // FormCreate: widgets, commands, message subscriptions, placement from the store.
    explicit TForm1(const MainWindowServices &services);
    ~TForm1() override;

    // Second stage, after every dialog exists and the preferences and layout are loaded.
    void InitializeAfterProjectFormsAreCreated();
    // The first document of the run is in place (or none was opened): load it and lay out.
    // The start's document in place of the clean one (see FileCommands); false when none came.
    bool OpenFirstDocument(const CommandLineOptions &commandLine)
    {
        return m_c->files.OpenFirstDocument(commandLine);
    }
    void ShowFirstDocument();
    // The document as a tool outside the editor left it, the editor's old text never stored over
    // it.
    void ShowChangedDocument();
    void FinishStartup();
    // FormDestroy's settings: placement, tool bars, recipients, window toggles, recent files.
    void SaveSettings();

    void SetupForm();
    void ForceRedraw() override;
    void SetCaption();

    // The message object of an id (also sent by tests).
    Core::TSimpleMsgObj &Message(WindowMessage id) { return m_messages->Message(id); }

    // Single callbacks, set once by the application object.
    // Applied after the preferences window closed (frame rate, dash, ...), then handed to the
    // services the window does not own (ToolDialogs::PreferencesApplied).
    void ApplyPreferences();
    // " " or empty, and '-' or U+2013: the dialogue dash as the preferences last applied say.
    const QString &DashSpacing() const { return m_dashSpacing; }
    QChar DashCharacter() const { return m_dashCharacter; }

    CommandRegistry &Commands() const { return *m_commands; }
    EditorBridge &Bridge() const { return m_c->bridge; }
    MenuState &Menus() const { return *m_menuState; }
    FileCommands &Files() const { return m_c->files; }
    ModeCommands &EditModes() const { return m_c->modeCommands; }
    MailCommands &Mail() const { return m_c->mail; }
    CheckCommands &Checks() const { return m_c->checks; }
    UndoCommands &Undo() const { return m_c->undo; }
    TimingCommands &Timing() const { return m_c->timing; }
    VideoCommands &Video() const { return m_c->video.Commands(); }
    VideoTransport &Transport() const { return m_c->transport; }
    EditCommands &Edit() const { return m_c->edit; }
    SpellCommands &Spell() const { return m_c->spell; }
    Stage &StageArea() const { return *m_w.stage; }
    FileSession &Session() { return m_session; }
    ModeFlags &Modes() { return m_modes.Flags(); }
    App::EditModes &ModeModel() { return m_modes; }
    QStringList &RecentFiles();
    bool Initialized() const { return m_initialized; }
    bool ResetWindowsPending() const { return m_resetWindowsPending; }
    QPlainTextEdit *NotesMemo() const { return m_w.notes; }
    Overview::OverviewList *OverviewList() const { return m_w.overviewList; }
    SearchCommands &Search() const { return m_c->search; }
    QLabel *StatusPanel(int index) const
    {
        return index >= 0 && index < 4 ? m_w.panels[size_t(index)] : nullptr;
    }

    // The window as the controllers see it.
    void StoreEditor() override;
    void Relayout() override;
    void ShowStatus(const QString &text) override;
    QPoint DialogPlace() const override;
    void RefreshOverview() override;
    void SetOverviewEnabled(bool on) override;
    void SetEditorVisible(bool on) override;
    void SetVideoControlsVisible(bool on) override;
    void RelayoutForClip() override;
    bool Closing() const override { return m_closing; }

    // Moves to another subtitle (storing the editor first).
    void GoToSubtitle(int index) { m_c->bridge.GoToSubtitle(index); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wireCommands();
    // The window lays itself out again after the stage's size changed.
    void stageResized();
    // The open clip's shown proportions (0: none).
    double clipAspect() const;
    // What the editor holds is stored first; the preferences applied when the window closes.
    void showPreferences(const QString &startPage);
    void applyDashSettings();
    void documentLoaded();
    void followVideo(int index, bool stopInThumbnailMode);

    MainWindowServices m_services;
    FileSession m_session;
    // Before the controllers that read it.
    App::EditModes m_modes{m_services.prompts};
    bool m_initialized = false;
    bool m_resetWindowsPending = false;
    double m_layoutClipAspect = 0; // what the last layout fitted "Same as video source" to
    bool m_closing = false;
    // A redraw reloads the subtitle on show; the clip stays where it is (a resize must not stop
    // playback or move a stopped picture to the subtitle's in cue).
    bool m_redrawing = false;
    QString m_dashSpacing = QStringLiteral(" ");
    QChar m_dashCharacter = QLatin1Char('-');

    std::unique_ptr<CommandRegistry> m_commands;
    PaneToggles m_panes;
    std::unique_ptr<MenuState> m_menuState;
    std::unique_ptr<Controllers> m_c;
    // Declared after the controllers: the overview model goes before them.
    WindowWidgets m_w;
    std::unique_ptr<WindowMessages> m_messages;
};

} // namespace Mq::App
