// SPDX-License-Identifier: GPL-3.0-or-later
// The video settings the handler reads when it builds its engine, with their stored names and
// defaults, read-or-create from the settings store and written back whole. Stored values from
// the Windows editions are brought over: folder paths with backslashes or naming folders that do
// not exist here, and compressor names that have no encoder here.
//
// Thread: main thread (the settings store's).
#pragma once

#include <media/engine/capturetables.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace Mq::Core {
class TRegistryManager;
}

namespace Mq::App::Video {

inline const QString NoVideoDevice = QStringLiteral("No video device");
inline const QString NoCompression = QStringLiteral("No compression");
inline const QString DefaultSpeedText = QStringLiteral("2, 5, 10, 25, 50");
// The "Video resizing" list; the index is the engine's renderer mode.
inline const QStringList ResizingItems = {QStringLiteral("Hardware (fast but lower quality)"),
                                          QStringLiteral("Software (slow but high quality)")};

// The broadcast standards, stored by name ("BroadcastStandard"): the capture engine's table.
inline const QStringList &BroadcastStandards = Media::BroadcastStandardNames();
// The capture sound formats; "AudioFormat" is the index.
inline const QStringList AudioFormats = {
    QStringLiteral("44.100 KHz, 16 Bit, Stereo"), QStringLiteral("44.100 KHz, 16 Bit, Mono"),
    QStringLiteral("44.100 KHz, 8 Bit, Stereo"),  QStringLiteral("44.100 KHz, 8 Bit, Mono"),
    QStringLiteral("22.050 KHz, 16 Bit, Stereo"), QStringLiteral("22.050 KHz, 16 Bit, Mono"),
    QStringLiteral("22.050 KHz, 8 Bit, Stereo"),  QStringLiteral("22.050 KHz, 8 Bit, Mono"),
    QStringLiteral("11.025 KHz, 16 Bit, Stereo"), QStringLiteral("11.025 KHz, 16 Bit, Mono"),
    QStringLiteral("11.025 KHz, 8 Bit, Stereo"),  QStringLiteral("11.025 KHz, 8 Bit, Mono")};

struct VideoSettings
{
    int64_t lastStopPos = 0;
    QString videoDevice; // as stored; "No video device" means none
    bool preferFFDShowCodecs = false;
    QString captureDirectory; // ends with "/"
    QString captureFile = QStringLiteral("capture.avi");
    QString videoResizing = ResizingItems.at(1);
    QString videoCompressionCodec = QStringLiteral("MJPEG");
    QString audioDevice;
    QString audioCompressionCodec = QStringLiteral("PCM");
    int32_t audioFormat = 0;
    QString broadcastStandard = QStringLiteral("PAL_B");
    int32_t vpaColor = -1, vpaBrightness = -1, vpaContrast = -1; // -1: the device's own
    int32_t volume = 100;
    int32_t balance = 0;
    int32_t quality = 80;
    QString defaultStartTime = QStringLiteral("00:00:00:00");
    bool disableDisplayModeActivation = false;
    int32_t jumpFrames = 5;
    QString speedText = DefaultSpeedText;
    int32_t audioScrubbingDelay = 0;
    bool sceneDetection = true;
    int32_t cutThreshold = 20;
    int32_t fadeThreshold = 4;
    int32_t cueFramesToCorrect = 10;
    int32_t cueShift = 0;
    bool stillImages = false;
    bool sceneChangeAutodetect = true;
    int32_t averageSceneChangeMultiplier = -1; // plain read; -1 when missing

    // Read-or-create every value (a missing one is written with the value this object holds,
    // except the capture directory, which the caller settles: see CaptureDirectoryFor).
    void Load(Core::TRegistryManager &store);
    // Writes every value back.
    void Save(Core::TRegistryManager &store) const;

    // "Video resizing" as the renderer mode (0 fast, 1 software); an unknown text is software.
    int ResizingMode() const;
    // "Video default start timecode" in ms; 0 when the text is no time code.
    int32_t DefaultStartMs() const;
    // The shuttle speeds from "VideoChangeSpeed".
    std::vector<double> SpeedTable() const;
};

// The shuttle speeds in a text of comma-separated numbers ("." as decimal separator). Empty,
// unreadable and non-positive pieces are skipped; when nothing is left, the default text's speeds.
std::vector<double> ParseSpeedTable(const QString &text);
// Whether a speed text gives at least one speed by itself (the settings dialog refuses others).
bool SpeedTextValid(const QString &text);

// A stored folder as a folder of this machine: backslashes become "/", the result ends with "/";
// empty when it does not exist here (a Windows path), so the caller's default applies.
QString NormaliseFolder(const QString &stored);
// Compressor names of the Windows editions mapped to this system's encoders.
QString MigrateVideoCodec(const QString &stored);
QString MigrateAudioCodec(const QString &stored);

} // namespace Mq::App::Video
