// SPDX-License-Identifier: GPL-3.0-or-later
// How an overview row looks: its colours by the subtitle's state and where each line starts.
// Pure functions; any thread.
#pragma once

#include <core/mqtext.h>

#include <QColor>

#include <cstdint>

namespace Mq::App {
struct LayoutSettings;
}

namespace Mq::App::Overview {

struct OverviewColors
{
    QColor plain = Qt::white;                   // OverViewBackgroundColor
    QColor teletext = QColor(0xA6, 0xCA, 0xF0); // OverViewBackgroundColorTeletext
    QColor noCues = QColor(0xC0, 0xC0, 0xC0);   // OverViewBackgroundColorNoCues
    QColor notes = QColor(0x80, 0x80, 0x80);    // OverViewBackgroundColorNotes
    QColor noCuesText = Qt::black;              // OverViewFontColorNoCues
    QColor selected = QColor(0x3A, 0x6E, 0xA5); // the list's selection colour
    bool showAlignment = true;                  // OverviewShowSubtitleAlignment
};

struct RowLook
{
    QColor background;
    QColor text;
    bool operator==(const RowLook &) const = default;
};

// First match wins: selected, a note, both cues unset, Teletext, plain.
RowLook RowLookFor(const Core::MQText &subtitle, bool selected, const OverviewColors &colors);

// The x of a line of textWidth pixels in a row clientWidth wide: 10 for left and block lines,
// flush right for right lines, centred but at least 10 for centred ones; always 10 without
// "Show alignment of subtitles".
int RowTextX(uint8_t alignment, int clientWidth, int textWidth, bool showAlignment);

OverviewColors ColorsFromLayout(const LayoutSettings &layout);

} // namespace Mq::App::Overview
