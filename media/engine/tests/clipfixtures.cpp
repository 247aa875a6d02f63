// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipfixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <mutex>

namespace Mq::Media::Fixture {

namespace {

const ClipSpec Specs[] = {
    {"h264.mp4", "25", "-c:v libx264 -preset ultrafast -g 50 -bf 2 -c:a aac"},
    {"h264.mkv", "30000/1001", "-c:v libx264 -preset ultrafast -g 60 -bf 2 -c:a aac"},
    {"mjpeg.avi", "25", "-c:v mjpeg -q:v 5 -c:a pcm_s16le"},
    {"wmv2.wmv", "25", "-c:v wmv2 -q:v 5 -g 50 -c:a wmav2"},
    {"mpeg4.mov", "25", "-c:v mpeg4 -q:v 5 -g 50 -c:a aac -timecode 10:00:00:00"},
    {"mpeg2.ts", "25", "-c:v mpeg2video -q:v 5 -g 25 -bf 2 -c:a mp2"},
    {"silent.mp4", "25", "-c:v libx264 -preset ultrafast -g 50 -bf 2", false, 4},
    {"long1080.mp4", "25", "-c:v libx264 -preset ultrafast -g 250 -bf 2", false, 20, 1920, 1080},
};

// MQ_ENGINE_FIXTURES_DIR keeps the clips between runs (sanitizer runs cannot start ffmpeg).
QString folderPath()
{
    static QTemporaryDir dir;
    const QString kept = qEnvironmentVariable("MQ_ENGINE_FIXTURES_DIR");
    if (!kept.isEmpty() && QDir().mkpath(kept))
        return kept;
    return dir.path();
}

std::mutex g_mutex;

QString bandFilter(int width, int height)
{
    // Ten blocks across the top sixth of the picture, scaled with the picture.
    const int block = width / 10;
    const int band = height / 6;
    QString f = QStringLiteral("drawbox=x=0:y=0:w=%1:h=%2:color=black:t=fill").arg(width).arg(band);
    for (int b = 0; b < 10; ++b) {
        f += QStringLiteral(",drawbox=x=%1:y=0:w=%2:h=%3:color=white:t=fill:"
                            "enable='bitand(n\\,%4)'")
                 .arg(block * b)
                 .arg(block)
                 .arg(band)
                 .arg(1 << b);
    }
    return f;
}

} // namespace

const ClipSpec &clipSpec(const char *name)
{
    for (const ClipSpec &s : Specs) {
        if (QString::fromLatin1(s.name) == QString::fromLatin1(name))
            return s;
    }
    ADD_FAILURE() << "no such fixture " << name;
    return Specs[0];
}

QString clipPath(const char *name)
{
    std::lock_guard lock(g_mutex);
    const QString path = QDir(folderPath()).filePath(QString::fromLatin1(name));
    if (QFile::exists(path))
        return path;
    const ClipSpec &s = clipSpec(name);
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i")};
    args << QStringLiteral("testsrc2=s=%1x%2:r=%3:d=%4,%5")
                .arg(s.width)
                .arg(s.height)
                .arg(QString::fromLatin1(s.rate))
                .arg(s.seconds)
                .arg(bandFilter(s.width, s.height));
    if (s.audio) {
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=f=440:d=%1").arg(s.seconds);
    }
    args << QString::fromLatin1(s.encode).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg failed for " << name << ": "
                      << ffmpeg.readAllStandardError().toStdString();
        return {};
    }
    return path;
}

QString writeFile(const char *name, const QByteArray &bytes)
{
    std::lock_guard lock(g_mutex);
    const QString path = QDir(folderPath()).filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

int readFrameNumber(const uint8_t *pixels, int stride, int bytesPerPixel, int width, int height)
{
    if (!pixels || width < 10 || height < 6)
        return -1;
    const int y = height / 12;
    int number = 0;
    for (int b = 0; b < 10; ++b) {
        const int x = (2 * b + 1) * width / 20;
        const uint8_t *p = pixels + size_t(y) * stride + size_t(x) * bytesPerPixel;
        const int luma = (p[0] + 2 * p[1] + p[2]) / 4;
        if (luma > 170)
            number |= 1 << b;
        else if (luma > 85)
            return -1;
    }
    return number;
}

} // namespace Mq::Media::Fixture
