// SPDX-License-Identifier: GPL-3.0-or-later
// The video engine's capture operations: preview and recording from a capture device.
#include "videoengine.h"

#include "analogrouting.h"
#include "capturedevices.h"
#include "capturesession.h"
#include "capturestamper.h"
#include "capturetables.h"
#include "graphlog.h"
#include "recorder.h"
#include "timecodelist.h"
#include "trackbar.h"
#include "v4l2io.h"

#include <core/timecode.h>

#include <QMetaMethod>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Mq::Media {

namespace {

// The capture rate of the program's frame rate; the NTSC family keeps its exact fractions.
AVRational captureRate()
{
    const double fps = Core::GetFrameRate() > 0 ? Core::GetFrameRate() : 25.0;
    for (int n : {24, 30, 60})
        if (std::abs(fps - n * 1000.0 / 1001.0) < 0.01)
            return AVRational{n * 1000, 1001};
    // To a thousandth of a frame, worked out here: the capture session asks for FFmpeg after.
    const int thousandths = static_cast<int>(std::lround(fps * 1000));
    const int common = std::gcd(thousandths, 1000);
    return AVRational{thousandths / common, 1000 / common};
}

const char *procAmpName(int i)
{
    static const char *names[] = {"Hue", "Brightness", "Contrast"};
    return names[i];
}

} // namespace

void VideoEngine::SetVideoStandard(uint64_t standard)
{
    m_standard = standard;
    if (!m_card || !standard || !(m_card->supportedStandards() & standard))
        return;
    if (auto set = m_card->setStandard(standard); !set)
        EngineLog(QStringLiteral("Error setting the video standard: ") + set.error());
}

bool VideoEngine::FindCaptureDevice(CaptureSource &device)
{
    EngineLog(QStringLiteral("TDirectShowBase.FindCaptureDevice; "));
    const std::vector<CaptureSource> devices = VideoCaptureSources();
    if (devices.empty()) {
        EngineLog(QStringLiteral("No video capture device was detected"));
        return false;
    }
    for (const CaptureSource &d : devices)
        EngineLog(QStringLiteral("Found: ") + d.name);
    if (const CaptureSource *found = FindCaptureSource(devices, m_captureDevice)) {
        EngineLog(QStringLiteral("Trying driver: ") + found->name);
        device = *found;
    } else {
        // Another real device stands in for a missing one; the test picture never does, so a
        // recording never shows a pattern in place of the programme.
        const auto real = std::find_if(devices.begin(), devices.end(), [](const CaptureSource &d) {
            return d.format != QLatin1String("lavfi");
        });
        if (real == devices.end()) {
            EngineLog(QStringLiteral("No video capture device was detected"));
            return false;
        }
        device = *real;
        m_captureDevice = device.name;
    }
    EngineLog(QStringLiteral("TDirectShowBase.FindCaptureDevice; - finished"));
    return true;
}

bool VideoEngine::openCaptureDevice(CaptureSource &device)
{
    if (!FindCaptureDevice(device)) {
        message(QStringLiteral("Could not find the capture device ") + m_captureDevice +
                QLatin1Char('.'));
        return false;
    }
    m_card.reset();
    if (!device.v4l2Path.isEmpty()) {
        if (m_cardFactory) {
            m_card = m_cardFactory(device.v4l2Path);
        } else {
            auto card = std::make_unique<V4l2Io>(device.v4l2Path);
            if (card->isOpen())
                m_card = std::move(card);
        }
    }
    if (!m_card)
        return true;
    const CaptureReporter report{[](const QString &t) { EngineLog(t); },
                                 [this](const QString &t) { message(t); }};
    if (!RouteAnalogInputs(*m_card, report)) {
        m_card.reset();
        return false;
    }
    SetVideoStandard(m_standard);
    GetVideoProcAmp();
    SetVideoProcAmp();
    return true;
}

bool VideoEngine::startCaptureSession(const CaptureSource &device)
{
    const CaptureReporter report{[](const QString &t) { EngineLog(t); },
                                 [this](const QString &t) { message(t); }};
    auto session = std::make_unique<CaptureSession>(m_videoArea, report);
    session->setEncodeHook(m_encodeHook);
    // Told on a capture thread; the recording is ended on the main thread, at once.
    session->setFailureHandler([this](const QString &why) {
        QMetaObject::invokeMethod(
            this, [this, why] { recordingFailed(why); }, Qt::QueuedConnection);
    });
    if (!session->start(device, m_recordingSize, captureRate()))
        return false;
    m_capture = std::move(session);
    return true;
}

