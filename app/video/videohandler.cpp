// SPDX-License-Identifier: GPL-3.0-or-later
#include "videohandler.h"

#include "handlerscopes.h"

#include <core/framerate.h>
#include <core/logging.h>
#include <core/settings/folders.h>
#include <core/settings/registrymanager.h>
#include <core/timecode.h>
#include <core/unicodeutils.h>
#include <core/utils.h>
#include <media/engine/capturedevices.h>
#include <media/engine/capturetables.h>
#include <media/engine/framesink.h>
#include <media/engine/videoengine.h>
#include <media/grab/framegrabber.h>
#include <media/timecode/timecodesynclist.h>
#include <platform/prompts/prompts.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace Mq::App::Video {

using Media::EngineStopFlag;
using Platform::Prompts::Button;
using Platform::Prompts::Kind;

namespace {

// The clip copied from the data folder into the Videos folder on a first run.
const QString SampleClip = QStringLiteral("videoclip1.mp4");
const QString DirectoryName = QStringLiteral("Videocapture directory");
const QString FileName = QStringLiteral("Videocapture file");
const QString NoTimeCodeMessage =
    QStringLiteral("No time code was loaded so a new one is generated from scratch");

// Rates closer than this are one rate: a preference of 29.97 and a 30000/1001 clip agree.
bool sameRate(double a, double b)
{
    // For example, 30000/1001 (29.97003) and 29.97 differ by 0.00003 and count as one rate, while
    // 25 and 30 do not.
    return std::abs(a - b) < 0.01;
}

QString threeDecimals(double rate)
{
    // Uses the invariant locale, so 25 becomes "25.000" whatever the system locale is.
    return Core::FloatToStrFInvariant(rate, 3);
}

} // namespace

// No engine exists until SetPreferences builds one; until then every operation gives its neutral
// answer.
TVideoHandler::TVideoHandler(Core::TRegistryManager &store, Platform::Prompts::Prompts &prompts,
                             VideoHandlerHolder &holder, Options options)
    : m_store(store), m_prompts(prompts), m_holder(holder), m_options(std::move(options)),
      m_frames(m_engine, m_settings, m_surfaces, m_store, m_busy, m_options.runner, m_prompts),
      m_live(m_settings, m_engine, m_controls, m_speedTable, m_speedIndex, m_frames)
{
    // One-shot: shuttleTick restarts the timer only after its jump is done, so jumps never
    // overlap.
    m_shuttleTimer.setSingleShot(true);
    connect(&m_shuttleTimer, &QTimer::timeout, this, &TVideoHandler::shuttleTick);
}

TVideoHandler::~TVideoHandler()
{
    m_shuttleTimer.stop();
    // Only the low 32 bits are stored, so (1 << 32) + 77 is saved as 77.
    m_store.WriteInteger(QStringLiteral("LastStopPos"), int32_t(uint32_t(uint64_t(m_lastStopPos))));
    // Tearing down first clears the video area and announces the closed clip while the engine
    // still exists.
    TearDownGraph();
    // The engine saves the clip's time-code list as it goes.
    m_engine.reset();
}

QString TVideoHandler::videosFolder() const
{
    QString documents = m_options.documentsFolder;
    // Falls back to the platform documents folder when the options give none.
    if (documents.isEmpty())
        Core::GetDocumentsFolder(documents);
    // cleanPath drops any trailing or doubled separators, so the result ends in exactly one slash.
    return QDir::cleanPath(documents) + QStringLiteral("/Marrowquill/Videos/");
}

