// SPDX-License-Identifier: GPL-3.0-or-later
#include "capturedevices.h"

#include "videosettings.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
}

#include <mutex>

namespace Mq::App::Video {

namespace {

QStringList sourcesOf(const char *formatName)
{
    static std::once_flag registered;
    std::call_once(registered, [] { avdevice_register_all(); });
    QStringList names;
    const AVInputFormat *format = av_find_input_format(formatName);
    if (!format)
        return names;
    AVDeviceInfoList *list = nullptr;
    if (avdevice_list_input_sources(format, nullptr, nullptr, &list) >= 0 && list) {
        for (int i = 0; i < list->nb_devices; ++i) {
            const AVDeviceInfo *d = list->devices[i];
            const QString device = QString::fromUtf8(d->device_name);
            const QString description = QString::fromUtf8(d->device_description);
            names << (description.isEmpty()
                          ? device
                          : description + QStringLiteral(" (") + device + QLatin1Char(')'));
        }
    }
    avdevice_free_list_devices(&list);
    return names;
}

QStringList encodersOf(const QStringList &first, const char *const *candidates)
{
    QStringList names = first;
    for (const char *const *c = candidates; *c; ++c)
        if (avcodec_find_encoder_by_name(*c))
            names << QString::fromLatin1(*c);
    return names;
}

} // namespace

QStringList VideoCaptureDevices()
{
    return QStringList{NoVideoDevice, TestCaptureDevice} + sourcesOf("video4linux2");
}

QStringList AudioCaptureDevices()
{
    return QStringList{TestCaptureDevice} + sourcesOf("alsa") + sourcesOf("pulse");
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
