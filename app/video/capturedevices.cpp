// SPDX-License-Identifier: GPL-3.0-or-later
#include "capturedevices.h"

#include "videosettings.h"

#include <media/engine/capturedevices.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace Mq::App::Video {

namespace {

QStringList encodersOf(const QStringList &first, const char *const *candidates)
{
    QStringList names = first;
    for (const char *const *c = candidates; *c; ++c)
        if (avcodec_find_encoder_by_name(*c))
            names << QString::fromLatin1(*c);
    return names;
}

} // namespace

// The names the capture engine finds its devices by.
QStringList VideoCaptureDevices()
{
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

QStringList VideoCompressors()
{
    static const char *const candidates[] = {"ffv1", "huffyuv", "mpeg4", "libx264", nullptr};
    const QStringList first = {NoCompression, QStringLiteral("MJPEG")};
    return encodersOf(first, candidates);
}

QStringList AudioCompressors()
{
    static const char *const candidates[] = {"wmav2", "libmp3lame", "aac", nullptr};
    return encodersOf({QStringLiteral("PCM")}, candidates);
}

} // namespace Mq::App::Video
