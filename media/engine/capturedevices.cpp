// SPDX-License-Identifier: GPL-3.0-or-later
#include "capturedevices.h"

#include "v4l2io.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <limits>
#include <mutex>

namespace Mq::Media {

namespace {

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

} // namespace

std::vector<CaptureSource> VideoCaptureSources()
{
    std::vector<CaptureSource> list;
    const QStringList nodes =
        QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System);
    for (const QString &node : nodes) {
        const QString path = QStringLiteral("/dev/") + node;
        V4l2Io card(path);
        const QString name = card.isOpen() ? card.cardName() : QString();
        if (!name.isEmpty())
            list.push_back({name, QStringLiteral("video4linux2"), path, card.frameSizes(), path});
    }
    list.push_back(testVideo());
    std::lock_guard lock(registryMutex());
    list.insert(list.end(), registeredVideo().begin(), registeredVideo().end());
    return list;
}

std::vector<CaptureSource> AudioCaptureSources()
{
    std::vector<CaptureSource> list;
    // Lines like "01-00: saa7134 PCM : saa7134 PCM : capture 1".
    QFile pcm(QStringLiteral("/proc/asound/pcm"));
    if (pcm.open(QIODevice::ReadOnly)) {
        static const QRegularExpression line(QStringLiteral("^(\\d+)-(\\d+): ([^:]*):.*capture"));
        for (const QByteArray &raw : pcm.readAll().split('\n')) {
            const QRegularExpressionMatch m = line.match(QString::fromUtf8(raw));
            if (m.hasMatch())
                list.push_back({m.captured(3).trimmed(),
                                QStringLiteral("alsa"),
                                QStringLiteral("hw:%1,%2")
                                    .arg(m.captured(1).toInt())
                                    .arg(m.captured(2).toInt()),
                                {},
                                {}});
        }
    }
    list.push_back({QStringLiteral("PulseAudio default source"),
                    QStringLiteral("pulse"),
                    QStringLiteral("default"),
                    {},
                    {}});
    list.push_back(testAudio());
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
    if (name.isEmpty())
        return nullptr;
    for (const CaptureSource &s : sources)
        if (s.name.contains(name))
            return &s;
    return nullptr;
}

QSize NearestCaptureSize(const std::vector<QSize> &offered, QSize wanted)
{
    QSize best = wanted;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (const QSize &s : offered) {
        const int64_t dw = s.width() - wanted.width();
        const int64_t dh = s.height() - wanted.height();
        const int64_t distance = dw * dw + dh * dh;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = s;
        }
    }
    return best;
}

} // namespace Mq::Media
