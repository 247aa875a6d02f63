// SPDX-License-Identifier: GPL-3.0-or-later
#include "timecodesynclist.h"

#include <core/logging.h>
#include <core/timecode.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Mq::Media {

using Core::GetFrameRate;

namespace {

int64_t roundToInt64(long double value)
{
    if (!std::isfinite(value))
        return 0;
    constexpr long double lo = static_cast<long double>(std::numeric_limits<int64_t>::min());
    constexpr long double hi = static_cast<long double>(std::numeric_limits<int64_t>::max());
    // Clamping before the cast keeps the conversion defined for values that do not fit in int64.
    return static_cast<int64_t>(std::clamp(std::nearbyintl(value), lo, hi));
}

// Searches compare these frame numbers rather than raw milliseconds, so time codes a millisecond
// or two apart that fall in the same frame compare equal.
int32_t frameOf(const TimeCodeSync &e)
{
    return Core::MilisecToFrames(e.timeCode);
}

// The time code of frame number `frames` on the clip's frame grid; none (-1) before the first
// frame or past what milliseconds hold.
int32_t frameToMs(int64_t frames)
{
    // Negative frame numbers and those int32 cannot hold are rejected before the narrowing cast.
    if (frames < 0 || frames > std::numeric_limits<int32_t>::max())
        return -1;
    const int32_t ms = Core::FramesToMilisec(static_cast<int32_t>(frames));
    // A negative or int32-max result from the conversion is treated as no time code as well.
    return ms < 0 || ms == std::numeric_limits<int32_t>::max() ? -1 : ms;
}

} // namespace

// No ordering is checked here, but FindByTimecode and findInRangeLocked search as though entries
// ascend, so entries must be added in frame order.
void TTimeCodeSyncList::Add(const TimeCodeSync &entry)
{
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
}

void TTimeCodeSyncList::Clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_protectedSideFile.clear();
}

int32_t TTimeCodeSyncList::Count() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int32_t>(m_entries.size());
}

TimeCodeSync TTimeCodeSyncList::Entry(int32_t index) const
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= static_cast<int32_t>(m_entries.size()))
        return {};
    return m_entries[static_cast<size_t>(index)];
}

// Out of range returns false and leaves the list untouched.
bool TTimeCodeSyncList::SetEntry(int32_t index, const TimeCodeSync &entry)
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= static_cast<int32_t>(m_entries.size()))
        return false;
    m_entries[static_cast<size_t>(index)] = entry;
    return true;
}

std::vector<TimeCodeSync> TTimeCodeSyncList::Entries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

// Appends the source's entries after the existing ones rather than replacing them; the cached
// average frame duration and last hit are left as they were.
void TTimeCodeSyncList::CopyFrom(const TTimeCodeSyncList &source)
{
    if (&source == this)
        return;
    const std::vector<TimeCodeSync> copy = source.Entries(); // never hold both locks
    std::lock_guard lock(m_mutex);
    m_entries.insert(m_entries.end(), copy.begin(), copy.end());
    m_protectedSideFile.clear();
}

// Caller must hold m_mutex. The first value computed is cached and kept until
// SetAverageFrameDuration or Generate replaces it; Add and CopyFrom do not recompute it. Example:
// entries at 0, 400000 and 800000 give a span of 800000 over 2 gaps, so 400000.
int64_t TTimeCodeSyncList::averageLocked()
{
    if (m_averageFrameDuration >= 0)
        return m_averageFrameDuration;
    // One entry has no duration to measure (0 / 0); it stays unknown rather than becoming 0.
    if (m_entries.size() < 2)
        return -1;
    const long double span = static_cast<long double>(m_entries.back().mediaTime) -
                             static_cast<long double>(m_entries.front().mediaTime);
    m_averageFrameDuration = roundToInt64(span / static_cast<long double>(m_entries.size() - 1));
    return m_averageFrameDuration;
}

int64_t TTimeCodeSyncList::GetAverageFrameDuration()
{
    std::lock_guard lock(m_mutex);
    return averageLocked();
}

void TTimeCodeSyncList::SetAverageFrameDuration(int64_t duration)
{
    std::lock_guard lock(m_mutex);
    m_averageFrameDuration = duration;
}

