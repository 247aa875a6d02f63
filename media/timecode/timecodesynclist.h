// SPDX-License-Identifier: GPL-3.0-or-later
// The per-frame time-code list of a clip: generation from a start time code, searches by time code
// and by media time, shifting, scene marks, and the clip's ".txt" side file.
//
// Thread safety: every operation takes the list's own lock, so decode threads may stamp entries
// while the main thread reads them. Entries are handed out by value; there are no references into
// the list that a regeneration could pull away.
#pragma once

#include <media/fileio/filelock.h>
#include <media/timecode/timecodesync.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <mutex>
#include <vector>

namespace Mq::Media {

// What a side-file operation has to tell the subtitler: at most one message to show, plus warnings
// about lines that were skipped. The caller shows them; the list never prompts.
struct SideFileReport
{
    QString message;
    QStringList warnings;
};

class TTimeCodeSyncList final
{
public:
    enum Kind : uint8_t { Plain = 0, DropFrame = 1, FractionalRate = 2 };

    TTimeCodeSyncList() = default;
    TTimeCodeSyncList(const TTimeCodeSyncList &) = delete;
    TTimeCodeSyncList &operator=(const TTimeCodeSyncList &) = delete;

    void Add(const TimeCodeSync &entry);
    // Empties the list; the cached average frame duration and last hit stay.
    void Clear();
    int32_t Count() const;
    // A new (unset) entry when index is out of range.
    TimeCodeSync Entry(int32_t index) const;
    bool SetEntry(int32_t index, const TimeCodeSync &entry);
    std::vector<TimeCodeSync> Entries() const;

    void CopyFrom(const TTimeCodeSyncList &source);
    // 100-ns units; -1 while unknown (empty list, or one entry and nothing cached).
    int64_t GetAverageFrameDuration();
    void SetAverageFrameDuration(int64_t duration);
    int32_t LastHit() const;

    // DropFrame skips labels 0 and 1 (0 to 3 at 59.94 fps) at each minute but every tenth.
    void Generate(int32_t startMs, int32_t count, int64_t firstTime, int64_t step, uint8_t kind);
    // Moves the time codes whose frame numbers lie within those of [fromMs, toMs] by offsetFrames
    // frames: each becomes the start of its moved frame on the clip's frame grid, so shifts back
    // and forth return to the same time codes. Entries without a time code are never moved; one
    // moved before the first frame loses its time code.
    void ShiftTimecodes(int32_t offsetFrames, int32_t fromMs, int32_t toMs);
    // Compares frame numbers, so a time code a millisecond or two off still finds its entry; of two
    // neighbours with the same frame number (fractional rates) the one carrying ms exactly wins.
    int32_t FindByTimecode(int32_t ms) const;
    // The last entry matches too, within half a frame after it.
    bool FindFrameInRange(int32_t lo, int32_t hi, int64_t mediaTime, int32_t &index);
    int32_t FindFrameByTimeCached(int64_t mediaTime);
    int32_t FindSceneChangeNear(int32_t index, int32_t window) const;
    void DetectSceneChanges(double multiplier);

    // Side file: the clip's name with ".txt". Loading hands the rate of a valid "$FPS" line out in
    // fps (left alone when the file has none) and reads the time codes at it; the program's frame
    // rate is not changed. A failed load leaves the list empty and protects that side file: entries
    // added afterwards (a scan) are not saved over it until the subtitler gives the list new time
    // codes (Generate, ShiftTimecodes, CopyFrom) or the list is cleared.
    bool LoadFromFile(const QString &clipName, double &fps, SideFileReport &report);
    // Refuses an existing ".txt" that is not a side file; replaces the file atomically.
    bool SaveToFile(const QString &clipName, SideFileReport &report);
    // The side file that a failed load protects; empty when none.
    QString ProtectedSideFile() const;
    // Generates the list from the start time code of the clip's ".edlv" edit list.
    bool LoadInfoFile(const QString &clipName, int32_t count, int64_t firstTime, int64_t step);

    // Tests: the clock behind the lock retries (nullptr: the real one).
    void SetRetryClock(IRetryClock *clock);

private:
    int64_t averageLocked();
    bool findInRangeLocked(int32_t lo, int32_t hi, int64_t mediaTime, int32_t &index);

    mutable std::mutex m_mutex;
    std::vector<TimeCodeSync> m_entries;
    int64_t m_averageFrameDuration = -1;
    int32_t m_lastHit = -1;
    QString m_protectedSideFile;
    IRetryClock *m_clock = nullptr;
};

} // namespace Mq::Media
