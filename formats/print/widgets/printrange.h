// SPDX-License-Identifier: GPL-3.0-or-later
// Which subtitles a print run covers: the print dialog's choice read off the printer. The dialog's
// pages are the subtitle numbers shown everywhere else, which are document indexes. Any thread.
#pragma once

class QPrinter;

namespace Mq::Formats::Print::Widgets {

struct SubtitleRange
{
    int first = 0;
    int last = -1;
    bool operator==(const SubtitleRange &) const = default;
};

// All subtitles of count; the selection first..last (all when there is none); the chosen pages as
// indexes, clamped to the document (all when no range was chosen).
SubtitleRange RangeOf(const QPrinter &printer, int count, int selectedFirst, int selectedLast);

} // namespace Mq::Formats::Print::Widgets
