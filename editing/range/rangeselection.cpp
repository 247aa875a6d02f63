// SPDX-License-Identifier: GPL-3.0-or-later
#include "rangeselection.h"

#include <core/memmanager.h>

#include <algorithm>

namespace Mq::Editing::Range {

SubtitleRange InitialRange(const Core::TMemManager &document)
{
    // An empty document still yields 0 as the last row, so the fallback range is 0 to 0.
    const int last = std::max(document.Count() - 1, 0);
    if (document.SelectedCount() >= 2) {
        const int first = document.FirstSelected(), end = document.LastSelected();
        // Selection bounds outside the list, or reversed, fall back to the current subtitle.
        if (first >= 0 && end >= first && end <= last)
            return {first, end};
    }
    // The current index is clamped into the list: 3 in twelve rows gives 3 to 11.
    return {std::clamp(document.GetCurrent(), 0, last), last};
}

} // namespace Mq::Editing::Range
