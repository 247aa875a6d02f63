// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's video side, put together once the controllers it joins exist: the video
// tool bar and the video commands, the keypad's reach over the whole window, the mode panel's
// click, video cache mode's command, and the surfaces (video area, track bar) every new video
// handler is given.
//
// Everything in VideoAssemblyParts is the window's and must outlive the object. GUI thread only.
#pragma once

#include <QObject>

#include <memory>

class QLabel;
class QMainWindow;
class QToolBar;

namespace Mq::App {

class CommandRegistry;
class EditModes;
class EditorBridge;
class FileCommands;
class IWindowShell;
class ModeCommands;
class Stage;
class TimingCommands;
class VideoCommands;
class VideoKeys;
class VideoToolBar;
class VideoTransport;
struct MainWindowServices;

struct VideoAssemblyParts
{
    const MainWindowServices &services;
    EditorBridge &bridge;
    Stage &stage;
    CommandRegistry &commands;
    EditModes &modes;
    VideoTransport &transport;
    TimingCommands &timing;
    ModeCommands &modeCommands;
    FileCommands &files;
    VideoKeys &keys;
    // Lays the window out (again when the clip's shape changed); says when it is closing (no
    // surfaces are handed out then).
    IWindowShell &shell;
    QMainWindow *window;
    QToolBar *controlBar; // ToolBarVideoControl
    QLabel *speedPanel;   // status panel 3
};

class VideoAssembly final : public QObject
{
public:
    explicit VideoAssembly(const VideoAssemblyParts &parts);
    ~VideoAssembly() override;

    VideoCommands &Commands() const { return *m_commands; }

private:
    // Hands the video area, the track bar and the dialog parent to the current handler.
    void applySurfaces();

    VideoAssemblyParts m_p;
    std::unique_ptr<VideoToolBar> m_toolBar;
    std::unique_ptr<VideoCommands> m_commands;
};

} // namespace Mq::App