bool VideoEngine::SetPreviewMode()
{
    EngineLog(QStringLiteral("TDirectShowBase.SetPreviewMode();"));
    if (m_state.load() == StatePreview)
        return true;
    TearDownGraph();
    CaptureSource device;
    if (!openCaptureDevice(device))
        return false;
    SetRecordingFormat();
    if (!startCaptureSession(device)) {
        closeCapture();
        return false;
    }
    m_state = StatePreview;
    m_graphReady = true;
    return true;
}

void VideoEngine::StopPreview()
{
    if (m_state.load() != StatePreview)
        return;
    closeCapture();
    m_graphReady = false;
    m_state = StateNoGraph;
}

void VideoEngine::SetRecordingFormat()
{
    EngineLog(QStringLiteral("m_iState: %1").arg(m_state.load()));
    const QSize wanted(320, 240);
    std::vector<QSize> offered;
    const std::vector<CaptureSource> devices = VideoCaptureSources();
    if (const CaptureSource *d = FindCaptureSource(devices, m_captureDevice))
        offered = d->sizes;
    const bool offersWanted =
        offered.empty() || std::find(offered.begin(), offered.end(), wanted) != offered.end();
    m_recordingSize = offersWanted ? wanted : NearestCaptureSize(offered, wanted);
    if (!offersWanted)
        EngineLog(QStringLiteral("The device offers no 320x240; recording at %1x%2")
                      .arg(m_recordingSize.width())
                      .arg(m_recordingSize.height()));
}

bool VideoEngine::BuildCaptureGraph()
{
    EngineLog(QStringLiteral("*** TDirectShowBase.BuildCaptureGraph(); ***"));
    CaptureSource device;
    if (!openCaptureDevice(device))
        return false;
    const std::vector<CaptureSource> sounds = AudioCaptureSources();
    const CaptureSource *sound = FindCaptureSource(sounds, m_audioDevice);
    if (!sound) {
        message((m_audioDevice.isEmpty()
                     ? QStringLiteral("No sound capture device is chosen in Setup > Video "
                                      "configuration.")
                     : QStringLiteral("There is no sound capture device named ") + m_audioDevice +
                           QLatin1Char('.')) +
                QStringLiteral("\nCould not find audio capture filter!"));
        return false;
    }
    // The preview's session records only when it shows the device chosen now, at its size: the
    // device may have been changed since the preview began.
    if (!m_capture || m_capture->device() != device.name || m_capture->size() != m_recordingSize) {
        m_capture.reset();
        if (!startCaptureSession(device))
            return false;
    }
    const AVRational rate = captureRate();
    const int64_t duration = av_rescale_q(1, av_inv_q(rate), MediaTimeBase);

    RecorderSettings settings;
    settings.file = m_clipFile;
    settings.width = m_recordingSize.width();
    settings.height = m_recordingSize.height();
    settings.frameRate = rate;
    settings.videoCodec = m_videoCodec;
    settings.quality = m_videoQuality;
    settings.audioFormat = CaptureAudioFormatAt(m_audioFormat);
    settings.audioCodec = m_audioCodec;
    const CaptureReporter report{[](const QString &t) { EngineLog(t); },
                                 [this](const QString &t) { message(t); }};
    // Every device is open before the file is touched: a device that fails leaves the clip.
    if (!m_capture->openSound(*sound))
        return false;
    auto recorder = std::make_unique<Recorder>();
    if (!recorder->open(settings, report))
        return false;

    // One entry per frame of the planned length, stamped as the frames arrive.
    TTimeCodeSyncList &list = m_timeCodeList->list();
    list.Clear();
    const int64_t entries =
        std::llround(av_q2d(rate)) * std::max<int64_t>(m_recordingDuration, 0) + 1;
    for (int64_t i = 0; i < entries; ++i)
        list.Add(TimeCodeSync{});
    auto stamper = std::make_unique<CaptureStamper>(list, duration);
    if (!m_capture->startRecording(std::move(recorder), std::move(stamper)))
        return false;
    m_frameDuration = duration;
    EngineLog(QStringLiteral("*** TDirectShowBase.BuildCaptureGraph(); - finished ***"));
    return true;
}

