// SPDX-License-Identifier: GPL-3.0-or-later
// Which subtitles a print run covers: the print dialog's choice read off the printer. The dialog's
// pages count the printed subtitles from 1. Any thread.
#pragma once

class QPrinter;

namespace Mq::Formats::Print::Widgets {

struct SubtitleRange
{
    int first = 0;
    int last = -1;
    bool operator==(const SubtitleRange &) const = default;
};

// The subtitles firstPrinted..count - 1; the selection first..last among them (all when there is
// none); the chosen pages, clamped to the document (all when no range was chosen). Page 1 is
// subtitle firstPrinted: the dialog has no page 0, and a file's first subtitle is subtitle 0.
SubtitleRange RangeOf(const QPrinter &printer, int count, int firstPrinted, int selectedFirst,
                      int selectedLast);

} // namespace Mq::Formats::Print::Widgets