int32_t TTimeCodeSyncList::LastHit() const
{
    std::lock_guard lock(m_mutex);
    return m_lastHit;
}

void TTimeCodeSyncList::Generate(int32_t startMs, int32_t count, int64_t firstTime, int64_t step,
                                 uint8_t kind)
{
    uint8_t h8 = 0, m8 = 0, s8 = 0, f8 = 0;
    // An unset start (-1) would split into 255:255:255:255; start from zero instead.
    Core::MilisecToByte(std::max(startMs, 0), h8, m8, s8, f8);
    // Worked in int so the increments and comparisons below cannot wrap the uint8_t fields.
    int h = h8, m = m8, s = s8, f = f8;
    const double rate = GetFrameRate();
    // The fraction of a frame lost per second, e.g. 30 - 29.97 = 0.03.
    const double drop = static_cast<double>(Core::RoundToInt32(rate)) - rate;
    // SMPTE drop-frame numbering skips labels 0 and 1 at 29.97 but 0 to 3 at 59.94; skipping only
    // two at 59.94 would leave the codes about 43 s a day behind the clock and every other tool.
    const int droppedLabels = Core::RoundToInt32(rate) == 60 ? 4 : 2;
    // With FractionalRate, each rollover into a new second adds drop; once it reaches 1.0 that
    // second's first label is 1 instead of 0 and the surplus is thrown away. At 29.97 this happens
    // roughly every 34 seconds, since 34 × 0.03 is about 1.02.
    double accumulator = 0.0;

    Core::LogLine(QStringLiteral("iFirstFrameTime: %1").arg(firstTime));
    // A first time of -1 starts the media times at 0.
    int64_t t = firstTime == -1 ? 0 : firstTime;

    std::vector<TimeCodeSync> entries;
    entries.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        TimeCodeSync e;
        // Each entry takes the label before it is advanced, so the first entry carries the start
        // time code.
        e.timeCode = Core::ByteToMilisec(static_cast<uint8_t>(h), static_cast<uint8_t>(m),
                                         static_cast<uint8_t>(s), static_cast<uint8_t>(f));
        e.mediaTime = t;
        e.frameIndex = i;
        entries.push_back(e);
        t += step;

        ++f;
        // An int compared with the fractional rate: at 29.97 the labels run 0 to 29; at 25 they
        // run 0 to 24.
        if (f >= rate) {
            ++s;
            f = 0;
            if (kind == FractionalRate) {
                accumulator += drop;
                if (accumulator >= 1.0) {
                    f = 1;
                    accumulator = 0.0;
                }
            }
        }
        if (s > 59) {
            ++m;
            s = 0;
            // Example at 29.97 with DropFrame: 00:00:59:29 is followed by 00:01:00:02, whereas
            // 00:09:59:29 is followed by 00:10:00:00.
            if (kind == DropFrame && m % 10 != 0)
                f = droppedLabels;
        }
        if (m > 59) {
            ++h;
            m = 0;
        }
    }

    // Built aside and swapped in, so readers never see a half-built list.
    std::lock_guard lock(m_mutex);
    // The given step replaces any measured average, and the new list takes effect in the same
    // locked step.
    m_averageFrameDuration = step;
    m_entries.swap(entries);
    m_protectedSideFile.clear();
}

void TTimeCodeSyncList::ShiftTimecodes(int32_t offsetFrames, int32_t fromMs, int32_t toMs)
{
    // The bounds become frame numbers, so entries are chosen by frame and not by exact
    // millisecond.
    const int32_t from = Core::MilisecToFrames(fromMs);
    const int32_t to = Core::MilisecToFrames(toMs);
    std::lock_guard lock(m_mutex);
    for (TimeCodeSync &e : m_entries) {
        // An entry without a time code stays without one, whatever the range.
        if (e.timeCode < 0)
            continue;
        const int32_t frame = frameOf(e);
        if (from <= frame && frame <= to)
            e.timeCode = frameToMs(int64_t{frame} + offsetFrames);
    }
    m_protectedSideFile.clear();
}

