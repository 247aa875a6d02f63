// SPDX-License-Identifier: GPL-3.0-or-later
// Edit-mode timing over the cue boxes: capture commands fill the in and out boxes from the running
// time (in display mode they hand over to the live grabs), delete and fit commands, defaults when
// a box is entered empty, write-back when it is left, the duration box, the character counter,
// the reading-speed bar and the text-indent track bars.
//
// Everything in CueContext, the running time and the display-mode engine must outlive the
// controller. GUI thread only.
#pragma once

#include "../commandarea.h"
#include "cueids.h"

#include <app/timing/keyrouter.h>

#include <QObject>

class QPlainTextEdit;

namespace Mq::Core::Widgets {
class TTCEdit;
}

namespace Mq::App {

class DisplayModeEngine;
class DocumentHolder;
class EditorBridge;
class IRunningTime;
class IWindowShell;
class Preferences;
class Stage;
class VideoHandlerHolder;
class VideoTransport;
struct ModeFlags;

struct CueContext
{
    DocumentHolder &document;
    EditorBridge &bridge;
    Stage &stage;
    CommandRegistry &commands;
    const ModeFlags &modes;
    const Preferences &preferences;
    VideoHandlerHolder &video;
    const VideoTransport &transport; // whether the clip has played
    QPlainTextEdit *notes;           // NotesMemo
    IWindowShell &shell;             // relayout and the status text
};

class CueCommands final : public QObject, public CommandArea
{
public:
    CueCommands(const CueContext &context, IRunningTime &runningTime, DisplayModeEngine &engine);

    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();

    void FormatDeleteCurrentCuesClick();
    void FormatCaptureincue1Click();
    void FormatCaptureoutcue1Click();
    void FormatCaptureOutIncueClick();
    void FormatOverrideCaptureInCueClick();
    void FormatOverrideCaptureOutCueClick();
    void FormatOverrideCaptureOutInCueClick();
    void FormatFitOutToInCueClick();
    void FormatFitNextInToOutCueClick();
    void TextindentClick();

    // An edit-mode capture key of the editor (keypad Enter, 0, decimal): captures and returns
    // true, so the key does not also type or split a row. physical is the key as the key area
    // classified it.
    bool CaptureKey(PhysicalKey physical);

    void UpdateCharacterCounter();
    void UpdateDurationBox();
    // Appends an empty subtitle with the checked Format mode on every row and the editor's text
    // type (the subtitle capture and Page Down add at the end).
    void AppendFormatted();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    Core::Widgets::TTCEdit *box(int index) const;
    int current() const;
    // The running time, or -1 after telling the subtitler there is none.
    int32_t runningTimeOrSay();
    void setBox(int index, int32_t ms);
    void enterBox(int index, Qt::FocusReason reason);
    void leaveBox(int index, bool itself);
    void boxChanged(int index);

    CueContext m_c;
    IRunningTime &m_running;
    DisplayModeEngine &m_engine;
};

} // namespace Mq::App
