// SPDX-License-Identifier: GPL-3.0-or-later
#include "videoengine.h"

#include "capturesession.h"
#include "demuxer.h"
#include "graphlog.h"
#include "pipeline.h"
#include "timecodelist.h"
#include "timecodesource.h"
#include "trackbar.h"

#include <core/timecode.h>

#include <QFileInfo>

#include <cmath>

namespace Mq::Media {

namespace {

const QString NoClipMessage = QStringLiteral("No video clip selected!");
const QString SelectClipMessage = QStringLiteral("Please select a video clip on the Play button.");
const QString PlayErrorMessage = QStringLiteral(
    "There was an error playing video clip, file may be unusable or codec might be missing, "
    "please convert into another format.");
const QString ZeroDurationMessage = QStringLiteral(
    "There was an error getting video clip information (average time per frame was zero) "
    "so that file is unusable, please convert into another format.");
const QString NoAudioDeviceWarning =
    QStringLiteral("No sound output device was found, so video clips play without sound.");
const QString VariableRateWarning = QStringLiteral(
    "The clip has a variable frame rate: its frames are timed by their own time stamps at %1 fps, "
    "and a position between two frames shows the one before it.");
const QString NoAudioLog = QStringLiteral(
    "SetAudioRenderer - Error getting IAudioOutput interface, file does not contain audio...");

// Gives a frame duration in units of 1/10,000,000 s, the same units framesPerSecond divides by. A
// rate of 25 gives 400000 and 29.97 gives llround(333667.0003) = 333667. A rate of 0 or less gives
// 0.
int64_t defaultDurationFromRate()
{
    const double rate = Core::GetFrameRate();
    return rate > 0 ? std::llround(10000000.0 / rate) : 0;
}

} // namespace

// A function-local static, so there is one flag for the process, initialised on first use.
// ShuttleJump sets it when it reaches either end of the clip; nothing in this file clears it.
std::atomic<bool> &EngineStopFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

// Sound goes to createDefaultAudioSink until setAudioSinkFactory replaces the factory.
VideoEngine::VideoEngine(QObject *parent) : QObject(parent), m_audioFactory(createDefaultAudioSink)
{
    // The list logs its messages itself.
    m_timeCodeList = std::make_unique<TimeCodeList>([this](const QString &text) {
        // The list's texts follow the same order as message(): while messages are held they are
        // only collected. With neither a hold nor a message function set, the text is dropped.
        if (m_heldMessages)
            m_heldMessages->append(text);
        else if (m_message)
            m_message(text);
    });
    // Seeking to a time code and reading the current one go through m_timeCodes, which
    // setTimeCodeSource may point elsewhere. The time-code methods at the end of this file always
    // use m_timeCodeList.
    m_timeCodes = m_timeCodeList.get();
}

VideoEngine::~VideoEngine()
{
    EngineLog(QStringLiteral("TDirectShowBase.Destroy()"));
    // Tearing down first ends a running recording. After it the pipeline is gone, so the
    // rememberClipForTimeCodes inside SaveTimeCodes does nothing, and the list keeps the frame
    // count and duration it last had.
    TearDownGraph();
    SaveTimeCodes();
    m_timeCodeList->list().Clear();
    // The video area is not owned and must still be alive here, as the header requires.
    if (m_videoArea)
        m_videoArea->setBufferDrawing(true);
}

// SetPreferences recomputes the default frame duration from Core::GetFrameRate, overwriting any
// earlier setDefaultFrameDuration. It also marks the graph as not ready, so the next
// InitializeFilePlayer builds a new pipeline.
void VideoEngine::SetPreferences(FrameSink *videoArea, TrackBar *trackBar)
{
    EngineLog(QStringLiteral("TDirectShowBase.SetPreferences() - started"));
    m_videoArea = videoArea;
    m_trackBar = trackBar;
    m_graphReady = false;
    m_defaultDuration = defaultDurationFromRate();
    m_frameDuration = m_defaultDuration;
    m_state = StateNoGraph;
    // The graph log starts only when it is switched on and not already running in some folder.
    if (m_graphLog && GraphLogPath().isEmpty())
        StartGraphLog(LogFolder());
    EngineLog(QStringLiteral("TDirectShowBase.SetPreferences() - finished"));
}

// The observer is kept so that a pipeline built later is given it too.
void VideoEngine::setFrameObserver(FrameObserver *observer)
{
    m_observer = observer;
    if (m_pipeline)
        m_pipeline->setObserver(observer);
}

void VideoEngine::setGraphLogFolder(const QString &folder)
{
    if (folder.isEmpty())
        StopGraphLog();
    else
        StartGraphLog(folder);
}

// Every message is written to the engine log first, even while messages are held or when no
// message function is set.
void VideoEngine::message(const QString &text)
{
    EngineLog(text);
    if (m_heldMessages) {
        m_heldMessages->append(text);
        return;
    }
    if (m_message)
        m_message(text);
}

// The demuxer is local, so the file is closed on return. Only the clip info, the frame duration
// and the list's average duration change; the pipeline and the state are left as they were.
bool VideoEngine::GetFileInfo(const QString &fileName)
{
    EngineLog(QStringLiteral("TDirectShowBase.GetFileInfo() - started"));
    Demuxer demuxer;
    if (!demuxer.open(fileName, m_defaultDuration)) {
        message(QStringLiteral("could not load the file: ") + fileName + QStringLiteral("!"));
        return false;
    }
    m_info = demuxer.info();
    m_frameDuration = m_info.frameDuration;
    m_timeCodeList->list().SetAverageFrameDuration(m_frameDuration);
    EngineLog(QStringLiteral("m_dwAvgTimePerFrame: %1").arg(m_frameDuration));
    EngineLog(QStringLiteral("TDirectShowBase.GetFileInfo() - finished"));
    return true;
}

bool VideoEngine::InitializeFilePlayer()
{
    EngineLog(QStringLiteral("TDirectShowBase.InitializeFilePlayer(); - started"));
    // A clip that is open and stopped is refused here. Play therefore calls this only for states
    // other than Ready and Stopped.
    const int32_t state = m_state.load();
    if (state == StateStopped || state == StateScanning)
        return false;
    if (m_clipFile.isEmpty()) {
        message(NoClipMessage + QStringLiteral("\n\r") + SelectClipMessage);
        return false;
    }
    if (!QFileInfo(m_clipFile).isFile()) {
        message(SelectClipMessage);
        return false;
    }
    // An existing pipeline is reused unchanged. SetPreferences and TearDownGraph clear
    // m_graphReady, which forces a rebuild.
    if (m_graphReady && m_pipeline)
        return true;
    TearDownGraph();

    auto pipeline = std::make_unique<Pipeline>();
    // A warning of a clip closed meanwhile is not this clip's.
    const uint64_t clip = ++m_clipSerial;
    // The pipeline may call this from its own thread. The queued call moves the warning onto the
    // engine's thread before m_warnings is touched.
    pipeline->setWarningFunction([this, clip](const QString &text) {
        QMetaObject::invokeMethod(
            this, [this, clip, text] { noteWarning(clip, text); }, Qt::QueuedConnection);
    });
    if (auto opened = pipeline->open(m_clipFile, m_defaultDuration); !opened) {
        const QString why = opened.error();
        // Nothing half-built goes on: the set-up ends here.
        if (pipeline->info().width > 0 && pipeline->info().frameDuration <= 0) {
            message(ZeroDurationMessage);
        } else {
            EngineLog(
                QStringLiteral("InitializeFilePlayer - Error rendering file, errorcode is: ") +
                why);
            message(PlayErrorMessage + QStringLiteral("\rError message is: ") + why);
        }
        return false;
    }
    m_info = pipeline->info();
    m_frameDuration = m_info.frameDuration;
    // The warnings are collected again for each pipeline built. m_toldForClip is kept until
    // SetClipFile names another file, so a rebuild lists the warnings again without announcing
    // them again.
    m_warnings.clear();
    if (m_preferFFDShow)
        InstallFFDShowDecoders();

    const auto openingWarning = [this, clip](const QString &warning) {
        if (!m_warnings.contains(warning))
            m_warnings << warning;
        // Also told where the clip opens without the clip menu, which reads warnings() itself
        // (video cache mode, Play); once for the clip, not again each time its player is set up
        // anew (a full-screen switch).
        if (m_toldForClip.contains(warning))
            return;
        m_toldForClip << warning;
        // By the time this runs, the clip may have been replaced or torn down. The serial and
        // pipeline check drop the announcement in that case.
        QMetaObject::invokeMethod(
            this,
            [this, clip, warning] {
                if (clip == m_clipSerial && m_pipeline)
                    emit warningRaised(warning);
            },
            Qt::QueuedConnection);
    };
    if (m_info.variableFrameRate)
        openingWarning(VariableRateWarning.arg(QString::number(framesPerSecond(), 'f', 3)));
    if (m_info.hasAudio) {
        // The factory reports through fellBack that it fell back to the null output. Its sink's
        // own reason is preferred, and the generic no-device text is used when there is none.
        bool fellBack = false;
        std::unique_ptr<AudioSink> sink =
            m_audioFactory ? m_audioFactory(m_info.audioSampleRate, &fellBack) : nullptr;
        if (fellBack) {
            const QString why = sink ? sink->unavailableReason() : QString();
            openingWarning(why.isEmpty() ? NoAudioDeviceWarning : why);
        }
        // Without a factory the sink is null and is handed over as such.
        pipeline->setAudioSink(std::move(sink));
    }
    // Volume and balance set while no clip was open take effect here.
    pipeline->setGains(m_volume, m_balance);
    pipeline->setObserver(m_observer);
    // Pipeline events arrive as queued engineEvent signals, with both parameters always 0.
    pipeline->setEventFunction([this](int code) {
        QMetaObject::invokeMethod(
            this, [this, code] { emit engineEvent(code, 0, 0); }, Qt::QueuedConnection);
    });
    if (m_videoArea) {
        // When the software mode is refused, the fast mode is used and m_videoResizing is reset to
        // 0. Later builds then ask for the fast mode directly.
        if (!m_videoArea->setRenderMode(m_videoResizing == 1 ? RenderMode::Software
                                                             : RenderMode::Fast)) {
            m_videoResizing = 0;
            m_videoArea->setRenderMode(RenderMode::Fast);
        }
        pipeline->setFrameSink(m_videoArea);
    }
    // The pipeline is started before it is stored. GetFrameCount reads m_pipeline, so the frame
    // count is read only after the move.
    pipeline->start();
    m_pipeline = std::move(pipeline);

    const int32_t count = GetFrameCount();
    rememberClipForTimeCodes();
    // The track bar covers frame indexes 0 to count-1; a clip with no frames gets the range 0..0.
    if (m_trackBar)
        m_trackBar->setRange(0, std::max(count - 1, 0));
    EngineLog(QStringLiteral("m_dwAvgTimePerFrame: %1").arg(m_frameDuration));
    EngineLog(QStringLiteral("g_iFrameCount: %1").arg(count));
    m_state = StateReady;
    m_graphReady = true;
    EngineLog(QStringLiteral("TDirectShowBase.InitializeFilePlayer(); - finished"));
    return true;
}

bool VideoEngine::SetVideoRenderer(bool software)
{
    EngineLog(QStringLiteral("TDirectShowBase.SetVideoRenderer(%1) - started")
                  .arg(software ? QStringLiteral("True") : QStringLiteral("False")));
    // The stored mode changes only when the video area accepts the new one.
    if (!m_videoArea)
        return false;
    const bool ok = m_videoArea->setRenderMode(software ? RenderMode::Software : RenderMode::Fast);
    if (ok)
        m_videoResizing = software ? 1 : 0;
    EngineLog(QStringLiteral("TDirectShowBase.SetVideoRenderer() - finished"));
    return ok;
}

bool VideoEngine::SetAudioRenderer(bool null)
{
    EngineLog(QStringLiteral("TDirectShowBase.SetAudioRenderer(%1) - started")
                  .arg(null ? QStringLiteral("True") : QStringLiteral("False")));
    if (!m_pipeline || !m_info.hasAudio) {
        EngineLog(NoAudioLog);
        return false;
    }
    bool fellBack = false;
    std::unique_ptr<AudioSink> sink;
    // A null output is built at the clip's sample rate without asking the factory. When no sink
    // results, false is returned and the current output stays.
    if (null)
        sink = std::make_unique<NullAudioSink>(AudioFormat{m_info.audioSampleRate});
    else if (m_audioFactory)
        sink = m_audioFactory(m_info.audioSampleRate, &fellBack);
    if (!sink)
        return false;
    // The decoder was set up for the first output's rate; a null output keeps that rate.
    m_pipeline->setAudioSink(std::move(sink), SeekTimeoutMs);
    EngineLog(QStringLiteral("TDirectShowBase.SetAudioRenderer() - finished"));
    return true;
}

// Only logs; decoding is unchanged whatever the preference says.
void VideoEngine::InstallFFDShowDecoders()
{
    EngineLog(QStringLiteral("PreferFFDShowCodecs is set; clips are decoded by the one built-in "
                             "decoder set."));
}

void VideoEngine::TearDownGraph()
{
    // The lock is recursive, so a caller already holding it through Lock() can tear down without
    // deadlocking.
    std::lock_guard lock(m_lock);
    EngineLog(QStringLiteral("TDirectShowBase.TearDownGraph()"));
    // A recording torn down still leaves a complete clip and its list (saved with the engine).
    if (m_state.load() == StateRecording && m_capture)
        finishRecording();
    // The state leaves Recording only after the recording was finished just above.
    m_state = StateNoGraph;
    closeCapture();
    if (m_pipeline) {
        m_pipeline->shutdown();
        m_pipeline.reset();
    }
    // Clearing the video area keeps the last frame of the closed clip from staying on screen.
    if (m_videoArea)
        m_videoArea->clear();
    m_graphReady = false;
    m_state = StateNoGraph;
    EngineLog(QStringLiteral("TDirectShowBase.TearDownGraph() - finished"));
}

// Both values are stored even without a pipeline and are applied when the next one is built.
void VideoEngine::SetVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 100);
    if (m_pipeline)
        m_pipeline->setGains(m_volume, m_balance);
}