// Binary search over frame numbers; a negative ms never matches.
int32_t TTimeCodeSyncList::FindByTimecode(int32_t ms) const
{
    if (ms < 0)
        return -1;
    const int32_t target = Core::MilisecToFrames(ms);
    std::lock_guard lock(m_mutex);
    const int32_t last = static_cast<int32_t>(m_entries.size()) - 1;
    int32_t lo = 0, hi = last;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        // For the first entry the lower neighbour counts as frame 0.
        const int32_t prev = mid == 0 ? 0 : frameOf(m_entries[static_cast<size_t>(mid - 1)]);
        const int32_t cur = frameOf(m_entries[static_cast<size_t>(mid)]);
        // The last entry's upper neighbour is int32 max. A target beyond the final frame therefore
        // returns the last entry: with frames 0, 1 and 2 and a target of 10, mid 2 satisfies 1 <
        // 10 < max. A target falling in a gap between two entries returns the entry the search is
        // on.
        const int32_t next = mid == last ? std::numeric_limits<int32_t>::max()
                                         : frameOf(m_entries[static_cast<size_t>(mid + 1)]);
        if (target == cur || (prev < target && target < next)) {
            // When mid's time code is not exactly ms, a direct neighbour that carries ms exactly
            // is preferred.
            for (int32_t i : {mid - 1, mid + 1}) {
                if (m_entries[static_cast<size_t>(mid)].timeCode != ms && i >= 0 && i <= last &&
                    m_entries[static_cast<size_t>(i)].timeCode == ms)
                    return i;
            }
            return mid;
        }
        // An entry without a time code sends the search left, as a larger frame would.
        if (cur > target || cur == -1)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

bool TTimeCodeSyncList::FindFrameInRange(int32_t lo, int32_t hi, int64_t mediaTime, int32_t &index)
{
    std::lock_guard lock(m_mutex);
    return findInRangeLocked(lo, hi, mediaTime, index);
}

// Caller must hold m_mutex. Scans linearly from lo to hi after clamping both to the list.
bool TTimeCodeSyncList::findInRangeLocked(int32_t lo, int32_t hi, int64_t mediaTime, int32_t &index)
{
    const int32_t count = static_cast<int32_t>(m_entries.size());
    if (count == 0)
        return false;
    lo = std::max(lo, 0);
    hi = std::min(hi, count - 1);
    // With prev at -1, the first scanned entry matches only an exact media time; later ones also
    // match anything strictly between their neighbours.
    int64_t prev = -1;
    for (int32_t i = lo; i <= hi; ++i) {
        const int64_t cur = m_entries[static_cast<size_t>(i)].mediaTime;
        // The last entry's next neighbour lies at infinity, so the clip's last frame can match.
        const int64_t next = i + 1 < count ? m_entries[static_cast<size_t>(i + 1)].mediaTime
                                           : std::numeric_limits<int64_t>::max();
        const bool match = cur == mediaTime || (prev != -1 && prev < mediaTime && mediaTime < next);
        if (match) {
            const int64_t diff = mediaTime - cur;
            const int64_t length = averageLocked();
            int32_t found = i;
            // Moves to the neighbour the media time is nearer to, using the average duration.
            // Example: entries at 0, 400000 and 800000 with a time of 650000 match at index 1 (0 <
            // 650000 < 800000); 250000 / 400000 = 0.625 > 0.5, so index 2 is returned.
            if (diff != 0 && length > 0) {
                const double frames = static_cast<double>(diff) / static_cast<double>(length);
                if (diff < 0 && frames < -0.5)
                    found = i - 1;
                else if (diff > 0 && frames > 0.5)
                    found = i + 1;
            }
            if (found >= count)
                return false; // more than half a frame after the clip's end
            index = found;
            return true;
        }
        // In an ascending list, both neighbours lying past the media time means the time was
        // skipped over, so the scan stops.
        if (prev > mediaTime && next > mediaTime)
            return false;
        prev = cur;
    }
    return false;
}

int32_t TTimeCodeSyncList::FindFrameByTimeCached(int64_t mediaTime)
{
    std::lock_guard lock(m_mutex);
    const int32_t count = static_cast<int32_t>(m_entries.size());
    if (mediaTime == -1 || count == 0)
        return -1;
    // Starts from the previous result, or else from an estimate of media time over average
    // duration. Example: 4000000 / 400000 gives 10.
    int64_t hit = m_lastHit;
    if (hit < 0) {
        const int64_t length = averageLocked();
        hit = length > 0 ? roundToInt64(static_cast<long double>(mediaTime) / length) : 0;
        hit = std::clamp<int64_t>(hit, 0, count - 1);
    }
    // Searches 30 entries either side of the estimate first, then falls back to the whole list.
    const int32_t lo = static_cast<int32_t>(std::max<int64_t>(hit - 30, 0));
    const int32_t hi = static_cast<int32_t>(std::min<int64_t>(hit + 30, count - 1));
    int32_t index = -1;
    if (!findInRangeLocked(lo, hi, mediaTime, index) &&
        !findInRangeLocked(0, count - 1, mediaTime, index))
        index = -1;
    // A miss is cached as -1, so the next call estimates afresh.
    m_lastHit = index;
    return index;
}

int32_t TTimeCodeSyncList::FindSceneChangeNear(int32_t index, int32_t window) const
{
    std::lock_guard lock(m_mutex);
    const int32_t count = static_cast<int32_t>(m_entries.size());
    if (index < 0 || index >= count)
        return index;
    auto marked = [&](int32_t i) {
        return m_entries[static_cast<size_t>(i)].flag == TimeCodeSync::SceneChange;
    };
    // Searches backwards first, including index, so a mark at or before index wins over one after
    // it.
    for (int32_t i = index; i >= std::max(index - window, 0); --i)
        if (marked(i))
            return i;
    // The forward search runs only when the whole window ends before the list's end; otherwise,
    // and when nothing is found, index comes back unchanged.
    if (static_cast<int64_t>(index) + window < count) {
        for (int32_t i = index; i <= index + window; ++i)
            if (marked(i))
                return i;
    }
    return index;
}

void TTimeCodeSyncList::DetectSceneChanges(double multiplier)
{
    std::lock_guard lock(m_mutex);
    if (m_entries.empty())
        return;
    int64_t total = 0;
    int32_t oldMarks = 0;
    for (const TimeCodeSync &e : m_entries) {
        total += e.difference;
        oldMarks += e.flag == TimeCodeSync::SceneChange;
    }
    // The global limit is this mean times multiplier. Example: a mean of 1000 with multiplier 3
    // gives 3000.
    const int64_t average = total / static_cast<int64_t>(m_entries.size());
    const int64_t limit = roundToInt64(static_cast<long double>(average) * multiplier);
    Core::LogLine(QStringLiteral("iAverageFrameDiffs: %1").arg(average));
    Core::LogLine(QStringLiteral("iScenechangeFrameDiffs: %1").arg(limit));

    // Running mean of differences since the list start or the last mark.
    int64_t sum = 0, n = 0, mean = 0;
    int64_t lastCandidate = -1;
    int32_t newMarks = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        TimeCodeSync &e = m_entries[i];
        // Every entry is reset to Examined, so earlier scene marks are all replaced.
        e.flag = TimeCodeSync::Examined;
        if (n > 0)
            mean = roundToInt64(static_cast<long double>(sum) / n);
        const int64_t diff = e.difference;
        // A difference must exceed both twice the running mean and the global limit. On the first
        // entry the mean is 0, so only the limit applies.
        if (diff > 2 * mean && diff > limit) {
            // Candidates within 7 entries of the previous candidate are not marked, yet still move
            // lastCandidate. Example: candidates at 10, 15 and 20 mark only 10, because 15 - 10
            // and 20 - 15 are both 5.
            if (static_cast<int64_t>(i) - lastCandidate > 7) {
                e.flag = TimeCodeSync::SceneChange;
                ++newMarks;
                sum = n = mean = 0;
            }
            lastCandidate = static_cast<int64_t>(i);
        }
        // The entry's own difference joins the running mean after the test, including a freshly
        // marked one.
        sum += diff;
        ++n;
    }
    Core::LogLine(QStringLiteral("iNewSceneChanges: %1").arg(newMarks));
    Core::LogLine(QStringLiteral("iOldSceneChanges: %1").arg(oldMarks));
}

QString TTimeCodeSyncList::ProtectedSideFile() const
{
    std::lock_guard lock(m_mutex);
    return m_protectedSideFile;
}

void TTimeCodeSyncList::SetRetryClock(IRetryClock *clock)
{
    std::lock_guard lock(m_mutex);
    m_clock = clock;
}

} // namespace Mq::Media
