// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipfixtures.h"

#include <media/ffmpeg/ffmpegloader.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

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
    // Groups of 250 frames at a small size: seeks forward inside a group.
    {"longgop.mp4", "25", "-c:v libx264 -preset ultrafast -g 250 -keyint_min 250 -bf 2", false, 12},
    // Open groups of 252: the two B pictures shown before each key frame are decoded after it
    // and refer to both groups.
    {"longgop_open.mp4", "25",
     "-c:v libx264 -preset ultrafast -g 252 -keyint_min 252 -bf 2 -sc_threshold 0 "
     "-x264-params open-gop=1:b-adapt=0",
     false, 12},
    // One clip per container we accept, each with a group structure of its own.
    {"vp8.webm", "25", "-c:v libvpx -deadline realtime -cpu-used 8 -g 40 -b:v 400k -c:a libopus"},
    {"theora.ogg", "25", "-c:v libtheora -q:v 6 -g 45 -c:a libvorbis", true, 8},
    {"flv1.flv", "25", "-c:v flv -q:v 5 -g 50 -c:a aac -ar 44100", true, 8},
    {"mpeg2.mpg", "25", "-c:v mpeg2video -q:v 5 -g 30 -bf 2 -c:a mp2", true, 8},
    {"mpeg2.mxf", "25", "-c:v mpeg2video -q:v 5 -g 25 -bf 2 -c:a pcm_s16le -ar 48000", true, 8},
    {"mpeg4.nut", "25", "-c:v mpeg4 -q:v 5 -g 40 -bf 2 -c:a pcm_s16le", true, 8},
    {"dv.dv", "25", "-c:v dvvideo", false, 3, 720, 576},
    {"raw.y4m", "25", "", false, 3},
    // MPEG-4 ASP in AVI with packed B-frames: key-frame packets carry no time stamp.
    {"asp_packed.avi", "25",
     "-c:v libxvid -q:v 5 -g 50 -bf 2 -bsf:v setts=dts=N:pts=N -c:a pcm_s16le", true, 12},
    // Interlaced H.264 in a transport stream.
    {"h264i.ts", "25",
     "-c:v libx264 -preset ultrafast -g 50 -bf 2 -flags +ildct+ilme "
     "-x264-params tff=1 -c:a mp2",
     true, 12},
    // The same at full size over 30 s: its last frame sits far from the file's start.
    {"h264i1080.ts", "25",
     "-c:v libx264 -preset ultrafast -crf 30 -g 50 -bf 2 -flags +ildct+ilme "
     "-x264-params tff=1 -c:a mp2",
     true, 30, 1920, 1080},
    // Broadcast-like transport streams at standard definition: interlaced H.264 with picture
    // timing, open groups of 24 and three B-frames at a constant mux rate...
    {"h264i_open.ts", "25",
     "-c:v libx264 -preset ultrafast -flags +ildct+ilme "
     "-x264-params tff=1:pic-struct=1:open-gop=1 -bf 3 -b_strategy 2 -g 24 -b:v 2M -maxrate 2M "
     "-bufsize 1M -c:a mp2 -muxrate 3M -f mpegts",
     true, 12, 720, 576},
    // ...and interlaced MPEG-2 with alternate scan, groups of 12, constant rate.
    {"mpeg2i.ts", "25",
     "-c:v mpeg2video -flags +ilme+ildct -top 1 -alternate_scan 1 -g 12 -bf 2 -b:v 6M "
     "-minrate 6M -maxrate 6M -bufsize 1835k -c:a mp2 -muxrate 8M -f mpegts",
     true, 12, 720, 576},
    // DVD material: MPEG-2 with B-frames in a program stream at its own low rate, so several
    // pictures share one stamped packet (the last ones among them).
    {"dvd.mpg", "25", "-c:v mpeg2video -g 12 -bf 2 -c:a mp2 -f mpeg", true, 8},
    // The same in the DVD's own program stream forms: a VOB with sound, one without, and a PAL
    // DVD at its full picture size with its own sound and navigation packets.
    {"dvd.vob", "25", "-c:v mpeg2video -g 12 -bf 2 -c:a mp2 -f vob", true, 8},
    {"silentdvd.vob", "25", "-c:v mpeg2video -g 15 -bf 2 -f vob", false, 8},
    {"paldvd.vob", "25", "-target pal-dvd", true, 8, 720, 576},
    // A variable frame rate: every 25th frame from frame 7 on and frames 60 to 62 are dropped,
    // the others keep their time stamps.
    {"vfr.mkv", "30000/1001",
     "-fps_mode passthrough -c:v libx264 -preset ultrafast -g 50 -bf 2 -c:a aac", true, 6, 320, 240,
     "select='not(eq(mod(n\\,25)\\,7)+between(n\\,60\\,62))'"},
    // A VOB at a DVD's bit rate with 48 kHz sound.
    {"dvdrate.vob", "25",
     "-c:v mpeg2video -g 15 -bf 2 -b:v 5M -maxrate 8M -bufsize 1835k -c:a mp2 -ar 48000 -f vob",
     true, 12, 720, 576},
    // A variable frame rate in Matroska's millisecond stamps: 60 frames a second for a second,
    // then every third frame for a second.
    {"vfr60.mkv", "60", "-fps_mode vfr -c:v libx264 -g 60 -bf 2 -c:a aac", true, 4, 320, 240,
     "select='lt(mod(n\\,120)\\,60)+not(mod(n\\,3))'"},
    // The same at 640x360 over 6 s with x264's own settings.
    {"vfr60_360.mkv", "60", "-fps_mode vfr -c:v libx264 -g 60 -bf 2", false, 6, 640, 360,
     "select='lt(mod(n\\,120)\\,60)+not(mod(n\\,3))'"},
    // A 25 fps clip without frames 125 to 300 in MP4: its average rate (16.2 fps) is no rate
    // its frames come at.
    {"gap.mp4", "25", "-fps_mode vfr -c:v libx264 -preset ultrafast -g 50 -bf 2 -c:a aac", true, 20,
     320, 240, "select='not(between(n\\,125\\,300))'"},
    // Full-size interlaced H.264 with open groups that end the clip on P pictures: after a seek
    // to the last group, the decoder's last pictures come only when it is given all.
    {"h264i1080_open.ts", "25",
     "-c:v libx264 -preset veryfast -flags +ildct+ilme -x264-params tff=1:pic-struct=1:open-gop=1 "
     "-bf 3 -g 24 -b:v 8M -maxrate 8M -bufsize 4M -c:a mp2 -muxrate 12M -f mpegts",
     true, 4, 1920, 1080},
    // Open groups of 24 whose last group is two or three frames: its key frame's leading B
    // pictures refer to the group before, and entered at that key frame the decoder ends before
    // the last frames (MP4 lists its key frames; a transport stream until its index is built).
    {"shortend_open.mp4", "25",
     "-c:v libx264 -preset ultrafast -x264-params open-gop=1 -bf 3 -g 24 -frames:v 98 -c:a aac",
     true, 4},
    {"shortend_open.ts", "25",
     "-c:v libx264 -preset ultrafast -flags +ildct+ilme -x264-params tff=1:pic-struct=1:open-gop=1 "
     "-bf 3 -g 24 -frames:v 99 -c:a mp2 -f mpegts",
     true, 4, 720, 576},
    // A bare H.264 stream: no container, no time stamps, at a rate of its own.
    {"bare.h264", "30", "-c:v libx264 -preset ultrafast -g 50 -bf 2 -f h264", false, 4},
    // A bare MPEG-2 stream.
    {"bare.m2v", "25", "-c:v mpeg2video -g 12 -bf 2 -f mpeg2video", false, 2},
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
                .arg(bandFilter(s.width, s.height) +
                     (s.filter ? QLatin1Char(',') + QString::fromLatin1(s.filter) : QString()));
    if (s.audio) {
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=f=440:d=%1").arg(s.seconds);
    }
    args << QString::fromLatin1(s.encode).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Made under a name of this process and renamed when whole: test programs running side by
    // side on a kept folder never read a clip another one is still writing.
    const QString part =
        QDir(folderPath())
            .filePath(QStringLiteral("part%1-").arg(QCoreApplication::applicationPid()) +
                      QString::fromLatin1(name));
    args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << part;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0) {
        QFile::remove(part);
        ADD_FAILURE() << "ffmpeg failed for " << name << ": "
                      << ffmpeg.readAllStandardError().toStdString();
        return {};
    }
    // Another program may have finished the same clip first: either copy is whole.
    if (!QFile::exists(path) && !QFile::rename(part, path) && !QFile::exists(path)) {
        QFile::remove(part);
        ADD_FAILURE() << "could not keep the clip " << name;
        return {};
    }
    QFile::remove(part);
    return path;
}

