// SPDX-License-Identifier: GPL-3.0-or-later
#include "videocues.h"

#include <core/memmanager.h>
#include <core/timecode.h>

#include <QDir>

#include <cstdlib>

namespace Mq::App {

namespace {

// Selectors for the which argument of GetTime, SetTime and InsertTime: 1 reads or writes a
// subtitle's in cue, 2 its out cue.
constexpr uint8_t In = 1;
constexpr uint8_t Out = 2;

// An unset time counts as frame 0: it is never a chained neighbour.
int32_t frames(int32_t ms)
{
    return ms < 0 ? 0 : Core::MsToFrames(ms);
}

} // namespace

// Walks the subtitles once in order: for subtitle i it snaps the in cue, then settles the out cue
// of i - 1 against that snapped in cue, then checks i's own out cue against the unsnapped in cue
// of i + 1, which the next pass may move again.
int FitCuesToSceneChanges(Core::TMemManager &doc, int from, int to, int32_t window,
                          int32_t minimumIntervalMs, const SnapFunction &snap,
                          const std::function<void(int)> &progress)
{
    const int count = doc.Count();
    from = std::max(from, 0);
    // With an empty document to becomes -1 and the loop never runs, so 0 is returned.
    to = std::min(to, count - 1);
    const int32_t m = frames(minimumIntervalMs);
    int changes = 0;
    // Counts every stored time, so the return value is the number of writes, not of subtitles
    // touched.
    auto store = [&](int index, int32_t ms, uint8_t which) {
        doc.InsertTime(index, ms, false, which);
        ++changes;
    };
    for (int i = from; i <= to; ++i) {
        if (progress)
            progress(i);
        const int32_t in = doc.GetTime(i, In);
        int32_t snappedIn = in;
        if (in != -1) {
            snappedIn = snap(in);
            if (snappedIn != in)
                store(i, snappedIn, In);
        }
        const int32_t previousOut = i > 0 ? doc.GetTime(i - 1, Out) : -1;
        // Without an in cue there is nothing to chain to: pulling the previous out cue to its
        // own snap less the interval would move it again on every run.
        if (previousOut != -1 && in != -1) {
            const int32_t next = snappedIn;
            // A gap above the window means the cues are not chained: the out cue snaps on its own
            // and then sits m frames before that scene change.
            if (frames(next) - frames(previousOut) > window) {
                // The zero subtitle's out cue (frame 8) stays where the format put it.
                if (!(i == 1 && frames(previousOut) == 8)) {
                    const int32_t snapped = snap(previousOut);
                    if (snapped != previousOut) {
                        const int32_t moved = Core::FramesToMs(frames(snapped) - m);
                        if (moved != previousOut)
                            store(i - 1, moved, Out);
                    }
                }
            } else {
                // Chained: the out cue goes m frames before the snapped in cue, e.g. with m 2 an
                // in cue at frame 100 puts it at frame 98.
                const int32_t chained = Core::FramesToMs(frames(next) - m);
                if (chained != previousOut)
                    store(i - 1, chained, Out);
            }
        }
        const int32_t out = doc.GetTime(i, Out);
        if (out != -1 && i < count - 1) {
            const int32_t nextIn = doc.GetTime(i + 1, In);
            if (nextIn != -1 && frames(nextIn) - frames(out) > window) {
                const int32_t snapped = snap(out);
                // Here the interval is taken off in milliseconds, not frames; when i + 1 is still
                // in range, its pass reads this stored out cue back as previousOut.
                if (snapped != out && snapped - minimumIntervalMs != out)
                    store(i, snapped - minimumIntervalMs, Out);
            }
        }
    }
    return changes;
}

bool SetCuesFromFrame(Core::TMemManager &doc, int32_t t, bool outCue, bool inCue,
                      int32_t minimumIntervalMs)
{
    const int count = doc.Count();
    const int current = doc.GetCurrent();
    if (current < 0 || current >= count || (!outCue && !inCue))
        return false;
    const int32_t m = frames(minimumIntervalMs);
    if (outCue) {
        const int32_t out = doc.GetTime(current, Out);
        if (current + 1 < count && frames(out) != 0) {
            const int32_t nextIn = doc.GetTime(current + 1, In);
            // Chaining is judged on the old cues before the out cue is set: out at frame 50, next
            // in at 52 and m 2 chain, so t 60 moves the next in to frame 62.
            if (frames(nextIn) - frames(out) <= m && frames(nextIn) != 0)
                doc.SetTime(current + 1, Core::FramesToMs(t + m), In);
        }
        doc.SetTime(current, Core::FramesToMs(t), Out);
    }
    if (inCue) {
        const int32_t in = doc.GetTime(current, In);
        if (current > 0 && frames(in) != 0) {
            const int32_t previousOut = doc.GetTime(current - 1, Out);
            if (frames(in) - frames(previousOut) <= m)
                doc.SetTime(current - 1, Core::FramesToMs(t - m), Out);
        }
        doc.SetTime(current, Core::FramesToMs(t), In);
    }
    return true;
}

int NextUnchainedOutCue(const Core::TMemManager &doc, int current, int32_t minimumIntervalMs)
{
    const int32_t m = frames(minimumIntervalMs);
    // Starting at current + 2 skips the current subtitle's own out cue; the max with 1 keeps k - 1
    // from going negative.
    for (int k = std::max(current + 2, 1); k < doc.Count(); ++k) {
        const int32_t out = doc.GetTime(k - 1, Out);
        const int32_t in = doc.GetTime(k, In);
        if (out == -1 || in == -1)
            continue;
        if (frames(in) - frames(out) > m)
            return k - 1;
    }
    return -1;
}

QStringList ClipFiles(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.avi"), QStringLiteral("*.wmv"), QStringLiteral("*.mpg"),
                        QStringLiteral("*.mpeg"), QStringLiteral("*.mkv"),
                        QStringLiteral("*.mp4")});
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList();
}

} // namespace Mq::App
