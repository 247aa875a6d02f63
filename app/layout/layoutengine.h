// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's layout as a pure function: from the stage's size, the variant, the video
// ratio, the preview-band switches and the fixed sizes of the small controls to the rectangle of
// every control. The main window applies the result; nothing here touches a widget.
//
// Coordinates are those of the stage (the central area of the main window), so the docks of the
// window frame count as 0 unless the caller passes them. Rectangles follow the system's edges:
// Left/Top inclusive, Right/Bottom exclusive (QRect built from position and size).
// Thread: any; no state.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>

namespace Mq::App {

struct LayoutInput
{
    QSize client;          // the stage's size
    int topDockHeight = 0; // "top": everything starts below it
    int leftDockWidth = 0;
    int overviewWidth = 0; // width of a right dock inside the stage (0 with the dock outside)
    int bottomDockHeight = 0;
    int statusBarHeight = 0; // 0 when the status bar is outside the stage
    int variant = 1;         // ViewPortLayout 0..3
    bool fullScreen = false;
    QRect desktopRect;           // full screen: the screen kept when full screen was entered
    QRect fullScreenRect;        // full screen: the window's rectangle
    bool upperOff = false;       // "UpperPreviewWindow off"
    bool lowerOff = false;       // "LowerPreviewWindow off"
    bool upperBoxesShown = true; // PreviewBox4 visible (thumbnail mode hides it)
    bool timeBarShown = true;    // Runningbar visible
    QString ratioText = QStringLiteral("16:9");
    double clipAspect = 0;     // width/height of the open clip; 0 when unknown
    QSize cueBoxSize{100, 22}; // TCEdit1..5
    int durationBoxWidth = 80;
    int labelHeight = 16; // each counter label
    int thumbnails = 0;   // thumbnail controls (none: 0)
    int indentBarHeight = 12;
    int leftIndentPosition = 0; // track bar positions (Part of the cue commands)
    int rightIndentPosition = 0;
};

enum CounterLabel {
    TextIndexLabel,
    DurationBoxRect,
    CharacterCounterLabel,
    TextCounterLabel,
    TextTypeLabel,
    MouseLockBox,
    CounterCount
};

struct LayoutResult
{
    double rowHeight = 0; // after the video area is placed
    QRect video;          // AviCap1
    QRect editor;         // RichEdit1: covers the video area
    // PreviewBox4, PreviewBox3 (above), PreviewBox2, PreviewBox1 (below): PreviewBoxes order.
    std::array<QRect, 4> previewBoxes;
    std::array<QRect, 5> cueBoxes; // TCEdit1..TCEdit5
    std::array<QRect, CounterCount> counters;
    QRect modePanel;
    QRect runningbar;
    int runningbarHeight = 0;
    bool sideColumnShown = true; // false in full screen (it would lie right of the screen)
    QList<QRect> thumbnails;     // one per thumbnail control; empty rect: hidden
    QRect leftIndentBar, rightIndentBar;
    int leftIndentPixels = -1; // -1: keep the previous value (track bar at 0)
    int rightIndentPixels = -1;
};

// SetupForm with FitVideoWindow.
LayoutResult ComputeLayout(const LayoutInput &input);

// FitVideoWindow: fits the ratio into the available rectangle r (left not below minLeft). In
// full screen the available size and the centring come from the desktop and window rectangles.
// "Same as video source" uses clipAspect when known, else fills the area.
QRect FitVideoWindow(const LayoutInput &input, QRect r, int minLeft);

} // namespace Mq::App
