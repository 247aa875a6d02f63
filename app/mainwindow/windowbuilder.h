// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's widgets below its menus and main tool bar (those are the command registry's):
// the stage over the video area, the context and notes docks with the overview list, the video
// cache and colour bars, the status bar with its panels and progress bar, and the help topic of
// each area. BuildWindowWidgets builds them once on the window, whose children they become; the
// overview model is the caller's to keep for as long as the list lives. GUI thread only.
#pragma once

#include <QString>

#include <array>
#include <memory>

class QDockWidget;
class QLabel;
class QMainWindow;
class QPlainTextEdit;
class QProgressBar;
class QToolBar;
class QWidget;

namespace Mq::App::Overview {
class NotesPanel;
class OverviewList;
class OverviewModel;
} // namespace Mq::App::Overview

namespace Mq::App {

class CommandRegistry;
class DocumentHolder;
class Stage;

struct WindowWidgets
{
    WindowWidgets();
    WindowWidgets(WindowWidgets &&) noexcept;
    WindowWidgets &operator=(WindowWidgets &&) noexcept;
    ~WindowWidgets();

    QWidget *videoArea = nullptr; // AviCap1
    Stage *stage = nullptr;
    QDockWidget *overviewDock = nullptr;
    std::unique_ptr<Overview::OverviewModel> overviewModel;
    Overview::OverviewList *overviewList = nullptr;
    QDockWidget *notesDock = nullptr;
    Overview::NotesPanel *notesPanel = nullptr;
    QPlainTextEdit *notes = nullptr;
    QToolBar *videoControlBar = nullptr;
    QToolBar *colorBar = nullptr;
    // Status panels 0 (status text), 1 (insert mode), 3 (frame rate; 2 is the progress bar's
    // place and stays off the bar).
    std::array<QLabel *, 4> panels{};
    QProgressBar *progress = nullptr;
    // Labels the video handler writes to; never on screen.
    std::array<QLabel *, 3> diagnostics{};
};

// "FPS: 25.000": the frame rate as status panel 3 shows it.
QString FrameRateText();

// videoArea: the window's video area, which the stage takes over; null: a plain black area.
// displayMode: the window's mode flag, which the context list reads.
WindowWidgets BuildWindowWidgets(QMainWindow &window, CommandRegistry &commands,
                                 DocumentHolder &document, const bool &displayMode,
                                 QWidget *videoArea);

} // namespace Mq::App