void VideoEngine::SetBalance(int balance)
{
    m_balance = std::clamp(balance, -100, 100);
    if (m_pipeline)
        m_pipeline->setGains(m_volume, m_balance);
}

void VideoEngine::SetVideoQuality(int percent)
{
    // 80 becomes 0.8. The value is not clamped and is only stored here.
    m_videoQuality = percent / 100.0;
}

int32_t VideoEngine::GetFrameCount() const
{
    // Counts above INT32_MAX are capped; without a pipeline the count is 0.
    return m_pipeline ? int32_t(std::min<int64_t>(m_pipeline->frameCount(), INT32_MAX)) : 0;
}

double VideoEngine::framesPerSecond() const
{
    // A duration of 400000 gives 25.0; a duration of 0 or less gives 0.
    return m_frameDuration > 0 ? 10000000.0 / double(m_frameDuration) : 0.0;
}

QStringList VideoEngine::warnings() const
{
    // The pipeline's pending warnings are taken and merged without duplicates, keeping the order
    // in which they first appeared. m_warnings is mutable so this const read can fold them in.
    if (m_pipeline) {
        for (const QString &w : m_pipeline->takeWarnings()) {
            if (!m_warnings.contains(w))
                m_warnings << w;
        }
    }
    return m_warnings;
}