bool TVideoHandler::SetPreferences(const VideoSurfaces &surfaces)
{
    // A second call must not leave the first engine playing into the same video area.
    if (m_engine) {
        TearDownGraph();
        m_engine.reset();
    }
    m_surfaces = surfaces;
    m_started = false;
    // Load gets the handler's current stop frame as its starting value, and the handler keeps
    // whatever value Load leaves there.
    m_settings.lastStopPos = m_lastStopPos;
    m_settings.Load(m_store);
    m_lastStopPos = m_settings.lastStopPos;

    QString device = m_settings.videoDevice;
    // The stored marker for "no device" counts as no device.
    if (device == NoVideoDevice)
        device.clear();
    // Capture is driven only for a configured device whose name contains "ATI".
    if (!device.contains(QLatin1String("ATI")))
        device.clear();
    // Listing the devices loads the capture libraries and asks every video device: only when
    // there is a device to find.
    if (!device.isEmpty()) {
        // A source whose name contains the configured text supplies the full device name; when
        // several match, the last one wins.
        for (const Media::CaptureSource &source : Media::VideoCaptureSources()) {
            if (source.name.contains(device)) {
                device = source.name;
                Core::LogLine(QStringLiteral("Videodevice found! ") + device);
            }
        }
    }
    m_captureDevicePresent = !device.isEmpty();

    // No device means no controls. Otherwise the options' factory, when it is set, takes
    // precedence over opening the card.
    m_controls = device.isEmpty()            ? nullptr
                 : m_options.captureControls ? m_options.captureControls(device)
                                             : Media::OpenCaptureCard(device);

    m_engine = std::make_unique<Media::VideoEngine>();
    Media::VideoEngine &engine = *m_engine;
    engine.setPreferFFDShow(m_settings.preferFFDShowCodecs);
    engine.setMessageFunction([this](const QString &text) { message(text); });
    // Queued, so engine events are handled later from the event loop rather than inside the engine
    // call that raised them.
    connect(&engine, &Media::VideoEngine::engineEvent, this, &TVideoHandler::WMGraphNotify,
            Qt::QueuedConnection);
    connect(&engine, &Media::VideoEngine::warningRaised, this,
            [this](const QString &text) { m_holder.AnnounceWarning(text); });
    connect(&engine, &Media::VideoEngine::recordingStopped, this,
            [this](const QString &text) { m_holder.AnnounceRecordingStopped(text); });
    // The hook sees the engine before it is bound to the video area and track bar.
    if (m_options.engineSetUp)
        m_options.engineSetUp(engine);
    engine.SetPreferences(surfaces.videoArea, surfaces.trackBar);

    // Must come before SetCaptureFileName, which builds the clip path from the stored directory
    // that this settles.
    settleCaptureDirectory();
    SetCaptureFileName(m_settings.captureFile);
    engine.setVideoResizing(m_settings.ResizingMode());
    engine.SetVolume(m_settings.volume);
    engine.SetBalance(m_settings.balance);
    engine.SetVideoQuality(m_settings.quality);
    if (m_captureDevicePresent) {
        engine.SetCaptureDeviceName(device);
        // A device that is not there leaves capture off: the window says so once, and video
        // cache mode plays clips instead of failing on every preview and recording.
        if (Media::CaptureSource found; !engine.FindCaptureDevice(found)) {
            Core::LogLine(QStringLiteral("The capture device is not there: ") + device);
            m_captureDevicePresent = false;
            m_missingCaptureDevice = device;
            m_controls.reset();
        }
    }
    // Devices, codecs, the broadcast standard and picture values are passed on only when a capture
    // device was found.
    if (m_captureDevicePresent) {
        engine.SetAudioDeviceName(m_settings.audioDevice);
        engine.SetVideoCodecName(m_settings.videoCompressionCodec);
        engine.SetAudioCodecName(m_settings.audioCompressionCodec);
        engine.SetAudioFormat(m_settings.audioFormat);
        engine.SetVideoStandard(Media::BroadcastStandardId(m_settings.broadcastStandard));
        engine.setProcAmpValue(Media::PictureControl::Hue, m_settings.vpaColor);
        engine.setProcAmpValue(Media::PictureControl::Brightness, m_settings.vpaBrightness);
        engine.setProcAmpValue(Media::PictureControl::Contrast, m_settings.vpaContrast);
    }
    // An empty table makes GetSpeedStep return 0.
    m_speedTable = m_settings.SpeedTable();
    Core::LogLine(QStringLiteral("TVideoHandlerForm.SetPreferences() - finished"));
    return true;
}

