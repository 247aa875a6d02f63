// SPDX-License-Identifier: GPL-3.0-or-later
// The video settings dialog's live side of the video handler: each value takes effect at once on
// the engine or the capture device and stays until the settings are read again; nothing here
// writes the settings store.
//
// The handler owns it; the settings, engine slot, capture device, speed table and frame work are
// the handler's and are read as they are at each call. Main thread only.
#pragma once

#include "videosettings.h"

#include <media/engine/iv4l2io.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace Mq::Media {
class VideoEngine;
}

namespace Mq::App::Video {

class ClipFrameWork;

class LiveVideoSettings
{
public:
    LiveVideoSettings(VideoSettings &settings, const std::unique_ptr<Media::VideoEngine> &engine,
                      const std::unique_ptr<Media::IV4l2Io> &controls,
                      std::vector<double> &speedTable, int32_t &speedIndex, ClipFrameWork &frames);

    VideoSettings &editableSettings() { return m_settings; }
    void SetVolume(int volume);
    // The balance as the dialog shows it (-100 left .. 100 right).
    void SetBalance(int balance);
    void SetQuality(int quality);
    // A changed threshold makes the clip's scene-change marks stale.
    void SetCutThreshold(int cut);
    void SetFadeThreshold(int fade);
    void SetSceneDetection(bool on) { m_settings.sceneDetection = on; }
    void SetCueFramesToCorrect(int frames) { m_settings.cueFramesToCorrect = frames; }
    int CueFramesToCorrect() const { return m_settings.cueFramesToCorrect; }
    // A new table starts the shuttle from its first speed.
    void SetSpeedTable(std::vector<double> speeds);
    void SetVideoCompressor(const QString &name);
    void SetAudioCompressor(const QString &name);
    // The standard by name; a name outside BroadcastStandards does nothing.
    void ApplyBroadcastStandard(const QString &standard);
    // A picture value (-1: the device's own); setting one applies all three to the device.
    int PictureValue(Media::PictureControl control) const;
    void SetPictureValue(Media::PictureControl control, int value);

private:
    VideoSettings &m_settings;
    const std::unique_ptr<Media::VideoEngine> &m_engine;
    const std::unique_ptr<Media::IV4l2Io> &m_controls;
    std::vector<double> &m_speedTable;
    int32_t &m_speedIndex;
    ClipFrameWork &m_frames;
};

} // namespace Mq::App::Video