void VideoEngine::noteWarning(uint64_t clip, const QString &text)
{
    // A warning is dropped when it belongs to another clip, arrives after teardown, or is already
    // listed, so each text is emitted at most once per clip.
    if (clip != m_clipSerial || !m_pipeline || m_warnings.contains(text))
        return;
    m_warnings << text;
    emit warningRaised(text);
}

bool VideoEngine::GetGraphState(int32_t &state) const
{
    state = !m_pipeline ? 0 : m_pipeline->isPlaying() ? 2 : 1;
    return m_pipeline != nullptr;
}

bool VideoEngine::RunGraph()
{
    if (!m_pipeline)
        return false;
    m_pipeline->play();
    return true;
}

bool VideoEngine::PauseGraph()
{
    // Waits at most SeekTimeoutMs for the pipeline thread. It is false without a pipeline or when
    // the pause does not complete.
    return m_pipeline && m_pipeline->pause(SeekTimeoutMs);
}

bool VideoEngine::StopGraph()
{
    // Stopping only pauses; the pipeline and its position stay.
    return PauseGraph();
}

void VideoEngine::Play()
{
    // Ready and Stopped are the states in which a pipeline is already built.
    const int32_t state = m_state.load();
    if (state != StateReady && state != StateStopped) {
        if (!InitializeFilePlayer())
            return;
    }
    RunGraph();
    m_state = StateReady;
}

