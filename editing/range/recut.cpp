// SPDX-License-Identifier: GPL-3.0-or-later
#include "recut.h"

#include <core/memmanager.h>
#include <core/undostep.h>

#include <algorithm>
#include <cstdint>

namespace Mq::Editing::Range {

// Done has no message and breaks out to the empty string.
QString RecutMessage(RecutResult result)
{
    switch (result) {
    case RecutResult::Done:
        break;
    case RecutResult::RangeError:
        return QStringLiteral("Error in Recut range!");
    case RecutResult::NegativeCue:
        return QStringLiteral("Recut cancelled due to negative timecode result!");
    }
    return QString();
}

RecutResult Recut(Core::TMemManager &document, int from, int to, bool later, int32_t offsetMs)
{
    // Checked first, so At is only ever read for rows of the list.
    if (from < 0 || to < from || to >= document.Count())
        return RecutResult::RangeError;
    // An empty offset box reads -1: nothing to move.
    const int64_t magnitude = std::max<int32_t>(offsetMs, 0);
    const int64_t delta = later ? magnitude : -magnitude;
    // A cue of -1 marks it missing; such a subtitle is neither checked nor moved.
    auto movable = [&](const Core::MQText &t) { return t.InCue != -1 && t.OutCue != -1; };
    for (int i = from; i <= to; ++i) {
        const Core::MQText &t = document.At(i);
        if (!movable(t))
            continue;
        // Checked before the undo step is taken: a cancelled recut leaves no step behind.
        if (int64_t(t.InCue) + delta < 0 || int64_t(t.OutCue) + delta < 0)
            return RecutResult::NegativeCue;
        // Sums are taken in 64 bits, so an offset pushing a cue past INT32_MAX is caught here as a
        // RangeError and does not wrap around.
        if (int64_t(t.InCue) + delta > INT32_MAX || int64_t(t.OutCue) + delta > INT32_MAX)
            return RecutResult::RangeError;
    }
    // The undo step covers the whole range, skipped rows included, and is pushed only after every
    // row has passed both checks.
    document.PushRangeUndo(from, to, Core::urModified);
    for (int i = from; i <= to; ++i) {
        const Core::MQText &t = document.At(i);
        if (!movable(t))
            continue;
        // Both sums were checked above, so narrowing back to 32 bits keeps their values.
        const int32_t in = int32_t(t.InCue + delta), out = int32_t(t.OutCue + delta);
        // The final 1 writes the in cue and 0 the out cue, as the tests' fill functions use it.
        document.InsertTime(i, in, false, 1);
        document.InsertTime(i, out, false, 0);
    }
    return RecutResult::Done;
}

RecutResult Recut(Core::TMemManager &document, const QString &from, const QString &to, bool later,
                  int32_t offsetMs)
{
    bool okFrom = false, okTo = false;
    // Trimmed text is read as a decimal integer: " 2 " gives 2, while "", "x" and "1.5" all fail
    // to parse and give a RangeError.
    const int f = from.trimmed().toInt(&okFrom), t = to.trimmed().toInt(&okTo);
    if (!okFrom || !okTo)
        return RecutResult::RangeError;
    return Recut(document, f, t, later, offsetMs);
}

} // namespace Mq::Editing::Range
