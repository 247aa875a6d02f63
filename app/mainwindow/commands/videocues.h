// SPDX-License-Identifier: GPL-3.0-or-later
// The cue rules of the video commands as plain functions over the document: fitting cues to the
// scene changes of the clip, setting cues from a thumbnail's frame, finding the next out cue that
// is not chained to the following in cue, and the clips of the video cache folder. Times are
// milliseconds (-1 unset); gaps are compared in frames at the process-wide frame rate.
// GUI thread (they change the document the window shows).
#pragma once

#include <QStringList>

#include <cstdint>
#include <functional>

namespace Mq::Core {
class TMemManager;
}

namespace Mq::App {

// Snap(t): the time code of the scene change nearest to t within the fit window, or t itself.
using SnapFunction = std::function<int32_t(int32_t ms)>;

// Moves the cues of subtitles from..to onto scene changes (step 5 of the fit command), storing
// each change without an undo record of its own; the out cue of from - 1 may change as well.
// window: W in frames; progress(i) runs before subtitle i. Returns the number of changes.
int FitCuesToSceneChanges(Core::TMemManager &doc, int from, int to, int32_t window,
                          int32_t minimumIntervalMs, const SnapFunction &snap,
                          const std::function<void(int)> &progress = {});

// The thumbnail click's cue setting for the current subtitle from frame number t (frames of
// the clip's time code): outCue (Ctrl) sets the out cue and pulls a chained next in cue along,
// inCue (Shift) sets the in cue and pulls a chained previous out cue along. Each change is one
// General undo step. Returns whether anything changed.
bool SetCuesFromFrame(Core::TMemManager &doc, int32_t t, bool outCue, bool inCue,
                      int32_t minimumIntervalMs);

// The subtitle k - 1 of the first pair (k - 1, k), k from current + 2 on, whose gap from the out
// cue of k - 1 to the in cue of k is above the minimum interval in frames; -1 when none.
int NextUnchainedOutCue(const Core::TMemManager &doc, int current, int32_t minimumIntervalMs);

// The clip files of a folder ("*.avi", "*.wmv", "*.mpg", "*.mpeg", "*.mkv", "*.mp4", any case),
// sorted by name; hidden and read-only files included.
QStringList ClipFiles(const QString &folder);

} // namespace Mq::App