void VideoEngine::Stop()
{
    // While recording, Stop ends the take. A preview is not stopped here.
    if (m_state.load() == StateRecording && m_capture)
        return endRecording();
    if (m_state.load() == StatePreview)
        return;
    if (!m_pipeline)
        return;
    PauseGraph();
    m_state = StateStopped;
}

int64_t VideoEngine::lastFrameStart() const
{
    // This is the start time of the last frame: 250 frames of 400000 give 99,600,000. With no
    // frames the result is negative, so the step and shuttle checks fail.
    return (int64_t(GetFrameCount()) - 1) * m_frameDuration;
}

void VideoEngine::seekFrame(int64_t index, bool next)
{
    if (m_pipeline)
        m_pipeline->seekToFrame(index, SeekTimeoutMs, next);
}

void VideoEngine::finishStep(bool pauseAfter)
{
    // Callers have already checked m_pipeline, which this relies on when playing on.
    if (pauseAfter) {
        m_state = StateStopped;
    } else {
        m_pipeline->play();
        m_state = StateReady;
    }
}

void VideoEngine::SeekTo(int64_t position)
{
    const int32_t state = m_state.load();
    if (state == StateRecording || state == StateNoGraph || !m_pipeline || m_frameDuration <= 0)
        return;
    // A position before the clip or past its last frame is refused, never wrapped.
    if (position < 0 || position > lastFrameStart() + m_frameDuration - 1)
        return;
    m_state = StateStopped;
    seekFrame(position / m_frameDuration);
}

