// SPDX-License-Identifier: GPL-3.0-or-later
#include "videosettings.h"

#include <core/settings/registrymanager.h>
#include <core/timecode.h>
#include <core/unicodeutils.h>

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace Mq::App::Video {

namespace {

// These strings are the keys under which each setting lives in the store. Renaming one orphans
// whatever was saved under the old key.
const QString LastStopPosName = QStringLiteral("LastStopPos");
const QString VideoDeviceName = QStringLiteral("VideoDevice");
const QString PreferFFDShowName = QStringLiteral("PreferFFDShowCodecs");
const QString DirectoryName = QStringLiteral("Videocapture directory");
const QString FileName = QStringLiteral("Videocapture file");
const QString ResizingName = QStringLiteral("Video resizing");
const QString VideoCodecName = QStringLiteral("VideoCompressionCodec");
const QString AudioDeviceName = QStringLiteral("AudioDevice");
const QString AudioCodecName = QStringLiteral("AudioCompressionCodec");
const QString AudioFormatName = QStringLiteral("AudioFormat");
const QString StandardName = QStringLiteral("BroadcastStandard");
const QString ColorName = QStringLiteral("VPAColor");
const QString BrightnessName = QStringLiteral("VPABrightness");
const QString ContrastName = QStringLiteral("VPAContrast");
const QString VolumeName = QStringLiteral("VideoClipVolume");
const QString BalanceName = QStringLiteral("VideoClipBalance");
const QString QualityName = QStringLiteral("VideoClipQuality");
const QString StartTimeName = QStringLiteral("Video default start timecode");
const QString DisplayModeName = QStringLiteral("DisableDisplayModeActivation");
const QString JumpName = QStringLiteral("VideoJumpXFrames");
const QString SpeedName = QStringLiteral("VideoChangeSpeed");
const QString ScrubbingName = QStringLiteral("AudioScrubbingDelay");
const QString SceneDetectionName = QStringLiteral("SceneDetection");
const QString CutName = QStringLiteral("CutThreshold");
const QString FadeName = QStringLiteral("FadeThreshold");
const QString CueFramesName = QStringLiteral("CueFramesToCorrect");
const QString CueShiftName = QStringLiteral("CueShift");
const QString StillImagesName = QStringLiteral("StillImages");
const QString AutodetectName = QStringLiteral("SceneChangeAutodetect");
const QString MultiplierName = QStringLiteral("AverageSceneChangeMultiplier");

// Splits on commas, trims each piece, and drops any piece that is empty, unparsable, non-finite,
// zero or negative. Order and duplicates are kept as written. Example: "1, 2,,x, -3, 5, 2" gives
// {1, 2, 5, 2}.
std::vector<double> parsePieces(const QString &text)
{
    std::vector<double> speeds;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        double value = 0;
        const QString trimmed = piece.trimmed();
        if (trimmed.isEmpty() || !Core::TryStrToFloatInvariant(trimmed, value))
            continue;
        // A speed of 0 would stand still and a negative one runs the wrong way.
        if (std::isfinite(value) && value > 0)
            speeds.push_back(value);
    }
    return speeds;
}

} // namespace

// Each Update call receives the field's current value, and its result replaces the field. The
// capture directory, the three VPA values and the multiplier are instead taken with plain reads
// that get no current value.
void VideoSettings::Load(Core::TRegistryManager &store)
{
    // The position is stored as 32 bits. Save keeps only the low 32 bits, and this line widens
    // them back as a signed value. Example: 0x100000005 saved becomes 5 on the next Load.
    lastStopPos = int64_t(store.UpdateInteger(LastStopPosName, int32_t(lastStopPos)));
    videoDevice = store.Update(VideoDeviceName, videoDevice);
    preferFFDShowCodecs = store.Updateboolean(PreferFFDShowName, preferFFDShowCodecs);
    // The folder is normalised on every load. A stored path that is no longer a directory loads as
    // an empty folder.
    captureDirectory = NormaliseFolder(store.Read(DirectoryName));
    captureFile = store.Update(FileName, captureFile);
    videoResizing = store.Update(ResizingName, videoResizing);
    const QString videoCodec = store.Update(VideoCodecName, videoCompressionCodec);
    // The stored name is migrated, then written back only if migration changed it. The store is
    // therefore rewritten once and left alone after that.
    videoCompressionCodec = MigrateVideoCodec(videoCodec);
    if (videoCompressionCodec != videoCodec)
        store.Write(VideoCodecName, videoCompressionCodec);
    audioDevice = store.Update(AudioDeviceName, audioDevice);
    const QString audioCodec = store.Update(AudioCodecName, audioCompressionCodec);
    // Same pattern as the video codec: migrate, then write back only when the value differs.
    audioCompressionCodec = MigrateAudioCodec(audioCodec);
    if (audioCompressionCodec != audioCodec)
        store.Write(AudioCodecName, audioCompressionCodec);
    audioFormat = store.UpdateInteger(AudioFormatName, audioFormat);
    broadcastStandard = store.Update(StandardName, broadcastStandard);
    // These three VPA values are read without a current value. Save skips any that equal -1, so -1
    // means the store holds no value of its own for them.
    vpaColor = store.ReadInt(ColorName);
    vpaBrightness = store.ReadInt(BrightnessName);
    vpaContrast = store.ReadInt(ContrastName);
    volume = store.UpdateInteger(VolumeName, volume);
    balance = store.UpdateInteger(BalanceName, balance);
    quality = store.UpdateInteger(QualityName, quality);
    defaultStartTime = store.Update(StartTimeName, defaultStartTime);
    disableDisplayModeActivation =
        store.Updateboolean(DisplayModeName, disableDisplayModeActivation);
    jumpFrames = store.UpdateInteger(JumpName, jumpFrames);
    speedText = store.Update(SpeedName, speedText);
    audioScrubbingDelay = store.UpdateInteger(ScrubbingName, audioScrubbingDelay);
    sceneDetection = store.Updateboolean(SceneDetectionName, sceneDetection);
    cutThreshold = store.UpdateInteger(CutName, cutThreshold);
    fadeThreshold = store.UpdateInteger(FadeName, fadeThreshold);
    cueFramesToCorrect = store.UpdateInteger(CueFramesName, cueFramesToCorrect);
    cueShift = store.UpdateInteger(CueShiftName, cueShift);
    stillImages = store.Updateboolean(StillImagesName, stillImages);
    sceneChangeAutodetect = store.Updateboolean(AutodetectName, sceneChangeAutodetect);
    // Save writes no value under this key, so this setting flows only from the store into the
    // field.
    averageSceneChangeMultiplier = store.ReadInt(MultiplierName);
}