const Reference &reference(const char *name)
{
    static std::map<std::string, Reference> made;
    const QString path = clipPath(name);
    std::lock_guard lock(g_mutex);
    auto found = made.find(name);
    if (found != made.end())
        return found->second;
    Reference &ref = made[name];
    // Every frame ffmpeg's own decoder gives, in its order: the picture's checksum...
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                  QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-fps_mode"),
                  QStringLiteral("passthrough"), QStringLiteral("-f"), QStringLiteral("framemd5"),
                  QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg could not decode " << name;
        return ref;
    }
    for (const QByteArray &line : ffmpeg.readAllStandardOutput().split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        ref.md5 << line.mid(line.lastIndexOf(',') + 1).trimmed();
    }
    // ...and which of them are key frames.
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                 QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("frame=key_frame"), QStringLiteral("-of"),
                 QStringLiteral("csv=p=0"), path});
    if (!probe.waitForFinished(300000) || probe.exitCode() != 0) {
        ADD_FAILURE() << "ffprobe could not decode " << name;
        return ref;
    }
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            ref.key << (line.trimmed().startsWith('1'));
    }
    if (ref.key.size() != ref.md5.size())
        ADD_FAILURE() << "ffprobe and ffmpeg disagree on the frames of " << name;
    return ref;
}

QByteArray pictureMd5(const AVFrame &frame)
{
    const auto format = AVPixelFormat(frame.format);
    const int size = av_image_get_buffer_size(format, frame.width, frame.height, 1);
    if (size <= 0)
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    if (av_image_copy_to_buffer(reinterpret_cast<uint8_t *>(bytes.data()), size, frame.data,
                                frame.linesize, format, frame.width, frame.height, 1) < 0)
        return {};
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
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

void loadFfmpeg()
{
    if (auto loaded = Ffmpeg::load(); !loaded) {
        std::fprintf(stderr, "%s\n", qPrintable(loaded.error()));
        std::abort();
    }
}

} // namespace Mq::Media::Fixture
