// SPDX-License-Identifier: GPL-3.0-or-later
#include "printrange.h"

#include <QPrinter>

#include <algorithm>

namespace Mq::Formats::Print::Widgets {

SubtitleRange RangeOf(const QPrinter &printer, int count, int selectedFirst, int selectedLast)
{
    const SubtitleRange all{0, count - 1};
    switch (printer.printRange()) {
    case QPrinter::Selection:
        if (selectedFirst < 0 || selectedLast < selectedFirst)
            return all;
        return {selectedFirst, std::min(selectedLast, count - 1)};
    case QPrinter::PageRange:
        if (printer.fromPage() <= 0)
            return all;
        // Subtitles are numbered by their index, and the pages offered are those numbers.
        return {printer.fromPage(), std::min(printer.toPage(), count - 1)};
    default:
        return all;
    }
}

} // namespace Mq::Formats::Print::Widgets
