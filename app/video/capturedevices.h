// SPDX-License-Identifier: GPL-3.0-or-later
// The capture devices and compressors the settings dialog offers, as the media layer finds them:
// video from video4linux2, sound from alsa and pulse, each shown as "description (device)", plus
// the test source. Thread: main thread.
#pragma once

#include <QStringList>

namespace Mq::App::Video {

// The test capture source (a generated picture and tone).
inline const QString TestCaptureDevice = QStringLiteral("ATI test (lavfi)"); // the engine's

QStringList VideoCaptureDevices();
QStringList AudioCaptureDevices();
// Video and audio compressors this machine can encode with ("No compression" and "PCM" first).
QStringList VideoCompressors();
QStringList AudioCompressors();

} // namespace Mq::App::Video
