// SPDX-License-Identifier: GPL-3.0-or-later
#include "framegrabber.h"

#include "asftimecode.h"
#include "scanrunner.h"

#include <media/engine/scaler.h>
#include <media/scene/scenedetection.h>
#include <media/timecode/timecodesynclist.h>

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <memory>

namespace Mq::Media {

namespace {

// Default frame length in the media time unit that examine divides by 1e7 to get seconds (100 ns).
// 400000 is 40 ms, one frame at 25 fps. It is used whenever a request or result gives no positive
// duration.
constexpr int64_t DefaultFrameDuration = 400000;
// The probe reads the time codes of this many frames.
constexpr int32_t ProbeFrames = 50;
// Frames decoded ahead of a stretch so the detector has the history a scan from the start gives
// it there: its memory reaches five frames back, and the frame before those has no predecessor.
constexpr int64_t PrimeFrames = 6;
// Largest thumbnail width or height accepted. A larger target gets no image, and the grab ends
// with an error.
constexpr int MaxThumbnailSide = 16384;

// A zero or negative frame duration in the request falls back to the default.
int64_t frameDurationOf(const GrabRequest &request)
{
    return request.frameDuration > 0 ? request.frameDuration : DefaultFrameDuration;
}

// Saturates instead of wrapping: an index above INT32_MAX becomes INT32_MAX.
int32_t toInt32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Shared by every entry point. On failure it writes result.error with the clip's file name and a
// reason and returns false; the caller then returns the result with ok still false.
template <typename Result>
bool openRunner(const GrabRequest &request, ScanRunner &runner, Result &result)
{
    QString why;
    if (request.fileName.isEmpty()) {
        why = QStringLiteral("no clip is open");
    } else if (auto opened =
                   runner.open(request.fileName, frameDurationOf(request), request.frameDuration);
               !opened) {
        // The runner's error may be empty, so a generic reason keeps the message from ending at a
        // bare colon.
        why = opened.error().isEmpty() ? QStringLiteral("unknown error") : opened.error();
    }
    if (why.isEmpty())
        return true;
    result.error = QStringLiteral("The clip \"%1\" could not be read: %2")
                       .arg(QFileInfo(request.fileName).fileName(), why);
    return false;
}

// ApplyScan reads the frame duration and the autodetect settings from the result alone, so they
// are copied here from the request.
ScanResult startResult(const GrabRequest &request)
{
    ScanResult r;
    r.frameDuration = frameDurationOf(request);
    r.autodetect = request.autodetect;
    r.autodetectMultiplier = request.autodetectMultiplier;
    return r;
}

// Decodes frames primeFrom..to with a detector of its own; frames before `from` only give it
// their history. report(index, changed, difference) sees the others in order; false ends it.
template <typename Report>
bool examine(ScanRunner &runner, const GrabRequest &request, int64_t primeFrom, int64_t from,
             int64_t to, std::atomic<bool> &stop, Report report)
{
    // Created lazily from the first decoded frame, so one detector lives for one run only.
    std::unique_ptr<LuminusTilesDetectionStrategy> detector;
    const int64_t L = frameDurationOf(request);
    return runner.run(primeFrom, to, stop, [&](const ScanRunner::Picture &p) {
        if (!detector) {
            // Made from the first frame: the detector's buffers fit the frames the clip has.
            detector = std::make_unique<LuminusTilesDetectionStrategy>(p.width, p.height, 24, L);
            detector->CutFactor = request.cutFactor;
            detector->SpreadFactor = request.spreadFactor;
        }
        // The detector takes seconds. A media time of 400000 (100 ns units) is 0.04 s.
        const double time = static_cast<double>(p.mediaTime) / 1e7;
        // Tiles made at the detector's own size are exactly what Detect would compute.
        const bool sameSize = p.width == detector->Width() && p.height == detector->Height();
        // Precomputed tiles are used only when the runner supplied them and the frame has the size
        // the detector was made with. Otherwise the raw pixels are analysed.
        const bool changed = p.tiles && sameSize
                                 ? detector->DetectTiles(*p.tiles, time)
                                 : detector->Detect(p.pixels, p.size, p.stride, time);
        // Priming frames still pass through the detector so it builds history, but they are not
        // reported. Returning true keeps the run going.
        if (p.index < from)
            return true;
        return report(p.index, changed, detector->LastDifference());
    });
}

// The embedded time codes of a Windows Media clip, media times from its first video frame.
void readEmbeddedTimeCodes(const GrabRequest &request, bool probeOnly, ScanResult &r)
{
    // In probe mode only the first ProbeFrames video media objects are read; otherwise the whole
    // file is read.
    const AsfTimeCodes read = ReadAsfTimeCodes(request.fileName, probeOnly ? ProbeFrames : 0);
    // A read error does not fail the scan. It goes to timeCodeError, and any codes read before the
    // damage are still used below.
    if (!read.ok)
        r.timeCodeError = QStringLiteral("The time codes in \"%1\" could not be read: %2")
                              .arg(QFileInfo(request.fileName).fileName(), read.error);
    // The first video stream that carries codes; other streams' codes are not the picture's.
    int stream = -1;
    for (const AsfTimeCode &c : read.codes) {
        const auto &v = read.videoStreams;
        // When the file lists no video streams, the stream of the first code is taken whatever it
        // is.
        if (v.empty() || std::find(v.begin(), v.end(), c.stream) != v.end()) {
            stream = c.stream;
            break;
        }
    }
    // Presentation times are shifted so the earliest video object is media time 0. Without a known
    // video start they stay as read.
    const int64_t zero = read.hasVideoStart ? read.videoStart : 0;
    for (const AsfTimeCode &c : read.codes) {
        const int32_t ms = AsfTimeCodeToMs(c.timeCode);
        // Codes with a non-decimal BCD digit (ms is -1) and codes of other streams are dropped.
        if (c.stream != stream || ms < 0)
            continue;
        r.timeCodes.push_back({c.presentationTime - zero, ms});
    }
    r.timeCodesFound = !r.timeCodes.empty();
}

// Runs when frame 1 is reported. A full scan (flags null) always marks frame 0. A search marks it
// only when its entry is still 0, so an examined entry keeps its flag. The mark is index 0, media
// time 0, flag 1, difference 0.
void markFirstFrame(ScanResult &r, const std::vector<int16_t> *flags)
{
    // The clip's first frame never counts as a scene change.
    if (!flags || (!flags->empty() && (*flags)[0] == 0))
        r.marks.push_back({0, 0, 1, 0});
}

} // namespace

// Copies only the flags into the search. The searches work on this snapshot, and their own
// decoding never writes back into it.
SceneSearch SceneSearchFrom(const TTimeCodeSyncList &list, int32_t current, int32_t lastSceneJump)
{
    SceneSearch s;
    const std::vector<TimeCodeSync> entries = list.Entries();
    s.flags.reserve(entries.size());
    for (const TimeCodeSync &e : entries)
        s.flags.push_back(e.flag);
    s.current = current;
    s.lastSceneJump = lastSceneJump;
    return s;
}

ScanResult ScanVideoAndAudioStreams(const GrabRequest &request, bool probeOnly,
                                    std::atomic<bool> &stop, std::atomic<int32_t> &progress)
{
    ScanResult r = startResult(request);
    const int32_t n = request.frameCount;
    // An empty list stops the scan before any file work.
    if (n <= 0) {
        r.error = QStringLiteral("The clip has no time codes to scan.");
        return r;
    }
    // The time codes are chosen by file extension and read before decoding, so a probe gets them
    // too.
    if (HasEmbeddedTimeCodeExtension(request.fileName))
        readEmbeddedTimeCodes(request, probeOnly, r);
    // A probe returns without decoding and leaves clearsOldFlags false, so ApplyScan keeps the
    // existing flags.
    if (probeOnly) {
        r.ok = true;
        return r;
    }
    ScanRunner runner(request.workers);
    if (!openRunner(request, runner, r))
        return r;
    // The scan covers the whole clip, so ApplyScan resets every flag before applying the marks.
    r.clearsOldFlags = true;
    const int64_t L = r.frameDuration;
    // From frame 1, as the playback scan always did: frame 0 has nothing to differ from.
    examine(runner, request, 1, 1, -1, stop, [&](int64_t index, bool changed, uint32_t diff) {
        const int32_t i = toInt32(index);
        if (i == 1)
            markFirstFrame(r, nullptr);
        // Marks go only to frames 1..n-2; the last list entry never gets one. With n = 3000,
        // frames 1..2998 are marked, flag 2 for a change and 1 otherwise. Frames beyond the list
        // only move lastFrame.
        if (i >= 1 && i < n - 1)
            r.marks.push_back({i, index * L, static_cast<int16_t>(changed ? 2 : 1), diff});
        // The count of frames examined is lastFrame + 1.
        r.lastFrame = i;
        progress = i;
        return true;
    });
    // A stopped scan still returns ok, with the marks gathered so far.
    r.stopped = stop.load();
    r.ok = true;
    return r;
}

ScanResult GotoNextSceneChange(const GrabRequest &request, const SceneSearch &search,
                               bool stopAtFirst, std::atomic<bool> &stop,
                               std::atomic<int32_t> &progress)
{
    ScanResult r = startResult(request);
    const std::vector<int16_t> &flags = search.flags;
    const int32_t n = static_cast<int32_t>(flags.size());
    if (n == 0) {
        r.error = QStringLiteral("The clip has no time codes to search.");
        return r;
    }
    // current is clamped into the list, and the search starts at the frame after it.
    const int32_t current = std::clamp(search.current, 0, n - 1);
    int32_t lastJump = search.lastSceneJump;
    int32_t i = current + 1;
    // This walk only crosses entries already examined (nonzero). It stops at the first 0 or at the
    // end of the list.
    for (; i < n && flags[static_cast<size_t>(i)] != 0; ++i) {
        // lastSceneJump is skipped so that searching again from a change just jumped to does not
        // return that same change.
        if (flags[static_cast<size_t>(i)] == 2 && i != lastJump) {
            lastJump = i;
            r.found = i;
            r.lastFrame = i;
            if (stopAtFirst) {
                r.ok = true;
                return r;
            }
        }
    }
    // Every entry after current was examined, so nothing is decoded.
    if (i >= n) {
        // Every entry ahead was examined: nothing new to find.
        r.lastFrame = n - 1;
        r.ok = true;
        return r;
    }
    // Without stopAtFirst, the changes crossed above only moved lastJump. found is reset here, so
    // only a change found by decoding is returned.
    r.found = -1;
    r.lastFrame = i;
    ScanRunner runner(request.workers);
    if (!openRunner(request, runner, r))
        return r;
    const int64_t L = r.frameDuration;
    const int64_t from = i;
    // Decoding starts PrimeFrames before the first unexamined frame, but not before frame 1. From
    // 40, frames 34..39 only warm the detector; from 3, priming begins at 1.
    examine(runner, request, std::max<int64_t>(1, from - PrimeFrames), from, -1, stop,
            [&](int64_t index, bool changed, uint32_t diff) {
                const int32_t j = toInt32(index);
                if (j >= n)
                    return false; // past the list: nothing there to jump to
                r.lastFrame = j;
                progress = j;
                if (j == 1)
                    markFirstFrame(r, &flags);
                int16_t flag = j < n ? flags[static_cast<size_t>(j)] : 0;
                // Examined entries keep their stored flag and get no new mark; only unexamined
                // ones take the detector's verdict. Entry n-1 is never marked.
                if (flag == 0) {
                    flag = changed ? 2 : 1;
                    if (j < n - 1)
                        r.marks.push_back({j, index * L, flag, diff});
                }
                // Decoding stops at the first change. found stays -1 if the decode ends or stop is
                // set first.
                if (flag == 2 && j != lastJump) {
                    r.found = j;
                    return false;
                }
                return true;
            });
    r.stopped = stop.load();
    r.ok = true;
    return r;
}

ScanResult GotoPreviousSceneChange(const GrabRequest &request, const SceneSearch &search,
                                   std::atomic<bool> &stop, std::atomic<int32_t> &progress)
{
    ScanResult r = startResult(request);
    const std::vector<int16_t> &flags = search.flags;
    const int32_t n = static_cast<int32_t>(flags.size());
    if (n == 0) {
        r.error = QStringLiteral("The clip has no time codes to search.");
        return r;
    }
    const int32_t lastJump = search.lastSceneJump;
    auto flagAt = [&](int32_t j) { return flags[static_cast<size_t>(j)]; };
    // Walks back over examined entries from j; the first unexamined one, or 0.
    auto walk = [&](int32_t j) {
        for (; j > 0 && flagAt(j) != 0; --j) {
            if (flagAt(j) == 2 && j != lastJump) {
                r.found = j;
                return j;
            }
        }
        return j;
    };
    // The frame before the one shown is the first candidate: a change there is the previous one.
    int32_t i = walk(std::clamp(search.current, 0, n - 1) - 1);
    r.lastFrame = std::max(i, 0);
    // Nothing is decoded when a change was found among examined entries, or when the walk reached
    // frame 0 and nothing earlier remains.
    if (r.found >= 0 || i <= 0) {
        r.ok = true;
        return r;
    }
    ScanRunner runner(request.workers);
    if (!openRunner(request, runner, r))
        return r;
    const int64_t L = r.frameDuration;
    // The window is two seconds of frames, rounded. With L = 400000: (20,000,000 + 200,000) /
    // 400,000 = 50 frames. It never drops below 1.
    const int32_t window = static_cast<int32_t>(std::max<int64_t>(1, (2 * 10000000 + L / 2) / L));
    // end is exclusive: a window covers start..end-1.
    int32_t end = i + 1; // the window ends before this frame
    std::vector<int16_t> seen;
    while (r.found < 0 && !stop.load()) {
        const int32_t start = std::max(1, end - window);
        // Holds the flag of each frame in the window. Frames the runner never reported stay 0 and
        // cannot match.
        seen.assign(static_cast<size_t>(end - start), 0);
        examine(runner, request, std::max<int64_t>(1, start - PrimeFrames), start, end - 1, stop,
                [&](int64_t index, bool changed, uint32_t diff) {
                    const int32_t j = toInt32(index);
                    if (j >= end)
                        return false;
                    progress = j;
                    if (j == 1)
                        markFirstFrame(r, &flags);
                    int16_t flag = flagAt(j);
                    if (flag == 0) {
                        flag = changed ? 2 : 1;
                        if (j < n - 1)
                            r.marks.push_back({j, index * L, flag, diff});
                    }
                    seen[static_cast<size_t>(j - start)] = flag;
                    return true;
                });
        // lastFrame is the first frame of the latest window, the earliest frame reached so far.
        r.lastFrame = start;
        if (stop.load())
            break;
        // The window is checked from its end backwards, so the change nearest the shown frame
        // wins. From 1500 with all flags 0, window 1450..1499 finds none, then window 1400..1449
        // finds 1400.
        for (int32_t j = end - 1; j >= start; --j) {
            if (seen[static_cast<size_t>(j - start)] == 2 && j != lastJump) {
                r.found = j;
                break;
            }
        }
        // A window that began at frame 1 leaves nothing earlier worth decoding.
        if (r.found >= 0 || start <= 1)
            break;
        // The next window ends just below the examined run before start. The walk can also find a
        // change there without decoding.
        end = walk(start - 1) + 1;
        if (r.found >= 0 || end <= 1)
            break;
    }
    // An exhausted, unstopped search reports lastFrame 0: everything back to the start was
    // covered.
    if (r.found < 0 && !stop.load())
        r.lastFrame = 0;
    // Windows are decoded latest first, so the marks are put back in frame order.
    std::sort(r.marks.begin(), r.marks.end(),
              [](const FrameMark &a, const FrameMark &b) { return a.index < b.index; });
    r.stopped = stop.load();
    r.ok = true;
    return r;
}

// Records each index the runner reports for frames 0..n-1. ApplyDroppedFrames flags those entries,
// so entries never delivered keep their old flag.
DroppedFrameResult CheckForDroppedFrames(const GrabRequest &request, std::atomic<bool> &stop,
                                         std::atomic<int32_t> &progress)
{
    DroppedFrameResult r;
    const int32_t n = request.frameCount;
    if (n <= 0) {
        r.error = QStringLiteral("The clip has no time codes to check.");
        return r;
    }
    ScanRunner runner(request.workers);
    if (!openRunner(request, runner, r))
        return r;
    runner.count(0, n - 1, stop, [&](int64_t index, int64_t) {
        // Indices outside the list still update progress but are not recorded.
        if (index >= 0 && index < n)
            r.delivered.push_back(static_cast<int32_t>(index));
        progress = toInt32(index);
        return true;
    });
    r.stopped = stop.load();
    r.ok = true;
    return r;
}

ThumbnailResult GrabThumbnails(const GrabRequest &request, int32_t start, int32_t count, QSize size,
                               std::atomic<bool> &stop, std::atomic<int32_t> &progress)
{
    ThumbnailResult r;
    if (count <= 0) {
        r.error = QStringLiteral("No thumbnails were asked for.");
        return r;
    }
    // A negative start is treated as frame 0.
    start = std::max(start, 0);
    ScanRunner runner(request.workers);
    if (!openRunner(request, runner, r))
        return r;
    // The slots are sized up front. A slot never reached, for example because the clip ended,
    // keeps its default value.
    r.thumbnails.resize(static_cast<size_t>(count));
    Scaler scaler;
    int32_t taken = 0;
    // With count 5, middle is 2 and six frames are taken. Frames 0, 1 and 2 fill slots 0..2; frame
    // 3 overwrites slot 2; frames 4 and 5 go to slots 3 and 4.
    const int32_t middle = count / 2;
    // count + 1 frames: the middle slot takes two in turn and keeps the second, so the last slot
    // still gets a frame of its own.
    runner.frames(start, -1, stop, [&](const AVFrame &frame, int64_t index) {
        // Frames before start that the runner delivers take no slot.
        if (index < start)
            return true;
        const int32_t slot = taken <= middle ? taken : taken - 1;
        // An invalid or empty size means the frame's own size.
        QSize target = size.isValid() && !size.isEmpty() ? size : QSize(frame.width, frame.height);
        if (target.width() > MaxThumbnailSide || target.height() > MaxThumbnailSide ||
            target.isEmpty())
            target = QSize();
        QImage image = target.isValid() ? QImage(target, QImage::Format_RGB32) : QImage();
        if (image.isNull() || !scaler.convert(frame, PixelLayout::Rgb32, image.width(),
                                              image.height(), ScaleQuality::Fast, image.bits(),
                                              static_cast<int>(image.bytesPerLine()))) {
            r.error = QStringLiteral("Frame %1 could not be made into a thumbnail.").arg(index);
            return false;
        }
        r.thumbnails[static_cast<size_t>(slot)] = {std::move(image), toInt32(index)};
        r.taken = true;
        progress = toInt32(index);
        // Continues until count + 1 frames have been taken.
        return ++taken <= count;
    });
    r.stopped = stop.load();
    // A stopped grab with no failed frame is still ok.
    r.ok = r.error.isEmpty();
    return r;
}

// Gives the frame each slot holds after GrabThumbnails. Slots from count/2 on are one frame later.
// With start 100 and count 5, the slots show 100, 101, 103, 104 and 105.
int32_t ThumbnailFrame(int32_t start, int32_t count, int32_t slot)
{
    if (slot < 0 || slot >= count)
        return -1;
    return slot < count / 2 ? start + slot : start + slot + 1;
}

bool IsSceneChange(const std::vector<int16_t> &flags, int32_t index)
{
    // Only flag 2 counts, and an out-of-range index is never a change.
    return index >= 0 && static_cast<size_t>(index) < flags.size() &&
           flags[static_cast<size_t>(index)] == 2;
}

// Returns the nearest change at or before index, looking back at most window frames. Only if none
// is found does it look forward. With a change at 12, index 10 and window 3, the backward pass
// 10..7 finds none and the forward pass returns 12.
int32_t FindSceneChangeNear(const std::vector<int16_t> &flags, int32_t index, int32_t window)
{
    const int32_t count = static_cast<int32_t>(flags.size());
    if (index < 0 || index >= count)
        return index;
    for (int32_t i = index; i >= std::max(index - window, 0); --i)
        if (IsSceneChange(flags, i))
            return i;
    // The forward pass runs only when the whole window fits in the list; near the end, index comes
    // back unchanged. The sum is taken in 64 bits so it cannot overflow.
    if (static_cast<int64_t>(index) + window < count) {
        for (int32_t i = index; i <= index + window; ++i)
            if (IsSceneChange(flags, i))
                return i;
    }
    return index;
}

bool HasEmbeddedTimeCodeExtension(const QString &fileName)
{
    // Decided by the extension alone, ignoring case. The file's contents are not looked at.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("wmv") || suffix == QLatin1String("wmf") ||
           suffix == QLatin1String("asf");
}

void ApplyScan(const ScanResult &result, TTimeCodeSyncList &list)
{
    // A failed result leaves the list untouched.
    if (!result.ok)
        return;
    const int32_t count = list.Count();
    if (result.clearsOldFlags) {
        for (int32_t i = 0; i < count; ++i) {
            TimeCodeSync e = list.Entry(i);
            e.flag = TimeCodeSync::NotExamined;
            list.SetEntry(i, e);
        }
    }
    const int64_t L = result.frameDuration > 0 ? result.frameDuration : DefaultFrameDuration;
    int64_t base = -1;
    int64_t last = -1;
    for (const EmbeddedTimeCode &c : result.timeCodes) {
        if (base == -1) {
            // The first code found numbers the whole list from its frame on.
            base = c.mediaTime;
            list.Generate(c.timeCode, count, base, L, TTimeCodeSyncList::Plain);
        }
        // Rounds to the nearest frame from the first code. With L = 400000, a code 1,000,000 after
        // base lands at (1,000,000 + 200,000) / 400,000 = 3.
        const int64_t p = (c.mediaTime - base + L / 2) / L;
        auto stamp = [&](int64_t at) {
            TimeCodeSync e = list.Entry(static_cast<int32_t>(at));
            e.timeCode = c.timeCode;
            e.mediaTime = c.mediaTime;
            list.SetEntry(static_cast<int32_t>(at), e);
        };
        if (p >= 0 && p < count)
            stamp(p);
        // A frame without a code of its own takes the one after it.
        if (last + 1 != p && last + 1 >= 0 && last + 1 < count)
            stamp(last + 1);
        last = p;
    }
    for (const FrameMark &m : result.marks) {
        int32_t at = m.index;
        // Lists numbered from a later frame (embedded codes) are found by media time.
        if (at >= count || list.Entry(at).mediaTime != m.mediaTime)
            at = list.FindFrameByTimeCached(m.mediaTime);
        // Marks that match no entry are dropped.
        if (at < 0 || at >= count)
            continue;
        TimeCodeSync e = list.Entry(at);
        e.mediaTime = m.mediaTime;
        e.flag = m.flag;
        e.difference = m.difference;
        list.SetEntry(at, e);
    }
    // Automatic detection runs only after a full scan, which sets clearsOldFlags; probes and
    // searches never trigger it.
    if (result.autodetect && result.clearsOldFlags)
        list.DetectSceneChanges(result.autodetectMultiplier);
}

void ApplyDroppedFrames(const DroppedFrameResult &result, TTimeCodeSyncList &list)
{
    if (!result.ok)
        return;
    const int32_t count = list.Count();
    for (int32_t i : result.delivered) {
        // Indices outside the list are ignored.
        if (i < 0 || i >= count)
            continue;
        TimeCodeSync e = list.Entry(i);
        e.flag = TimeCodeSync::Examined;
        list.SetEntry(i, e);
    }
}

} // namespace Mq::Media
