// SPDX-License-Identifier: GPL-3.0-or-later
// The recut: both cues of every subtitle of a range move by one signed offset, as one "modified"
// range undo step. All cues are checked before anything changes, so a recut that would give a
// negative time leaves the document, its undo list and its redo list exactly as they were.
// Pure function over the document; main thread.
#pragma once

#include <QString>

#include <cstdint>

namespace Mq::Core {
class TMemManager;
}

namespace Mq::Editing::Range {

enum class RecutResult {
    Done,
    RangeError,  // "Error in Recut range!"
    NegativeCue, // "Recut cancelled due to negative timecode result!"
};

// The message shown for a result (empty for Done).
QString RecutMessage(RecutResult result);

// Moves the cues of from..to later (later true) or earlier by offsetMs. Subtitles missing a cue
// keep both. A negative offset (an empty offset box) moves nothing. A range outside 0..Count - 1 or
// with to < from is a RangeError.
RecutResult Recut(Core::TMemManager &document, int from, int to, bool later, int32_t offsetMs);
// The same with From and To as the dialog's texts (whole decimal numbers).
RecutResult Recut(Core::TMemManager &document, const QString &from, const QString &to, bool later,
                  int32_t offsetMs);

} // namespace Mq::Editing::Range
