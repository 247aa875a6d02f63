// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipframework.h"

#include "handlerscopes.h"
#include "videosettings.h"

#include <app/startup/videohandler.h>
#include <core/logging.h>
#include <core/settings/registrymanager.h>
#include <media/engine/videoengine.h>
#include <media/grab/framegrabber.h>
#include <media/timecode/timecodesynclist.h>
#include <platform/prompts/prompts.h>

#include <thread>

namespace Mq::App::Video {

using Media::EngineStopFlag;

namespace {
// The one caption shared by every dialog-backed pass below.
const QString ProcessingCaption = QStringLiteral("Please wait while processing video.");
} // namespace

// The default runner starts the job on a new thread and blocks the calling thread until it ends.
// No events are handled meanwhile, and the job's caption, maximum, parent and progress are not
// used.
void WaitingRunner::run(const FrameJob &job)
{
    std::thread worker(job.work);
    worker.join();
}

ClipFrameWork::ClipFrameWork(const std::unique_ptr<Media::VideoEngine> &engine,
                             const VideoSettings &settings, const VideoSurfaces &surfaces,
                             Core::TRegistryManager &store, std::atomic<bool> &busy,
                             OperationRunner *runner, Platform::Prompts::Prompts &prompts)
    : m_engine(engine), m_settings(settings), m_surfaces(surfaces), m_store(store), m_busy(busy),
      m_prompts(prompts)
{
    // Without a runner the object owns a WaitingRunner, and m_runner points at it, so the runner
    // lives exactly as long as this object.
    if (!runner)
        m_ownRunner = std::make_unique<WaitingRunner>();
    m_runner = runner ? runner : m_ownRunner.get();
}

ClipFrameWork::~ClipFrameWork() = default;

// Built anew for each pass from the engine and the settings as they are now, so a settings change
// takes effect on the next pass. The worker lambdas take the request by value.
Media::GrabRequest ClipFrameWork::grabRequest() const
{
    Media::GrabRequest request;
    request.fileName = m_engine->clipFile();
    request.frameDuration = m_engine->frameDuration();
    request.frameCount = m_engine->GetTimeCodeCount();
    request.cutFactor = m_settings.cutThreshold;
    request.spreadFactor = m_settings.fadeThreshold;
    request.autodetect = m_settings.sceneChangeAutodetect;
    // A negative multiplier leaves the request's own autodetectMultiplier untouched.
    if (m_settings.averageSceneChangeMultiplier >= 0)
        request.autodetectMultiplier = m_settings.averageSceneChangeMultiplier;
    return request;
}

void ClipFrameWork::run(const QString &caption, int maximum, bool showAtOnce,
                        const std::function<void()> &work)
{
    // Reset before each pass so Progress() counts from zero for the new run.
    m_progress = 0;
    FrameJob job;
    job.caption = caption;
    job.maximum = maximum;
    job.showAtOnce = showAtOnce;
    job.parent = m_surfaces.dialogParent;
    job.progress = &m_progress;
    // Every dialog-backed pass shares the engine-wide stop flag; each caller clears it before
    // calling run.
    job.stop = &EngineStopFlag();
    job.work = work;
    // Held only for the runner call, so Running() covers the decoding and not the applying of
    // results that follows.
    BusyScope working(m_running);
    m_runner->run(job);
}

bool ClipFrameWork::ProbeEmbeddedTimeCodes()
{
    CountScope operation(m_operations);
    const Media::GrabRequest request = grabRequest();
    // The probe uses a stop flag and progress counter of its own, so it neither reacts to nor
    // moves the engine-wide flag or Progress().
    std::atomic<bool> stop{false};
    std::atomic<int32_t> progress{0};
    // The probe reads the first packets only; no decode, no dialog.
    const Media::ScanResult r = Media::ScanVideoAndAudioStreams(request, true, stop, progress);
    // A time-code error is shown but does not change the returned answer.
    if (!r.timeCodeError.isEmpty())
        m_prompts.showMessage(r.timeCodeError);
    return r.timeCodesFound;
}

void ClipFrameWork::Scan()
{
    CountScope operation(m_operations);
    // The raw pointer is kept so that, after the pass, a replaced engine can be spotted by
    // comparing it with m_engine.
    Media::VideoEngine *engine = m_engine.get();
    const Media::GrabRequest request = grabRequest();
    Media::ScanResult result;
    {
        BusyScope busy(m_busy);
        // Cleared inside the busy scope, just before the run, so a stop left over from an earlier
        // pass does not end this one at once.
        EngineStopFlag() = false;
        Core::LogLine(QStringLiteral("TVideoHandlerForm.ScanVideo - started"));
        // result is captured by reference and written on the worker; it is read only after run
        // returns.
        run(ProcessingCaption, engine->GetFrameCount(), true, [&result, request, this] {
            result = Media::ScanVideoAndAudioStreams(request, false, EngineStopFlag(), m_progress);
        });
    }
    // Read before the flag is set back to true below. Either the stop flag or the scan's own
    // stopped mark counts as an abort.
    const bool aborted = EngineStopFlag() || result.stopped;
    EngineStopFlag() = true;
    // The scan is applied only when it succeeded and the engine and clip are still the ones the
    // pass started with.
    if (m_engine.get() == engine && engine->clipFile() == request.fileName && result.ok)
        Media::ApplyScan(result, engine->GetTimeCodeSyncList());
    // If the scan failed and was not aborted, the error is shown. Otherwise any time-code error is
    // shown. A successful scan with a time-code error therefore shows that error and then the
    // finish message below.
    if (!result.ok && !aborted)
        m_prompts.showMessage(result.error);
    else if (!result.timeCodeError.isEmpty())
        m_prompts.showMessage(result.timeCodeError);
    if (!aborted && result.ok)
        m_prompts.showMessage(QStringLiteral("Finished processing video."));
    Core::LogLine(QStringLiteral("TVideoHandlerForm.ScanVideo - finished"));
}

bool ClipFrameWork::runSceneSearch(const SceneSearchWork &work)
{
    // Returns false while another pass holds the busy flag, so two scene searches cannot overlap.
    if (!m_engine || m_busy)
        return false;
    CountScope operation(m_operations);
    Media::VideoEngine *engine = m_engine.get();
    const Media::GrabRequest request = grabRequest();
    // Set up from the sync list, the current frame and the last jump found. That jump is -1 until
    // a change is found and again after ClearSceneChangeInfo.
    const Media::SceneSearch search = Media::SceneSearchFrom(
        engine->GetTimeCodeSyncList(), engine->GetCurrentFrame(), m_lastSceneJump);
    Media::ScanResult result;
    {
        BusyScope busy(m_busy);
        EngineStopFlag() = false;
        // search and work are captured by reference; both live in this frame until run returns.
        run(ProcessingCaption, engine->GetFrameCount(), false,
            [&result, &search, &work, request] { result = work(request, search); });
    }
    // If the engine or clip was replaced during the pass, the result is dropped; true is still
    // returned because the search did run.
    if (m_engine.get() != engine || engine->clipFile() != request.fileName)
        return true;
    if (!result.ok) {
        // A stopped search fails without a message.
        if (!result.stopped)
            m_prompts.showMessage(result.error);
        return true;
    }
    Media::ApplyScan(result, engine->GetTimeCodeSyncList());
    if (result.found >= 0)
        m_lastSceneJump = result.found;
    // A negative found means no change was found, so the seek goes to lastFrame instead. For
    // example, found -1 and lastFrame 812 seek to 812 and leave m_lastSceneJump as it was.
    const int32_t target = result.found >= 0 ? result.found : result.lastFrame;
    if (target >= 0)
        engine->SeekToFrame(target);
    return true;
}

bool ClipFrameWork::GotoNextSceneChange(bool stopAtFirst)
{
    return runSceneSearch(
        [stopAtFirst, this](const Media::GrabRequest &request, const Media::SceneSearch &search) {
            return Media::GotoNextSceneChange(request, search, stopAtFirst, EngineStopFlag(),
                                              m_progress);
        });
}

void ClipFrameWork::GotoPreviousSceneChange()
{
    // runSceneSearch's result is dropped here, so a refusal while busy has no visible effect.
    runSceneSearch([this](const Media::GrabRequest &request, const Media::SceneSearch &search) {
        return Media::GotoPreviousSceneChange(request, search, EngineStopFlag(), m_progress);
    });
}

void ClipFrameWork::CheckForDroppedFrames()
{
    if (!m_engine)
        return;
    CountScope operation(m_operations);
    Media::VideoEngine *engine = m_engine.get();
    const Media::GrabRequest request = grabRequest();
    Media::DroppedFrameResult result;
    // Only the stop flag is reset here; this pass neither checks nor takes m_busy.
    EngineStopFlag() = false;
    run(ProcessingCaption, engine->GetFrameCount(), false, [&result, request, this] {
        result = Media::CheckForDroppedFrames(request, EngineStopFlag(), m_progress);
    });
    if (m_engine.get() != engine || engine->clipFile() != request.fileName)
        return;
    if (!result.ok) {
        if (!result.stopped)
            m_prompts.showMessage(result.error);
        return;
    }
    // Applied to the sync list only after success on the same engine and clip.
    Media::ApplyDroppedFrames(result, engine->GetTimeCodeSyncList());
}

bool ClipFrameWork::GrabThumbnails(QList<QImage> &images, int64_t startTime)
{
    // Nothing is grabbed without an engine, a stored capture file setting and at least one picture
    // slot in images.
    if (!m_engine || m_store.Read(QStringLiteral("Videocapture file")).isEmpty() ||
        images.isEmpty())
        return false;
    CountScope operation(m_operations);
    const Media::GrabRequest request = grabRequest();
    // A zero or negative frame duration is taken as 1 so the division is defined. The start frame
    // is startTime / duration, clamped at 0: startTime 2000 with duration 40 gives start 50.
    const int64_t duration = request.frameDuration > 0 ? request.frameDuration : 1;
    const int32_t start = int32_t(std::max<int64_t>(0, startTime / duration));
    // The first image sets the size asked for; a null first image passes an invalid QSize.
    const QSize size = images.first().isNull() ? QSize() : images.first().size();
    const int32_t count = int32_t(images.size());
    // The grab's slots skip the frame at their middle; twice the slots put every frame
    // wanted below it. Each picture goes where its own frame number says.
    const int32_t slotCount = 2 * count;
    Media::ThumbnailResult result;
    {
        BusyScope busy(m_busy);
        EngineStopFlag() = false;
        run(ProcessingCaption, slotCount, false, [&result, request, start, slotCount, size, this] {
            result = Media::GrabThumbnails(request, start, slotCount, size, EngineStopFlag(),
                                           m_progress);
        });
    }
    if (!result.ok) {
        if (!result.stopped)
            m_prompts.showMessage(result.error);
        return false;
    }
    bool taken = false;
    for (const Media::Thumbnail &thumbnail : result.thumbnails) {
        // k is the picture index. Frame 52 with start 50 goes to images[2]. Null images, frames
        // before start, and frames at start + count or beyond are skipped.
        const int64_t k = int64_t(thumbnail.frame) - start;
        if (thumbnail.image.isNull() || k < 0 || k >= count)
            continue;
        images[qsizetype(k)] = thumbnail.image;
        taken = true;
    }
    // True if at least one picture was replaced; the other entries keep what the caller passed in.
    return taken;
}

void ClipFrameWork::ClearSceneChangeInfo()
{
    if (!m_engine)
        return;
    Media::TTimeCodeSyncList &list = m_engine->GetTimeCodeSyncList();
    for (int32_t i = 0; i < list.Count(); ++i) {
        Media::TimeCodeSync entry = list.Entry(i);
        // Only entries that are not already NotExamined are written back.
        if (entry.flag != Media::TimeCodeSync::NotExamined) {
            entry.flag = Media::TimeCodeSync::NotExamined;
            list.SetEntry(i, entry);
        }
    }
    // Reset so the next scene search no longer starts from the old jump.
    m_lastSceneJump = -1;
}

} // namespace Mq::App::Video
