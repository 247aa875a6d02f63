// SPDX-License-Identifier: GPL-3.0-or-later
// TForm1: the main window. It builds the widgets and the commands and wires them to the
// controllers that hold the rules (editor transfer, menu state, undo, file and mail commands).
//
// The services it is given (document holder, settings store, preferences, layout settings,
// prompts, video-handler holder, formats, mailer) belong to the application object and must
// outlive the window; the window never frees them. Settings are written by SaveSettings, which
// the application runs before it destroys the store. GUI thread only.
#pragma once

#include "commands/dialogs.h"
#include "panetoggles.h"
#include "session.h"
#include "windowmessages.h"
#include "windowshell.h"

#include <core/messagecenter.h>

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
class CueCommands;
class DocumentHolder;
class EditCommands;
class EditorBridge;
class FileCommands;
class IWindowChrome;
class ModeCommands;
class FormatCommands;
class RangeFormatCommands;
class SpellCommands;
class WebCommands;
class WindowEditorSession;
class IFileFormats;
class KeyCommands;
class CheckCommands;
class MailCommands;
class MenuState;
class OverviewPopupCommands;
class Preferences;
class SearchCommands;
class Stage;
class TimingCommands;
class UndoCommands;
class VideoCommands;
class VideoHandlerHolder;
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
    QWidget *videoArea = nullptr; // AviCap1; null: a plain black area
};

class TForm1 final : public QMainWindow, public IWindowShell, private Core::IMessageSubscriber
{
public:
    // FormCreate: widgets, commands, message subscriptions, placement from the store.
    explicit TForm1(const MainWindowServices &services);
    ~TForm1() override;

    // Second stage, after every dialog exists and the preferences and layout are loaded.
    void InitializeAfterProjectFormsAreCreated();
    // The first document of the run is in place (or none was opened): load it and lay out.
    void ShowFirstDocument();
    void FinishStartup();
    // FormDestroy's settings: placement, tool bars, recipients, window toggles, recent files.
    void SaveSettings();

    void SetupForm();
    void ForceRedraw();
    void SetCaption();

    // The message object of an id (also sent by tests).
    Core::TSimpleMsgObj &Message(WindowMessage id);
    // Handed to the preferences window (it sends FrameRateChanged).
    Core::TSimpleMsgObj *FrameRateChangedMsg() const { return m_frameRateChangedMsg.get(); }

    // Single callbacks, set once by the application object.
    // Opens the preferences window modally at a page ("" keeps the last); none: nothing.
    std::function<void(const QString &startPage)> ShowPreferences;
    // Selects every row of the overview list (none while there is no list).
    std::function<void()> SelectAllRows;
    // Applied after the preferences window closed (frame rate, dash, ...).
    void ApplyPreferences();
    // Run by ApplyPreferences for the services the window does not own (the reader board is
    // given its settings again). One listener: the application object.
    std::function<void()> PreferencesApplied;
    // " " or empty, and '-' or U+2013: the dialogue dash as the preferences last applied say.
    const QString &DashSpacing() const { return m_dashSpacing; }
    QChar DashCharacter() const { return m_dashCharacter; }

    CommandRegistry &Commands() const { return *m_commands; }
    EditorBridge &Bridge() const { return *m_bridge; }
    MenuState &Menus() const { return *m_menuState; }
    FileCommands &Files() const { return *m_files; }
    ModeCommands &EditModes() const { return *m_modeCommands; }
    MailCommands &Mail() const { return *m_mail; }
    CheckCommands &Checks() const { return *m_checks; }
    UndoCommands &Undo() const { return *m_undo; }
    TimingCommands &Timing() const { return *m_timing; }
    CueCommands &Cues() const { return *m_cues; }
    KeyCommands &Keys() const { return *m_keys; }
    VideoCommands &Video() const { return *m_video; }
    EditCommands &Edit() const { return *m_edit; }
    FormatCommands &Format() const { return *m_format; }
    RangeFormatCommands &RangeFormat() const { return *m_rangeFormat; }
    SpellCommands &Spell() const { return *m_spell; }
    WebCommands &Web() const { return *m_web; }
    Stage &StageArea() const { return *m_stage; }
    FileSession &Session() { return m_session; }
    ModeFlags &Modes() { return m_modes; }
    QStringList &RecentFiles();
    bool Initialized() const { return m_initialized; }
    bool ResetWindowsPending() const { return m_resetWindowsPending; }
    QPlainTextEdit *NotesMemo() const { return m_notes; }
    Overview::OverviewList *OverviewList() const { return m_overviewList; }
    SearchCommands &Search() const { return *m_search; }
    // Measures every overview row again and repaints the list.
    void ForceUpdateOnOverviewWindow();
    QLabel *StatusPanel(int index) const;

