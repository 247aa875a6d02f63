// SPDX-License-Identifier: GPL-3.0-or-later
// Frame work over a whole clip or part of it: the full scan for scene changes (and, in Windows
// Media clips, embedded time codes), the searches for the next and the previous scene change, the
// dropped-frame pass and the thumbnail grab.
//
// Every operation opens a reader of its own on the clip and decodes it as fast as it can, video
// only, on the calling thread (a worker): the playing pipeline and the caller's time-code list are
// never touched. The caller hands in what it knows (a GrabRequest, for searches a snapshot of the
// list's flags), polls `progress` (the last frame index done) and may raise `stop`; the result
// comes back by value and is applied to the list on the main thread (Apply*). Every frame of the
// stretch is examined, so results do not depend on timing.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

namespace Mq::Media {

class TTimeCodeSyncList;

struct GrabRequest
{
    QString fileName;
    int64_t frameDuration = 400000; // L, 100-ns units: the engine's average frame duration
    int32_t frameCount = 0;         // N: entries in the caller's time-code list
    int32_t cutFactor = 20;         // the detector's cut and spread factors
    int32_t spreadFactor = 4;
    // Full scan: the list's DetectSceneChanges runs on the result with this multiplier.
    bool autodetect = false;
    double autodetectMultiplier = 4.0;
    // Threads turning pictures into pixels; 0: none on two cores or fewer, else half the cores
    // (2 to 8); below 0: none (the decoding thread does it).
    int workers = 0;
};

// One examined frame: what its list entry becomes.
struct FrameMark
{
    int32_t index = 0;
    int64_t mediaTime = 0; // index x L
    int16_t flag = 1;      // TimeCodeSync::Examined or SceneChange
    uint32_t difference = 0;
};

// A time code embedded in the clip: the media time of its frame (100-ns units from the first
// video frame) and the code in milliseconds.
struct EmbeddedTimeCode
{
    int64_t mediaTime = 0;
    int32_t timeCode = 0;
};

struct ScanResult
{
    bool ok = false; // false: error says why, and there is nothing to apply
    QString error;
    bool stopped = false;         // the stop flag ended the operation early
    bool clearsOldFlags = false;  // full scans: every flag of the list becomes 0 before the marks
    std::vector<FrameMark> marks; // ascending index; only entries below N - 1
    int32_t lastFrame = -1;       // the last frame examined
    // Searches: the scene change to seek to, or -1 (then seek to lastFrame).
    int32_t found = -1;
    // Full scan and probe of ".wmv", ".wmf", ".asf" clips.
    bool timeCodesFound = false;
    std::vector<EmbeddedTimeCode> timeCodes;
    QString timeCodeError; // why the embedded time codes could not be read (the scan itself stands)
    // Copied from the request for the Apply step.
    int64_t frameDuration = 0;
    bool autodetect = false;
    double autodetectMultiplier = 4.0;
};

// What a scene search knows of the list: the flag of every entry (TimeCodeSync::Flag), the frame
// shown and the last scene change jumped to (-1 none), which the forward walk skips.
struct SceneSearch
{
    std::vector<int16_t> flags;
    int32_t current = 0;
    int32_t lastSceneJump = -1;
};
SceneSearch SceneSearchFrom(const TTimeCodeSyncList &list, int32_t current, int32_t lastSceneJump);

struct DroppedFrameResult
{
    bool ok = false;
    QString error;
    bool stopped = false;
    std::vector<int32_t> delivered; // indices below N of the frames the clip has, ascending
};

struct Thumbnail
{
    QImage image;       // Format_RGB32; null when the slot got no frame
    int32_t frame = -1; // the frame it shows
};

struct ThumbnailResult
{
    bool ok = false;
    QString error;
    bool stopped = false;
    bool taken = false;                // at least one slot got a frame
    std::vector<Thumbnail> thumbnails; // one per slot
};

// Full scan from frame 1 to the end with scene detection on every frame (probeOnly: only the
// embedded time codes of the first 50 frames, no decode). Apply with ApplyScan.
ScanResult ScanVideoAndAudioStreams(const GrabRequest &request, bool probeOnly,
                                    std::atomic<bool> &stop, std::atomic<int32_t> &progress);
// Walks the examined entries after the current frame; with stopAtFirst the first scene change
// there (other than the last jump) is the answer without decoding. From the first unexamined
// entry on, frames are decoded with detection until a change. Apply marks with ApplyScan.
ScanResult GotoNextSceneChange(const GrabRequest &request, const SceneSearch &search,
                               bool stopAtFirst, std::atomic<bool> &stop,
                               std::atomic<int32_t> &progress);
// Walks the examined entries before the current frame; from the first unexamined one back,
// decodes two-second windows (each once, forward) and searches each from its end.
ScanResult GotoPreviousSceneChange(const GrabRequest &request, const SceneSearch &search,
                                   std::atomic<bool> &stop, std::atomic<int32_t> &progress);
// One decode of the whole clip; the frames it has are the delivered ones.
DroppedFrameResult CheckForDroppedFrames(const GrabRequest &request, std::atomic<bool> &stop,
                                         std::atomic<int32_t> &progress);
// count slots from frame start: count + 1 frames are decoded and the middle slot (count / 2)
// takes two in turn and keeps the second, so slot k shows start + k below count / 2 and
// start + k + 1 from there on, the last slot included. size: the slots' picture size (empty: the
// frame's own).
ThumbnailResult GrabThumbnails(const GrabRequest &request, int32_t start, int32_t count, QSize size,
                               std::atomic<bool> &stop, std::atomic<int32_t> &progress);
// The frame a thumbnail slot shows (-1 outside 0..count-1).
int32_t ThumbnailFrame(int32_t start, int32_t count, int32_t slot);

// On a flags snapshot: whether the entry is a scene change, and the list's nearest-mark search
// (backward first, then forward, within window; index itself when none).
bool IsSceneChange(const std::vector<int16_t> &flags, int32_t index);
int32_t FindSceneChangeNear(const std::vector<int16_t> &flags, int32_t index, int32_t window);

// Whether the clip's extension is one whose embedded time codes are read (".wmv", ".wmf", ".asf").
bool HasEmbeddedTimeCodeExtension(const QString &fileName);

// Main thread: write a result into the list. ApplyScan clears the flags first when the result
// says so, stamps the marks, regenerates the list from the first embedded time code and stamps
// the others, then runs DetectSceneChanges when asked for.
void ApplyScan(const ScanResult &result, TTimeCodeSyncList &list);
void ApplyDroppedFrames(const DroppedFrameResult &result, TTimeCodeSyncList &list);

} // namespace Mq::Media