void VideoSettings::Save(Core::TRegistryManager &store) const
{
    // The casts go through uint64_t and uint32_t to keep the low 32 bits of the position. A
    // negative position like -1 round-trips as -1.
    store.WriteInteger(LastStopPosName, int32_t(uint32_t(uint64_t(lastStopPos))));
    store.Write(VideoDeviceName, videoDevice);
    store.Writeboolean(PreferFFDShowName, preferFFDShowCodecs);
    store.Write(DirectoryName, captureDirectory);
    store.Write(FileName, captureFile);
    store.Write(ResizingName, videoResizing);
    store.Write(VideoCodecName, videoCompressionCodec);
    store.Write(AudioDeviceName, audioDevice);
    store.Write(AudioCodecName, audioCompressionCodec);
    store.WriteInteger(AudioFormatName, audioFormat);
    store.Write(StandardName, broadcastStandard);
    // The device's own values stay while these are unset.
    if (vpaColor != -1)
        store.WriteInteger(ColorName, vpaColor);
    if (vpaBrightness != -1)
        store.WriteInteger(BrightnessName, vpaBrightness);
    if (vpaContrast != -1)
        store.WriteInteger(ContrastName, vpaContrast);
    store.WriteInteger(VolumeName, volume);
    store.WriteInteger(BalanceName, balance);
    store.WriteInteger(QualityName, quality);
    store.Write(StartTimeName, defaultStartTime);
    store.Writeboolean(DisplayModeName, disableDisplayModeActivation);
    store.WriteInteger(JumpName, jumpFrames);
    store.Write(SpeedName, speedText);
    store.WriteInteger(ScrubbingName, audioScrubbingDelay);
    store.Writeboolean(SceneDetectionName, sceneDetection);
    store.WriteInteger(CutName, cutThreshold);
    store.WriteInteger(FadeName, fadeThreshold);
    store.WriteInteger(CueFramesName, cueFramesToCorrect);
    store.WriteInteger(CueShiftName, cueShift);
    store.Writeboolean(StillImagesName, stillImages);
    store.Writeboolean(AutodetectName, sceneChangeAutodetect);
}

// The mode is videoResizing's position in ResizingItems. Text that is not in the list, including
// empty text, gives mode 1.
int VideoSettings::ResizingMode() const
{
    const int index = int(ResizingItems.indexOf(videoResizing));
    return index < 0 ? 1 : index;
}

// Any negative result from the time-code parse is clamped to 0, so callers always get a start at
// or after zero.
int32_t VideoSettings::DefaultStartMs() const
{
    const int32_t ms = Core::StringToMilisec(defaultStartTime);
    return ms < 0 ? 0 : ms;
}

std::vector<double> VideoSettings::SpeedTable() const
{
    return ParseSpeedTable(speedText);
}

// When no piece of the text survives parsePieces, the table is parsed from DefaultSpeedText
// instead. Example: "0, -2, abc" yields the default table.
std::vector<double> ParseSpeedTable(const QString &text)
{
    std::vector<double> speeds = parsePieces(text);
    return speeds.empty() ? parsePieces(DefaultSpeedText) : speeds;
}

// Uses the same rules as ParseSpeedTable. Text accepted here never triggers that function's
// fallback to the default table.
bool SpeedTextValid(const QString &text)
{
    return !parsePieces(text).empty();
}

// Trims the text and turns backslashes into slashes, then checks that the result is a directory
// before cleaning it. Example: "/data\clips\" becomes "/data/clips/" after cleanPath and the
// appended slash. Empty text or a missing folder returns empty.
QString NormaliseFolder(const QString &stored)
{
    QString folder = stored.trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    folder = QDir::cleanPath(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// One old stored name is mapped to "MJPEG". Every other value, empty included, passes through, so
// calling this twice changes nothing more.
QString MigrateVideoCodec(const QString &stored)
{
    if (stored == QStringLiteral("Morgan MJPEG Compressor"))
        return QStringLiteral("MJPEG");
    return stored;
}

// One old stored name is mapped to "PCM". Any other value is returned as stored.
QString MigrateAudioCodec(const QString &stored)
{
    if (stored == QStringLiteral("Windows Media Audio"))
        return QStringLiteral("PCM");
    return stored;
}

} // namespace Mq::App::Video