void VideoEngine::SeekToFrame(int32_t index)
{
    if (index < 0 || index >= GetFrameCount())
        return;
    // Multiplying by the duration lets SeekTo's division return exactly this index.
    SeekTo(int64_t(index) * m_frameDuration);
}

void VideoEngine::SeekToTimeCode(int32_t ms)
{
    if (ms == -1 || !m_timeCodes)
        return;
    const int32_t index = m_timeCodes->findByTimecode(ms);
    // Only entries before the list's last one are seeked to. A time code that is not found, giving
    // a negative index, is ignored.
    if (index >= 0 && index < m_timeCodes->count() - 1)
        SeekTo(m_timeCodes->mediaTimeOf(index));
}

int64_t VideoEngine::GetCurrentPosition() const
{
    if (!m_pipeline)
        return 0;
    // The position is the pipeline's frame index times the frame duration, not a clock reading. A
    // negative index counts as frame 0.
    return std::max<int64_t>(m_pipeline->position(), 0) * m_frameDuration;
}

int64_t VideoEngine::GetClockTime() const
{
    return m_pipeline ? m_pipeline->clockTime() : 0;
}

int32_t VideoEngine::GetCurrentFrame() const
{
    // Guards against dividing by zero.
    if (m_frameDuration == 0)
        return 0;
    return int32_t(GetCurrentPosition() / m_frameDuration);
}

int32_t VideoEngine::GetCurrentTimeCode() const
{
    if (!m_pipeline || !m_timeCodes)
        return -1;
    const int64_t position = GetCurrentPosition();
    // A position of count*duration, one frame past the last frame's start, has no time code and
    // gives -1.
    if (position == int64_t(GetFrameCount()) * m_frameDuration)
        return -1;
    const int32_t index = m_timeCodes->findFrameByTime(position);
    if (index < 0 || index >= m_timeCodes->count())
        return -1;
    return m_timeCodes->timeCodeOf(index);
}

bool VideoEngine::StepForward(bool pauseAfter, int64_t frames)
{
    const int32_t state = m_state.load();
    if (state == StateRecording || state == StateNoGraph || state == StatePreview ||
        state == StateSteppingForward || !m_pipeline)
        return false;
    // The stepping state refuses a second forward step until this one finishes. A refused target
    // restores the earlier state.
    m_state = StateSteppingForward;
    // At frame 10 with a duration of 400000, stepping 3 frames gives a target of 5,200,000, which
    // is frame 13. A negative count steps back but is refused below 0.
    const int64_t target = GetCurrentPosition() + frames * m_frameDuration;
    if (target > lastFrameStart() || target < 0) {
        m_state = state;
        return false;
    }
    // Where the clip has no frame (a variable frame rate), the step goes on to the next one.
    seekFrame(target / m_frameDuration, true);
    finishStep(pauseAfter);
    return true;
}

void VideoEngine::StepBackward(bool pauseAfter, int64_t frames)
{
    const int32_t state = m_state.load();
    if (state == StateRecording || state == StateNoGraph || state == StatePreview ||
        state == StateSteppingBack || !m_pipeline)
        return;
    m_state = StateSteppingBack;
    // Before the first frame means the first frame.
    const int64_t target = std::max<int64_t>(0, GetCurrentPosition() - frames * m_frameDuration);
    seekFrame(target / m_frameDuration);
    finishStep(pauseAfter);
}

