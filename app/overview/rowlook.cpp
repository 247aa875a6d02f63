// SPDX-License-Identifier: GPL-3.0-or-later
#include "rowlook.h"

#include <app/layout/layoutsettings.h>

#include <algorithm>

namespace Mq::App::Overview {

// Picks how one overview row is drawn, with no state kept: RowLookFor chooses the background and
// text colour by a fixed precedence, RowTextX gives a line's left x from its alignment, and
// ColorsFromLayout turns layout settings into the colour set the other two read.
RowLook RowLookFor(const Core::MQText &subtitle, bool selected, const OverviewColors &colors)
{
    if (selected)
        return {colors.selected, Qt::white};
    if (!subtitle.Notes.isEmpty())
        return {colors.notes, colors.noCuesText};
    // Both cues must be -1: a subtitle with only its in cue set falls through to the Teletext or
    // plain case.
    if (subtitle.InCue == -1 && subtitle.OutCue == -1)
        return {colors.noCues, colors.noCuesText};
    if (subtitle.TextType == Core::MQTextType::Teletext)
        return {colors.teletext, Qt::black};
    return {colors.plain, Qt::black};
}

int RowTextX(uint8_t alignment, int clientWidth, int textWidth, bool showAlignment)
{
    if (!showAlignment)
        return 10;
    switch (alignment) {
    case Core::subRight:
        return clientWidth - textWidth;
    case Core::subCenter:
        // Example: in a row 300 wide, text 100 wide starts at 100; text 290 wide would start at 5
        // and is raised to 10.
        return std::max((clientWidth - textWidth) / 2, 10);
    default:
        return 10;
    }
}

OverviewColors ColorsFromLayout(const LayoutSettings &layout)
{
    // selected is not read from the layout and keeps its default from OverviewColors.
    OverviewColors c;
    c.plain = SettingsColor(layout.OverViewBackgroundColor);
    c.teletext = SettingsColor(layout.OverViewBackgroundColorTeletext);
    c.noCues = SettingsColor(layout.OverViewBackgroundColorNoCues);
    c.notes = SettingsColor(layout.OverViewBackgroundColorNotes);
    c.noCuesText = SettingsColor(layout.OverViewFontColorNoCues);
    c.showAlignment = layout.OverviewShowSubtitleAlignment;
    return c;
}

} // namespace Mq::App::Overview
