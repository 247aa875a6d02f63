// SPDX-License-Identifier: GPL-3.0-or-later
#include "printrange.h"

#include <QPrinter>

#include <algorithm>

namespace Mq::Formats::Print::Widgets {

// For example, with count 10 and firstPrinted 1, pages 5-7 give 5..7, a selection of 0..4 becomes
// 1..4, and a from-page of 0 gives 1..9. The result can be empty (last < first) when the selection
// holds only unprinted subtitles.
SubtitleRange RangeOf(const QPrinter &printer, int count, int firstPrinted, int selectedFirst,
                      int selectedLast)
{
    const SubtitleRange all{firstPrinted, count - 1};
    switch (printer.printRange()) {
    case QPrinter::Selection:
        if (selectedFirst < 0 || selectedLast < selectedFirst)
            return all;
        return {std::max(selectedFirst, firstPrinted), std::min(selectedLast, count - 1)};
    case QPrinter::PageRange:
        if (printer.fromPage() <= 0)
            return all;
        return {firstPrinted + printer.fromPage() - 1,
                std::min(firstPrinted + printer.toPage() - 1, count - 1)};
    default:
        return all;
    }
}

} // namespace Mq::Formats::Print::Widgets