void VideoEngine::ShuttleJump(double speed)
{
    const int32_t state = m_state.load();
    if (state == StateRecording || state == StateNoGraph || state == StatePreview ||
        state == StateSteppingForward || !m_pipeline)
        return;
    m_state = StateReady;
    // The offset is duration times speed, truncated. At a speed of 2.5 and 400000 that is
    // 1,000,000: frame 10 moves to 5,000,000, which is frame 12. A speed of 0.5 stays on frame 10.
    int64_t target = GetCurrentPosition() + int64_t(std::trunc(double(m_frameDuration) * speed));
    bool atEnd = false;
    if (target > lastFrameStart()) {
        target = lastFrameStart();
        atEnd = true;
    } else if (target < 0) {
        target = 0;
        atEnd = true;
    }
    seekFrame(target / m_frameDuration);
    if (atEnd) {
        // At either end the shuttle stops exactly there and the handler's loop ends.
        EngineStopFlag() = true;
        m_state = StateStopped;
        return;
    }
    m_pipeline->play();
}

void VideoEngine::UpdateTrackBar()
{
    const int32_t state = m_state.load();
    // The bar follows playback only in Ready and Stopped. It is moved only when its frame differs.
    if (!m_trackBar || !m_pipeline || (state != StateReady && state != StateStopped))
        return;
    const int32_t frame = GetCurrentFrame();
    if (m_trackBar->position() != frame)
        m_trackBar->setPosition(frame);
}

void VideoEngine::TrackBarChange(int position)
{
    const int32_t state = m_state.load();
    if (!m_trackBar || !m_pipeline || state == StateRecording || state == StateNoGraph ||
        state == StatePreview || state == StateSteppingForward || state == StateSteppingBack)
        return;
    // The track-bar position is taken as a frame index, checked against the frame count.
    if (position < 0 || position >= GetFrameCount())
        return;
    seekFrame(position);
    m_state = StateStopped;
}

void VideoEngine::ResizeVideoWindow()
{
    // The video area scales the held frame itself when it is resized; nothing to rebuild here.
    EngineLog(QStringLiteral("ResizeVideoWindow"));
}

// --- Time-code list ----------------------------------------------------------------------------

void VideoEngine::rememberClipForTimeCodes()
{
    // Without a pipeline the list keeps the clip values it was last given.
    if (m_pipeline)
        m_timeCodeList->setClip(GetFrameCount(), m_frameDuration);
}

int32_t VideoEngine::GetTimeCodeOfFrame(int32_t index) const
{
    // These forward to the engine's own list, even when setTimeCodeSource has replaced
    // m_timeCodes.
    return m_timeCodeList->GetTimeCodeOfFrame(index);
}

int32_t VideoEngine::GetTimeCodeCount() const
{
    return m_timeCodeList->GetTimeCodeCount();
}

int32_t VideoEngine::FindFrameOfTimeCode(int32_t ms) const
{
    return m_timeCodeList->FindFrameOfTimeCode(ms);
}

int32_t VideoEngine::FindFrameByTime(int64_t mediaTime)
{
    return m_timeCodeList->FindFrameByTime(mediaTime);
}

void VideoEngine::ShiftTimeCodes(int32_t offsetFrames, int32_t fromMs, int32_t toMs)
{
    m_timeCodeList->ShiftTimeCodes(offsetFrames, fromMs, toMs);
}

void VideoEngine::GenerateTimeCodes(int32_t startMs, uint8_t kind)
{
    // The list gets the current frame count and duration before it generates. Loading the info
    // file and saving do the same, but LoadTimeCodes does not.
    rememberClipForTimeCodes();
    m_timeCodeList->GenerateTimeCodes(startMs, kind);
}

bool VideoEngine::LoadInfoFile()
{
    rememberClipForTimeCodes();
    return m_timeCodeList->LoadInfoFile(m_clipFile);
}

bool VideoEngine::LoadTimeCodes(double &fps)
{
    return m_timeCodeList->LoadTimeCodes(m_clipFile, fps);
}

bool VideoEngine::SaveTimeCodes()
{
    rememberClipForTimeCodes();
    return m_timeCodeList->SaveTimeCodes(m_clipFile);
}

TTimeCodeSyncList &VideoEngine::GetTimeCodeSyncList()
{
    // The list is owned by the engine, so the reference is valid until the engine is destroyed.
    return m_timeCodeList->list();
}

} // namespace Mq::Media
