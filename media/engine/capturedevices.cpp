// SPDX-License-Identifier: GPL-3.0-or-later
#include "capturedevices.h"

#include "avdevicelib.h"
#include "v4l2io.h"
#include <media/ffmpeg/ffmpegloader.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
}

#include <QByteArray>

#include <limits>
#include <mutex>

namespace Mq::Media {

namespace {

// The registry lives in function-local statics, so it exists on first use whatever order the
// program's globals start in. This one mutex guards both registered lists.
std::mutex &registryMutex()
{
    static std::mutex m;
    return m;
}
std::vector<CaptureSource> &registeredVideo()
{
    static std::vector<CaptureSource> list;
    return list;
}
std::vector<CaptureSource> &registeredAudio()
{
    static std::vector<CaptureSource> list;
    return list;
}

// The test picture heads every video list. Its url keeps the %1, %2 and %3 placeholders, which the
// capture session fills with the chosen size and rate at start.
CaptureSource testVideo()
{
    return {TestVideoDeviceName,
            QStringLiteral("lavfi"),
            QStringLiteral("testsrc2=size=%1x%2:rate=%3,realtime"),
            {QSize(320, 240), QSize(640, 480), QSize(720, 576)},
            {}};
}

CaptureSource testAudio()
{
    return {TestAudioDeviceName,
            QStringLiteral("lavfi"),
            QStringLiteral("sine=frequency=440:sample_rate=48000,arealtime"),
            {},
            {}};
}

// The sources libavdevice lists for an input, named "description (device)".
void appendListed(std::vector<CaptureSource> &list, const char *formatName)
{
    // When libavdevice cannot be loaded, nothing is listed, and the caller still gets the test
    // source and the registered ones.
    if (!AvDevice::load())
        return;
    const AVInputFormat *format = av_find_input_format(formatName);
    AVDeviceInfoList *devices = nullptr;
    // Any failure ends the listing with nothing added. The device list is handed to freeList on
    // this path as well as after a full listing.
    if (!format || AvDevice::listInputSources(format, &devices) < 0 || !devices) {
        AvDevice::freeList(&devices);
        return;
    }
    const bool v4l2 = qstrcmp(formatName, "video4linux2") == 0;
    for (int i = 0; i < devices->nb_devices; ++i) {
        const AVDeviceInfo *d = devices->devices[i];
        const QString device = QString::fromUtf8(d->device_name);
        const QString description = QString::fromUtf8(d->device_description);
        CaptureSource source;
        // For example, description "USB Camera" on device "/dev/video0" gives "USB Camera
        // (/dev/video0)". An empty description leaves the device name alone.
        source.name = description.isEmpty()
                          ? device
                          : description + QStringLiteral(" (") + device + QLatin1Char(')');
        source.format = QString::fromLatin1(formatName);
        source.url = device;
        // Only V4L2 entries get a card path and the sizes asked from the card. Sound sources keep
        // both empty.
        if (v4l2) {
            source.v4l2Path = device;
            source.sizes = V4l2Io(device).frameSizes();
        }
        list.push_back(source);
    }
    AvDevice::freeList(&devices);
}

} // namespace

std::vector<CaptureSource> VideoCaptureSources()
{
    std::vector<CaptureSource> list{testVideo()};
    // Order of the list: test source, then devices found now, then registered sources. The lock is
    // held only while copying the registered ones.
    appendListed(list, "video4linux2");
    std::lock_guard lock(registryMutex());
    list.insert(list.end(), registeredVideo().begin(), registeredVideo().end());
    return list;
}

std::vector<CaptureSource> AudioCaptureSources()
{
    std::vector<CaptureSource> list{testAudio()};
    appendListed(list, "alsa");
    appendListed(list, "pulse");
    std::lock_guard lock(registryMutex());
    list.insert(list.end(), registeredAudio().begin(), registeredAudio().end());
    return list;
}

void RegisterVideoCaptureSource(const CaptureSource &source)
{
    std::lock_guard lock(registryMutex());
    registeredVideo().push_back(source);
}

void RegisterAudioCaptureSource(const CaptureSource &source)
{
    std::lock_guard lock(registryMutex());
    registeredAudio().push_back(source);
}

const CaptureSource *FindCaptureSource(const std::vector<CaptureSource> &sources,
                                       const QString &name)
{
    // An empty name would be contained in every name, so it matches nothing instead. Matching is
    // by containment and the first hit in list order wins: "ATI PAL bench" finds "ATI PAL bench
    // (lavfi)". The pointer points into `sources` and is valid only while that vector lives.
    if (name.isEmpty())
        return nullptr;
    for (const CaptureSource &s : sources)
        if (s.name.contains(name))
            return &s;
    return nullptr;
}

QSize NearestCaptureSize(const std::vector<QSize> &offered, QSize wanted)
{
    // With nothing offered, the loop never runs and the wanted size comes back unchanged.
    QSize best = wanted;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (const QSize &s : offered) {
        const int64_t dw = s.width() - wanted.width();
        const int64_t dh = s.height() - wanted.height();
        // Squared distance in 64 bits; on a tie the earlier size stays. For example, wanted
        // 700x560: 640x480 scores 3600+6400=10000 and 720x576 scores 400+256=656, so 720x576 wins.
        const int64_t distance = dw * dw + dh * dh;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = s;
        }
    }
    return best;
}

std::unique_ptr<IV4l2Io> OpenCaptureCard(const QString &device)
{
    // The list is read afresh, so the card is found by its current name. `source` points into this
    // local vector and is used only within this call.
    const std::vector<CaptureSource> sources = VideoCaptureSources();
    const CaptureSource *source = FindCaptureSource(sources, device);
    if (!source || source->v4l2Path.isEmpty())
        return nullptr;
    auto card = std::make_unique<V4l2Io>(source->v4l2Path);
    if (!card->isOpen())
        return nullptr;
    return card;
}

std::vector<QString> AvailableEncoders(const std::vector<const char *> &candidates)
{
    std::vector<QString> names;
    // Without FFmpeg there is nothing to encode with.
    if (!Ffmpeg::load())
        return names;
    // Names libavcodec has no encoder for are dropped, and the rest keep their given order.
    for (const char *c : candidates)
        if (avcodec_find_encoder_by_name(c))
            names.push_back(QString::fromLatin1(c));
    return names;
}

} // namespace Mq::Media