bool VideoEngine::CaptureVideo()
{
    EngineLog(QStringLiteral("TDirectShowBase.CaptureVideo();"));
    SaveTimeCodes();
    m_timeCodeList->list().Clear();
    if (m_state.load() != StatePreview)
        TearDownGraph();
    SetRecordingFormat();
    if (m_trackBar)
        m_trackBar->setPosition(0);
    if (!BuildCaptureGraph()) {
        // Nothing half-built stays: no device held, no list of a recording that never ran.
        TearDownGraph();
        m_timeCodeList->list().Clear();
        return false;
    }
    EngineLog(QStringLiteral("Start capture NOW!"));
    m_state = StateRecording;
    m_graphReady = true;
    EngineLog(QStringLiteral("TDirectShowBase.CaptureVideo(); - finished"));
    return true;
}

void VideoEngine::endRecording()
{
    finishRecording();
    m_timeCodeList->SaveTimeCodes(m_clipFile);
    if (!InitializeFilePlayer())
        return;
    PauseGraph();
    seekFrame(0);
    m_state = StateStopped;
}

void VideoEngine::finishRecording()
{
    m_state = StateNoGraph;
    const bool complete = m_capture->stopRecording();
    const CaptureStamper *stamper = m_capture->stamper();
    // Pictures stamped but never written (the disk was full) are no frames of the clip.
    const int32_t used =
        int32_t(std::min<int64_t>(stamper ? stamper->usedEntries() : 0, m_capture->clipFrames()));
    closeCapture();
    m_graphReady = false;
    if (!complete)
        message(QStringLiteral("The recording could not be completed: ") + m_clipFile);
    // The planned length's unused entries are no frames of the clip.
    TTimeCodeSyncList &list = m_timeCodeList->list();
    std::vector<TimeCodeSync> entries = list.Entries();
    entries.resize(size_t(std::min<int64_t>(used, int64_t(entries.size()))));
    list.Clear();
    for (const TimeCodeSync &e : entries)
        list.Add(e);
    // The clip's frames run to the last one written; a dropped picture leaves its place empty
    // in the clip, so the list keeps an entry for it too.
    m_timeCodeList->setClip(used, m_frameDuration);
}

void VideoEngine::recordingFailed(const QString &why)
{
    if (m_state.load() != StateRecording || !m_capture)
        return;
    // The take is closed and its time codes written before anything is said; the reason comes
    // first, what the ending found after it.
    QStringList found;
    m_heldMessages = &found;
    endRecording();
    m_heldMessages = nullptr;
    QString text = QStringLiteral("The recording was stopped. ") + why +
                   QStringLiteral("\nThe frames recorded so far are kept in ") + m_clipFile +
                   QLatin1Char('.');
    for (const QString &more : found)
        text += QLatin1Char('\n') + more;
    if (isSignalConnected(QMetaMethod::fromSignal(&VideoEngine::recordingStopped))) {
        EngineLog(text);
        emit recordingStopped(text);
    } else {
        message(text);
    }
}

void VideoEngine::closeCapture()
{
    if (m_capture) {
        m_capture->stop();
        m_capture.reset();
    }
    m_card.reset();
}

int32_t VideoEngine::GetDroppedFrameCount() const
{
    return m_state.load() == StateRecording && m_capture ? m_capture->droppedFrames() : 0;
}

int32_t VideoEngine::GetRecordedFrameCount() const
{
    if (m_state.load() != StateRecording || !m_capture || !m_capture->stamper())
        return 0;
    return m_capture->stamper()->frameCount();
}

bool VideoEngine::GetVideoProcAmp()
{
    for (auto &r : m_procAmpRange)
        r.reset();
    if (!m_card)
        return false;
    for (int i = 0; i < 3; ++i)
        m_procAmpRange[i] = m_card->queryControl(PictureControl(i));
    return true;
}

void VideoEngine::SetVideoProcAmp()
{
    if (!m_card)
        return;
    for (int i = 0; i < 3; ++i)
        if (m_procAmpValue[i] >= 0 && !m_card->setControl(PictureControl(i), m_procAmpValue[i]))
            EngineLog(QStringLiteral("Error setting VideoProcAmp_") +
                      QString::fromLatin1(procAmpName(i)));
}

void VideoEngine::setProcAmpValue(PictureControl control, int32_t value)
{
    m_procAmpValue[int(control)] = value;
}

std::optional<ControlRange> VideoEngine::procAmpRange(PictureControl control) const
{
    return m_procAmpRange[int(control)];
}

} // namespace Mq::Media