void TVideoHandler::settleCaptureDirectory()
{
    const QString folder = videosFolder();
    // A failed mkpath is only logged; the folder is still used as the default.
    if (!QDir().mkpath(folder))
        Core::LogLine(QStringLiteral("Could not create the video folder ") + folder);
    // The preferences store this folder as the default before it exists, so an empty folder of
    // our own counts as a first run too.
    const bool unset = m_settings.captureDirectory.isEmpty();
    // A first run is either no stored directory, or a stored directory that is this Videos folder
    // and still empty. A folder holding one of the user's own clips gets no sample.
    if (unset || (QDir(m_settings.captureDirectory) == QDir(folder) && QDir(folder).isEmpty())) {
        QString data = m_options.dataFolder;
        if (data.isEmpty())
            data = Core::GetDataFolder();
        const QString sample = QDir(data).filePath(SampleClip);
        // Copies only when the sample exists and is not already in the folder, so an existing copy
        // is never overwritten.
        if (QFileInfo::exists(sample) && !QFileInfo::exists(folder + SampleClip) &&
            !QFile::copy(sample, folder + SampleClip))
            Core::LogLine(QStringLiteral("Could not copy the sample clip to ") + folder);
    }
    // On a first run the Videos folder becomes the stored directory.
    if (unset) {
        m_store.Write(DirectoryName, folder);
        m_settings.captureDirectory = folder;
    } else if (m_store.Read(DirectoryName) != m_settings.captureDirectory) {
        // A stored Windows form of an existing folder is kept in this system's form.
        m_store.Write(DirectoryName, m_settings.captureDirectory);
    }
}

// --- Transport -------------------------------------------------------------------------------

Media::EngineState TVideoHandler::PlayState() const
{
    if (!m_engine)
        return Media::StateNoGraph;
    // A running frame operation reports Scanning, whatever state the engine is in.
    return m_frames.Running() ? Media::StateScanning : Media::EngineState(m_engine->GetState());
}

void TVideoHandler::StartPreview()
{
    if (m_captureDevicePresent && m_engine)
        m_engine->SetPreviewMode();
    m_started = true;
}

void TVideoHandler::SetPreviewMode()
{
    if (!m_engine)
        return;
    // The guard is only tried: when it is held elsewhere, the call logs and returns instead of
    // waiting.
    GuardScope guard(m_guard);
    if (!guard.held()) {
        Core::LogLine(QStringLiteral("SetPreviewMode: the graph is in use"));
        return;
    }
    // Without a capture device there is no live picture; the clip stays as it is.
    if (m_captureDevicePresent)
        m_engine->SetPreviewMode();
}

