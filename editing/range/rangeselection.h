// SPDX-License-Identifier: GPL-3.0-or-later
// The range a range dialog offers first: the overview selection when it covers two or more rows,
// else the current subtitle to the last. Pure; main thread (it asks the bound list).
#pragma once

namespace Mq::Core {
class TMemManager;
}

namespace Mq::Editing::Range {

struct SubtitleRange
{
    int from = 0;
    int to = 0;
    bool operator==(const SubtitleRange &) const = default;
};

// Two or more selected rows: the first selected to the end of the first run of selected rows.
// Otherwise (also without a bound list) the current subtitle to the last one.
SubtitleRange InitialRange(const Core::TMemManager &document);

} // namespace Mq::Editing::Range
