// SPDX-License-Identifier: GPL-3.0-or-later
#include "capturedevices.h"

#include "videosettings.h"

#include <media/engine/capturedevices.h>

namespace Mq::App::Video {

namespace {

// names is taken by value and holds the fixed leading entries. Every candidate that
// AvailableEncoders reports is appended after them, in the order it returns them.
QStringList encodersOf(QStringList names, const std::vector<const char *> &candidates)
{
    for (const QString &name : Media::AvailableEncoders(candidates))
        names << name;
    return names;
}

} // namespace

// The names the capture engine finds its devices by.
QStringList VideoCaptureDevices()
{
    // NoVideoDevice always heads the list, so it is never empty even when no source is found. The
    // audio list has no such entry.
    QStringList names{NoVideoDevice};
    for (const Media::CaptureSource &s : Media::VideoCaptureSources())
        names << s.name;
    return names;
}

QStringList AudioCaptureDevices()
{
    QStringList names;
    for (const Media::CaptureSource &s : Media::AudioCaptureSources())
        names << s.name;
    return names;
}

// MJPEG is listed without asking the media layer. Only the four candidates that follow depend on
// this machine.
QStringList VideoCompressors()
{
    return encodersOf({NoCompression, QStringLiteral("MJPEG")},
                      {"ffv1", "huffyuv", "mpeg4", "libx264"});
}

QStringList AudioCompressors()
{
    return encodersOf({QStringLiteral("PCM")}, {"wmav2", "libmp3lame", "aac"});
}

} // namespace Mq::App::Video