bool TVideoHandler::Play()
{
    if (!m_engine)
        return false;
    // A busy handler treats Play as a request to end the running operation, and nothing plays.
    if (m_busy) {
        AbortCurrentOperation();
        return false;
    }
    Media::VideoEngine &engine = *m_engine;
    // Rate questions and time-code setup happen only while the clip has no time-code list, which
    // in practice means the first Play of a clip. Later calls go straight to playing.
    if (engine.GetTimeCodeCount() == 0) {
        const double r0 = Core::GetFrameRate();
        // LoadTimeCodes replaces r with the side file's rate when it reads one, so without a side
        // file r stays r0.
        double r = r0; // the side file's rate, when it has one
        const int32_t state = engine.GetState();
        // The file player is built and announced only when the clip is not already ready or
        // stopped.
        if (state != Media::StateReady && state != Media::StateStopped) {
            if (!engine.InitializeFilePlayer())
                return false;
            m_holder.AnnounceClipChanged();
        }
        const QString clip = engine.clipFile();
        const bool loaded = engine.LoadTimeCodes(r);
        const double clipRate = engine.framesPerSecond();
        const int32_t roundedClipRate = Core::RoundToInt32(clipRate);
        // No clip-rate question is asked when a side file was read or when the clip rate matches
        // the program rate. For example, with the program at 25 and a 30000/1001 clip without a
        // side file, the rounded rate is 30, so the else branch asks.
        if (loaded || roundedClipRate == r0 || sameRate(clipRate, r0)) {
            // Without a side file r equals r0, so this question is asked only for a remembered
            // rate that differs from the program rate.
            if (!sameRate(r, r0)) {
                const QString question =
                    QStringLiteral("Video file (") + QDir::toNativeSeparators(clip) +
                    QStringLiteral(") has previously been opened with ") + threeDecimals(r) +
                    QStringLiteral(" fps, while Marrowquill has a framerate of ") +
                    threeDecimals(r0) +
                    QStringLiteral(" fps, do you want to adopt the video file framerate? (yes) Or "
                                   "cancel loading the video file? (no).");
                if (!askYesNo(question)) {
                    // The list was read at the other rate: kept, it would be written back at
                    // this one when the clip closes, and the next Play would not ask again.
                    engine.GetTimeCodeSyncList().Clear();
                    return false;
                }
                // Marked as the clip's rate, so that listeners such as the preferences can tell it
                // apart from a user change.
                Core::FrameRate::Instance().Set(r, Core::FrameRate::Source::Clip);
            }
        } else {
            // The question shows the rounded clip rate, and a yes adopts it, for example 30 rather
            // than 29.97.
            const QString question =
                QStringLiteral("Marrowquill's current framerate is set to ") + threeDecimals(r0) +
                QStringLiteral(" fps, while the video file has a framerate of ") +
                threeDecimals(roundedClipRate) +
                QStringLiteral(" fps, do you want to adopt the video file framerate?");
            if (askYesNo(question)) {
                Core::FrameRate::Instance().Set(roundedClipRate, Core::FrameRate::Source::Clip);
            }
        }
        // The info file is tried only when no side file was read.
        const bool info = !loaded && engine.LoadInfoFile();
        const int32_t start = m_settings.DefaultStartMs();
        // For clips with embedded time code, a list is generated and probed when nothing was read,
        // or when the rate changed from the side file's rate. If time code is found, Play ends
        // here without playing, whether or not a scan was chosen.
        if (Media::HasEmbeddedTimeCodeExtension(clip) &&
            ((!loaded && !info) || !sameRate(Core::GetFrameRate(), r))) {
            engine.GenerateTimeCodes(start, 0);
            if (m_frames.ProbeEmbeddedTimeCodes()) {
                engine.GenerateTimeCodes(start, 0);
                if (askYesNo(QStringLiteral("Timecode was found in the Windows media format "
                                            "file, do you want to scan entire file for "
                                            "timecode?")))
                    ScanVideo();
                return false;
            }
        }
        if (!loaded && !info) {
            // Only clips whose rate shows as 29.97 at two decimals get the drop-frame question.
            // Any other rate gets a plain list and a message.
            if (Core::FloatToStrFInvariant(clipRate, 2) != QStringLiteral("29.97")) {
                engine.GenerateTimeCodes(start, 0);
                message(NoTimeCodeMessage);
            } else {
                const bool dropFrame =
                    askYesNo(QStringLiteral("Generate timecodes in SMPTE Drop frame format?"));
                // Kind 1 is drop-frame and kind 0 is not.
                engine.GenerateTimeCodes(start, dropFrame ? 1 : 0);
            }
        }
    }
    // The handler counts as busy for the rest of the call, so a Stop or step arriving meanwhile is
    // refused.
    BusyScope busy(m_busy);
    GuardScope guard(m_guard);
    if (!guard.held()) {
        Core::LogLine(QStringLiteral("Play: the graph is in use"));
        return false;
    }
    m_engine->Play();
    return true;
}

