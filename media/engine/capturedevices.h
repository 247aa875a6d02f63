// SPDX-License-Identifier: GPL-3.0-or-later
// The capture devices of this machine as libavdevice inputs: a test picture (and its tone) from
// lavfi that needs no hardware first, then the V4L2 cards and the ALSA/PulseAudio sources, named
// "description (device)". The lists are read afresh on every call; sources registered here
// (tests) are added at their end. Any thread.
#pragma once

#include <QSize>
#include <QString>

#include <memory>
#include <vector>

namespace Mq::Media {

class IV4l2Io;

struct CaptureSource
{
    QString name;   // what the settings store ("VideoDevice", "AudioDevice") and match against
    QString format; // libavdevice input: "video4linux2", "alsa", "pulse" or "lavfi"
    // The device node or source name; for lavfi a graph where %1 x %2 is the frame size and %3
    // the frame rate (video).
    QString url;
    std::vector<QSize> sizes; // video: the sizes the device offers; empty when unknown
    QString v4l2Path;         // the analog card's node, empty for other sources
};

inline const QString TestVideoDeviceName = QStringLiteral("ATI test (lavfi)");
inline const QString TestAudioDeviceName = QStringLiteral("ATI test (lavfi)");

std::vector<CaptureSource> VideoCaptureSources();
std::vector<CaptureSource> AudioCaptureSources();
// Adds a source to every later list (process-wide, for the program's life).
void RegisterVideoCaptureSource(const CaptureSource &source);
void RegisterAudioCaptureSource(const CaptureSource &source);

// The first source whose name contains name (empty name: none); null when none does.
const CaptureSource *FindCaptureSource(const std::vector<CaptureSource> &sources,
                                       const QString &name);
// The offered size nearest to the wanted one (the wanted one when the device offers it or
// tells nothing).
QSize NearestCaptureSize(const std::vector<QSize> &offered, QSize wanted);

// The analog card of the named video capture device, open; null for a device without one (the
// test picture) or a card that cannot be opened.
std::unique_ptr<IV4l2Io> OpenCaptureCard(const QString &device);

// Of the encoder names (libavcodec's, "ffv1", "aac"), those this machine can encode with, in the
// given order.
std::vector<QString> AvailableEncoders(const std::vector<const char *> &candidates);

} // namespace Mq::Media
