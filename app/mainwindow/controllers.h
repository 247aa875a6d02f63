// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controllers, built in one place in the order they depend on each other:
// each member is constructed from the services, the window's parts and the members above it,
// so a controller that needed a later one would be a constructor that cannot be written.
// Destroyed in the reverse order. The window (TForm1) owns one; it must outlive nothing it was
// given. GUI thread only.
#pragma once

#include "commands/checkcommands.h"
#include "commands/cuecommands.h"
#include "commands/editcommands.h"
#include "commands/editingdialogs.h"
#include "commands/filecommands.h"
#include "commands/formatcommands.h"
#include "commands/keycommands.h"
#include "commands/mailcommands.h"
#include "commands/modecommands.h"
#include "commands/overviewpopup.h"
#include "commands/rangeformatcommands.h"
#include "commands/searchcommands.h"
#include "commands/spellcommands.h"
#include "commands/timingcommands.h"
#include "commands/toolcommands.h"
#include "commands/undocommands.h"
#include "commands/videokeys.h"
#include "commands/videotransport.h"
#include "commands/webcommands.h"
#include "commands/windowchrome.h"
#include "commands/windowsession.h"
#include "editorbridge.h"
#include "videoassembly.h"
#include "viewcommands.h"

#include <platform/wordproc/widgets/builtinwordprocessor.h>

class QLabel;
class QDockWidget;
class QMainWindow;
class QPlainTextEdit;
class QProgressBar;
class QToolBar;

namespace Mq::Core {
class TSimpleMsgObj;
}

namespace Mq::App::Overview {
class NotesPanel;
class OverviewList;
} // namespace Mq::App::Overview

namespace Mq::App {

class CommandRegistry;
class EditModes;
class IWindowShell;
class MenuState;
class PaneToggles;
class Stage;
class SubtitleEditor;
struct FileSession;
struct MainWindowServices;

// What the window built before its controllers, and the window itself as they see it.
struct WindowParts
{
    QMainWindow &window; // the dialogs' parent and the full-screen chrome's window
    IWindowShell &shell;
    FileSession &session;
    EditModes &modes;
    CommandRegistry &commands;
    MenuState &menus;
    Stage &stage;
    QWidget &videoArea; // the word processor lies over it
    QPlainTextEdit &notes;
    QProgressBar &progress;
    QLabel &statusText;              // status panel 0
    QLabel &insertMode;              // status panel 1
    QLabel &speedPanel;              // status panel 3
    QLabel &handlerStatus;           // the video handler's diagnostic label
    Core::TSimpleMsgObj &insertText; // the character map types through it
    PaneToggles &panes;
    QDockWidget &overviewDock;
    QDockWidget &notesDock;
    QToolBar &videoControlBar;
    QToolBar &colorBar;
    Overview::OverviewList &overviewList;
    Overview::NotesPanel &notesPanel;
};

struct Controllers
{
    Controllers(const MainWindowServices &services, const WindowParts &parts);
    ~Controllers();
    Controllers(const Controllers &) = delete;
    Controllers &operator=(const Controllers &) = delete;

    EditorBridge bridge;
    UndoCommands undo;
    WindowEditorSession editorSession;
    SpellCommands spell; // it keeps the character map
    WindowEditingDialogs ownEditingDialogs;
    EditingDialogs &editingDialogs; // the services' when given, else the window's own
    EditCommands edit;
    OverviewPopupCommands overviewPopup;
    FormatCommands format;
    RangeFormatCommands rangeFormat;
    FileCommands files;
    MailCommands mail;
    SearchCommands search;
    CheckCommands checks;
    WebCommands web;
    // Play, stop, live input and the thumbnails: the modes, timing and cues receive it.
    VideoTransport transport;
    Platform::WordProc::BuiltInWordProcessor wordProcessor;
    QtWindowChrome chrome;
    ModeCommands modeCommands;
    TimingCommands timing;
    CueCommands cues;
    VideoKeys videoKeys; // the keypad transport, which the editor's keys reach too
    KeyCommands keys;
    ViewCommands viewCommands;
    ToolCommands tools;
    // The video commands, their tool bar and the handler's surfaces, joined to those above.
    VideoAssembly video;
};

} // namespace Mq::App