bool TVideoHandler::stopEngine(bool showStoppedFrame)
{
    if (!m_engine)
        return false;
    // While busy, Stop only asks the running operation to end and reports false.
    if (m_busy) {
        AbortCurrentOperation();
        return false;
    }
    BusyScope busy(m_busy);
    GuardScope guard(m_guard);
    if (!guard.held()) {
        Core::LogLine(QStringLiteral("Stop: the graph is in use"));
        return false;
    }
    m_engine->Stop();
    // Seeking to the current frame makes the video area show the frame playback stopped on.
    if (showStoppedFrame)
        m_engine->SeekToFrame(m_engine->GetCurrentFrame());
    return true;
}

bool TVideoHandler::StopVideo()
{
    // With still images on, the frame is not shown again after stopping.
    return stopEngine(!m_settings.stillImages);
}

bool TVideoHandler::StopGraph()
{
    // Stops without seeking again, so no frame is redrawn.
    return stopEngine(false);
}

bool TVideoHandler::stepEngine(bool forward, bool pause, int64_t frames)
{
    if (!m_engine)
        return false;
    // Stops a playing engine and raises the stop flag before the busy check, so a step asked for
    // while playing halts playback even when the step itself is refused.
    if (pause && m_engine->GetState() == Media::StateReady) {
        m_engine->Stop();
        EngineStopFlag() = true;
    }
    if (m_busy)
        return false;
    BusyScope busy(m_busy);
    // Only a forward step reports its own result; a backward step that gets this far returns true.
    bool stepped = true;
    if (forward)
        stepped = m_engine->StepForward(pause, frames);
    else
        m_engine->StepBackward(pause, frames);
    // As with Stop, seeks again so the reached frame is shown, unless still images are on.
    if (pause && !m_settings.stillImages)
        m_engine->SeekToFrame(m_engine->GetCurrentFrame());
    return stepped;
}

bool TVideoHandler::StepForward(bool pause, int64_t frames)
{
    return stepEngine(true, pause, frames);
}

bool TVideoHandler::StepBackward(bool pause, int64_t frames)
{
    return stepEngine(false, pause, frames);
}

bool TVideoHandler::JumpForward()
{
    // Steps by the "VideoJumpXFrames" setting, which defaults to 5 frames.
    return m_engine && StepForward(true, m_settings.jumpFrames);
}

bool TVideoHandler::JumpBackward()
{
    return m_engine && StepBackward(true, m_settings.jumpFrames);
}

void TVideoHandler::ChangeSpeed(bool faster)
{
    // Any other running operation is aborted instead. While a shuttle runs, further calls only
    // move the speed index.
    if (m_busy && !m_shuttling) {
        AbortCurrentOperation();
        return;
    }
    const bool running = m_shuttling;
    m_shuttling = true;
    // The index stays within -high..high. With the default table of five speeds, high is 4:
    // forward it reaches 4 (50), backward it stops at -4 (-25).
    const int32_t high = int32_t(m_speedTable.size()) - 1;
    if (faster && m_speedIndex < high)
        ++m_speedIndex;
    else if (!faster && m_speedIndex > -high)
        --m_speedIndex;
    // A running shuttle picks the new speed up at its next jump.
    if (running)
        return;
    // Clears the stop flag and marks the handler busy, then starts the first jump from the event
    // loop so that this call returns at once.
    EngineStopFlag() = false;
    m_busy = true;
    m_shuttleTimer.start(0);
}

void TVideoHandler::shuttleTick()
{
    // The stop flag, set by Stop, by Abort or by the engine at the clip's end, ends the shuttle
    // between jumps.
    if (!m_engine || EngineStopFlag()) {
        endShuttle();
        return;
    }
    // Reads the step at each jump, which is how a speed change made during the run takes effect.
    m_engine->ShuttleJump(GetSpeedStep(0));
    if (EngineStopFlag()) {
        endShuttle();
        return;
    }
    // The next jump waits for the audio scrubbing delay; a negative delay counts as 0.
    m_shuttleTimer.start(std::max(0, m_settings.audioScrubbingDelay));
}

