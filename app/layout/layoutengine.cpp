// SPDX-License-Identifier: GPL-3.0-or-later
#include "layoutengine.h"

#include "layoutsettings.h"

#include <algorithm>
#include <cmath>

namespace Mq::App {

namespace {

constexpr int Gap = 2;
constexpr int SideMargin = 90;

// The system's edges: right and bottom exclusive.
QRect edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

int trunc(double v)
{
    return int(std::trunc(v));
}

// Round half to even, as the system's rounding does.
int roundEven(double v)
{
    return int(std::nearbyint(v));
}

int exRight(const QRect &r)
{
    return r.x() + r.width();
}

int exBottom(const QRect &r)
{
    return r.y() + r.height();
}

} // namespace

QRect FitVideoWindow(const LayoutInput &in, QRect r, int minLeft)
{
    int availW = r.width();
    int availH = r.height();
    if (in.fullScreen && in.desktopRect.isValid()) {
        availW = in.desktopRect.width();
        availH = in.desktopRect.height();
    }
    int width = availW;
    int height = availH;
    double w = 0, h = 0;
    bool fixed = GetVideoRatio(in.ratioText, w, h) && in.ratioText != RatioNone;
    if (fixed && in.ratioText == RatioSameAsVideo) {
        // The clip's own proportions; without a clip the area is filled.
        fixed = in.clipAspect > 0;
        w = in.clipAspect;
        h = 1;
    }
    if (fixed && w > 0 && h > 0) {
        const double b = w / h;
        width = availW;
        height = roundEven(availW / b);
        if (height > availH) {
            height = availH;
            width = roundEven(height * b);
        }
    }
    const int left = std::max(r.x(), minLeft);
    QRect out(left, r.y(), width, height);
    if (in.fullScreen) {
        const int c = (exBottom(in.fullScreenRect) - exBottom(out)) / 2;
        const int d = (exRight(in.desktopRect) - exRight(out)) / 2;
        // Moved as a whole: a taller bottom edge would stretch the picture out of its ratio.
        out = edges(out.x() + d, out.y() + c, exRight(out) + d, exBottom(out) + c);
    }
    return out;
}

LayoutResult ComputeLayout(const LayoutInput &in)
{
    LayoutResult res;
    const int top = in.topDockHeight;
    const int leftDock = in.leftDockWidth;
    const int marginLeft = leftDock + SideMargin;
    const int upper = in.upperOff ? 0 : 1;
    const int lower = in.lowerOff ? 0 : 1;
    const int rows = 2 * upper + 2 * lower + 12;
    double rowH = double(in.client.height() - top) / rows - Gap;

    res.runningbarHeight = in.timeBarShown ? std::min(trunc(rowH / 1.7), 30) : 0;
    const int bars = in.statusBarHeight + res.runningbarHeight + in.bottomDockHeight;

    // The video rectangle and its minimum left by variant.
    const int videoTop = trunc(rowH * 2 * upper + top);
    const int videoBottom = trunc((Gap + rowH) * 12 + videoTop + 6) - bars;
    const int clientW = in.client.width();
    const QSize cue = in.cueBoxSize;
    const int variant1Left = leftDock + cue.width() + 15;
    int left = marginLeft, right = clientW - in.overviewWidth - SideMargin, minLeft = marginLeft;
    if (in.fullScreen) {
        left = minLeft = leftDock + 2;
    } else if (in.variant == 1) {
        left = minLeft = variant1Left;
        right = clientW - in.overviewWidth - 2;
    } else if (in.variant == 2) {
        left = minLeft = leftDock + 2;
    }
    const QRect video = FitVideoWindow(in, edges(left, videoTop, right, videoBottom), minLeft);
    res.video = video;
    res.editor = video;
    const int vRight = exRight(video);
    const int vBottom = exBottom(video);

    // Side column: left edges of the labels, the duration box, the cue boxes and the mode panel.
    int labelsLeft = leftDock, durationLeft = leftDock + 20, cueLeft = vRight + 6;
    int modeLeft = leftDock + 2;
    int modeWidth = video.x() - modeLeft - 4;
    if (in.fullScreen) {
        res.sideColumnShown = false;
        labelsLeft = durationLeft = cueLeft = modeLeft = exRight(in.desktopRect) + 10;
        modeWidth = cue.width();
    } else if (in.variant == 1) {
        cueLeft = leftDock + 6;
    } else if (in.variant == 2) {
        labelsLeft = cueLeft = modeLeft = vRight + 6;
        durationLeft = vRight + 26;
        modeWidth = cue.width();
    } else if (in.variant == 3) {
        durationLeft = cueLeft + in.durationBoxWidth / 2; // TCEdit1 is placed first
    }
    if (!in.fullScreen && in.variant != 2) {
        const int limit = in.variant == 1 ? variant1Left : marginLeft;
        if (modeWidth > limit)
            modeWidth = limit - leftDock;
    }
    rowH = trunc(video.height() / 12.0 - Gap);
    res.rowHeight = rowH;
    const int rowPx = trunc(rowH);

    // Preview boxes, running bar.
    const int pb2Top = vBottom + Gap + res.runningbarHeight;
    const int tops[4] = {video.y() - Gap - trunc(rowH * 2 * upper), video.y() - Gap - rowPx, pb2Top,
                         pb2Top + rowPx};
    for (int i = 0; i < 4; ++i)
        res.previewBoxes[i] = QRect(video.x(), tops[i], video.width(), rowPx);
    res.runningbar = QRect(video.x(), vBottom + Gap, video.width(), res.runningbarHeight);

    // Thumbnails: a band above and one below the video area, half of them each. One control
    // gives no pair to share the width with, so the divisor never falls to zero.
    const int n = in.thumbnails;
    for (int i = 0; i < n; ++i)
        res.thumbnails.append(QRect());
    if (!in.fullScreen && !in.upperBoxesShown && n > 0) {
        const int h = (n - 1) / 2;
        const int width = video.width() / std::max(1, n / 2);
        if (!in.upperOff) {
            for (int i = 0; i <= h; ++i)
                res.thumbnails[i] = QRect(video.x() + width * i, top, width, video.y() - top);
        }
        if (!in.lowerOff) {
            for (int i = h + 1, j = 0; i < n; ++i, ++j)
                res.thumbnails[i] = QRect(video.x() + width * j, pb2Top, width, 2 * rowPx);
        }
    }

    // Cue boxes and mode panel.
    auto &cb = res.cueBoxes;
    cb[0] = QRect(QPoint(cueLeft, video.y() - (cue.height() + 5) * upper), cue);
    cb[1] = QRect(QPoint(cueLeft, exBottom(cb[0]) + 5), cue);
    if (lower == 1) {
        cb[2] = QRect(QPoint(cueLeft, vBottom - cue.height()), cue);
        cb[3] = QRect(QPoint(cueLeft, exBottom(res.runningbar)), cue);
    } else {
        cb[2] = QRect(QPoint(cueLeft, vBottom - 2 * (cue.height() + 5)), cue);
        cb[3] = QRect(QPoint(cueLeft, exBottom(cb[2]) + 5), cue);
    }
    cb[4] = QRect(QPoint(cueLeft, trunc(4 * rowH) + video.y()), cue);
    res.modePanel = QRect(modeLeft, exBottom(cb[1]) + 6, modeWidth, rowPx);

    // Counters under the running-time box, each 2 below the one before.
    int y = exBottom(cb[4]) + 8;
    for (int i = 0; i < CounterCount; ++i) {
        const int x = i == DurationBoxRect ? durationLeft : labelsLeft;
        const int w = i == DurationBoxRect ? in.durationBoxWidth : cue.width();
        res.counters[i] = QRect(x, y, w, in.labelHeight);
        y += in.labelHeight + 2;
    }

    // Indent track bars over the top edge of the video area, and the indents they give.
    const int half = video.width() / 2;
    res.leftIndentBar = QRect(video.x(), video.y(), half, in.indentBarHeight);
    res.rightIndentBar =
        QRect(video.x() + half, video.y(), video.width() - half, in.indentBarHeight);
    if (in.leftIndentPosition != 0)
        res.leftIndentPixels = trunc(video.width() * in.leftIndentPosition / 100.0);
    if (in.rightIndentPosition != 0)
        res.rightIndentPixels = trunc(video.width() * (50 - in.rightIndentPosition) / 100.0);
    return res;
}

} // namespace Mq::App
