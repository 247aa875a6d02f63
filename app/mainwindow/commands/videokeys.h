// SPDX-License-Identifier: GPL-3.0-or-later
// The keypad transport of video cache mode: keypad 1 to 9 run video commands, some of them also
// switch display mode, and Page Up and Down in display mode move the clip with the subtitle.
// The window's key commands hand their keys on to it; PreviewWindowKeys lets the keypad reach it
// wherever the focus is in the window.
//
// References must outlive the object. GUI thread only.
#pragma once

#include <app/timing/keyrouter.h>

#include <QObject>

class QKeyEvent;
class QWidget;

namespace Mq::App {

class CommandRegistry;
class DocumentHolder;
class EditorBridge;
class IVideoHandler;
class Stage;
class TimingCommands;
class VideoHandlerHolder;
class VideoTransport;
struct ModeFlags;

class VideoKeys final : public QObject
{
public:
    VideoKeys(DocumentHolder &document, EditorBridge &bridge, Stage &stage,
              CommandRegistry &commands, const ModeFlags &modes, VideoHandlerHolder &video,
              TimingCommands &timing, VideoTransport &transport);
    ~VideoKeys() override;

    // The window-wide keys in video cache mode (keypad transport, display-mode switching, the
    // display-mode Page Up and Down); true when the key is swallowed.
    bool VideoKeyDown(QKeyEvent *event, PhysicalKey physical);
    bool VideoKeyUp(QKeyEvent *event, PhysicalKey physical);
    // Lets the keypad reach VideoKeyDown and VideoKeyUp wherever the focus is in window (the
    // editor's keys come through the window's key commands).
    void PreviewWindowKeys(QWidget *window);
    // Ctrl+Home or Ctrl+End moved to another subtitle: in display mode the clip follows.
    void MovedToEnd();

private:
    IVideoHandler *handler() const;
    // Display mode on or off through the timing controller.
    void setDisplayMode(bool on);
    void keypadCommand(int digit);

    DocumentHolder &m_document;
    EditorBridge &m_bridge;
    Stage &m_stage;
    CommandRegistry &m_commands;
    const ModeFlags &m_modes;
    VideoHandlerHolder &m_video;
    TimingCommands &m_timing;
    VideoTransport &m_transport;
};

} // namespace Mq::App