void TVideoHandler::endShuttle()
{
    // Returns the index to the idle value -1, from which one step faster gives the first forward
    // speed.
    m_speedIndex = -1;
    m_busy = false;
    m_shuttling = false;
}

double TVideoHandler::GetSpeedStep(int32_t offset) const
{
    const int32_t high = int32_t(m_speedTable.size()) - 1;
    if (high < 0)
        return 0.0;
    // Negative indices map to table[-i - 1] with the sign flipped. With the default table, -1
    // gives -2 and -2 gives -5, while -5, reached only with an offset, gives -50.
    const int32_t i = std::clamp(m_speedIndex + offset, -high - 1, high);
    return i >= 0 ? m_speedTable[size_t(i)] : -m_speedTable[size_t(-i - 1)];
}

void TVideoHandler::SeekToFrame(int32_t frame)
{
    if (m_engine)
        m_engine->SeekToFrame(frame);
}

void TVideoHandler::SeekToPosition(int64_t position)
{
    if (m_engine)
        m_engine->SeekTo(position);
}

void TVideoHandler::SeekToTimeCode(int32_t ms)
{
    // -1 is the value for "no time code", so it is ignored.
    if (m_engine && ms != -1)
        m_engine->SeekToTimeCode(ms);
}

void TVideoHandler::ResizeVideoWindow()
{
    if (!m_engine)
        return;
    // The video area scales the held frame to its new size; seeking again would pause playback.
    GuardScope guard(m_guard);
    if (guard.held())
        m_engine->ResizeVideoWindow();
}

void TVideoHandler::UpdateTrackBar()
{
    if (m_engine)
        m_engine->UpdateTrackBar();
}

void TVideoHandler::TrackBarChange(int position)
{
    if (m_engine)
        m_engine->TrackBarChange(position);
}

bool TVideoHandler::TryLock()
{
    // Succeeds only when the guard was free. The guard has no owner, so a second try from the same
    // thread fails too.
    return m_engine && !m_guard.exchange(true);
}

void TVideoHandler::UnLock()
{
    // Frees the guard whoever took it.
    m_guard = false;
}

void TVideoHandler::AbortCurrentOperation()
{
    if (m_engine)
        EngineStopFlag() = true;
}

void TVideoHandler::TearDownGraph()
{
    // The video area is cleared even without an engine.
    if (m_surfaces.videoArea)
        m_surfaces.videoArea->clear();
    Core::LogLine(QStringLiteral("TVideoHandlerForm.TearDownGraph - started"));
    if (!m_engine)
        return;
    if (m_busy) {
        EngineStopFlag() = true;
        m_engine->Stop();
        // A frame operation below this call on the stack cannot return before it does: wait a
        // little for one on another path, then dismantle anyway.
        QElapsedTimer waited;
        waited.start();
        // Waits at most about a second: up to 101 passes of 5 ms, raising the flag again on each
        // pass.
        for (int pass = 0; pass < 101 && m_busy && waited.elapsed() < 1000; ++pass) {
            EngineStopFlag() = true;
            QThread::msleep(5);
        }
        Core::LogLine(m_busy ? QStringLiteral("m_bVideoBusy: true")
                             : QStringLiteral("m_bVideoBusy: false"));
    }
    {
        GuardScope guard(m_guard);
        if (!guard.held())
            Core::LogLine(QStringLiteral("TearDownGraph: the graph was in use"));
        // Dismantled even so: the engine has its own lock for this.
        m_engine->TearDownGraph();
    }
    // Announced even when the guard was held, since the graph was dismantled anyway.
    m_holder.AnnounceClipChanged();
    Core::LogLine(QStringLiteral("TVideoHandlerForm.TearDownGraph - finished"));
}

