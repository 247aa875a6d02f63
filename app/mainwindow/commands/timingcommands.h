// SPDX-License-Identifier: GPL-3.0-or-later
// The main timer and display mode in the main window: Timer1 (40 ms) reads the running time into
// TCEdit5 and runs the display-mode step; display mode is entered and left with its menu
// restrictions, window colour, read-only editor and pointer lock; the display-mode keys and mouse
// buttons grab cues through the DisplayModeEngine, which this controller shows on the editor.
//
// Everything in TimingContext is the window's and must outlive the controller. The pointer is not
// owned (null: the system pointer; putting it back works on X11, not on Wayland). GUI thread only.
#pragma once

#include "../commandarea.h"
#include "timingids.h"

#include <app/timing/displaymode.h>
#include <app/timing/keyrouter.h>
#include <app/timing/runningtime.h>

#include <QHash>
#include <QObject>
#include <QPalette>
#include <QPoint>

#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QLabel;
class QMainWindow;
class QMouseEvent;
class QTimer;

namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

class DocumentHolder;
class EditModes;
class EditorBridge;
class MenuState;
class Preferences;
class Stage;
class VideoHandlerHolder;
class VideoTransport;
struct LayoutSettings;

// Where the pointer is and putting it back; a fake in tests.
class IPointer
{
public:
    virtual ~IPointer() = default;
    virtual QPoint Position() const = 0;
    virtual void SetPosition(const QPoint &global) = 0;
};

struct TimingContext
{
    DocumentHolder &document;
    EditorBridge &bridge;
    Stage &stage;
    CommandRegistry &commands;
    MenuState &menus;
    EditModes &modes;
    const Preferences &preferences;
    const LayoutSettings &layout;
    Platform::Prompts::Prompts &prompts;
    VideoHandlerHolder &video;
    VideoTransport &transport; // stops the clip when a held video key is let go
    QMainWindow *window;
    QLabel *statusPanel0;
};

class TimingCommands final : public QObject, public CommandArea, private IDisplayModeView
{
    Q_OBJECT

public:
    explicit TimingCommands(const TimingContext &context, IPointer *pointer = nullptr);
    ~TimingCommands() override;

    // Display mode and the six grabs (the override grabs have no menu items of their own).
    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();

    QTimer *Timer1() const { return m_timer; }
    // The record command switches the timer off while it records and on again after it.
    void suspend();
    void resume();
    void Timer1Timer();

    RunningClock &Clock() { return m_clock; }
    DisplayModeEngine &Engine() { return *m_engine; }
    HeldKeys &Held() { return m_held; }
    // Not owned; null: no board.
    void SetReaderBoard(IReaderBoard *board) { m_clock.SetReaderBoard(board); }
    // The board, when there is one, opened again (after the file dialogs).
    void ResyncReader();
    // The key of the menu item whose video action runs while its key is held; 0 none.
    int HeldVideoKey = 0;

    void DisplayMode_Activate();
    // Leaves word edit mode first.
    void EditModesDisplayModeClick();
    void DisplayModeRun();

    // The editor's keys in display mode; true when the key is swallowed (every key is). physical
    // is the key as the key area classified it.
    bool DisplayModeKeyDown(QKeyEvent *event, PhysicalKey physical);
    bool DisplayModeKeyUp(QKeyEvent *event);
    // A press anywhere in the window while the pointer is locked; true when it grabbed.
    bool FormMouseDown(QMouseEvent *event);
    void MouseLockClick();
    // The main menu as a pop-up; false when the lock keeps it closed.
    bool FormContextPopup(const QPoint &globalPos);

signals:
    // The character counter and duration box of the subtitle on show are to be measured again.
    void countersDue();
    // Display mode ended: Undo and Redo are to be offered as the document's lists stand.
    void undoStateDue();

private:
    void ShowSubtitle(int index) override;
    void LoadSubtitle(int index) override;
    void ShowGap(int number, int above) override;
    void UpdateCounters() override;
    int FormatMode() const override;
    bool TeletextEditor() const override;

    void enter();
    void leave();
    void restrictMenus();
    void restoreMenus();
    void setEnabledRemembered(QAction *action, bool on);
    void showPreviewsAround(int above);
    void setNumber(int number, bool grey);
    void setWindowColour(bool displayMode);
    void grab(CueCapture kind, bool override);
    bool lockChecked() const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void watchPresses(bool on);

    TimingContext m_c;
    IPointer *m_pointer;
    std::unique_ptr<IPointer> m_ownPointer;
    QTimer *m_timer;
    RunningClock m_clock;
    std::unique_ptr<DisplayModeEngine> m_engine;
    HeldKeys m_held;
    QHash<QAction *, bool> m_savedEnabled;
    int m_savedCaretLine = 0, m_savedCaretColumn = 0, m_savedCurrent = 0;
    QPoint m_mouseLockPoint;
    QPalette m_savedPalette;
    QPalette m_savedPanelPalette;
};

} // namespace Mq::App
