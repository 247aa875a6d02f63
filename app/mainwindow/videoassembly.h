// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's video side, put together once the controllers it joins exist: the video
// commands and their tool bar, the keypad's reach over the whole window, the mode panel's click,
// video cache mode's command, and the surfaces (video area, track bar, status) every new video
// handler is given.
//
// Everything in VideoAssemblyParts is the window's and must outlive the object. GUI thread only.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QLabel;
class QMainWindow;
class QToolBar;

namespace Mq::App {

class CommandRegistry;
class EditorBridge;
class FileCommands;
class KeyCommands;
class ModeCommands;
class Stage;
class TimingCommands;
class VideoCommands;
class VideoTransport;
struct MainWindowServices;
struct ModeFlags;

struct VideoAssemblyParts
{
    const MainWindowServices &services;
    EditorBridge &bridge;
    Stage &stage;
    CommandRegistry &commands;
    ModeFlags &modes;
    VideoTransport &transport;
    TimingCommands &timing;
    ModeCommands &modeCommands;
    FileCommands &files;
    KeyCommands &keys;
    QMainWindow *window;
    QToolBar *controlBar;  // ToolBarVideoControl
    QLabel *speedPanel;    // status panel 3
    QLabel *handlerStatus; // the handler's diagnostic label
    // The window lays itself out (SetupForm); again only when the clip's shape changed; true
    // once the window is closing (no surfaces are handed out then).
    std::function<void()> relayout;
    std::function<void()> relayoutForClip;
    std::function<bool()> closing;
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
    std::unique_ptr<VideoCommands> m_commands;
};

} // namespace Mq::App