void TVideoHandler::WMGraphNotify(int code, qint64, qint64)
{
    switch (code) {
    // A completed clip is logged the same way as a user abort.
    case Media::EventComplete:
    case Media::EventUserAbort:
        Core::LogLine(QStringLiteral("Problem EC_USERABORT event was thrown"));
        break;
    case Media::EventFullScreenLost:
        message(QStringLiteral("EC_FULLSCREEN_LOST"));
        break;
    case Media::EventDeviceLost:
        message(QStringLiteral("EC_DEVICE_LOST"));
        break;
    default:
        break;
    }
}

// --- Clip and time codes ---------------------------------------------------------------------

void TVideoHandler::SetCaptureFileName(const QString &name)
{
    if (!m_engine)
        return;
    // The path is the normalised stored directory plus the name. A stored directory that does not
    // exist normalises to empty, which leaves the bare name.
    SetClipFile(NormaliseFolder(m_store.Read(DirectoryName)) + name);
    m_store.Write(FileName, name);
    m_settings.captureFile = name;
}

QString TVideoHandler::GetCaptureFileName() const
{
    // Reads the store, not the loaded settings, so a name written by another handler is seen too.
    return m_store.Read(FileName);
}

QString TVideoHandler::GetCaptureDirectory() const
{
    const QString stored = m_store.Read(DirectoryName);
    const QString folder = NormaliseFolder(stored);
    // Falls back to the stored text when the folder does not exist here.
    return folder.isEmpty() ? stored : folder;
}

void TVideoHandler::SetClipFile(const QString &path)
{
    // Opening the same path again does nothing, so the graph is not torn down for it.
    if (!m_engine || path == m_engine->clipFile())
        return;
    // The list belongs to the clip that is open: saved with it, it must not be saved as the
    // next clip's.
    if (m_engine->GetTimeCodeCount() > 0) {
        m_engine->SaveTimeCodes();
        m_engine->GetTimeCodeSyncList().Clear();
    }
    // Only a built graph is torn down, so the holder announces no close that did not happen.
    if (m_engine->GetState() != Media::StateNoGraph)
        TearDownGraph();
    m_engine->SetClipFile(path);
}

void TVideoHandler::GenerateTimeCodes()
{
    if (m_engine)
        m_engine->GenerateTimeCodes(m_settings.DefaultStartMs(), 0);
}

void TVideoHandler::GenerateTimeCodesFrom(int32_t startMs, uint8_t kind)
{
    if (m_engine)
        m_engine->GenerateTimeCodes(startMs, kind);
}

bool TVideoHandler::SaveTimeCodes()
{
    return m_engine && m_engine->SaveTimeCodes();
}

void TVideoHandler::ShiftTimeCodes(int32_t offsetFrames, int32_t fromMs, int32_t toMs)
{
    if (m_engine)
        m_engine->ShiftTimeCodes(offsetFrames, fromMs, toMs);
}

bool TVideoHandler::HasFrameOfTimeCode(int32_t ms) const
{
    return FindFrameOfTimeCode(ms) >= 0;
}

int64_t TVideoHandler::GetCurrentPosition() const
{
    if (!m_engine)
        return 0;
    // During a frame operation the position is the operation's progress frame times the frame
    // duration.
    if (m_frames.Running() && m_frames.Progress() >= 0)
        return int64_t(m_frames.Progress()) * m_engine->frameDuration();
    return m_engine->GetCurrentPosition();
}

int64_t TVideoHandler::GetFrameDuration() const
{
    return m_engine ? m_engine->frameDuration() : -1;
}

int32_t TVideoHandler::FindFrameByTimeCached(int64_t mediaTime)
{
    return m_engine ? m_engine->FindFrameByTime(mediaTime) : -1;
}

