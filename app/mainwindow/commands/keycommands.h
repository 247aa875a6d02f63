// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's keys and wheel on the editor: display-mode keys go to the timing controller,
// edit-mode capture keys to the cue commands (and go no further), then the editor rules of edit
// mode (Page Up and Down with the append at the end, Insert, the guards at the edges of the 12
// rows, joining rows); held keys are tracked for the timer; wheel notches step subtitles.
//
// References must outlive the controller. GUI thread only.
#pragma once

#include <app/timing/keyrouter.h>

#include <QString>

class QEvent;
class QKeyEvent;
class QLabel;
class QWheelEvent;

namespace Mq::App {

class CommandRegistry;
class CueCommands;
class FormatCommands;
class DocumentHolder;
class EditorBridge;
class Stage;
class TimingCommands;
class VideoKeys;
struct ModeFlags;

class KeyCommands final
{
public:
    // video: the keypad transport of video cache mode; commands: what the clipboard keys run
    // (the Edit menu's commands).
    KeyCommands(DocumentHolder &document, EditorBridge &bridge, Stage &stage,
                const ModeFlags &modes, TimingCommands &timing, CueCommands &cues,
                FormatCommands &format, VideoKeys &video, CommandRegistry &commands,
                QLabel *insertPanel);

    // An event of the editor widget; true when it is consumed.
    bool EditorEvent(QEvent *event);

    bool InsertMode() const { return m_insertMode; }
    bool JoinLinesPending() const { return m_joinLinesPending; }

    // After a character went into the editor: a row that has just got its first character
    // starts with the colour applied last, so the colour runs from the row's start.
    void KeyPress();

    void PreviousText();
    // Stores the editor; on the last subtitle appends one in the Format mode; moves on.
    void NextText();

private:
    bool keyDown(QKeyEvent *event);
    bool keyUp(QKeyEvent *event);
    bool wheel(QWheelEvent *event);
    void load(int index);

    DocumentHolder &m_document;
    EditorBridge &m_bridge;
    Stage &m_stage;
    const ModeFlags &m_modes;
    TimingCommands &m_timing;
    CueCommands &m_cues;
    FormatCommands &m_format; // the last colour tag a typed character takes
    VideoKeys &m_video;
    CommandRegistry &m_commands;
    QLabel *m_insertPanel;
    WheelSteps m_wheel;
    bool m_insertMode = true;
    bool m_joinLinesPending = false;
};

} // namespace Mq::App