    // The window as the controllers see it.
    void StoreEditor() override;
    void Relayout() override;
    void ShowStatus(const QString &text) override;
    QPoint DialogPlace() const override;
    void RefreshOverview() override;
    void SetOverviewEnabled(bool on) override;
    void SetEditorVisible(bool on) override;

    // Moves to another subtitle (storing the editor first).
    void GoToSubtitle(int index);

    // Message handlers (one per WindowMessage).
    void WMStopVideo();
    void WMRecordVideo();
    void WMResetVideoHandler();
    void WMFrameRateChanged();
    void WMInsertText(const QString &text);

    // Window, help and tool commands.
    void SetupResetWindowsClick();
    // The layout dialog, modal; the window shows every change at once.
    void SetupLayoutConfigurationClick();
    void HelpViewChangelogClick();
    void FileEditFlipBidiModeClick();
    // The whole window at 0, 0 with that size, frame included.
    void ChangeSize(int width, int height);
    // Opens a file with the desktop's program for it; false when it could not.
    std::function<bool(const QUrl &)> OpenUrl;

    // Help and view commands.
    void HelpInspectItemClick();
    void HelpOpenLogfileClick();
    void EditSelectallClick();
    void SetupShowviewsPopup();

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onMessage(int id, Core::TSimpleMsgObj &message) override;
    void buildDocks();
    void buildStatusBar();
    void wireCommands();
    void wireModes(QWidget *videoArea);
    void wireEditingCommands();
    void wireViewCommands();
    void wireTiming();
    void wireCueBoxes();
    void wireVideo();
    // Hands the video area, the track bar and the dialog parent to the video handler.
    void applyVideoSurfaces();
    // The open clip's shown proportions (0: none), and a new layout when they are not those the
    // last one used.
    double clipAspect() const;
    void relayoutForClip();
    void applyDashSettings();
    void applyWindowToggles();
    void documentLoaded();
    void followVideo(int index, bool stopInThumbnailMode);
    void wireOverview();
    void wireWindowCommands();
    void applyFonts();

    MainWindowServices m_services;
    FileSession m_session;
    ModeFlags m_modes;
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
    Stage *m_stage = nullptr;
    std::unique_ptr<EditorBridge> m_bridge;
    std::unique_ptr<UndoCommands> m_undo;
    std::unique_ptr<FileCommands> m_files;
    std::unique_ptr<Platform::WordProc::BuiltInWordProcessor> m_wordProcessor;
    std::unique_ptr<IWindowChrome> m_chrome;
    std::unique_ptr<ModeCommands> m_modeCommands;
    std::unique_ptr<MailCommands> m_mail;
    std::unique_ptr<CheckCommands> m_checks;
    std::unique_ptr<TimingCommands> m_timing;
    std::unique_ptr<CueCommands> m_cues;
    std::unique_ptr<KeyCommands> m_keys;
    std::unique_ptr<VideoCommands> m_video;
    std::unique_ptr<WindowEditorSession> m_editorSession;
    std::unique_ptr<EditCommands> m_edit;
    std::unique_ptr<OverviewPopupCommands> m_overviewPopup;
    std::unique_ptr<FormatCommands> m_format;
    std::unique_ptr<RangeFormatCommands> m_rangeFormat;
    std::unique_ptr<SpellCommands> m_spell;
    std::unique_ptr<WebCommands> m_web;
    QDockWidget *m_overviewDock = nullptr;
    std::unique_ptr<Overview::OverviewModel> m_overviewModel;
    Overview::OverviewList *m_overviewList = nullptr;
    std::unique_ptr<SearchCommands> m_search;
    QDockWidget *m_notesDock = nullptr;
    Overview::NotesPanel *m_notesPanel = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QToolBar *m_videoControlBar = nullptr;
    QToolBar *m_colorBar = nullptr;
    QLabel *m_panels[4] = {};
    QProgressBar *m_progress = nullptr;
    QLabel *m_diagnostics[3] = {};

    std::unique_ptr<Core::TSimpleMsgObj> m_stopVideoMsg;
    std::unique_ptr<Core::TSimpleMsgObj> m_recordVideoMsg;
    std::unique_ptr<Core::TSimpleMsgObj> m_resetVideoHandlerMsg;
    std::unique_ptr<Core::TSimpleMsgObj> m_frameRateChangedMsg;
    std::unique_ptr<Core::TSimpleMsgObj> m_insertTextMsg;
};

} // namespace Mq::App