int32_t TVideoHandler::GetTimeCodeOfFrame(int32_t frame) const
{
    return m_engine ? m_engine->GetTimeCodeOfFrame(frame) : -1;
}

int32_t TVideoHandler::FindFrameOfTimeCode(int32_t ms) const
{
    return m_engine ? m_engine->FindFrameOfTimeCode(ms) : -1;
}

int32_t TVideoHandler::GetCurrentTimeCode() const
{
    return m_engine ? m_engine->GetCurrentTimeCode() : -1;
}

int32_t TVideoHandler::GetCurrentFrame() const
{
    return m_engine ? m_engine->GetCurrentFrame() : 0;
}

double TVideoHandler::ClipDisplayAspect() const
{
    // A clip's graph, not the live picture of a capture device, which keeps the last clip's
    // description.
    switch (PlayState()) {
    case Media::StateReady:
    case Media::StateStopped:
    case Media::StateSteppingForward:
    case Media::StateSteppingBack:
    case Media::StateScanning:
        // Only these states have a clip's graph whose description is current.
        return m_engine->clipInfo().displayAspect;
    default:
        return 0;
    }
}

void TVideoHandler::ScanVideo()
{
    if (!m_engine)
        return;
    if (m_busy) {
        AbortCurrentOperation();
        return;
    }
    // The scan runs to its end before the view returns to the first frame.
    m_frames.Scan();
    SeekToFrame(0);
}

int32_t TVideoHandler::GetFrameCount() const
{
    return m_engine ? m_engine->GetFrameCount() : 0;
}

double TVideoHandler::GetClipFrameRate() const
{
    return m_engine ? m_engine->framesPerSecond() : -1.0;
}

int32_t TVideoHandler::GetTimeCodeCount() const
{
    return m_engine ? m_engine->GetTimeCodeCount() : 0;
}

QStringList TVideoHandler::GetWarnings() const
{
    return m_engine ? m_engine->warnings() : QStringList{};
}

int32_t TVideoHandler::FindSceneChangeNear(int32_t frame, int32_t window) const
{
    if (!m_engine || !m_settings.sceneDetection)
        return -1;
    // The cue shift is added to whatever is found. With a scene change at frame 30 and a shift of
    // 2, frame 35 gives 32, and frame 100 with none near gives 102.
    return m_engine->GetTimeCodeSyncList().FindSceneChangeNear(frame, window) + m_settings.cueShift;
}

int32_t TVideoHandler::FindSceneChangeNearDefault(int32_t frame) const
{
    // The window is the "CueFramesToCorrect" setting, which defaults to 10 frames.
    return FindSceneChangeNear(frame, m_settings.cueFramesToCorrect);
}

// --- Capture ---------------------------------------------------------------------------------

bool TVideoHandler::StartRecording()
{
    // Recording needs a capture device that was found, and the guard is only tried.
    if (!m_engine || !m_captureDevicePresent)
        return false;
    GuardScope guard(m_guard);
    if (!guard.held()) {
        Core::LogLine(QStringLiteral("StartRecording: the graph is in use"));
        return false;
    }
    return m_engine->CaptureVideo();
}

void TVideoHandler::SetRecordingDuration(int64_t seconds)
{
    if (m_engine)
        m_engine->SetRecordingDuration(seconds);
}

int64_t TVideoHandler::GetRecordingDuration() const
{
    return m_engine ? m_engine->GetRecordingDuration() : 0;
}

int32_t TVideoHandler::GetDroppedFrameCount() const
{
    return m_engine ? m_engine->GetDroppedFrameCount() : 0;
}

// --- Messages --------------------------------------------------------------------------------

void TVideoHandler::message(const QString &text)
{
    m_prompts.showMessage(text);
}

bool TVideoHandler::askYesNo(const QString &text)
{
    // Only an explicit Yes counts; any other answer is taken as no.
    return m_prompts.message(Kind::Confirmation, text, Button::Yes | Button::No) == Button::Yes;
}

} // namespace Mq::App::Video
