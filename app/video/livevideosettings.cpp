// SPDX-License-Identifier: GPL-3.0-or-later
#include "livevideosettings.h"

#include "clipframework.h"

#include <core/logging.h>
#include <media/engine/capturetables.h>
#include <media/engine/videoengine.h>

namespace Mq::App::Video {

namespace {

using Media::PictureControl;

// Maps a control to the name used in log lines; Contrast, and any value outside the three named
// enumerators, falls through to "Contrast".
const char *controlName(PictureControl control)
{
    switch (control) {
    case PictureControl::Hue:
        return "Hue";
    case PictureControl::Brightness:
        return "Brightness";
    case PictureControl::Contrast:
        break;
    }
    return "Contrast";
}

} // namespace

// Only references are kept: the engine and device are references to the handler's own pointer
// slots, so an engine or device set there later is seen at the next call, and each call checks the
// slot for null.
LiveVideoSettings::LiveVideoSettings(VideoSettings &settings,
                                     const std::unique_ptr<Media::VideoEngine> &engine,
                                     const std::unique_ptr<Media::IV4l2Io> &controls,
                                     std::vector<double> &speedTable, int32_t &speedIndex,
                                     ClipFrameWork &frames)
    : m_settings(settings), m_engine(engine), m_controls(controls), m_speedTable(speedTable),
      m_speedIndex(speedIndex), m_frames(frames)
{}

// The value is kept in the settings even with no engine; only the engine call is skipped.
void LiveVideoSettings::SetVolume(int volume)
{
    m_settings.volume = volume;
    if (m_engine)
        m_engine->SetVolume(volume);
}

void LiveVideoSettings::SetBalance(int balance)
{
    m_settings.balance = balance;
    // The engine turns the right channel down for negative values: towards "Left" the sound is
    // heard on the left.
    if (m_engine)
        m_engine->SetBalance(balance);
}

void LiveVideoSettings::SetQuality(int quality)
{
    m_settings.quality = quality;
    if (m_engine)
        m_engine->SetVideoQuality(quality);
}

// Returns early only for an unchanged, non-negative value: setting 30 twice clears the
// scene-change marks once, while setting -1 twice clears them both times.
void LiveVideoSettings::SetCutThreshold(int cut)
{
    if (cut == m_settings.cutThreshold && cut >= 0)
        return;
    m_settings.cutThreshold = cut;
    m_frames.ClearSceneChangeInfo();
}

void LiveVideoSettings::SetFadeThreshold(int fade)
{
    if (fade == m_settings.fadeThreshold && fade >= 0)
        return;
    m_settings.fadeThreshold = fade;
    m_frames.ClearSceneChangeInfo();
}

// The index is set to -1 along with the new table, so no position from the old table, which may
// have been longer, is used to index the new one.
void LiveVideoSettings::SetSpeedTable(std::vector<double> speeds)
{
    m_speedTable = std::move(speeds);
    m_speedIndex = -1;
}

void LiveVideoSettings::SetVideoCompressor(const QString &name)
{
    m_settings.videoCompressionCodec = name;
    Core::LogLine(QStringLiteral("VideoCompressionCombo.Text: ") + name);
}

void LiveVideoSettings::SetAudioCompressor(const QString &name)
{
    m_settings.audioCompressionCodec = name;
}

// The name must match an entry of BroadcastStandards exactly; an unknown name changes neither the
// settings nor the device. A device that refuses the standard still leaves the name stored, and
// only the error is logged.
void LiveVideoSettings::ApplyBroadcastStandard(const QString &standard)
{
    const qsizetype index = BroadcastStandards.indexOf(standard);
    if (index < 0)
        return;
    m_settings.broadcastStandard = standard;
    Core::LogLine(QStringLiteral("Analog video format: ") + standard);
    Core::LogLine(QStringLiteral("Analog video indeks: ") + QString::number(index));
    if (m_controls && !Media::ApplyBroadcastStandard(*m_controls, standard))
        Core::LogLine(QStringLiteral("Error setting the broadcast standard ") + standard);
}

// Hue is kept in the vpaColor field.
int LiveVideoSettings::PictureValue(Media::PictureControl control) const
{
    switch (control) {
    case PictureControl::Hue:
        return m_settings.vpaColor;
    case PictureControl::Brightness:
        return m_settings.vpaBrightness;
    case PictureControl::Contrast:
        break;
    }
    return m_settings.vpaContrast;
}

// Stores the one value, even when there is no device, then sends all three stored values; a value
// of -1 is not sent. For example, Hue 10, Brightness -1 and Contrast 64 send only Hue and
// Contrast.
void LiveVideoSettings::SetPictureValue(Media::PictureControl control, int value)
{
    switch (control) {
    case PictureControl::Hue:
        m_settings.vpaColor = value;
        break;
    case PictureControl::Brightness:
        m_settings.vpaBrightness = value;
        break;
    case PictureControl::Contrast:
        m_settings.vpaContrast = value;
        break;
    }
    if (!m_controls)
        return;
    // The device takes the three together; one it refuses is logged and the others still go.
    for (PictureControl c :
         {PictureControl::Hue, PictureControl::Brightness, PictureControl::Contrast}) {
        const int v = PictureValue(c);
        if (v != -1 && !m_controls->setControl(c, v))
            Core::LogLine(QStringLiteral("Error setting VideoProcAmp_") +
                          QString::fromLatin1(controlName(c)));
    }
}

} // namespace Mq::App::Video
