// SPDX-License-Identifier: GPL-3.0-or-later
// The behaviour switches of the subtitle editor control, in their stored order. Only some carry
// behaviour; the rest stay in the set so stored option sets keep their meaning.
#pragma once

#include <QFlags>

namespace Mq::Editing::Control {

enum TSubtitleEditOption : unsigned {
    eoAutoIndent = 1u << 0,
    eoAutoUnindent = 1u << 1,
    eoCursorThroughTabs = 1u << 2,
    eoInserting = 1u << 3,          // insert mode (bar caret); off: overwrite (block caret)
    eoKeepTrailingBlanks = 1u << 4, // off: trailing blanks go when the caret leaves a row
    eoReadOnly = 1u << 5,
    eoScrollPastEOL = 1u << 6, // the caret column stays on a shorter row
    eoShowControlChars = 1u << 7,
    eoShowCursorWhileReadOnly = 1u << 8,
    eoShowScrollHint = 1u << 9,
    eoTripleClicks = 1u << 10, // a third click selects the row
    eoWantTabs = 1u << 11,
    eoWrapText = 1u << 12, // rows wider than the safe area wrap word by word
    eoMoveControl = 1u << 13,
    eoPaint = 1u << 14,  // the caret exists and unselected text is drawn
    eoItalic = 1u << 15, // "<" and ">" switch italics and are not drawn or measured
    eoItalicSpacing = 1u << 16,
    eoTags = 1u << 17,         // tag markers are drawn and measured as "»"
    eoMarkSafeZone = 1u << 18, // characters beyond the callback's limit are drawn red
    eoUseRegions = 1u << 19,   // the control shows only the boxes of its rows
};
Q_DECLARE_FLAGS(TSubtitleEditOptions, TSubtitleEditOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSubtitleEditOptions)

inline constexpr TSubtitleEditOptions DefaultEditOptions{eoInserting | eoWrapText | eoPaint |
                                                         eoTags};

} // namespace Mq::Editing::Control
